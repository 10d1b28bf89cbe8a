/*
 * Drives the link thread in three settings: a scripted serial port that answers each command at
 * once, the controller simulator over TCP and over a pseudo-terminal, and a real pseudo-terminal
 * whose far end hangs up and comes back. Each fixture builds a RecordingWindow, gives the
 * ThreadLan its port, trace and clock, and points the window back at the thread so connection
 * callbacks can set and clear requests. Tests set requests through Pede or the Set helpers, then
 * wait with the Qt event queue served, since the thread reports through it, and check what the
 * window recorded.
 */
#include "dvq/thread/thread_lan.h"

#include "recording_window.h"
#include "simulator.h"

#include "dvq/thread/polling_list.h"
#include "dvq/protocol/commands.h"
#include "dvq/protocol/frame.h"
#include "platform/text/cp1252.h"
#include "platform/serial/fake_port.h"
#include "platform/serial/termios_port.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using dvq::link::Pedido;
using dvq::link::TDataCom;
using dvq::link::ThreadLan;
using dvq::link::testing::RecordingWindow;
using dvq::link::testing::Simulator;
using platform::ManualClock;
using platform::serial::FakePort;

// Waits for cond while the event loop serves the thread's Synchronize calls.
template <class Cond>
bool waitServing(Cond cond, std::chrono::milliseconds limit = 20s)
{
    // Each check first runs the queued events, so a Synchronize call the thread is blocked on can
    // complete; without that, a condition that depends on a window update would never become true.
    return testing_support::waitFor(
        [&] {
            QCoreApplication::processEvents();
            return cond();
        },
        limit);
}

// A port that notes which thread wrote last, so that a read by another
// thread in the middle of an exchange shows.
class ExchangeWatchingPort final : public platform::serial::Port {
public:
    // Forwards every call to the wrapped port; only open, readByte and write also record
    // something.
    explicit ExchangeWatchingPort(platform::serial::Port& inner) : inner_(inner) {}

    std::atomic<int> splitExchanges{0};
    std::atomic<int> reads{0};
    std::atomic<int> opens{0};

    platform::Status open(const std::string& path) override
    {
        ++opens;
        return inner_.open(path);
    }
    void close() override { inner_.close(); }
    bool isOpen() const override { return inner_.isOpen(); }
    platform::Status applySettings(const platform::serial::Settings& s) override { return inner_.applySettings(s); }
    platform::Result<platform::serial::Settings> settings() const override { return inner_.settings(); }
    void setTimeouts(const platform::serial::Timeouts& t) override { inner_.setTimeouts(t); }
    platform::serial::Timeouts timeouts() const override { return inner_.timeouts(); }
    platform::serial::Transfer read(std::span<std::uint8_t> b) override { return inner_.read(b); }
    platform::Result<std::optional<std::uint8_t>> readByte(std::chrono::milliseconds limit) override
    {
        ++reads;
        // A byte read by a thread other than the one that wrote last counts as a split exchange.
        // Before any write, writer_ holds a default id, so a read then counts as well.
        if (writer_ != std::this_thread::get_id())
            ++splitExchanges;
        return inner_.readByte(limit);
    }
    platform::serial::Transfer readAvailable(std::span<std::uint8_t> b) override { return inner_.readAvailable(b); }
    platform::Result<platform::serial::WaitResult> waitForInput(
        const platform::serial::WakeEvent& stop, std::optional<std::chrono::milliseconds> limit) override
    {
        return inner_.waitForInput(stop, limit);
    }
    platform::serial::Transfer write(std::span<const std::uint8_t> bytes) override
    {
        writer_ = std::this_thread::get_id();
        return inner_.write(bytes);
    }
    platform::Result<platform::serial::QueueCounts> queueCounts() const override { return inner_.queueCounts(); }
    platform::Status purge(platform::serial::Purge w) override { return inner_.purge(w); }
    platform::Status setDtr(bool on) override { return inner_.setDtr(on); }
    platform::Status setRts(bool on) override { return inner_.setRts(on); }
    platform::Result<platform::serial::ModemLines> modemLines() const override { return inner_.modemLines(); }
    platform::Status setBreak(bool on) override { return inner_.setBreak(on); }
    platform::Status setXoff(bool on) override { return inner_.setXoff(on); }
    platform::Result<platform::serial::LineErrors> lineErrors() override { return inner_.lineErrors(); }

private:
    platform::serial::Port& inner_;
    // Atomic because the link thread and the test's thread both write and read it.
    std::atomic<std::thread::id> writer_{};
};

