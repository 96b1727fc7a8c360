#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

// A picture control: shows a picture that its owner draws, at its top-left corner. The picture is
// kept at the device pixels of the screen it is shown on (or of the picture the control is
// rendered into) and drawn again only when that ratio or the control's size changes, or when it
// is given another drawing.
class TImage : public QWidget
{
    Q_OBJECT

public:
    // Draws the whole picture into `pixels`: the control's size in device pixels at `pixelRatio`
    // device pixels per pixel, filled with DisplayPalette's PictureBlank. Its own pixel ratio is
    // still 1 while it is drawn: the drawing is made in device pixels.
    using TDrawing = std::function<void(QImage& pixels, qreal pixelRatio)>;

    explicit TImage(QWidget* owner);

    // Sets what the picture shows, and shows it.
    void SetDrawing(TDrawing drawing);
    // The picture at a pixel ratio, drawn first when it is not at hand; its ratio is set.
    const QImage& Picture(qreal pixelRatio = 1);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TDrawing FDrawing;
    QImage FPicture;
};
