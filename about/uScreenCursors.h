#pragma once

#include <QByteArray>
#include <QCursor>
#include <QPoint>

// The application's table of numbered cursors: a window registers a cursor under a number and
// its controls take it by that number. The table lives as long as the application object.
void SetScreenCursor(int index, const QCursor& cursor);
// The cursor registered under index; the arrow when none is.
QCursor ScreenCursor(int index);

// A two-colour cursor drawn from a text pattern: one row of pixels per line, all rows of the
// same length, '#' black, '+' white, '.' transparent. A malformed pattern raises EVarduleError.
QCursor CursorFromPattern(const QByteArray& pattern, QPoint hotSpot = QPoint(0, 0));
// A cursor drawn from the pattern in the Qt resource at path (":/about/crMail.cursor").
QCursor CursorFromResource(const QString& path, QPoint hotSpot = QPoint(0, 0));
