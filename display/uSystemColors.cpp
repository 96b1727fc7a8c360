/*
 * Supplies two colours: the palette's active button face and fixed black.
 */
#include "uSystemColors.h"

#include <QGuiApplication>
#include <QPalette>

QColor ButtonFaceColor()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
}

QColor WindowFrameColor()
{
    return QColor(0, 0, 0);
}
