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

// A command of the simulator's log and the reply it sent (empty when it
// sent none).
struct Ouvido {
    std::string comando;
    std::string resposta;
};

// The simulator's log, in the order the commands came.
inline std::vector<Ouvido> Ouvidos(const Simulator& simulator)
{
    std::vector<Ouvido> ouvidos;
    std::istringstream log(simulator.Log());
    for (std::string linha; std::getline(log, linha);) {
        std::istringstream campos(linha);
        std::string ms, fonte;
        Ouvido ouvido;
        std::getline(campos, ms, '\t');
        std::getline(campos, fonte, '\t');
        std::getline(campos, ouvido.comando, '\t');
        std::getline(campos, ouvido.resposta, '\t');
        ouvidos.push_back(std::move(ouvido));
    }
    return ouvidos;
}

inline std::vector<std::string> Comandos(const Simulator& simulator)
{
    std::vector<std::string> comandos;
    for (Ouvido& ouvido : Ouvidos(simulator))
        comandos.push_back(std::move(ouvido.comando));
    return comandos;
}

// How often the link asked for `comando` until the simulator answered it
// (every ask when it never did). A reply that comes after the link's wait, as
// on a loaded machine, makes the link ask again; those later asks are left
// out, so the count is the reading's own: one for a command answered at
// once, one more for each ask the controller let pass.
inline std::size_t Perguntas(const Simulator& simulator, const std::string& comando)
{
    std::size_t perguntas = 0;
    for (const Ouvido& ouvido : Ouvidos(simulator)) {
        if (ouvido.comando != comando)
            continue;
        ++perguntas;
        if (!ouvido.resposta.empty())
            break;
    }
    return perguntas;
}

// The commands that start with `prefixo`, in order, a command asked again
// right after itself kept once: the reads as the reading made them, whatever
// the link's waits ran out on.
inline std::vector<std::string> SemRepeticoes(const std::vector<std::string>& comandos, const std::string& prefixo)
{
    std::vector<std::string> lidos;
    for (const std::string& comando : comandos)
        if (comando.rfind(prefixo, 0) == 0 && (lidos.empty() || lidos.back() != comando))
            lidos.push_back(comando);
    return lidos;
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
