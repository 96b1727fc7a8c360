#pragma once

#include <QColor>

// The desktop's colours for a button's face: the face of the display window's margins and the
// gauge's unfilled part. Read from the application's palette.
QColor ButtonFaceColor();

// The colour of a window's frame, the ground of a fresh off-screen layer: black.
QColor WindowFrameColor();
