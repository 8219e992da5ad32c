#pragma once

// Event-loop waits for tests, without coroutines (the window driver uses them too).

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace korvane::test {

// Runs the event loop for `duration` (real time), letting timers and queued work proceed.
inline void spinFor(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Delivers what is already queued (posted events, due timers, resumed coroutines) and what that
// queues in turn, for a bounded number of rounds, without waiting for any time to pass: the way to
// check that something did NOT happen, which a slow machine cannot hide.
inline void drainEvents(int rounds = 20)
{
    for (int round = 0; round < rounds; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Spins the event loop until `condition` holds or `limit` passes; gives the condition's last value.
template <typename Condition>
bool spinUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (condition())
        return true;
    poll.start(1);
    guard.start(limit);
    loop.exec();
    return condition();
}

} // namespace korvane::test
