#include "platform/vcl/thread.h"

#include "testing/pty_pair.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using platform::vcl::TThread;
using testing_support::waitFor;

// Waits for cond while the event loop runs, as a window would.
template <class Cond>
bool waitServing(Cond cond)
{
    return waitFor([&] {
        QCoreApplication::processEvents();
        return cond();
    });
}

// A loop of turns, each marked while it runs, with a Synchronize call inside.
class TurnThread : public TThread {
public:
    ~TurnThread() override
    {
        Terminate();
        WaitFor();
    }

    std::atomic<int> turns{0};
    std::atomic<bool> inTurn{false};
    std::atomic<int> splitTurns{0};
    std::atomic<bool> syncOnUiThread{true};

protected:
    void Execute() override
    {
        while (!Terminated()) {
            inTurn = true;
            Synchronize([this] {
                if (!platform::vcl::IsUserInterfaceThread())
                    syncOnUiThread = false;
            });
            std::this_thread::yield();
            inTurn = false;
            ++turns;
            CheckSuspend();
        }
    }
};

TEST(TThread, SynchronizeRunsOnTheUserInterfaceThreadAndCarriesExceptionsBack)
{
    class Thrower : public TThread {
    public:
        ~Thrower() override { WaitFor(); }
        std::atomic<bool> caught{false};

    protected:
        void Execute() override
        {
            try {
                Synchronize([] { throw std::runtime_error("inside"); });
            } catch (const std::runtime_error&) {
                caught = true;
            }
        }
    } thread;
    thread.Start();
    ASSERT_TRUE(waitServing([&] { return thread.Finished(); }));
    EXPECT_TRUE(thread.caught);

    TurnThread turns;
    turns.Start();
    ASSERT_TRUE(waitServing([&] { return turns.turns > 3; }));
    EXPECT_TRUE(turns.syncOnUiThread);
}

TEST(TThread, WaitForServesAPendingSynchronizeInsteadOfDeadlocking)
{
    std::atomic<bool> ran{false};
    class Waiting : public TThread {
    public:
        explicit Waiting(std::atomic<bool>& ran) : ran_(ran) {}
        ~Waiting() override { WaitFor(); }
        std::atomic<bool> asking{false};

    protected:
        void Execute() override
        {
            asking = true;
            Synchronize([this] { ran_ = true; });
        }

    private:
        std::atomic<bool>& ran_;
    } thread(ran);
    thread.Start();
    // No event loop runs here: only WaitFor can serve the call.
    ASSERT_TRUE(waitFor([&] { return thread.asking.load(); }));
    thread.Terminate();
    thread.WaitFor();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(thread.Finished());
}

TEST(TThread, SuspendParksAtTheEndOfATurnAndResumeGoesOn)
{
    TurnThread thread;
    thread.Start();
    for (int round = 0; round < 200; ++round) {
        // Suspend runs without the event loop: the turn's Synchronize is
        // served by Suspend itself.
        thread.Suspend();
        if (thread.inTurn)
            ++thread.splitTurns;
        thread.Resume();
    }
    EXPECT_EQ(thread.splitTurns, 0);
    const int before = thread.turns;
    ASSERT_TRUE(waitServing([&] { return thread.turns > before + 2; }));
}

TEST(TThread, TerminateEndsASuspendedThreadAndCutsItsSleep)
{
    TurnThread parked;
    parked.Start();
    parked.Suspend();
    parked.Terminate();
    parked.WaitFor();
    EXPECT_TRUE(parked.Finished());

    class Sleeper : public TThread {
    public:
        ~Sleeper() override { WaitFor(); }
        std::atomic<bool> sleeping{false};

    protected:
        void Execute() override
        {
            sleeping = true;
            SleepFor(std::chrono::hours(1));
        }
    } sleeper;
    sleeper.Start();
    ASSERT_TRUE(waitFor([&] { return sleeper.sleeping.load(); }));
    sleeper.Terminate();
    EXPECT_TRUE(waitFor([&] { return sleeper.Finished(); }));
}

TEST(TThread, AThreadNeverStartedNeedsNoWaiting)
{
    TurnThread thread;
    thread.Suspend();
    thread.Resume();
    thread.WaitFor();
    EXPECT_FALSE(thread.Finished());
}

}  // namespace

// Inside the layer's namespace, the clocks go by the names the thread's
// header gives them.
namespace platform::vcl {
namespace {

using testing_support::waitFor;

// Sleeps between turns, as a link thread does between exchanges.
class PausingThread : public TThread {
public:
    ~PausingThread() override
    {
        Terminate();
        WaitFor();
    }
    std::atomic<bool> sleeping{false};

protected:
    void Execute() override
    {
        while (!Terminated()) {
            sleeping = true;
            SleepFor(std::chrono::hours(1));
            CheckSuspend();
        }
    }
};

TEST(TThread, SuspendCutsTheSleepOfTheRealClock)
{
    PausingThread pausing;
    pausing.Start();
    ASSERT_TRUE(waitFor([&] { return pausing.sleeping.load(); }));
    std::atomic<bool> suspended{false};
    std::thread asker([&] {
        pausing.Suspend();
        suspended = true;
    });
    const bool cut = waitFor([&] { return suspended.load(); });
    // Unblocks the asker either way.
    pausing.Terminate();
    asker.join();
    EXPECT_TRUE(cut);
}

// The manual clock moves only when slept on: a pause passes in one sleep,
// not in slices, and a pause that is already cut does not pass at all.
TEST(TThread, APausePassesInOneSleepOfTheClockUnlessCutBeforeItStarts)
{
    class OnePause : public TThread {
    public:
        OnePause(Clock& clock, bool terminateFirst) : TThread(clock), terminateFirst_(terminateFirst) {}
        ~OnePause() override { WaitFor(); }

    protected:
        void Execute() override
        {
            if (terminateFirst_)
                Terminate();
            SleepFor(std::chrono::milliseconds(1000));
        }

    private:
        bool terminateFirst_;
    };
    const struct {
        bool terminateFirst;
        std::vector<std::chrono::milliseconds> sleeps;
    } cases[] = {{false, {std::chrono::milliseconds(1000)}}, {true, {}}};
    for (const auto& c : cases) {
        ManualClock clock;
        OnePause pause(clock, c.terminateFirst);
        pause.Start();
        pause.WaitFor();
        EXPECT_EQ(clock.Sleeps(), c.sleeps) << "terminated first: " << c.terminateFirst;
    }
}

}  // namespace
}  // namespace platform::vcl
