#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <thread>

#include "ui/threads.h"

namespace qelv {

// Loads one of the window's JPEG pictures by name, without regard to case ("J01" and "j01" are
// the same), sharp on the screens of the application: above 100 % from the picture drawn at
// twice the size ("<name>@2x"). Throws std::runtime_error when there is no such picture.
QPixmap LoadImageResource(const QString& name);

// The same for a given device pixel ratio; the picture's logical size does not depend on it.
QPixmap LoadImageResource(const QString& name, qreal ratio);

// Decodes the named pictures for `ratio`, in their order, on a thread of its own while the window
// is being made; LoadImageResource takes each one from there, waiting for it if need be. Without
// a thread, each is decoded when it is loaded, as without this. What is not taken by the time it
// is destroyed (after its thread has ended) is dropped.
class PicturesAhead {
public:
    PicturesAhead(const QStringList& names, qreal ratio, const ThreadStarter& threads);
    ~PicturesAhead();
    PicturesAhead(const PicturesAhead&) = delete;
    PicturesAhead& operator=(const PicturesAhead&) = delete;

private:
    void Drop();

    std::thread m_thread;
};

}  // namespace qelv
