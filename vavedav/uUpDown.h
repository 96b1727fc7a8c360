#pragma once

#include <QWidget>

class QToolButton;

// Up-down arrows on their own, apart from the edit box they drive: a position within a range
// (no wrap-around) that the upper arrow raises and the lower arrow lowers by one.
class TUpDown : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int position READ position WRITE setPosition NOTIFY positionChanged)

public:
    explicit TUpDown(QWidget* parent = nullptr);

    int minimum() const { return FMinimum; }
    int maximum() const { return FMaximum; }
    int position() const { return FPosition; }
    void setMinimum(int value);
    void setMaximum(int value);
    // Sets the position, brought into the range.
    void setPosition(int value);
    // What an arrow does: announces the change with changing(), then moves by `steps`.
    void stepBy(int steps);

signals:
    // An arrow is about to change the position (position() is still the old one).
    void changing();
    void positionChanged(int position);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* FUp;
    QToolButton* FDown;
    int FMinimum = 0;
    int FMaximum = 100;
    int FPosition = 0;
};
