#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <array>

// The stored placement of a window: 44 bytes, little-endian, unused bytes 0.
//   0 name length (0..20) | 1..20 name | 24 top | 28 left | 32 height | 36 width | 40 state
struct TWindowSettingRec
{
    static constexpr int Size = 44;
    static constexpr int NameCapacity = 20;

    enum class TState : quint8
    {
        Normal = 0,
        Minimized = 1,
        Maximized = 2
    };

    QString Name;
    qint32 Top = 0;
    qint32 Left = 0;
    qint32 Height = 0;
    qint32 Width = 0;
    quint8 State = 0;

    QByteArray Encode() const;
    // Reads a stored value; a shorter one leaves the fields it does not reach at 0.
    static TWindowSettingRec Decode(const QByteArray& bytes);
};

// Which name a window's placement is kept under.
enum class TWindowKind : quint8
{
    MainWindow = 0,   // "MainWindow": the program's main window
    ByObjectName = 1, // the window's object name
    ByNumber = 2,     // a number the caller gives
};

// The value name under which a window's placement is kept; at most 20 characters.
QString WindowSettingName(TWindowKind kind, const QString& objectName, qint32 number);

// Height taken for a window's title bar when checking where a window may go back to.
inline constexpr int TitleBarHeight = 24;
// How much of a title bar's width must lie on a screen for the teacher to take it with the mouse.
inline constexpr int TitleBarGrip = 64;

// Whether a window whose frame has its top-left corner at (left, top) and is width pixels wide
// has its title bar on one of the screens (their usable areas): the whole bar's height, and at
// least TitleBarGrip pixels of its width (its whole width when narrower). Any 32-bit
// coordinates may be given; with no screen known, every place counts as reachable.
bool TitleBarOnScreen(qint32 left, qint32 top, qint32 width, const QList<QRect>& screens);
