/*
 * Turns mouse events and screen reader presses into the button's signals, and paints the picture
 * loaded last. A left press sets m_leftHeld; the next left release clears it and emits clicked if
 * it lands inside the button. SetFaces only stores names, so nothing is drawn until SetFace has
 * loaded a picture.
 */
#include "ui/image_button.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

#include "ui/image_resources.h"

namespace qelv {

namespace {

// A screen reader sees a button that it can press, not a bare picture.
class AccessibleImageButton : public QAccessibleWidget {
public:
    explicit AccessibleImageButton(ImageButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QStringList actionNames() const override {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action != pressAction()) return QAccessibleWidget::doAction(action);
        // Emits clicked alone, without mouseDown or mouseUp. The enabled check is needed here
        // because this path does not go through Qt's mouse events.
        if (widget()->isEnabled()) emit static_cast<ImageButton*>(widget())->clicked();
    }
};

QAccessibleInterface* AccessibleImageButtonFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("qelv::ImageButton") && object && object->isWidgetType())
        return new AccessibleImageButton(static_cast<ImageButton*>(object));
    return nullptr;
}

}  // namespace

ImageButton::ImageButton(QWidget* parent) : QWidget(parent) {
    // The static's initialiser runs once, so later buttons do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(AccessibleImageButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void ImageButton::SetFace(const QString& name) {
    // Loaded first: if this throws, the old picture and its name still match.
    m_picture = LoadImageResource(name);
    m_face = name;
    update();
}

void ImageButton::SetFaces(const QString& normal, const QString& pressed) {
    m_normal = normal;
    m_pressed = pressed;
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void ImageButton::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) m_leftHeld = true;
    emit mouseDown(event->button(), event->modifiers());
}

void ImageButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt would take it for a press, and its release for a second click.
    event->accept();
    // m_leftHeld stays false, so a left double-click inside the button gives two mouseDown, two
    // mouseUp and one clicked.
    emit mouseDown(event->button(), event->modifiers());
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && m_leftHeld) {
        m_leftHeld = false;
        if (rect().contains(event->position().toPoint())) emit clicked();
    }
    emit mouseUp(event->button(), event->modifiers());
}

}  // namespace qelv
