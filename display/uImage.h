#pragma once

#include <QImage>
#include <QWidget>

// A picture control: shows its own bitmap, drawn once by its owner, at its top-left corner.
class TImage : public QWidget
{
    Q_OBJECT

public:
    explicit TImage(QWidget* owner);

    // The bitmap, sized to the control when first taken; draw into it, then update().
    QImage& Picture();
    const QImage& Picture() const { return FPicture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FPicture;
};
