#include "uGaugeEx.h"

#include "uDisplayPalette.h"
#include "uPixelRatio.h"
#include "uWatchAccessible.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPaintEvent>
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
    return DisplayPalette::GaugeBands[size_t(std::clamp(percent, 0, 100) / 25)];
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

TBltBitmap::TBltBitmap(QSize size, qreal pixelRatio) : QImage(size, QImage::Format_RGB32)
{
    setDotsPerMeterX(qRound(DotsPerMeter96 * pixelRatio));
    setDotsPerMeterY(qRound(DotsPerMeter96 * pixelRatio));
}

TCustomGaugeEx::TCustomGaugeEx(QWidget* owner)
    : QWidget(owner), FBackgroundColor(DisplayPalette::GaugeGround)
{
    InstallDisplayAccessibility();
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 100);
}

template <typename T> void TCustomGaugeEx::Change(T& member, const T& value)
{
    if (member == value)
        return;
    member = value;
    FStale = rect();
    repaint();
}

void TCustomGaugeEx::SetPosition(qint32 value)
{
    if (value != FPosition)
        MoveBar(value, FMaximum);
}

void TCustomGaugeEx::MoveBar(qint32 position, qint32 maximum)
{
    const QRect area = BarArea(size(), 1);
    const qint32 oldPercent = Percent();
    const qint32 oldFill = GaugeFillWidth(FPosition, FMaximum, area.width() + 1);
    const QRect oldText = FShowPercent ? PercentBox() : QRect();
    FPosition = position;
    FMaximum = maximum;

    // Drawn again: the columns whose bar colour changed (all of the bar when it changed band),
    // and the old and new text when the percentage changed.
    const qint32 percent = Percent();
    const qint32 fill = GaugeFillWidth(FPosition, FMaximum, area.width() + 1);
    QRegion stale;
    if (BandColor(percent) != BandColor(oldPercent))
        stale = area;
    else if (fill != oldFill)
        stale = QRect(QPoint(std::min(fill, oldFill), area.top()),
                      QPoint(std::max(fill, oldFill) - 1, area.bottom()))
                    .intersected(area);
    if (FShowPercent && percent != oldPercent)
        stale += oldText.united(PercentBox());
    FStale += stale;
    repaint(stale);
    if (percent != oldPercent)
        NotifyPercent();
}

void TCustomGaugeEx::SetMaximum(qint32 value)
{
    // A run's total moved: like a new position, only what the bar's new length changes.
    if (value != FMaximum)
        MoveBar(FPosition, value);
}

void TCustomGaugeEx::NotifyPercent()
{
    // Screen readers hear the gauge as a progress bar of its percentage (TGaugeAccessible);
    // without one listening, Qt drops the event at once.
    QAccessibleValueChangeEvent event(this, Percent());
    QAccessible::updateAccessibility(&event);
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

QImage TCustomGaugeEx::Picture(qreal pixelRatio) const
{
    TBltBitmap layer(DeviceRect(rect(), pixelRatio).size(), pixelRatio);
    TPercentText text;
    Compose(layer, layer.rect(), pixelRatio, text);
    layer.setDevicePixelRatio(pixelRatio);
    return layer;
}

void TCustomGaugeEx::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const qreal ratio = TargetPixelRatio(painter);
    const QSize pixels = DeviceRect(rect(), ratio).size();
    if (FLayer.size() != pixels || FLayerRatio != ratio) {
        FLayer = TBltBitmap(pixels, ratio);
        FLayerRatio = ratio;
        FStale = rect();
    }
    for (const QRect& part : FStale)
        Compose(FLayer, DeviceRect(part, ratio), ratio, FText);
    FStale = QRegion();
    // One plain copy of what is asked for, pixel for pixel.
    for (const QRect& part : event->region()) {
        painter.setClipRect(part); // a plain rectangle keeps Qt's fast copy
        painter.drawImage(QRectF(part), FLayer, QRectF(DeviceRect(part, ratio)));
    }
}

void TCustomGaugeEx::resizeEvent(QResizeEvent* event)
{
    FStale = rect();
    QWidget::resizeEvent(event);
}