// The link thread on a scripted serial port, with real time: the port
// answers at once, so the thread turns quickly.
class ThreadLanTest : public ::testing::Test {
protected:
    // Mapping TRZ_COM2 to the fake device path lets SetOpenSerial("COM2") resolve to a port name;
    // the scripted port answers the writes.
    ThreadLanTest() : port(clock), map("TRZ_COM2", "/dev/fake-controller")
    {
        // Every write is counted, even while answering is off, so a test can tell that polling
        // goes on with no replies.
        port.onWrite([this](const FakePort::Bytes& bytes) {
            const std::string command(bytes.begin(), bytes.end());
            ++commands;
            if (!answering)
                return;
            // The status command gets the fixture's status text, the serial command gets a fixed
            // identification reply, and any other command gets "(0)".
            if (command == "(&S)")
                port.queueInput(status);
            else if (command == "(&T99N3A)")
                port.queueInput("(TG9900012345" + std::string("13") + ")");
            else
                port.queueInput("(0)");
        });
    }

    void StartOnSerial(platform::serial::Port& linkPort)
    {
        thread = std::make_unique<ThreadLan>(window, linkPort, trace, clock);
        window.thread = thread.get();
        thread->SetOpenSerial("COM2");
        thread->Start();
        // Returns only once ComPortAfterOpen has been recorded, so the thread is polling before
        // the test sets its requests.
        ASSERT_TRUE(waitServing([&] { return window.Has("port open"); }));
    }

    ManualClock clock;
    FakePort port;
    testing_support::ScopedEnv map;
    dvq::link::LinkTrace trace;
    RecordingWindow window;
    std::mutex linesMutex;
    std::vector<std::string> exchangeLines;
    std::unique_ptr<ThreadLan> thread;
    std::atomic<bool> answering{true};
    std::atomic<int> commands{0};
    // Type 6, firmware 3.2.
    std::string status = "(SLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL00006V3.2-1.0G87)";
};

// The requests are set in the order ReadEvents, SendExtCommand (through EnviaComando), Card, and
// are expected to run as Card, SendExtCommand, ReadEvents, so the thread's priority decides, not
// the order they arrived in.
TEST_F(ThreadLanTest, RunsPendingRequestsInTheirOrderOfPriority)
{
    std::vector<std::string> order;
    std::atomic<bool> gate{false};
    ASSERT_NO_FATAL_FAILURE(StartOnSerial(port));
    // Until gate opens, the action returns without clearing its request, so all three stay pending
    // and compete in the same turn. Once it opens, Limpa ends each request; without it the action
    // would run again.
    auto record = [&](Pedido pedido) {
        return [&, pedido] {
            if (!gate)
                return;  // keeps its request until all three are set
            order.emplace_back(dvq::link::NomePedido(pedido));
            thread->Limpa(pedido);
        };
    };
    thread->SetAcao(Pedido::Card, record(Pedido::Card));
    thread->SetAcao(Pedido::ReadEvents, record(Pedido::ReadEvents));
    thread->SetAcao(Pedido::SendExtCommand, record(Pedido::SendExtCommand));
    thread->Pede(Pedido::ReadEvents);
    thread->EnviaComando("(&S)", 1000);
    thread->Pede(Pedido::Card);
    gate = true;
    ASSERT_TRUE(waitServing([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"flCard", "SendExtCommand", "ReadEvents"}));
}

