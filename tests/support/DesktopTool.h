#pragma once

#include "RunTool.h"

#include <QElapsedTimer>
#include <QMargins>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

using namespace Qt::StringLiterals;

// Driving the real programs on an X server as a person would, with xdotool, and reading what
// the window manager shows with xprop and xwininfo. The server is the one DISPLAY names.

inline QByteArray Xdotool(const QStringList& arguments, TToolFailure failure = TToolFailure::Warn)
{
    return Run(u"xdotool"_s, arguments, failure);
}

// The visible window whose whole title is `title`, waiting up to `timeoutMs` for it; empty
// when none shows.
inline QString WaitForWindow(const QString& title, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    // xdotool reads a POSIX extended expression: only its own special characters are escaped.
    QString pattern = u"^"_s;
    for (const QChar c : title) {
        if (u".[]{}()\\*+?^$|"_s.contains(c))
            pattern += u'\\';
        pattern += c;
    }
    pattern += u'$';
    while (clock.elapsed() < timeoutMs) {
        const QByteArray found =
            Xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, pattern}, TToolFailure::Quiet);
        const QList<QByteArray> ids = found.trimmed().split('\n');
        if (!ids.constFirst().isEmpty())
            return QString::fromLatin1(ids.constLast());
        QThread::msleep(50);
    }
    return {};
}

// The named windows the X server has, as a failure message's last lines: a window that "did not
// show" may be there under another name, unmapped, or not there at all.
inline QByteArray NamedWindows()
{
    QByteArray named;
    int count = 0;
    const QList<QByteArray> lines =
        Run(u"xwininfo"_s, {u"-root"_s, u"-tree"_s}, TToolFailure::Quiet).split('\n');
    for (const QByteArray& line : lines) {
        if (!line.contains('"') || count++ >= 20)
            continue;
        named += '\n' + line.trimmed();
    }
    return named.isEmpty() ? "\n(no named window, or no answer from the X server)"_ba : named;
}

inline bool WaitUntilGone(const QString& window, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QByteArray state = Run(u"xwininfo"_s, {u"-id"_s, window}, TToolFailure::Quiet);
        if (!state.contains("IsViewable"))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// A property of a window (or of the root window, for an empty id) as xprop reads it: the text
// after "NAME = ", empty when the window has no such property.
inline QString Property(const QString& window, const QString& name)
{
    QProcess xprop;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s); // titles as UTF-8, not escaped
    xprop.setProcessEnvironment(environment);
    const QStringList where =
        window.isEmpty() ? QStringList{u"-root"_s} : QStringList{u"-id"_s, window};
    xprop.start(u"xprop"_s, where + QStringList{u"-notype"_s, name});
    if (!xprop.waitForFinished(15000) || xprop.exitCode() != 0)
        return {};
    // "NAME = value", or "NAME: window id # ..." for windows.
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const QStringList separators{name + u" = "_s, name + u": "_s};
    for (const QString& separator : separators) {
        if (line.startsWith(separator))
            return line.mid(separator.size());
    }
    return {};
}

// The title the desktop shows: the window's _NET_WM_NAME.
inline QString Title(const QString& window)
{
    const QString quoted = Property(window, u"_NET_WM_NAME"_s);
    if (quoted.size() < 2 || !quoted.startsWith(u'"') || !quoted.endsWith(u'"'))
        return {};
    QString title = quoted.mid(1, quoted.size() - 2);
    return title.replace(u"\\\""_s, u"\""_s).replace(u"\\\\"_s, u"\\"_s);
}

// The window's client area on the screen.
inline QRect Geometry(const QString& window)
{
    const QByteArray info = Run(u"xwininfo"_s, {u"-id"_s, window});
    QRect rect;
    for (const QByteArray& raw : info.split('\n')) {
        const QByteArray line = raw.trimmed();
        const int value = line.mid(line.lastIndexOf(' ') + 1).toInt();
        if (line.startsWith("Absolute upper-left X:"))
            rect.moveLeft(value);
        else if (line.startsWith("Absolute upper-left Y:"))
            rect.moveTop(value);
        else if (line.startsWith("Width:"))
            rect.setWidth(value);
        else if (line.startsWith("Height:"))
            rect.setHeight(value);
    }
    return rect;
}

// The window with the frame the window manager drew around it.
inline QRect Frame(const QString& window)
{
    const QStringList sides = Property(window, u"_NET_FRAME_EXTENTS"_s).split(u", "_s);
    const QRect client = Geometry(window);
    if (sides.size() != 4)
        return client;
    return client.marginsAdded(QMargins(sides.at(0).toInt(), sides.at(2).toInt(),
                                        sides.at(1).toInt(), sides.at(3).toInt()));
}

// The managed windows from the bottom of the stack to its top, as xdotool names them.
inline QStringList Stacking()
{
    static const QRegularExpression id(u"0x[0-9a-fA-F]+"_s);
    QStringList windows;
    for (const QRegularExpressionMatch& match :
         id.globalMatch(Property({}, u"_NET_CLIENT_LIST_STACKING"_s)))
        windows << QString::number(match.captured().toUInt(nullptr, 16));
    return windows;
}

// The windows stacked above `window` that hide part of it; empty when it is wholly seen.
inline QStringList CoveredBy(const QString& window)
{
    const QStringList stack = Stacking();
    const qsizetype place = stack.indexOf(window);
    if (place < 0)
        return {u"(not shown by the window manager)"_s};
    const QRect frame = Frame(window);
    QStringList covering;
    for (qsizetype i = place + 1; i < stack.size(); ++i) {
        if (Frame(stack.at(i)).intersects(frame))
            covering << Title(stack.at(i));
    }
    return covering;
}

// The input functions below return once the X server has the events; the program acts on them
// in its own time, so a test waits for what they do (a window that shows or goes, a picture
// that changes) rather than for a while. A program handles its input in order: a click and the
// keys typed after it reach it one after the other.
inline void Click(const QString& window, int x, int y)
{
    Xdotool({u"mousemove"_s, u"--window"_s, window, QString::number(x), QString::number(y),
             u"click"_s, u"1"_s});
}

// Types keys into a window, brought to the front and given the keyboard first, as a person
// would. A key that closes the window may fail the release sent after it, so the outcome is
// checked by what the window does, not by xdotool's status.
inline void Keys(const QString& window, const QStringList& keys)
{
    Xdotool({u"windowactivate"_s, u"--sync"_s, window}, TToolFailure::Quiet);
    Xdotool(QStringList{u"key"_s, u"--delay"_s, u"60"_s} + keys, TToolFailure::Quiet);
}

// Keys for whatever has the keyboard, such as an open menu.
inline void KeysToDesktop(const QStringList& keys)
{
    Xdotool(QStringList{u"key"_s, u"--delay"_s, u"60"_s} + keys, TToolFailure::Quiet);
}

inline void RightClick(const QString& window, QPoint spot)
{
    Xdotool({u"mousemove"_s, u"--window"_s, window, QString::number(spot.x()),
             QString::number(spot.y()), u"click"_s, u"3"_s});
}
