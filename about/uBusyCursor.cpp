/*
 * Pushes a wait cursor on Qt's override stack and pops it only if pushed, so nesting balances.
 */
#include "uBusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

TBusyCursor::TBusyCursor()
    : FActive(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
{
    if (FActive)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TBusyCursor::~TBusyCursor()
{
    if (FActive)
        QGuiApplication::restoreOverrideCursor();
}