TEST_F(ThreadLanTest, AllSixteenRequestsRunOnceEachInTheirOrderOfPriority)
{
    struct Entry { Pedido pedido; const char* name; };
    // Listed in the priority order the test expects, highest first.
    const Entry table[dvq::link::kPedidos] = {
        {Pedido::Card, "flCard"},
        {Pedido::SendExtCommand, "SendExtCommand"},
        {Pedido::ReadHistorico1, "ReadHistorico1"},
        {Pedido::ReadHistorico2, "ReadHistorico2"},
        {Pedido::ReadEvents, "ReadEvents"},
        {Pedido::SaveCards, "SaveCards"},
        {Pedido::WriteClock, "WriteClock"},
        {Pedido::ReadConfig, "ReadConfig"},
        {Pedido::ReadConfigTgx, "ReadConfigTgx"},
        {Pedido::EraseMemAb, "EraseMemAb"},
        {Pedido::EraseMemTgx, "EraseMemTgx"},
        {Pedido::ReadDVQSerie, "ReadDVQSerie"},
        {Pedido::ReadDVQStatus, "ReadDVQStatus"},
        {Pedido::SocketClose, "SocketClose"},
        {Pedido::EraseTag, "EraseTag"},
        {Pedido::SerialClose, "SerialClose"},
    };
    ASSERT_NO_FATAL_FAILURE(StartOnSerial(port));
    // Suspended so that all sixteen requests are pending before the thread picks any of them.
    thread->Suspend();
    // Shared with the actions, which the thread keeps beyond this test's body.
    auto ran = std::make_shared<std::vector<std::string>>();
    for (const Entry& e : table)
        thread->SetAcao(e.pedido, [ran, t = thread.get(), p = e.pedido] {
            ran->emplace_back(dvq::link::NomePedido(p));
            t->Limpa(p);
        });
    // Set from the last to the first, so that the order of setting tells nothing.
    for (int i = dvq::link::kPedidos - 1; i >= 0; --i)
        thread->Pede(table[i].pedido);
    thread->Resume();
    ASSERT_TRUE(waitServing([&] { return ran->size() >= std::size(table); }));
    // While the controller is asked who it is, the work on it waits; then
    // the rest go in their order.
    std::vector<std::string> esperado = {"ReadDVQSerie", "ReadDVQStatus"};
    for (const Entry& e : table)
        if (e.pedido != Pedido::ReadDVQSerie && e.pedido != Pedido::ReadDVQStatus)
            esperado.emplace_back(e.name);
    // Positions are printed from 1, so a failure names the place in the run order.
    for (std::size_t i = 0; i < std::size(table); ++i)
        EXPECT_EQ((*ran)[i], esperado[i]) << "position " << i + 1;
    // Each action cleared its own request, so nothing stays pending.
    for (const Entry& e : table)
        EXPECT_FALSE(thread->Pendente(e.pedido)) << e.name;
}

// The first run throws before Limpa, so the request stays set and the thread runs the action again
// in a later turn, where it clears it; two runs in all.
TEST_F(ThreadLanTest, AnActionThatThrowsKeepsItsRequestAndRunsAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartOnSerial(port));
    int runs = 0;
    thread->SetAcao(Pedido::WriteClock, [&] {
        if (++runs == 1)
            throw std::runtime_error("controller busy");
        thread->Limpa(Pedido::WriteClock);
    });
    thread->Pede(Pedido::WriteClock);
    ASSERT_TRUE(waitServing([&] { return !thread->Pendente(Pedido::WriteClock); }));
    EXPECT_EQ(runs, 2);
    const int before = commands;
    // More than two further writes after the retry show that the thrown exception did not stop the
    // polling loop.
    EXPECT_TRUE(waitServing([&] { return commands > before + 2; })) << "polling goes on";
}

// Both commands are typed while suspended, so neither is sent before the second arrives. The
// terminal is emptied after queuing, so only lines from this send are checked.
TEST_F(ThreadLanTest, TheLatestTypedCommandReplacesOneNotYetSent)
{
    ASSERT_NO_FATAL_FAILURE(StartOnSerial(port));
    thread->Suspend();
    thread->EnviaComando("(&V)", 1000);
    thread->EnviaComando("(&T99N3A)", 1000);
    window.terminal.clear();
    thread->Resume();
    ASSERT_TRUE(waitServing([&] { return !thread->Pendente(Pedido::SendExtCommand); }));
    ASSERT_GE(window.terminal.size(), 2u);
    EXPECT_EQ(window.terminal[0], "Comando : (&T99N3A)");
    EXPECT_EQ(std::count(window.terminal.begin(), window.terminal.end(), "Comando : (&V)"), 0);
}

