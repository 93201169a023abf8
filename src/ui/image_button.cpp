#include "ui/image_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/image_resources.h"

namespace qelv {

ImageButton::ImageButton(QWidget* parent) : QWidget(parent) {}

void ImageButton::SetFace(const QString& name) {
    picture_ = LoadImageResource(name);
    face_ = name;
    update();
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

void ImageButton::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) leftHeld_ = true;
    emit mouseDown(event->button(), event->modifiers());
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && leftHeld_) {
        leftHeld_ = false;
        if (rect().contains(event->position().toPoint())) emit clicked();
    }
    emit mouseUp(event->button(), event->modifiers());
}

}  // namespace qelv
