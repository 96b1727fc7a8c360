#pragma once

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

// What the gauge tells besides its position, each in a way that still shows on a greyscale
// picture.
enum class TGaugeMode : quint8
{
    Plain = 0,        // the bar up to the position, the percentage across it
    Hatched = 1,      // the same, the bar striped with black diagonals
    Overtime = 2,     // full whatever the position, a word in place of the percentage
    OvertimeFull = 3, // the same, with the word that says the count can go no further
};

// Whether a mode shows the gauge full with an overtime word.
constexpr bool IsOvertimeMode(TGaugeMode mode)
{
    return mode == TGaugeMode::Overtime || mode == TGaugeMode::OvertimeFull;
}
// The words an overtime mode writes across the gauge, the longest first: the gauge shows the
// first that fits its width. None for the other modes.
QStringList OvertimeLabels(TGaugeMode mode);
// Whether device pixel (x, y) of a layer lies on one of the warning's stripes, for a gauge
// `height` pixels high at a device pixel ratio: diagonals a third of their period wide, the
// period two fifths of the height (6 pixels at least), scaled to the device pixels. Anchored at
// the layer's corner, so that any part drawn again meets the rest.
bool OnHatchStripe(int x, int y, int height, qreal pixelRatio);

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
// written across it in the complement of whatever lies beneath; its mode may stripe the bar, or
// show it full with a word in place of the percentage (TGaugeMode). Opaque; composed off screen
// and shown in one copy. The composed picture is kept: a new position composes and shows again
// only the columns whose bar colour changed and, when the percentage changed, its text; a new mode
// composes it whole.
class TCustomGaugeEx : public QWidget
{
    Q_OBJECT

public:
    explicit TCustomGaugeEx(QWidget* owner);

    qint32 Position() const { return FPosition; }
    qint32 Maximum() const { return FMaximum; }
    QColor BackgroundColor() const { return FBackgroundColor; }
    bool ShowPercent() const { return FShowPercent; }
    TGaugeMode Mode() const { return FMode; }

    // Each setter stores a new value and repaints at once; an unchanged value does nothing.
    // The bar and the percentage are measured from 0.
    void SetPosition(qint32 value);
    void SetMaximum(qint32 value);
    void SetBackgroundColor(const QColor& value);
    void SetShowPercent(bool value);
    void SetMode(TGaugeMode value);

    // Makes the font bold Arial of the largest size whose text fits the gauge's height.
    void FitFont();
    qint32 Percent() const { return GaugePercent(FPosition, FMaximum); }
    // The text written across the bar as the gauge shows it: the percentage ("57%"), the
    // overtime word that fits, or nothing.
    QString ShownText() const;

    // The gauge's whole picture as the next paint shows it, at a device pixel ratio.
    QImage Picture(qreal pixelRatio = 1) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The text's white glyphs on black for one layer, and where they go on it.
    struct TPercentText
    {
        QString Label; // what was asked for: the percentage, or the mode's longest word
        QString Text;  // what is written: the label, or a shorter word that fits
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
    // The text for the current percentage or mode on a layer; drawn again only when it changed.
    const TPercentText& PercentText(TPercentText& text, const QRect& area, qreal pixelRatio) const;
    // The part of the gauge (in its own pixels) that shows the text.
    QRect PercentBox();
    // What the text stands for now: the percentage, the mode's longest word, or nothing.
    QString Label() const;
    // The bar's length and colour as shown: full and red in overtime.
    qint32 ShownFill(qint32 width) const;
    QRgb ShownBand() const;

    qint32 FPosition = 0;
    qint32 FMaximum = 100;
    QColor FBackgroundColor;
    bool FShowPercent = false;
    TGaugeMode FMode = TGaugeMode::Plain;

    // The picture as last shown, in device pixels; FStale is what no longer matches the values.
    TBltBitmap FLayer;
    qreal FLayerRatio = 0;
    QRegion FStale;
    TPercentText FText;
};