// Silent at first, so the thread goes Off Line; answering turns it On Line, and silence again
// turns it Off Line. The expected history relies on the window dropping repeated statuses.
TEST_F(ThreadLanTest, StatusBarGoesOnLineWithTheFirstReplyAndOffLineAfterFiveSilentPolls)
{
    answering = false;
    ASSERT_NO_FATAL_FAILURE(StartOnSerial(port));
    ASSERT_TRUE(waitServing([&] { return window.panel2 == "Off Line"; }));
    EXPECT_EQ(window.panel1, "Automação ausente");
    answering = true;
    ASSERT_TRUE(waitServing([&] { return window.panel2 == "On Line"; }));
    answering = false;
    ASSERT_TRUE(waitServing([&] { return window.panel2 == "Off Line"; }));
    EXPECT_EQ(window.panel1, "Automação ausente");
    EXPECT_EQ(window.panel2History, (std::vector<std::string>{"Off Line", "On Line", "Off Line"}));
}

TEST_F(ThreadLanTest, IdentificationReadsFillTheControllerAndRebuildThePollingList)
{
    // The trace calls this from the link thread, so the lines are collected under the mutex the
    // test also locks.
    trace.Attach(this, nullptr, [this](const std::string& line) {
        std::lock_guard lock(linesMutex);
        exchangeLines.push_back(line);
    });
    trace.SetVisible(true);
    ASSERT_NO_FATAL_FAILURE(StartOnSerial(port));
    thread->SetReadDVQSerie();
    thread->SetReadDVQStatus();
    ASSERT_TRUE(waitServing([&] { return window.Has("done 3"); }));
    EXPECT_TRUE(window.Has("done 2"));
    {
        // The trace is 8-bit text, as the debug window shows it.
        std::lock_guard lock(linesMutex);
        EXPECT_TRUE(std::any_of(exchangeLines.begin(), exchangeLines.end(), [](const std::string& line) {
            return platform::text::Cp1252ToUtf8(line) == "Tentativas de leitura do número de série:1";
        }));
    }
    EXPECT_EQ(window.labelSerie, "G - 00012345");
    EXPECT_EQ(thread->getTipoAutomacao(), '6');
    EXPECT_EQ(window.panel1.substr(0, 30), "Automação encontrada: DVQ-06");
    // Five entries on the default page for a type 6 controller.
    EXPECT_EQ(thread->ListaPolling().size(), 5u) << "status, identifier status, live view, tags and card reads";
}

TEST_F(ThreadLanTest, AnIdentificationWithAnUnreadableFieldIsStillTakenAndShown)
{
    // Battery "ZZ"; the serial number was never read.
    status = "(SLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL00006V3.2-1.0GZZ)";
    // Only the status read is requested, so the serial stays unread while the unreadable field is
    // still decoded.
    ASSERT_NO_FATAL_FAILURE(StartOnSerial(port));
    thread->SetReadDVQStatus();
    ASSERT_TRUE(waitServing([&] { return window.Has("done 3"); }));
    EXPECT_EQ(thread->getTipoAutomacao(), '6');
    EXPECT_EQ(thread->GetFirmware(), 3.2);
    EXPECT_EQ(thread->ListaPolling().size(), 5u) << "rebuilt by the type";
    EXPECT_EQ(window.labelSerie, "c - 00000000") << "set by the identification too";
}

TEST_F(ThreadLanTest, EveryDecodedIdentificationRebuildsThePollingList)
{
    ASSERT_NO_FATAL_FAILURE(StartOnSerial(port));
    // The type comes from the regular status poll; no identification read is requested here.
    ASSERT_TRUE(waitServing([&] { return thread->getTipoAutomacao() == '6'; })) << "from the polled status";
    // The page changes without a rebuild request: the next status reply
    // rebuilds the list all the same.
    window.page = dvq::kPaginaDiagnostico;
    // "(&F)" enters the list only after the page change, so finding it proves the list was rebuilt
    // from the polled status.
    ASSERT_TRUE(waitServing([&] {
        const auto list = thread->ListaPolling();
        return std::find(list.begin(), list.end(), "(&F)") != list.end();
    }));
    EXPECT_EQ(thread->ListaPolling().size(), 5u) << "status, identifier status, pumps, sensors, wireless";
}

