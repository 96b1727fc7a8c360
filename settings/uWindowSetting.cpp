/*
 * Converts a window's placement to and from a fixed-size record, picks the name it is kept under,
 * and tests whether its title bar can be reached on the given screens. Encode and Decode share the
 * offsets below, so moving one makes records already stored read back wrongly.
 */
#include "uWindowSetting.h"

#include <QtEndian>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr int TopOffset = 24;
constexpr int LeftOffset = 28;
constexpr int HeightOffset = 32;
constexpr int WidthOffset = 36;
constexpr int StateOffset = 40;

void PutInt(QByteArray& bytes, int offset, qint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

qint32 GetInt(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}
} // namespace

QByteArray TWindowSettingRec::Encode() const
{
    QByteArray bytes(Size, '\0');
    // Latin-1 takes one byte per character, so the cut keeps the name within its 20 bytes.
    const QByteArray name = Name.left(NameCapacity).toLatin1();
    bytes[0] = char(name.size());
    std::copy(name.cbegin(), name.cend(), bytes.begin() + 1);
    PutInt(bytes, TopOffset, Top);
    PutInt(bytes, LeftOffset, Left);
    PutInt(bytes, HeightOffset, Height);
    PutInt(bytes, WidthOffset, Width);
    bytes[StateOffset] = char(State);
    return bytes;
}

TWindowSettingRec TWindowSettingRec::Decode(const QByteArray& stored)
{
    QByteArray bytes(Size, '\0');
    // The zeroed full-size buffer keeps later reads in bounds: 30 stored bytes give Top whole and
    // only the low half of Left.
    std::copy_n(stored.cbegin(), qMin<qsizetype>(stored.size(), Size), bytes.begin());
    TWindowSettingRec rec;
    // A length byte of 200 is taken as 20.
    const int length = qMin(int(quint8(bytes[0])), NameCapacity);
    rec.Name = QString::fromLatin1(bytes.constData() + 1, length);
    rec.Top = GetInt(bytes, TopOffset);
    rec.Left = GetInt(bytes, LeftOffset);
    rec.Height = GetInt(bytes, HeightOffset);
    rec.Width = GetInt(bytes, WidthOffset);
    rec.State = quint8(bytes[StateOffset]);
    return rec;
}

QString WindowSettingName(TWindowKind kind, const QString& objectName, qint32 number)
{
    switch (kind) {
    case TWindowKind::MainWindow:
        return u"MainWindow"_s;
    case TWindowKind::ByObjectName:
        return objectName.left(TWindowSettingRec::NameCapacity);
    case TWindowKind::ByNumber:
        break;
    }
    return QString::number(number).left(TWindowSettingRec::NameCapacity);
}

bool TitleBarOnScreen(qint32 left, qint32 top, qint32 width, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return true;
    // In 64 bits: a stored coordinate may be anything a 32-bit integer holds.
    const qint64 barLeft = left;
    const qint64 barTop = top;
    // Counting a width of 0 or less as 1 keeps the grip above 0, so a bar off the screen fails.
    const qint64 barWidth = qMax<qint64>(width, 1);
    const qint64 grip = qMin<qint64>(barWidth, TitleBarGrip);
    return std::any_of(screens.cbegin(), screens.cend(), [&](const QRect& screen) {
        const qint64 screenRight = qint64(screen.x()) + screen.width();
        const qint64 screenBottom = qint64(screen.y()) + screen.height();
        if (barTop < screen.y() || barTop + TitleBarHeight > screenBottom)
            return false;
        // Negative when bar and screen lie apart. On a screen from 0 to 1920, a 300-wide bar at
        // 1870 shows 50, under the grip of 64.
        const qint64 shown =
            qMin(barLeft + barWidth, screenRight) - qMax(barLeft, qint64(screen.x()));
        return shown >= grip;
    });
}
