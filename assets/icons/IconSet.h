#pragma once

#include <QString>
#include <functional>

class QDir;
class QPainter;

// A drawing made in a 32 x 32 grid, as the pictures of the programs' windows are.
using TIconDrawing = std::function<void(QPainter&)>;

// The sizes of the PNG icons written beside the scalable one: the usual sizes of the desktop's
// icon theme.
inline constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Writes the program's icon into folder: NAME.svg, scalable, and NAME-SIZE.png for each of
// IconSizes, all from the one drawing. False, with the reason on stderr, when a file cannot be
// written.
bool WriteIconSet(const QDir& folder, const QString& name, const TIconDrawing& drawing);
