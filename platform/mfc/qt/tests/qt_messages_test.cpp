/*
 * Checks that messages posted from a worker thread reach the handler on the creating thread in
 * order, that a timer may kill itself from its own tick, and how file filters become dialog filter
 * text.
 */
#include "platform/mfc/qt/qt_dialogs.h"
#include "platform/mfc/qt/qt_messages.h"

#include "testing/pty_pair.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <thread>

namespace platform::mfc {
namespace {

bool pumpUntil(const std::function<bool()>& done)
{
    // Pumping the event loop inside the check is what delivers queued messages and timer ticks on
    // this thread.
    return testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        return done();
    });
}

TEST(QtMessageWindow, MessagesFromAWorkerRunOnTheWindowsThread)
{
    std::vector<std::uintptr_t> seen;
    const auto uiThread = std::this_thread::get_id();
    bool otherThread = false;
    QtMessageWindow window([&](const Message& m) {
        otherThread |= std::this_thread::get_id() != uiThread;
        seen.push_back(m.wParam);
    });
    std::thread worker([&] {
        for (std::uintptr_t i = 0; i < 10; ++i)
            window.PostMessage(WM_USER + 1, i);
    });
    // Joined before pumping, so all ten posts are queued and none can be handled until the loop
    // runs here.
    worker.join();
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 10; }));
    EXPECT_FALSE(otherThread);
    for (std::uintptr_t i = 0; i < 10; ++i)
        EXPECT_EQ(seen[i], i);
}

TEST(QtTimers, ATimerMayKillItselfFromItsOwnTick)
{
    int ticks = 0;
    QtTimers* self = nullptr;
    QtTimers timers([&](unsigned id) {
        ++ticks;
        self->KillTimer(id);
    });
    self = &timers;
    timers.SetTimer(3, std::chrono::milliseconds(1));
    ASSERT_TRUE(pumpUntil([&] { return ticks == 1; }));
    // One more pass would deliver a tick still pending; the count must stay at one.
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 1);
}

TEST(QtDialogs, FilterTextsShowTheirDescriptions)
{
    EXPECT_EQ(QtFilterText("Hex file (*.hex)||"), "Hex file (*.hex)");
    EXPECT_EQ(QtFilterText("Rich text file (*.rtf)|*.rtf|Text file (*.txt)|*.txt||"),
              "Rich text file (*.rtf);;Text file (*.txt)");
}

}  // namespace
}  // namespace platform::mfc
