#pragma once

#include <QLabel>

// A label that acts as a link: a click of the left button, pressed and released on it, emits
// Clicked; so do Space, Enter and Return when it has the keyboard focus (give it a focus policy
// to put it in the tab chain). The twin of Vardule's about/uClickLabel.h, as vavedav shares no
// code with Vardule; one test runs against both.
class TClickLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TClickLabel(QWidget* parent = nullptr);
    explicit TClickLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool FPressed = false; // the left button went down on the label
};
