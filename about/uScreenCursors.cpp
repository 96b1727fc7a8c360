/*
 * Keeps numbered cursors in a hash owned by the application object, and builds two-colour cursors
 * from text patterns. CursorFromResource reads a file and leaves the parsing to CursorFromPattern;
 * the result enters the table only when a caller passes it to SetScreenCursor. Both table calls
 * need a live application object, or CursorTable raises EVarduleError.
 */
#include "uScreenCursors.h"

#include "uVarduleError.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QList>

using namespace Qt::StringLiterals;

namespace {

// Holds the table as a child of the application object, so the cursors (and the pixmaps
// behind them) go with the application and never outlive the window system.
class TCursorTable : public QObject
{
public:
    using QObject::QObject;
    QHash<int, QCursor> Cursors;
};

// Looks the table up by object name among the application's direct children, so no static pointer
// is left dangling once the application is gone. With create false a missing table gives null, and
// ScreenCursor then answers with the arrow.
TCursorTable* CursorTable(bool create)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        throw EVarduleError(u"uScreenCursors: aucune application"_s);
    const auto name = u"ScreenCursorTable"_s;
    auto* table =
        dynamic_cast<TCursorTable*>(app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly));
    if (table == nullptr && create) {
        table = new TCursorTable(app);
        table->setObjectName(name);
    }
    return table;
}

} // namespace

void SetScreenCursor(int index, const QCursor& cursor)
{
    // An index already in use has its cursor replaced, so registering the same number at each
    // opening does not grow the table.
    CursorTable(true)->Cursors.insert(index, cursor);
}

QCursor ScreenCursor(int index)
{
    const TCursorTable* table = CursorTable(false);
    return table != nullptr ? table->Cursors.value(index, QCursor(Qt::ArrowCursor))
                            : QCursor(Qt::ArrowCursor);
}

QCursor CursorFromPattern(const QByteArray& pattern, QPoint hotSpot)
{
    QList<QByteArray> rows = pattern.split('\n');
    for (QByteArray& row : rows) {
        if (row.endsWith('\r'))
            row.chop(1);
    }
    // A final newline leaves an empty last row: "##\n##\n" splits into three rows but must give a
    // height of 2. Empty rows higher up stay and fail the length check.
    while (!rows.isEmpty() && rows.constLast().isEmpty())
        rows.removeLast();
    if (rows.isEmpty() || rows.constFirst().isEmpty())
        throw EVarduleError(u"uScreenCursors.CursorFromPattern: motif vide"_s);
    const int width = int(rows.constFirst().size());
    const int height = int(rows.size());
    if (hotSpot.x() < 0 || hotSpot.y() < 0 || hotSpot.x() >= width || hotSpot.y() >= height)
        throw EVarduleError(u"uScreenCursors.CursorFromPattern: point actif hors du motif"_s);

    // Bitmap: 1 black, 0 white; mask: 1 drawn, 0 transparent.
    QImage bits(width, height, QImage::Format_MonoLSB);
    QImage mask(width, height, QImage::Format_MonoLSB);
    // Index 0 is white and 1 black, the order QBitmap uses for clear and set bits, so the values
    // written below keep their meaning in fromImage.
    bits.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mask.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < height; ++y) {
        const QByteArray& row = rows.at(y);
        if (row.size() != width)
            throw EVarduleError(
                u"uScreenCursors.CursorFromPattern: ligne %1 de longueur %2 au lieu de %3"_s
                    .arg(y + 1)
                    .arg(row.size())
                    .arg(width));
        for (int x = 0; x < width; ++x) {
            switch (row.at(x)) {
            case '#':
                bits.setPixel(x, y, 1);
                mask.setPixel(x, y, 1);
                break;
            case '+':
                bits.setPixel(x, y, 0);
                mask.setPixel(x, y, 1);
                break;
            case '.':
                // Both zeros are written out because a new QImage starts with uninitialised
                // pixels.
                bits.setPixel(x, y, 0);
                mask.setPixel(x, y, 0);
                break;
            default:
                throw EVarduleError(
                    u"uScreenCursors.CursorFromPattern: caractère '%1' inconnu (ligne %2)"_s
                        .arg(QChar::fromLatin1(row.at(x)))
                        .arg(y + 1));
            }
        }
    }
    return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), hotSpot.x(), hotSpot.y());
}

QCursor CursorFromResource(const QString& path, QPoint hotSpot)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EVarduleError(
            u"uScreenCursors.CursorFromResource: curseur '%1' introuvable"_s.arg(path));
    return CursorFromPattern(file.readAll(), hotSpot);
}
