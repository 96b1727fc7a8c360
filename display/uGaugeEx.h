#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <array>

// The bar's colour by quarter of the run: green, lime, yellow, red, and red when full.
inline constexpr std::array<QRgb, 5> BandColors{0xFF008000, 0xFF00FF00, 0xFFFFFF00, 0xFFFF0000,
                                                0xFFFF0000};

enum class TFrameStyle
{
    None,
    Single, // a one-pixel black frame around the bar area
};

// The whole percentage of position over maximum, floor(100 x position / maximum), from 0 to 100:
// 0 when the maximum is not positive, 100 past the maximum, 0 below zero.
qint32 GaugePercent(qint32 position, qint32 maximum);
// The bar's length in pixels for a bar area `width` wide: floor(position x width / maximum),
// bounded by 0 and width like the percentage.
qint32 GaugeFillWidth(qint32 position, qint32 maximum, qint32 width);
// The band colour of a percentage; never past the end of BandColors.
QRgb BandColor(qint32 percent);
// The largest point size from 130 down to 6 at which `font`'s "XX" is less than `height` pixels
// high on the gauge's layers; 6 when none is.
int FitFontSize(const QFont& font, int height);

// An off-screen layer of the gauge: 32-bit RGB at 96 dots per inch, so text sizes in points give
// the same pixels on every desktop.
class TBltBitmap : public QImage
{
public:
    TBltBitmap() = default;
    explicit TBltBitmap(QSize size);

    // Takes the template's size and fills the whole layer with the window-frame colour.
    void MakeLike(const QPaintDevice& templateDevice);
};

// The horizontal progress bar: coloured by quarters, with the percentage written across it in
// the complement of whatever lies beneath. Opaque; composed off screen and shown in one copy.
class TCustomGaugeEx : public QWidget
{
    Q_OBJECT

public:
    explicit TCustomGaugeEx(QWidget* owner);

    qint32 Minimum() const { return FMinimum; }
    qint32 Position() const { return FPosition; }
    qint32 Maximum() const { return FMaximum; }
    TFrameStyle FrameStyle() const { return FFrameStyle; }
    QColor BackgroundColor() const { return FBackgroundColor; }
    bool ShowPercent() const { return FShowPercent; }

    // Each setter stores a new value and repaints at once; an unchanged value does nothing.
    // The minimum is kept but the bar and the percentage are measured from 0.
    void SetMinimum(qint32 value);
    void SetPosition(qint32 value);
    void SetMaximum(qint32 value);
    void SetFrameStyle(TFrameStyle value);
    void SetBackgroundColor(const QColor& value);
    void SetShowPercent(bool value);

    // Makes the font bold Arial of the largest size whose text fits the gauge's height.
    void FitFont();
    qint32 Percent() const { return GaugePercent(FPosition, FMaximum); }

    // The gauge's whole picture as the next paint shows it.
    QImage Picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    template <typename T> void Change(T& member, const T& value);
    void DrawBar(QImage& layer, const QRect& area) const;
    void DrawPercent(QImage& layer, const QRect& area) const;

    qint32 FMinimum = 0;
    qint32 FPosition = 0;
    qint32 FMaximum = 100;
    TFrameStyle FFrameStyle = TFrameStyle::Single;
    QColor FBackgroundColor{255, 255, 255};
    bool FShowPercent = false;
};
