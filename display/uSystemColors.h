#pragma once

#include <QColor>

// The desktop's button-face colour, from the application's palette: the display window's
// margins and the gauge's unfilled area.
QColor ButtonFaceColor();

// The colour of a window's frame, the ground of a fresh off-screen layer: black.
QColor WindowFrameColor();