void TCustomGaugeEx::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        FStale = rect();
    QWidget::changeEvent(event);
}

QRect TCustomGaugeEx::BarArea(const QSize& layerSize, qreal pixelRatio) const
{
    // The frame is one pixel of the gauge, at least one device pixel.
    const int frame = std::max(1, qRound(pixelRatio));
    return QRect(QPoint(0, 0), layerSize).adjusted(frame, frame, -frame, -frame);
}

void TCustomGaugeEx::Compose(TBltBitmap& layer, const QRect& part, qreal pixelRatio,
                             TPercentText& text) const
{
    // The layer starts in the frame's colour; whatever lies outside the bar area keeps it.
    QPainter painter(&layer);
    painter.setClipRect(part);
    painter.fillRect(part, QColor(DisplayPalette::GaugeFrame));
    const QRect area = BarArea(layer.size(), pixelRatio);
    painter.fillRect(area.intersected(part), FBackgroundColor);

    // The bar ends at the column `fill` itself (right edge excluded): with a frame and a full
    // gauge it reaches the last column of the area.
    const qint32 fill = GaugeFillWidth(FPosition, FMaximum, BarArea(size(), 1).width() + 1);
    if (fill > 0) {
        const QRect bar(QPoint(area.left(), area.top()),
                        QPoint(qRound(fill * pixelRatio) - 1, area.bottom()));
        painter.fillRect(bar.intersected(area).intersected(part),
                         QColor::fromRgb(BandColor(Percent())));
    }

    if (FShowPercent) {
        // Where the glyphs are white each pixel beneath takes its complement; their black ground
        // changes nothing.
        const TPercentText& percent = PercentText(text, area, pixelRatio);
        if (percent.Box.intersects(part)) {
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.drawImage(percent.Box.topLeft(), percent.Glyphs);
        }
    }
}

const TCustomGaugeEx::TPercentText&
TCustomGaugeEx::PercentText(TPercentText& text, const QRect& area, qreal pixelRatio) const
{
    const QString percent = QString::number(Percent()) + u'%';
    if (text.Text == percent && text.PixelRatio == pixelRatio && text.Font == font() &&
        text.Area == area)
        return text;
    text.Text = percent;
    text.PixelRatio = pixelRatio;
    text.Font = font();
    text.Area = area;

    // Plain white glyphs on black, so the exclusive-or gives exact complements; measured and
    // drawn at the layer's own dots per inch.
    QFont glyphs = font();
    glyphs.setStyleStrategy(QFont::NoAntialias);
    const TBltBitmap measure(QSize(1, 1), pixelRatio);
    const QFontMetrics metrics(glyphs, &measure);
    const int x = (area.width() + 1 - metrics.horizontalAdvance(percent)) / 2;
    const int y = (area.height() + 1 - metrics.height()) / 2;
    // Only the text's box needs a layer of its own: elsewhere it would be black, which the
    // exclusive-or leaves unchanged.
    text.Box = QRect(x, y, metrics.horizontalAdvance(percent), metrics.height()).intersected(area);
    text.Glyphs = TBltBitmap(text.Box.size(), pixelRatio);
    if (text.Box.isEmpty())
        return text;
    text.Glyphs.fill(QColor(DisplayPalette::PercentGround));
    QPainter painter(&text.Glyphs);
    painter.setFont(glyphs);
    painter.setPen(QColor(DisplayPalette::PercentGlyph));
    painter.translate(-text.Box.topLeft());
    painter.setClipRect(text.Box);
    painter.drawText(QPoint(x, y + metrics.ascent()), percent);
    return text;
}

QRect TCustomGaugeEx::PercentBox()
{
    const qreal ratio = FLayerRatio > 0 ? FLayerRatio : 1;
    const QRect area = BarArea(DeviceRect(rect(), ratio).size(), ratio);
    const QRect box = PercentText(FText, area, ratio).Box;
    return QRectF(box.x() / ratio, box.y() / ratio, box.width() / ratio, box.height() / ratio)
        .toAlignedRect();
}
