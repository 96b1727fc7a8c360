#include "uClockLabel.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Enough for every character of a clock at every fraction of a pixel its places give, several
// times over; a label whose text keeps taking new places starts again rather than grow.
constexpr qsizetype MaxCells = 256;
constexpr qint64 PixelSteps = 64; // Qt lays text out in 1/64 of a pixel
constexpr qreal PositionSteps = PixelSteps;
// The smoothed edge of a glyph may touch the pixel beside its outline, and the outline drawn may
// differ from the hinted box by part of a pixel: a cell keeps one more pixel on either side.
constexpr int EdgePixels = 1;

// Characters that are drawn one glyph each, side by side: printable ASCII but letters, which a
// font may join into one glyph (fi, fl).
bool DrawnAlone(QChar character)
{
    return character.unicode() > u' ' && character.unicode() < 0x7F && !character.isLetter();
}

} // namespace

TClockLabel::TClockLabel(QWidget* parent) : QLabel(parent)
{
    // Every pixel is painted here, background included: nothing beneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TClockLabel::~TClockLabel() = default;

bool TClockLabel::CellsApply(const QString& text, qreal pixelRatio) const
{
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    const Qt::TextInteractionFlags editing =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    const bool richText = textFormat() == Qt::RichText || textFormat() == Qt::MarkdownText ||
                          (textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    // A plain, left-aligned line from the left of the contents, in whole device pixels; no
    // mnemonic (a buddy), which would underline a character.
    return pixelRatio == std::floor(pixelRatio) &&
           (horizontal & ~Qt::AlignAbsolute) == Qt::AlignLeft &&
           layoutDirection() == Qt::LeftToRight && !text.isRightToLeft() && frameWidth() == 0 &&
           margin() == 0 && indent() <= 0 && !wordWrap() && buddy() == nullptr && !richText &&
           (textInteractionFlags() & editing) == 0;
}

const TClockLabel::TGlyph& TClockLabel::Glyph(QChar character)
{
    TGlyph& glyph = FGlyphs[character.unicode()];
    if (!glyph.Known) {
        const QFontMetricsF metrics(font(), this);
        glyph = {true, metrics.horizontalAdvance(character), metrics.boundingRect(character)};
    }
    return glyph;
}

qreal TClockLabel::Kerning(QChar first, QChar second)
{
    const quint32 pair = (quint32(first.unicode()) << 16) | second.unicode();
    const auto known = FKerning.constFind(pair);
    if (known != FKerning.cend())
        return *known;
    // What the pair takes beyond its two advances: the adjustment Qt's shaping makes to the first.
    const QFontMetricsF metrics(font(), this);
    const qreal kerning = metrics.horizontalAdvance(QString(first) + second) -
                          Glyph(first).Advance - Glyph(second).Advance;
    FKerning.insert(pair, kerning);
    return kerning;
}

bool TClockLabel::PlaceCells(const QString& text, qreal pixelRatio, std::vector<TPlacedCell>& cells)
{
    const auto count = size_t(text.size());
    if (count == 0 || !std::all_of(text.cbegin(), text.cend(), DrawnAlone))
        return false;

    // Where QLabel draws each character: one after the other from the left of the contents,
    // each moved by the font's kerning with the one before ("11" is closer than two advances in
    // Times), as Qt's layout places them.
    std::vector<qreal>& origins = FOrigins;
    std::vector<QRectF>& inks = FInks; // in device pixels
    origins.resize(count);
    inks.resize(count);
    qreal origin = contentsRect().left();
    for (size_t i = 0; i < count; ++i) {
        const QChar character = text[qsizetype(i)];
        if (i > 0)
            origin += Kerning(text[qsizetype(i - 1)], character);
        const TGlyph& glyph = Glyph(character);
        origins[i] = origin * pixelRatio;
        inks[i] = QRectF(origins[i] + glyph.Ink.left() * pixelRatio, 0,
                         glyph.Ink.width() * pixelRatio, 1);
        origin += glyph.Advance;
    }

    // The cells cover the label from side to side and part where the next character starts,
    // unless a glyph's pixels could reach across; then the two characters share a cell. Where a
    // cell ends thus depends only on its own characters and their place, never on a neighbour.
    const int deviceWidth = qRound(width() * pixelRatio);
    cells.clear();
    size_t first = 0;
    int left = 0;
    for (size_t i = 0; i < count; ++i) {
        int right = deviceWidth;
        if (i + 1 < count) {
            right = int(std::floor(origins[i + 1]));
            if (right < int(std::ceil(inks[i].right())) + EdgePixels ||
                right > int(std::floor(inks[i + 1].left())) - EdgePixels)
                continue;
        }
        if (right <= left || right > deviceWidth)
            return false;
        // The origin is rounded where it lies, as Qt rounds it, then taken from the cell's edge.
        const qint64 origin = qRound64(origins[first] * PositionSteps) - qint64(left) * PixelSteps;
        cells.push_back(
            {{text.mid(qsizetype(first), qsizetype(i + 1 - first)), origin, right - left}, left});
        first = i + 1;
        left = right;
    }
    return true;
}

void TClockLabel::KeepCells(const QString& text, qreal pixelRatio,
                            const std::vector<TPlacedCell>& cells)
{
    if (!FPlain) {
        FPlain = std::make_unique<QLabel>();
        FPlain->setAttribute(Qt::WA_DontShowOnScreen);
    }
    // The plain label takes every setting that changes the drawing, with nothing left for a
    // parentless widget to take from the application's defaults.
    QFont typeface = font();
    typeface.setResolveMask(QFont::AllPropertiesResolved);
    QPalette colours = palette();
    colours.setResolveMask(~QPalette::ResolveMask(0));
    FPlain->setFont(typeface);
    FPlain->setPalette(colours);
    FPlain->setAlignment(alignment());
    FPlain->setTextFormat(textFormat());
    FPlain->setContentsMargins(contentsMargins());
    FPlain->setEnabled(isEnabled());
    FPlain->resize(size());
    FPlain->setText(text);

    if (FCells.size() + qsizetype(cells.size()) > MaxCells)
        FCells.clear();
    // Only the cells missing are drawn: outlines are filled within the clip alone.
    std::vector<TPlacedCell> missing;
    QRegion part;
    for (const TPlacedCell& cell : cells) {
        if (!FCells.contains(cell.Key)) {
            missing.push_back(cell);
            part += QRectF(cell.Left / pixelRatio, 0, cell.Key.Width / pixelRatio, height())
                        .toAlignedRect();
        }
    }
    QImage picture(QSize(qRound(width() * pixelRatio), qRound(height() * pixelRatio)),
                   QImage::Format_RGB32);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(palette().color(backgroundRole()));
    // The part's corner goes where it lies in the label.
    FPlain->render(&picture, part.boundingRect().topLeft(), part, {});
    for (const TPlacedCell& cell : missing)
        FCells.insert(cell.Key,
                      picture.copy(QRect(cell.Left, 0, cell.Key.Width, picture.height())));
}

void TClockLabel::KeepDigitCells(const QString& text, qreal pixelRatio)
{
    // Ten drawings, the text with every digit made 0, then 1, ... 9, give each place all the
    // digits it will show as the time goes on, so that a running clock seldom draws again.
    std::vector<TPlacedCell> cells;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        QString digits = text;
        for (QChar& character : digits) {
            if (character.isDigit())
                character = QChar(digit);
        }
        if (PlaceCells(digits, pixelRatio, cells))
            KeepCells(digits, pixelRatio, cells);
    }
}

void TClockLabel::paintEvent(QPaintEvent* event)
{
    const qreal ratio = devicePixelRatio();
    const QString shown = text();
    if (CellsApply(shown, ratio)) {
        const TLook look{font(),      palette(),   size(),           ratio,
                         isEnabled(), alignment(), contentsMargins()};
        if (!(look == FLook)) {
            FLook = look;
            FCells.clear();
            FGlyphs = {};
            FKerning.clear();
            FLine = QImage(QSize(qRound(width() * ratio), qRound(height() * ratio)),
                           QImage::Format_RGB32);
            FLine.setDevicePixelRatio(ratio);
            FLineCells.clear();
        }
        if (PlaceCells(shown, ratio, FPlaced)) {
            if (FCells.isEmpty())
                KeepDigitCells(shown, ratio);
            if (std::any_of(FPlaced.cbegin(), FPlaced.cend(),
                            [this](const TPlacedCell& cell) { return !FCells.contains(cell.Key); }))
                KeepCells(shown, ratio, FPlaced);
            ComposeLine();
            // The line covers the label from side to side: one copy paints it.
            QPainter painter(this);
            painter.drawImage(QPointF(0, 0), FLine);
            return;
        }
    }
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(backgroundRole()));
    }
    QLabel::paintEvent(event);
}

void TClockLabel::ComposeLine()
{
    // Only the cells that differ from those the line holds are copied into it.
    uchar* const line = FLine.bits();
    const qsizetype lineBytes = FLine.bytesPerLine();
    for (size_t i = 0; i < FPlaced.size(); ++i) {
        const TPlacedCell& cell = FPlaced[i];
        if (i < FLineCells.size() && FLineCells[i] == cell)
            continue;
        const QImage& picture = *FCells.constFind(cell.Key);
        const auto bytes = size_t(cell.Key.Width) * sizeof(QRgb);
        for (int y = 0; y < FLine.height(); ++y)
            std::memcpy(line + y * lineBytes + qsizetype(cell.Left) * qsizetype(sizeof(QRgb)),
                        picture.constScanLine(y), bytes);
    }
    FLineCells = FPlaced;
}
