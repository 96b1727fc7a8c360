#include "uUpDown.h"

#include <QKeyEvent>
#include <QToolButton>

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    setFocusPolicy(Qt::StrongFocus);
    for (QToolButton* button : {m_up, m_down}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

void TUpDown::setMinimum(int value)
{
    m_minimum = value;
    m_maximum = qMax(m_maximum, value);
    setPosition(m_position);
}

void TUpDown::setMaximum(int value)
{
    m_maximum = value;
    m_minimum = qMin(m_minimum, value);
    setPosition(m_position);
}

void TUpDown::setPosition(int value)
{
    value = qBound(m_minimum, value, m_maximum);
    if (value == m_position)
        return;
    m_position = value;
    emit positionChanged(m_position);
}

void TUpDown::stepBy(int steps)
{
    const qint64 target = qBound(qint64(m_minimum), qint64(m_position) + steps, qint64(m_maximum));
    if (target == m_position)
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
    const int upper = height() / 2;
    m_up->setGeometry(0, 0, width(), upper);
    m_down->setGeometry(0, upper, width(), height() - upper);
    QWidget::resizeEvent(event);
}
