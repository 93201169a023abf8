#pragma once

// The start-up probes' shared clock: each program gets the driver's start stamp (CLOCK_MONOTONIC,
// ns) as its last argument, prints the time from it to the first expose of a top-level window and
// ends at once.
#include <QEvent>
#include <QObject>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>

class FirstMap : public QObject {
public:
    explicit FirstMap(long long stamp) : m_stamp(stamp) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Expose && object->isWindowType() &&
            static_cast<QWindow*>(object)->isExposed()) {
            const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count();
            std::printf("%lld\n", now - m_stamp);
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }

private:
    long long m_stamp;
};
