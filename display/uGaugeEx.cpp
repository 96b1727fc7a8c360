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
// The warning's stripes: their period in fifths of the gauge's height, never below a few pixels,
// and the share of the period that is black.
constexpr int HatchPeriodFifths = 2;
constexpr int SmallestHatchPeriod = 6;
constexpr int HatchStripeShare = 3;

// The period of the warning's stripes, in device pixels, and the width of each.
int HatchPeriod(int height, qreal pixelRatio)
{
    return std::max(
        1, qRound(std::max(SmallestHatchPeriod, height * HatchPeriodFifths / 5) * pixelRatio));
}

int HatchStripe(int period)
{
    return std::max(1, period / HatchStripeShare);
}

// The warning's stripes for a gauge `height` pixels high, as a tile the brush repeats from the
// layer's corner: black on the stripes, clear between them.
QImage HatchTile(int height, qreal pixelRatio)
{
    const int period = HatchPeriod(height, pixelRatio);
    QImage tile(period, period, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < period; ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < period; ++x)
            line[x] = OnHatchStripe(x, y, height, pixelRatio) ? DisplayPalette::GaugeHatch
                                                              : qRgba(0, 0, 0, 0);
    }
    return tile;
}

// The overtime word `label` stands for, made to fit `width` pixels with a margin of half a line
// on either side: the first of its mode's words that fits, or else the shortest in a smaller
// font, down to the smallest size.
void FitLabel(QString& label, QFont& font, int width, const QPaintDevice& device)
{
    QStringList words;
    for (TGaugeMode mode : {TGaugeMode::Overtime, TGaugeMode::OvertimeFull}) {
        if (OvertimeLabels(mode).constFirst() == label)
            words = OvertimeLabels(mode);
    }
    const auto fits = [&](const QString& word) {
        const QFontMetrics metrics(font, &device);
        return metrics.horizontalAdvance(word) + metrics.height() <= width;
    };
    for (const QString& word : std::as_const(words)) {
        if (fits(word)) {
            label = word;
            return;
        }
    }
    if (!words.isEmpty())
        label = words.constLast();
    while (font.pointSize() > SmallestFontSize && !fits(label))
        font.setPointSize(font.pointSize() - 1);
}

// Position within 0..maximum, in 64 bits so the products below cannot overflow.
qint64 Bounded(qint32 position, qint32 maximum)
{
    return std::clamp<qint64>(position, 0, maximum);
}
} // namespace

QStringList OvertimeLabels(TGaugeMode mode)
{
    switch (mode) {
    case TGaugeMode::Overtime:
        return {u"DÉPASSEMENT"_s};
    case TGaugeMode::OvertimeFull:
        return {u"DÉPASSEMENT MAXIMAL"_s, u"DÉPASSEMENT MAX."_s, u"DÉPASSEMENT"_s};
    case TGaugeMode::Plain:
    case TGaugeMode::Hatched:
        break;
    }
    return {};
}

bool OnHatchStripe(int x, int y, int height, qreal pixelRatio)
{
    const int period = HatchPeriod(height, pixelRatio);
    return (x + y) % period < HatchStripe(period);
}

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
    const qint32 oldFill = ShownFill(area.width() + 1);
    const QRgb oldBand = ShownBand();
    const QString oldLabel = Label();
    const QRect oldText = oldLabel.isEmpty() ? QRect() : PercentBox();
    FPosition = position;
    FMaximum = maximum;

    // Drawn again: the columns whose bar colour changed (all of the bar when it changed band),
    // and the old and new text when the text changed. In overtime nothing shown moves.
    const qint32 percent = Percent();
    const qint32 fill = ShownFill(area.width() + 1);
    QRegion stale;
    if (ShownBand() != oldBand)
        stale = area;
    else if (fill != oldFill)
        stale = QRect(QPoint(std::min(fill, oldFill), area.top()),
                      QPoint(std::max(fill, oldFill) - 1, area.bottom()))
                    .intersected(area);
    if (!oldLabel.isEmpty() && Label() != oldLabel)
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

void TCustomGaugeEx::SetMode(TGaugeMode value)
{
    // A few times a run at most: the gauge is composed whole, in one repaint.
    Change(FMode, value);
}

QString TCustomGaugeEx::Label() const
{
    if (IsOvertimeMode(FMode))
        return OvertimeLabels(FMode).constFirst();
    return FShowPercent ? QString::number(Percent()) + u'%' : QString();
}

QString TCustomGaugeEx::ShownText() const
{
    if (Label().isEmpty())
        return {};
    const qreal ratio = FLayerRatio > 0 ? FLayerRatio : 1;
    TPercentText text;
    return PercentText(text, BarArea(DeviceRect(rect(), ratio).size(), ratio), ratio).Text;
}

qint32 TCustomGaugeEx::ShownFill(qint32 width) const
{
    return IsOvertimeMode(FMode) ? width : GaugeFillWidth(FPosition, FMaximum, width);
}

QRgb TCustomGaugeEx::ShownBand() const
{
    return BandColor(IsOvertimeMode(FMode) ? 100 : Percent());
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
    const qint32 fill = ShownFill(BarArea(size(), 1).width() + 1);
    if (fill > 0) {
        const QRect bar = QRect(QPoint(area.left(), area.top()),
                                QPoint(qRound(fill * pixelRatio) - 1, area.bottom()))
                              .intersected(area)
                              .intersected(part);
        painter.fillRect(bar, QColor::fromRgb(ShownBand()));
        if (FMode == TGaugeMode::Hatched && !bar.isEmpty())
            painter.fillRect(bar, QBrush(HatchTile(height(), pixelRatio)));
    }

    if (!Label().isEmpty()) {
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
    const QString label = Label();
    if (text.Label == label && text.PixelRatio == pixelRatio && text.Font == font() &&
        text.Area == area)
        return text;
    text.Label = label;
    text.Text = label;
    text.PixelRatio = pixelRatio;
    text.Font = font();
    text.Area = area;

    // Plain white glyphs on black, so the exclusive-or gives exact complements; measured and
    // drawn at the layer's own dots per inch.
    QFont glyphs = font();
    glyphs.setStyleStrategy(QFont::NoAntialias);
    const TBltBitmap measure(QSize(1, 1), pixelRatio);
    if (IsOvertimeMode(FMode))
        FitLabel(text.Text, glyphs, area.width() + 1, measure);
    const QFontMetrics metrics(glyphs, &measure);
    const QString& shown = text.Text;
    const int x = (area.width() + 1 - metrics.horizontalAdvance(shown)) / 2;
    const int y = (area.height() + 1 - metrics.height()) / 2;
    // Only the text's box needs a layer of its own: elsewhere it would be black, which the
    // exclusive-or leaves unchanged.
    text.Box = QRect(x, y, metrics.horizontalAdvance(shown), metrics.height()).intersected(area);
    text.Glyphs = TBltBitmap(text.Box.size(), pixelRatio);
    if (text.Box.isEmpty())
        return text;
    text.Glyphs.fill(QColor(DisplayPalette::PercentGround));
    QPainter painter(&text.Glyphs);
    painter.setFont(glyphs);
    painter.setPen(QColor(DisplayPalette::PercentGlyph));
    painter.translate(-text.Box.topLeft());
    painter.setClipRect(text.Box);
    painter.drawText(QPoint(x, y + metrics.ascent()), shown);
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