TEST_F(ThreadLanTest, IdentificationReadsGiveUpAfterThreeTries)
{
    // With no replies, each identification read shows its stage three times, then fails, and the
    // type keeps '0'.
    answering = false;
    ASSERT_NO_FATAL_FAILURE(StartOnSerial(port));
    thread->SetReadDVQSerie();
    thread->SetReadDVQStatus();
    ASSERT_TRUE(waitServing([&] { return window.Has("failed 3"); }));
    EXPECT_TRUE(window.Has("failed 2"));
    EXPECT_EQ(std::count(window.events.begin(), window.events.end(), "stage 2"), 3);
    EXPECT_EQ(std::count(window.events.begin(), window.events.end(), "stage 3"), 3);
    EXPECT_EQ(thread->getTipoAutomacao(), '0');
}

TEST_F(ThreadLanTest, SuspendNeverSplitsAnExchangeWhileTheThreadPolls)
{
    ExchangeWatchingPort watched(port);
    // Zero interval keeps the thread polling without pause, which raises the chance that the
    // test's exchange lands in the middle of one of the thread's own.
    window.interval = 0;
    ASSERT_NO_FATAL_FAILURE(StartOnSerial(watched));
    for (int i = 0; i < 200; ++i) {
        thread->Suspend();
        // A conversation of the user-interface thread while the link waits.
        TDataCom exchange{"(&S)", "", 1000};
        // Each exchange must come back with the whole status reply, so the thread must not read
        // any of it.
        EXPECT_TRUE(thread->Write(exchange));
        EXPECT_EQ(exchange.response, status);
        thread->Resume();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(watched.splitExchanges, 0);
    // The thread still uses watched, a local that goes away before the fixture's members, so it is
    // stopped here first.
    thread.reset();
}

TEST_F(ThreadLanTest, ClosingWhileASynchronizeIsPendingDoesNotHang)
{
    // From here on, Decode runs this empty hook after storing each reply.
    window.onDecode = [] {};
    ASSERT_NO_FATAL_FAILURE(StartOnSerial(port));
    // From here on no event loop runs: the thread's next Synchronize stays
    // pending until closing serves it.
    thread->Terminate();
    // No events are processed from here on, so finishing shows that terminating does not wait for
    // the window thread to serve the pending call.
    thread->WaitFor();
    EXPECT_TRUE(thread->Finished());
    EXPECT_FALSE(port.isOpen()) << "the thread closes the port on its way out";
}

// The link thread against the controller simulator, end to end.
class ThreadLanSimulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Scenario with a type 6 controller, firmware 3.2 and serial G 00054321, which the tests
        // check after identification.
        simulator = std::make_unique<Simulator>(
            R"({"identity": {"type": 6, "firmware": "3.2", "serial": "00054321", "model": "G"}})");
        ASSERT_TRUE(simulator->ok()) << simulator->error();
    }

    void ExpectIdentifiedAndPolling()
    {
        ASSERT_TRUE(waitServing([&] { return window.Has("done 3"); }));
        EXPECT_EQ(window.labelSerie, "G - 00054321");
        EXPECT_EQ(thread->getTipoAutomacao(), '6');
        // Six polling entries with this scenario on the default page, one more than the scripted
        // port gives.
        EXPECT_EQ(thread->ListaPolling().size(), 6u);
        // More than six decoded replies means the list was polled at least once through, and On
        // Line means the replies were taken.
        ASSERT_TRUE(waitServing([&] { return window.decoded.size() > 6 && window.panel2 == "On Line"; }));
    }

    // Starts the thread and waits for its first turn, which resets the
    // requests, before asking for the link.
    void StartThread(std::uint16_t tcpPort = dvq::link::kPortaControlador)
    {
        // The TCP port defaults to the controller's usual one; the tests pass the simulator's port
        // instead.
        thread = std::make_unique<ThreadLan>(window, port, trace, platform::SystemClock::Instance(), tcpPort);
        window.thread = thread.get();
        thread->Start();
        ASSERT_TRUE(waitServing([&] { return window.panel2 == "Off Line"; }));
    }

    std::unique_ptr<Simulator> simulator;
    platform::serial::TermiosPort port;
    dvq::link::LinkTrace trace;
    RecordingWindow window;
    std::unique_ptr<ThreadLan> thread;
};

