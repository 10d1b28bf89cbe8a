#pragma once
// Serves the event loop until everything already queued to it has run, and
// what that queued in turn: the moment by which a reaction the program posts
// to what the test did (a zero timer, a queued call) has come if it comes.
// Posted calls run in the order they were posted, so a call of the test's
// own posted after them runs after them. False when the loop did not get to
// it within a generous limit.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>

namespace testing_support {

inline bool ServeQueued(int rounds = 2)
{
    for (int round = 0; round < rounds; ++round) {
        bool reached = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
        QElapsedTimer waited;
        waited.start();
        while (!reached && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!reached)
            return false;
    }
    return true;
}

}  // namespace testing_support
