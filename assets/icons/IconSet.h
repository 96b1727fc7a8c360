#pragma once

#include <QString>
#include <functional>

class QDir;
class QPainter;

// A drawing made in a 32 x 32 grid, as the pictures of the programs' windows are.
using TIconDrawing = std::function<void(QPainter&)>;

// Writes the program's icon into folder: NAME.svg, scalable, and NAME-SIZE.png for each of the
// build's icon sizes (VARDULE_ICON_SIZES), all from the one drawing. False, with the reason on
// stderr, when a file cannot be written.
bool WriteIconSet(const QDir& folder, const QString& name, const TIconDrawing& drawing);
