/*
 * Runs an IdleCaller through a simulated loop on a millisecond clock and counts its calls: each
 * pass that handles a message or a timer tick earns one more, while repaints and whatever the idle
 * call itself causes earn none.
 */
#include "platform/mfc/qt/idle_caller.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

namespace platform::mfc {
namespace {

using namespace std::chrono_literals;

enum class Kind { Message, TimerTick, Repaint };

struct Arrival {
    std::chrono::milliseconds at;
    Kind kind;
};

void Post(QObject& receiver, Kind kind)
{
    switch (kind) {
    case Kind::Message:
        // An empty queued call stands for an ordinary posted message.
        QMetaObject::invokeMethod(&receiver, [] {}, Qt::QueuedConnection);
        break;
    case Kind::TimerTick:
        QCoreApplication::postEvent(&receiver, new QTimerEvent(1));
        break;
    case Kind::Repaint:
        // A repaint request, which the caller must not take as handled work.
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::UpdateRequest));
        break;
    }
}

std::vector<Arrival> Every(std::chrono::milliseconds period, std::chrono::milliseconds until, Kind kind)
{
    std::vector<Arrival> arrivals;
    // Arrivals at one period, two periods and so on, strictly before until: 370 ms up to 10 s
    // gives 27 ticks, the last at 9990 ms.
    for (auto at = period; at < until; at += period)
        arrivals.push_back({at, kind});
    return arrivals;
}

// The event loop on the test's clock, one pass a millisecond: what arrived is
// posted, what is queued is handled, then the loop says it would wait, as a
// real loop with nothing left to do says before it sleeps.
int IdleCallsOver(std::chrono::milliseconds quiet, const std::vector<Arrival>& arrivals,
                  const std::function<void(QObject&)>& duringIdle = {})
{
    QObject receiver;
    int calls = 0;
    IdleCaller caller([&] {
        ++calls;
        if (duringIdle)
            duringIdle(receiver);
    });
    auto* dispatcher = QAbstractEventDispatcher::instance();
    auto next = arrivals.begin();
    for (std::chrono::milliseconds now{0}; now < quiet; now += 1ms) {
        for (; next != arrivals.end() && next->at <= now; ++next)
            Post(receiver, next->kind);
        QCoreApplication::processEvents();
        // Emitted by hand in place of the dispatcher's own signal, once per simulated millisecond.
        emit dispatcher->aboutToBlock();
    }
    // A last pass runs an idle call still queued from the final aboutToBlock.
    QCoreApplication::processEvents();
    return calls;
}

TEST(IdleCaller, CallsOncePerIdlePeriodOverAQuietLoop)
{
    const struct {
        const char* what;
        std::vector<Arrival> arrivals;
        int calls;
    } cases[] = {
        {"nothing after the start", {}, 1},
        {"one message", {{2s, Kind::Message}}, 2},
        {"a burst handled in one pass", {{2s, Kind::Message}, {2s, Kind::TimerTick}, {2s, Kind::Message}}, 2},
        {"two messages apart", {{2s, Kind::Message}, {5s, Kind::Message}}, 3},
        {"a timer every 370 ms", Every(370ms, 10s, Kind::TimerTick), 1 + 27},
        {"repainting only", {{1s, Kind::Repaint}, {2s, Kind::Repaint}}, 1},
    };
    // The start counts as one call; each pass that handled a message or tick adds one, so a burst
    // posted in the same millisecond adds only one.
    for (const auto& c : cases)
        EXPECT_EQ(IdleCallsOver(10s, c.arrivals), c.calls) << c.what;
}

TEST(IdleCaller, WhatTheIdleCallCausesBringsNoFurtherCall)
{
    const struct {
        const char* what;
        std::function<void(QObject&)> duringIdle;
    } cases[] = {
        {"a menu repainted", [](QObject& r) { Post(r, Kind::Repaint); }},
        {"an event sent at once", [](QObject& r) {
             QEvent event(QEvent::User);
             QCoreApplication::sendEvent(&r, &event);
         }},
    };
    // Each case posts one message at 2 s, so two calls means neither the repaint nor the sent
    // event made the caller due again.
    for (const auto& c : cases)
        EXPECT_EQ(IdleCallsOver(10s, {{2s, Kind::Message}}, c.duringIdle), 2) << c.what;
}

}  // namespace
}  // namespace platform::mfc
