/*
 * Keeps a position within a range, whether it is moved by buttons, keys or code. Arrow steps pass
 * through stepBy(), which emits changing() before the move; setPosition() makes the change and
 * emits positionChanged(), also when a new limit pushes the position.
 */
#include "uUpDown.h"

#include <QKeyEvent>
#include <QToolButton>

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent), FUp(new QToolButton(this)), FDown(new QToolButton(this))
{
    setFocusPolicy(Qt::StrongFocus);
    for (QToolButton* button : {FUp, FDown}) {
        button->setAutoRepeat(true);
        // The buttons leave the focus alone, so that the arrow keys keep reaching keyPressEvent().
        button->setFocusPolicy(Qt::NoFocus);
    }
    FUp->setArrowType(Qt::UpArrow);
    FDown->setArrowType(Qt::DownArrow);
    FUp->setObjectName(QStringLiteral("up"));
    FDown->setObjectName(QStringLiteral("down"));
    // Arrows only: a screen reader says what each one does.
    FUp->setAccessibleName(QStringLiteral("Augmenter"));
    FDown->setAccessibleName(QStringLiteral("Diminuer"));
    connect(FUp, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(FDown, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

void TUpDown::setMinimum(int value)
{
    FMinimum = value;
    // A minimum above the maximum takes the maximum along, as qBound() needs ordered limits.
    FMaximum = qMax(FMaximum, value);
    setPosition(FPosition);
}

void TUpDown::setMaximum(int value)
{
    FMaximum = value;
    FMinimum = qMin(FMinimum, value);
    setPosition(FPosition);
}

void TUpDown::setPosition(int value)
{
    value = qBound(FMinimum, value, FMaximum);
    if (value == FPosition)
        return;
    FPosition = value;
    emit positionChanged(FPosition);
}

void TUpDown::stepBy(int steps)
{
    // The sum is made in 64 bits so that it cannot overflow an int. At a limit the target equals
    // the position, and neither signal is sent.
    const qint64 target = qBound(qint64(FMinimum), qint64(FPosition) + steps, qint64(FMaximum));
    if (target == FPosition)
        return;
    emit changing();
    setPosition(static_cast<int>(target));
}

void TUpDown::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        stepBy(1);
        break;
    case Qt::Key_Down:
        stepBy(-1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TUpDown::resizeEvent(QResizeEvent* event)
{
    // The lower button takes the odd pixel: a height of 25 gives 12 and 13.
    const int upper = height() / 2;
    FUp->setGeometry(0, 0, width(), upper);
    FDown->setGeometry(0, upper, width(), height() - upper);
    QWidget::resizeEvent(event);
}
