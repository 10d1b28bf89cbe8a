/*
 * Tests the posted-message queue. Messages posted from another thread run their handler on the
 * thread that calls Pump, in posting order. A Pump handles only the messages queued when it
 * started, so a message posted by the handler waits for the next Pump.
 */
#include "platform/mfc/messages.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace platform::mfc {
namespace {

TEST(PostedMessages, ArriveOnThePumpingThreadInPostingOrder)
{
    std::vector<std::uintptr_t> seen;
    const auto pumpThread = std::this_thread::get_id();
    PostedMessages window([&](const Message& m) {
        EXPECT_EQ(std::this_thread::get_id(), pumpThread);
        EXPECT_EQ(m.id, WM_USER + 1);
        seen.push_back(m.wParam);
    });
    std::thread worker([&] {
        for (std::uintptr_t i = 0; i < 100; ++i)
            window.PostMessage(WM_USER + 1, i);
    });
    worker.join();
    EXPECT_EQ(window.Pump(), 100u);
    ASSERT_EQ(seen.size(), 100u);
    for (std::uintptr_t i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
}

TEST(PostedMessages, AMessagePostedByAHandlerWaitsForTheNextPump)
{
    // Set after construction, because the handler needs the queue that owns it.
    PostedMessages* self = nullptr;
    int handled = 0;
    PostedMessages window([&](const Message&) {
        if (++handled == 1)
            self->PostMessage(WM_USER + 2);
    });
    self = &window;
    window.PostMessage(WM_USER + 2);
    EXPECT_EQ(window.Pump(), 1u);
    // The message reposted by the handler is still queued when the first Pump returns.
    EXPECT_EQ(window.pending(), 1u);
    EXPECT_EQ(window.Pump(), 1u);
    EXPECT_EQ(handled, 2);
}

}  // namespace
}  // namespace platform::mfc
