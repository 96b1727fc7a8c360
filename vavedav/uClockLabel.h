#pragma once

#include <QHash>
#include <QImage>
#include <QLabel>
#include <array>
#include <memory>
#include <vector>

// The label of the large clock, whose text changes ten times a second. Qt draws glyphs that
// large as outlines, filled anew at every paint, which costs far more than the rest of a tick.
// This label has each character drawn once by a plain QLabel, keeps the picture of the column
// ("cell") the character takes, and paints later texts by copying cells: the same pixels as the
// plain label, at the cost of a few copies. A cell serves wherever its characters fall at the
// same fraction of a pixel, so that a clock's moving places seldom need a new drawing. Whatever
// cells cannot show exactly (letters, which may join, rich text, a frame, right or centred text, a
// fractional pixel ratio) is painted by QLabel itself.
//
// The label paints its whole rectangle, background included, in the window colour of its
// palette: it must lie on a plain background of that colour, as the clock lies on its panel.
class TClockLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TClockLabel(QWidget* parent = nullptr);
    ~TClockLabel() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The characters of one cell (two when kerning brings them so close that their pixels could
    // meet), where the first is drawn from the cell's left edge and the cell's width, in device
    // pixels: the same key, the same pixels, wherever the cell lies in the line.
    struct TCellKey
    {
        QString Characters;
        qint64 Origin = 0; // from the cell's left edge, in 1/64 of a pixel as Qt lays text out
        int Width = 0;

        bool operator==(const TCellKey&) const = default;
        friend size_t qHash(const TCellKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.Characters, key.Origin, key.Width);
        }
    };

    // A cell of the line and its left edge in the label, in device pixels.
    struct TPlacedCell
    {
        TCellKey Key;
        int Left = 0;

        bool operator==(const TPlacedCell&) const = default;
    };

    // What the kept cells were drawn for; any change draws them again.
    struct TLook
    {
        QFont Font;
        QPalette Palette;
        QSize Size;
        qreal PixelRatio = 0;
        bool Enabled = true;
        Qt::Alignment Alignment;
        QMargins Margins;

        bool operator==(const TLook&) const = default;
    };

    // A character's advance and ink box, as the font gives them.
    struct TGlyph
    {
        bool Known = false;
        qreal Advance = 0;
        QRectF Ink;
    };

    // True when the label's settings let cells show its text exactly.
    bool CellsApply(const QString& text, qreal pixelRatio) const;
    // The cells of the text, left to right across the whole label; false when the text is not
    // one that cells can show.
    bool PlaceCells(const QString& text, qreal pixelRatio, std::vector<TPlacedCell>& cells);
    const TGlyph& Glyph(QChar character); // of a printable ASCII character
    qreal Kerning(QChar first, QChar second);
    // Brings the line's picture to the cells placed.
    void ComposeLine();
    // Draws the text as a plain label and keeps the cells it did not have yet.
    void KeepCells(const QString& text, qreal pixelRatio, const std::vector<TPlacedCell>& cells);
    // Keeps, for each place of the text that holds a digit, the cells of all ten digits there.
    void KeepDigitCells(const QString& text, qreal pixelRatio);

    // All kept for FLook.
    TLook FLook;
    QHash<TCellKey, QImage> FCells;
    std::array<TGlyph, 128> FGlyphs{};
    QHash<quint32, qreal> FKerning;   // by pair of characters
    std::vector<TPlacedCell> FPlaced; // the cells of the text being painted
    QImage FLine;                     // the whole label, composed of the cells of FLineCells
    std::vector<TPlacedCell> FLineCells;
    // Room for PlaceCells' figures, kept from one paint to the next.
    std::vector<qreal> FOrigins;
    std::vector<QRectF> FInks;
    std::unique_ptr<QLabel> FPlain; // draws the cells, never shown
};
