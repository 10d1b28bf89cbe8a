#pragma once
// The link thread connected to the controller simulator with a scenario, by
// network or through a pseudo-terminal, ready once the first status is read.
#include "recording_window.h"
#include "simulator.h"

#include "dvq/thread/thread_lan.h"
#include "platform/serial/termios_port.h"
#include "testing/scoped_env.h"
#include "testing/pty_pair.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace dvq::link::testing {

// The commands of the simulator's log, in the order they came.
inline std::vector<std::string> Comandos(const Simulator& simulator)
{
    std::vector<std::string> comandos;
    std::istringstream log(simulator.Log());
    for (std::string linha; std::getline(log, linha);) {
        std::istringstream campos(linha);
        std::string ms, fonte, comando;
        std::getline(campos, ms, '\t');
        std::getline(campos, fonte, '\t');
        std::getline(campos, comando, '\t');
        comandos.push_back(comando);
    }
    return comandos;
}

// Waits with the window thread's queue served, since the thread reports
// through it.
template <class Cond>
bool waitServing(Cond cond, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    return testing_support::waitFor(
        [&] {
            QCoreApplication::processEvents();
            return cond();
        },
        limit);
}

class SimulatorLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Simulator::Available())
            GTEST_SKIP() << "the controller simulator is not in this tree";
    }

    // The thread's actions point into the reads, so it goes first.
    void TearDown() override { thread.reset(); }

    // Builds what the test drives on the thread, before the thread starts.
    virtual void MakeReads() = 0;

    void Start(const std::string& cenario, bool serial = false)
    {
        simulator = std::make_unique<Simulator>(cenario);
        ASSERT_TRUE(simulator->ok()) << simulator->error();
        // A test may start the link again: only this start's stages count.
        window.events.clear();
        thread = std::make_unique<ThreadLan>(window, port, trace, platform::SystemClock::Instance(),
                                             simulator->port());
        window.thread = thread.get();
        MakeReads();
        thread->Start();
        ASSERT_TRUE(waitServing([&] { return window.panel2 == "Off Line"; }));
        if (serial) {
            map = std::make_unique<testing_support::ScopedEnv>("TRZ_COM5", simulator->ptyLink());
            thread->SetOpenSerial("COM5");
            thread->SetReadDVQStatus();
        } else {
            thread->SetOpenLan("127.0.0.1");
        }
        ASSERT_TRUE(waitServing([&] { return window.Has("done 3"); }));
    }

    std::unique_ptr<Simulator> simulator;
    std::unique_ptr<testing_support::ScopedEnv> map;
    platform::serial::TermiosPort port;
    LinkTrace trace;
    RecordingWindow window;
    std::unique_ptr<ThreadLan> thread;
};

}  // namespace dvq::link::testing
