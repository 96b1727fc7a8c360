/*
 * Reads the palette afresh on each call, so later palette changes show.
 */
#include "uDisplayPalette.h"

#include <QGuiApplication>
#include <QPalette>

namespace DisplayPalette {

QColor Margin()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
}

} // namespace DisplayPalette