TEST_F(ThreadLanSimulatorTest, ConnectsOverTcpIdentifiesAndPolls)
{
    // With limpar on, the window reports that filled-in records should be cleared.
    window.limpar = true;
    ASSERT_NO_FATAL_FAILURE(StartThread(simulator->port()));
    thread->SetOpenLan("127.0.0.1");
    ASSERT_TRUE(waitServing([&] { return window.Has("connected"); }));
    ExpectIdentifiedAndPolling();

    thread->Pede(Pedido::SocketClose);
    ASSERT_TRUE(waitServing([&] { return window.Has("disconnected"); }));
    // The disconnect handler resets the identification, so the type falls back to '0'.
    EXPECT_EQ(thread->getTipoAutomacao(), '0');
}

TEST_F(ThreadLanSimulatorTest, OpensThePseudoTerminalThroughTheComMapIdentifiesAndPolls)
{
    // The mapping must exist before the thread opens COM5, and lives until the end of the test.
    testing_support::ScopedEnv map("TRZ_COM5", simulator->ptyLink());
    window.limpar = true;
    ASSERT_NO_FATAL_FAILURE(StartThread());
    thread->SetOpenSerial("COM5");
    thread->SetReadDVQSerie();
    thread->SetReadDVQStatus();
    ASSERT_TRUE(waitServing([&] { return window.Has("port open"); }));
    ExpectIdentifiedAndPolling();

    thread->Pede(Pedido::SerialClose);
    ASSERT_TRUE(waitServing([&] { return window.Has("port closed"); }));
    EXPECT_FALSE(port.isOpen());
}

TEST_F(ThreadLanSimulatorTest, AClosedConnectionShowsAsDisconnectedAndTheWindowGoesOn)
{
    simulator.reset();
    // The first simulator is destroyed before the faulty one starts; this one closes the
    // connection after four exchanges.
    simulator = std::make_unique<Simulator>(R"({"faults": {"close_after": 4}})");
    ASSERT_TRUE(simulator->ok()) << simulator->error();
    ASSERT_NO_FATAL_FAILURE(StartThread(simulator->port()));
    thread->SetOpenLan("127.0.0.1");
    ASSERT_TRUE(waitServing([&] { return window.Has("disconnected"); }));
    ASSERT_TRUE(waitServing([&] { return window.panel2 == "Off Line"; }));
}

TEST_F(ThreadLanSimulatorTest, ARefusedConnectionIsReported)
{
    // The port is taken from a live simulator, which is then destroyed, so nothing is listening on
    // it when the thread connects.
    const std::uint16_t unused = simulator->port();
    simulator.reset();
    ASSERT_NO_FATAL_FAILURE(StartThread(unused));
    thread->SetOpenLan("127.0.0.1");
    ASSERT_TRUE(waitServing([&] { return window.Has("connect failed"); }));
    // Exactly one message: a refused connection is reported once, not once per retry.
    EXPECT_EQ(window.errors, std::vector<std::string>{"Falha ao conectar."});
}

// The controller's end of a real pseudo-terminal, reached through a link
// that always names the newest slave, as the simulator's link does. Closing
// it hangs the line up; opening it again makes a new slave behind the link.
class ControllerEnd {
public:
    // dir_ is declared before link_, so the temporary directory exists before its path is used
    // here.
    ControllerEnd() : link_(dir_.filePath("controller").toStdString()) { Open(); }
    ~ControllerEnd() { Close(); }

    bool ok() const { return master_ >= 0; }
    const std::string& link() const { return link_; }

    void Open()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        // If any step fails, Close leaves master_ at -1, so ok() reports false.
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            Close();
            return;
        }
        if (!PointAt(::ptsname(master_)))
            Close();
    }

    // The link then names no device: the slave's number is free again and
    // another program's new pseudo-terminal may take it, which the manager
    // must not find behind this link while the controller is away.
    void Close()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
        // The ".away" target is never created, so opening the link fails while the controller end
        // is closed.
        PointAt(link_ + ".away");
    }

    // What the manager sent, until it holds `text` or the limit passed.
    bool Receives(const std::string& text, std::chrono::milliseconds limit = 20s)
    {
        // Polled with a zero timeout, so the read never blocks and the event queue keeps being
        // served. received_ is never emptied, so text that came in during an earlier call still
        // matches.
        return testing_support::waitFor(
            [&] {
                char buffer[256];
                pollfd p{master_, POLLIN, 0};
                if (::poll(&p, 1, 0) == 1) {
                    const ssize_t n = ::read(master_, buffer, sizeof buffer);
                    if (n > 0)
                        received_.append(buffer, static_cast<std::size_t>(n));
                }
                QCoreApplication::processEvents();
                return received_.find(text) != std::string::npos;
            },
            limit);
    }

