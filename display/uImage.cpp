#include "uImage.h"

#include <QPaintEvent>
#include <QPainter>

TImage::TImage(QWidget* owner) : QWidget(owner)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage& TImage::Picture()
{
    if (FPicture.size() != size()) {
        FPicture = QImage(size(), QImage::Format_RGB32);
        FPicture.fill(Qt::white);
    }
    return FPicture;
}

void TImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (FPicture.size() != size())
        painter.fillRect(event->rect(), Qt::white);
    painter.drawImage(event->rect().topLeft(), FPicture, event->rect());
}
