#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace qelv {

// A picture that acts as a button. It reports presses and releases of any mouse button and, for
// a left button released over it, a click; the click comes before the release so that a face
// set on the press stays while the click's action runs. The second press of a double-click is a
// press but no click: a double-click is one action, as on the desktop the window was drawn for.
// It paints its face as it is, also when disabled (a disabled widget gets no mouse events, so its
// face does not change).
class ImageButton : public QWidget {
    Q_OBJECT
public:
    explicit ImageButton(QWidget* parent = nullptr);

    // Loads the face afresh from the resources; throws when there is no such picture.
    void SetFace(const QString& name);
    // The pictures of its normal and its pressed face (none when the face never changes). The
    // window shows them from its handlers, so that a picture that cannot be loaded is reported
    // as the handler's error.
    void SetFaces(const QString& normal, const QString& pressed);
    void ShowFace(bool pressed) { SetFace(pressed ? m_pressed : m_normal); }
    const QString& faceName() const { return m_face; }
    const QPixmap& picture() const { return m_picture; }

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void clicked();
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_normal;
    QString m_pressed;
    QString m_face;
    QPixmap m_picture;
    bool m_leftHeld = false;
};

}  // namespace qelv
