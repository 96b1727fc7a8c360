#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// The whole percentage of position over maximum, floor(100 x position / maximum), from 0 to 100:
// 0 when the maximum is not positive, 100 past the maximum, 0 below zero.
qint32 GaugePercent(qint32 position, qint32 maximum);
// The bar's length in pixels for a bar area `width` wide: floor(position x width / maximum),
// bounded by 0 and width like the percentage.
qint32 GaugeFillWidth(qint32 position, qint32 maximum, qint32 width);
// The band colour of a percentage: DisplayPalette's GaugeBands by quarter, red when full.
QRgb BandColor(qint32 percent);
// The largest point size from 130 down to 6 at which `font`'s "XX" is less than `height` pixels
// high on the gauge's layers; 6 when none is.
int FitFontSize(const QFont& font, int height);

// An off-screen layer of the gauge: 32-bit RGB at 96 dots per inch, so text sizes in points give
// the same pixels on every desktop. A layer for a screen of device pixel ratio r holds r x r
// device pixels per pixel at 96 x r dots per inch: its text is drawn at the screen's own pixels.
class TBltBitmap : public QImage
{
public:
    TBltBitmap() = default;
    explicit TBltBitmap(QSize size, qreal pixelRatio = 1);
};

// The horizontal progress bar in a one-pixel frame: coloured by quarters, with the percentage
// written across it in the complement of whatever lies beneath. Opaque; composed off screen and
// shown in one copy. The composed picture is kept: a new position composes and shows again only the
// columns whose bar colour changed and, when the percentage changed, its text.
class TCustomGaugeEx : public QWidget
{
    Q_OBJECT

public:
    explicit TCustomGaugeEx(QWidget* owner);

    qint32 Position() const { return FPosition; }
    qint32 Maximum() const { return FMaximum; }
    QColor BackgroundColor() const { return FBackgroundColor; }
    bool ShowPercent() const { return FShowPercent; }

    // Each setter stores a new value and repaints at once; an unchanged value does nothing.
    // The bar and the percentage are measured from 0.
    void SetPosition(qint32 value);
    void SetMaximum(qint32 value);
    void SetBackgroundColor(const QColor& value);
    void SetShowPercent(bool value);

    // Makes the font bold Arial of the largest size whose text fits the gauge's height.
    void FitFont();
    qint32 Percent() const { return GaugePercent(FPosition, FMaximum); }

    // The gauge's whole picture as the next paint shows it, at a device pixel ratio.
    QImage Picture(qreal pixelRatio = 1) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The percentage's white glyphs on black for one layer, and where they go on it.
    struct TPercentText
    {
        QString Text;
        qreal PixelRatio = 0;
        QFont Font;
        QRect Area;
        QRect Box; // in the layer's pixels; empty when nothing of the text shows
        TBltBitmap Glyphs;
    };

    template <typename T> void Change(T& member, const T& value);
    // Takes a new position and maximum and draws again only the columns and the text they
    // change.
    void MoveBar(qint32 position, qint32 maximum);
    // Tells assistive technologies of a new percentage.
    void NotifyPercent();
    // Redraws, in device pixels, the part `part` of a layer at a pixel ratio.
    void Compose(TBltBitmap& layer, const QRect& part, qreal pixelRatio, TPercentText& text) const;
    // The bar area of a layer, in its pixels: inside the frame.
    QRect BarArea(const QSize& layerSize, qreal pixelRatio) const;
    // The text for the current percentage on a layer; drawn again only when it changed.
    const TPercentText& PercentText(TPercentText& text, const QRect& area, qreal pixelRatio) const;
    // The part of the gauge (in its own pixels) that shows the percentage's text.
    QRect PercentBox();

    qint32 FPosition = 0;
    qint32 FMaximum = 100;
    QColor FBackgroundColor;
    bool FShowPercent = false;

    // The picture as last shown, in device pixels; FStale is what no longer matches the values.
    TBltBitmap FLayer;
    qreal FLayerRatio = 0;
    QRegion FStale;
    TPercentText FText;
};
