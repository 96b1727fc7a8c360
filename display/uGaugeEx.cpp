#include "uGaugeEx.h"

#include "uSystemColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr int DotsPerMeter96 = 3780; // 96 dots per inch
constexpr int LargestFontSize = 130;
constexpr int SmallestFontSize = 6;

// Position within 0..maximum, in 64 bits so the products below cannot overflow.
qint64 Bounded(qint32 position, qint32 maximum)
{
    return std::clamp<qint64>(position, 0, maximum);
}
} // namespace

qint32 GaugePercent(qint32 position, qint32 maximum)
{
    if (maximum <= 0)
        return 0;
    return qint32(Bounded(position, maximum) * 100 / maximum);
}

qint32 GaugeFillWidth(qint32 position, qint32 maximum, qint32 width)
{
    if (maximum <= 0 || width <= 0)
        return 0;
    return qint32(Bounded(position, maximum) * width / maximum);
}

QRgb BandColor(qint32 percent)
{
    return BandColors[size_t(std::clamp(percent, 0, 100) / 25)];
}

int FitFontSize(const QFont& font, int height)
{
    const TBltBitmap canvas(QSize(1, 1));
    QFont trial = font;
    for (int size = LargestFontSize; size >= SmallestFontSize; --size) {
        trial.setPointSize(size);
        if (QFontMetrics(trial, &canvas).height() < height)
            return size;
    }
    return SmallestFontSize;
}

TBltBitmap::TBltBitmap(QSize size) : QImage(size, QImage::Format_RGB32)
{
    setDotsPerMeterX(DotsPerMeter96);
    setDotsPerMeterY(DotsPerMeter96);
}

void TBltBitmap::MakeLike(const QPaintDevice& templateDevice)
{
    *this = TBltBitmap(QSize(templateDevice.width(), templateDevice.height()));
    fill(WindowFrameColor());
}

TCustomGaugeEx::TCustomGaugeEx(QWidget* owner) : QWidget(owner)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 100);
}

template <typename T> void TCustomGaugeEx::Change(T& member, const T& value)
{
    if (member == value)
        return;
    member = value;
    repaint();
}

void TCustomGaugeEx::SetMinimum(qint32 value)
{
    Change(FMinimum, value);
}

void TCustomGaugeEx::SetPosition(qint32 value)
{
    Change(FPosition, value);
}

void TCustomGaugeEx::SetMaximum(qint32 value)
{
    Change(FMaximum, value);
}

void TCustomGaugeEx::SetFrameStyle(TFrameStyle value)
{
    Change(FFrameStyle, value);
}

void TCustomGaugeEx::SetBackgroundColor(const QColor& value)
{
    Change(FBackgroundColor, value);
}

void TCustomGaugeEx::SetShowPercent(bool value)
{
    Change(FShowPercent, value);
}

void TCustomGaugeEx::FitFont()
{
    QFont fitted = font();
    fitted.setFamily(u"Arial"_s);
    fitted.setBold(true);
    fitted.setItalic(false);
    fitted.setUnderline(false);
    fitted.setStrikeOut(false);
    fitted.setPointSize(FitFontSize(fitted, height()));
    setFont(fitted);
}

QImage TCustomGaugeEx::Picture() const
{
    // The layer starts black; whatever lies outside the bar area stays black and frames it.
    TBltBitmap layer;
    layer.MakeLike(*this);
    layer.fill(Qt::black);
    QRect area = rect();
    if (FFrameStyle == TFrameStyle::Single)
        area.adjust(1, 1, -1, -1);
    DrawBar(layer, area);
    if (FShowPercent)
        DrawPercent(layer, area);
    return layer;
}

void TCustomGaugeEx::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), Picture());
}

void TCustomGaugeEx::DrawBar(QImage& layer, const QRect& area) const
{
    QPainter painter(&layer);
    painter.fillRect(area, FBackgroundColor);
    // The bar ends at the column `fill` itself (right edge excluded): with a frame and a full
    // gauge it reaches the last column of the area.
    const qint32 fill = GaugeFillWidth(FPosition, FMaximum, area.width() + 1);
    if (fill > 0) {
        const QRect bar(QPoint(area.left(), area.top()), QPoint(fill - 1, area.bottom()));
        painter.fillRect(bar.intersected(area), QColor::fromRgb(BandColor(Percent())));
    }
}

void TCustomGaugeEx::DrawPercent(QImage& layer, const QRect& area) const
{
    const QString percent = QString::number(Percent()) + u'%';
    // Plain white glyphs on black, so the exclusive-or below gives exact complements.
    QFont glyphs = font();
    glyphs.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(glyphs, &layer);
    const int x = (area.width() + 1 - metrics.horizontalAdvance(percent)) / 2;
    const int y = (area.height() + 1 - metrics.height()) / 2;
    // Only the text's box needs a layer of its own: elsewhere it would be black, which the
    // exclusive-or leaves unchanged.
    const QRect box =
        QRect(x, y, metrics.horizontalAdvance(percent), metrics.height()).intersected(area);
    if (box.isEmpty())
        return;

    TBltBitmap text(box.size());
    text.fill(Qt::black);
    {
        QPainter painter(&text);
        painter.setFont(glyphs);
        painter.setPen(Qt::white);
        painter.translate(-box.topLeft());
        painter.setClipRect(box);
        painter.drawText(QPoint(x, y + metrics.ascent()), percent);
    }

    QPainter painter(&layer);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawImage(box.topLeft(), text);
}