private:
    bool PointAt(const std::string& target)
    {
        // The new link is made under a spare name and renamed over the old one; rename replaces it
        // in one step, so the link never goes missing in between.
        const std::string temporary = link_ + ".new";
        ::unlink(temporary.c_str());
        return ::symlink(target.c_str(), temporary.c_str()) == 0 && ::rename(temporary.c_str(), link_.c_str()) == 0;
    }

    QTemporaryDir dir_;
    std::string link_;
    int master_ = -1;
    std::string received_;
};

// Members are built in order: the controller first, so the mapping can take its link path; port
// before the watcher that wraps it; the thread last, so it is destroyed first.
class ThreadLanHangUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(controller.ok());
        thread = std::make_unique<ThreadLan>(window, watched, trace, platform::SystemClock::Instance());
        window.thread = thread.get();
        thread->Start();
        thread->SetOpenSerial("COM6");
        ASSERT_TRUE(waitServing([&] { return window.Has("port open"); }));
        // A status command reaching the controller end proves the thread polls the port it opened.
        ASSERT_TRUE(controller.Receives("(&S)")) << "the thread polls the open port";
    }

    int Count(const std::string& event) const
    {
        return static_cast<int>(std::count(window.events.begin(), window.events.end(), event));
    }

    ControllerEnd controller;
    testing_support::ScopedEnv map{"TRZ_COM6", controller.link()};
    platform::serial::TermiosPort port;
    ExchangeWatchingPort watched{port};
    dvq::link::LinkTrace trace;
    RecordingWindow window;
    std::unique_ptr<ThreadLan> thread;
};

TEST_F(ThreadLanHangUpTest, APortWhoseFarEndHungUpIsOpenedAgainWhenItComesBackWithoutSpinningMeanwhile)
{
    // Closing the master hangs up the line the thread has open.
    controller.Close();
    ASSERT_TRUE(waitServing([&] { return window.Has("port lost"); }));
    EXPECT_FALSE(port.isOpen()) << "a dead descriptor is not kept";
    EXPECT_EQ(thread->getTipoAutomacao(), '0');

    // While the far end is away the thread tries to open the port once a
    // turn and reads nothing.
    const int readsWhileAway = watched.reads;
    const int opensBefore = watched.opens;
    // Two more open attempts show that the thread is retrying; the unchanged read count shows that
    // it does not read from a port it could not open.
    ASSERT_TRUE(waitServing([&] { return watched.opens >= opensBefore + 2; }));
    EXPECT_EQ(watched.reads, readsWhileAway);
    EXPECT_EQ(window.panel2, "Off Line");

    controller.Open();
    // Reopening makes a new slave behind the same link, and the thread opens it a second time
    // without being asked.
    ASSERT_TRUE(waitServing([&] { return Count("port open") == 2; }));
    EXPECT_TRUE(controller.Receives(dvq::protocol::ComandoNumeroSerie()))
        << "the controller behind the port is identified again";
    EXPECT_TRUE(window.errors.empty()) << "no message each time the port could not be opened";
    EXPECT_EQ(Count("port lost"), 1);
}

// After the hang-up the thread keeps trying to reopen; the close request must end that, and it
// must be cleared afterwards.
TEST_F(ThreadLanHangUpTest, ClosingThePortWhileItsFarEndIsAwayStopsWaitingForIt)
{
    controller.Close();
    ASSERT_TRUE(waitServing([&] { return window.Has("port lost"); }));
    thread->Pede(Pedido::SerialClose);
    ASSERT_TRUE(waitServing([&] { return window.Has("port closed"); }));
    EXPECT_FALSE(thread->Pendente(Pedido::SerialClose));
}

}  // namespace
