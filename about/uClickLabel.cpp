/*
 * Turns a text label into a clickable one: a left press arms it through FPressed, and a left
 * release inside its rectangle emits Clicked. Space, Return and Enter emit it too; other buttons
 * and keys go on to QLabel.
 */
#include "uClickLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>

TClickLabel::TClickLabel(QWidget* parent) : QLabel(parent) {}

TClickLabel::TClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void TClickLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    FPressed = true;
    event->accept();
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Released away from the label, the press is taken back, as on a button.
    const bool clicked = FPressed && rect().contains(event->position().toPoint());
    FPressed = false;
    if (clicked)
        emit Clicked();
}

void TClickLabel::keyPressEvent(QKeyEvent* event)
{
    // The keypad's Enter carries KeypadModifier, so that bit is ignored; Ctrl+Enter is still
    // refused.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (plain) {
            event->accept();
            // Repeats of a held key are swallowed, so one hold emits once.
            if (!event->isAutoRepeat())
                emit Clicked();
            return;
        }
        break;
    default:
        break;
    }
    QLabel::keyPressEvent(event);
}
