/*
 * Exercises the capture engine against a fake serial port and a manual clock. The tests cover
 * connecting and disconnecting, splitting sent data into transmit pieces, a document filling up,
 * line status reports, timers, driver polling and typed bytes. Each test builds a FakeEngine,
 * whose FakePortHolder base is constructed first so the shared port outlives the engine and can be
 * inspected after disconnecting. Bytes move from the fake port through the engine's threads into
 * posted messages, and pumpUntil delivers those on the test thread until the document shows the
 * expected count. OnConnect toggles the connection, so tests that connect call it again before the
 * fixture is destroyed.
 */
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <condition_variable>

namespace analyzer {
namespace {

using namespace std::chrono_literals;
using platform::serial::FakePort;
using testing::DocumentBytes;
using testing::EngineFixture;

// Builds n bytes of i * 7 + i / 256, truncated to 8 bits. The i / 256 term shifts each 256-byte
// block by one, so a dropped, repeated or reordered block changes the content: i = 0 gives 0,
// while i = 256 gives 1793 mod 256 = 1.
std::vector<std::uint8_t> Pattern(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return bytes;
}

// A fake port per fixture, kept by the test so that it can be looked at
// after the engine has let go of it; made before the engine and gone after.
struct FakePortHolder {
    // The port's own clock, separate from the fixture's `clock` that the engine reads; it is
    // declared first because `port` is initialized from it.
    platform::ManualClock portClock;
    std::shared_ptr<FakePort> port = std::make_shared<FakePort>(portClock);
};

// FakePortHolder is listed before EngineFixture, so the port exists when the engine's factory is
// stored and still exists after the engine is destroyed. The factory hands out copies of the same
// shared_ptr, so every connect reopens one FakePort.
struct FakeEngine : FakePortHolder, EngineFixture {
    // stopLimit is forwarded to the engine; the port-close test passes 50 ms so that disconnecting
    // gives up quickly on a writer that never returns.
    explicit FakeEngine(std::chrono::milliseconds stopLimit = 5000ms)
        : EngineFixture([this] { return port; }, stopLimit)
    {
    }
};

// With no active document, connecting creates one through NewCaptureDoc and captures into it; the
// fixture's port name COM5 is expected to resolve to /dev/ttyS4 through ComDevicePath.
TEST(SerialConnect, WithoutADocumentCreatesOneAndCapturesIntoIt)
{
    FakeEngine f;
    EXPECT_EQ(f.engine.ConnectMenuText(), "&Connect\tF4");
    f.engine.OnConnect();
    ASSERT_TRUE(f.engine.IsConnected());
    EXPECT_EQ(f.engine.ConnectMenuText(), "&Disconnect\tF4");
    ASSERT_EQ(f.frame.docs.size(), 1u);
    CTrzDoc& doc = *f.frame.docs[0];
    EXPECT_TRUE(doc.IsConnected());
    EXPECT_EQ(f.port->openedPath(), "/dev/ttyS4");

    f.port->queueInput("hello");
    ASSERT_TRUE(f.pumpUntil([&] { return doc.GetData().GetCount() == 5; }));
    std::vector<DataAttr> attrs;
    EXPECT_EQ(DocumentBytes(doc, &attrs), (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(attrs, std::vector<DataAttr>(5, 0)) << "received data";

    // The first poll after data arrives issues exactly one HINT_NEW_DATA update; the second poll
    // finds nothing new and must add none.
    f.engine.OnTimer(TIMER_POLL);
    EXPECT_EQ(f.frame.updates, std::vector<int>{CTrzDoc::HINT_NEW_DATA});
    f.engine.OnTimer(TIMER_POLL);
    EXPECT_EQ(f.frame.updates.size(), 1u) << "views are updated only when data came";

    // A second OnConnect disconnects: the engine, the document and the port all report closed, and
    // DTR is dropped.
    f.engine.OnConnect();
    EXPECT_FALSE(f.engine.IsConnected());
    EXPECT_FALSE(doc.IsConnected());
    EXPECT_FALSE(f.port->isOpen());
    EXPECT_FALSE(f.port->dtr()) << "DTR is cleared on close";
}

// The document is created before the open is tried, so docs[0] exists even though the open fails;
// the report names the configured port name rather than the device path.
TEST(SerialConnect, APortThatDoesNotOpenLeavesTheProgramDisconnected)
{
    FakeEngine f;
    f.port->failNext(FakePort::Operation::Open, platform::Status::FromErrno(ENOENT));
    f.engine.OnConnect();
    EXPECT_FALSE(f.engine.IsConnected());
    EXPECT_EQ(f.frame.reports(), std::vector<std::string>{"Can not open port COM5"});
    EXPECT_FALSE(f.frame.docs[0]->IsConnected());
}

// The raw option values map to port settings: parity 2 becomes Even, stopBits 2 becomes Two,
// rtsControl 2 becomes the RTS/CTS handshake, and dtrControl 1 raises DTR. Only the last applied
// settings are checked, since more than one set may be applied while opening.
TEST(SerialConnect, SettingsAreAppliedAndTheLinesFollowTheirControls)
{
    FakeEngine f;
    f.options.serial.baudRate = 19200;
    f.options.serial.parity = 2;
    f.options.serial.stopBits = 2;
    f.options.serial.dtrControl = 1;
    f.options.serial.rtsControl = 2;
    f.options.serial.xonXoffInput = true;
    f.engine.OnConnect();
    ASSERT_TRUE(f.engine.IsConnected());
    const auto applied = f.port->appliedSettings();
    ASSERT_FALSE(applied.empty());
    EXPECT_EQ(applied.back().baudRate, 19200u);
    EXPECT_EQ(applied.back().parity, platform::serial::Parity::Even);
    EXPECT_EQ(applied.back().stopBits, platform::serial::StopBits::Two);
    EXPECT_TRUE(applied.back().rtsCts) << "RTS handshake";
    EXPECT_TRUE(applied.back().xonXoffInput);
    EXPECT_TRUE(f.port->dtr());
    EXPECT_TRUE(f.state.dtr);
    EXPECT_TRUE(f.state.rts);
    // Disconnects so the port threads stop before the fixture is torn down.
    f.engine.OnConnect();
}

// No connection is needed for queuing: 5000 selected bytes are cut into 2048 + 2048 + 904 and each
// piece carries ATTR_SENT. The loop drains the queue until Get reports a length of 0.
TEST(SerialSend, FiveThousandBytesGoToTheQueueInThreePieces)
{
    FakeEngine f;
    f.frame.selected = Pattern(5000);
    f.engine.SendSelectedData();
    std::vector<std::uint32_t> pieces;
    std::vector<std::uint8_t> buffer(kTransmitPieceSize);
    for (;;) {
        std::uint32_t length = 0;
        DataAttr attribute = 0;
        Timestamp time = 0;
        f.state.transmitQueue.Get(buffer.data(), kTransmitPieceSize, length, attribute, time);
        if (length == 0)
            break;
        pieces.push_back(length);
        EXPECT_EQ(attribute, ATTR_SENT);
    }
    EXPECT_EQ(pieces, (std::vector<std::uint32_t>{2048, 2048, 904}));
}

// Disconnecting and then pumping once more delivers any messages that arrived late, so a second
// echo of the sent bytes would show up as extra document data.
TEST(SerialSend, FiveThousandBytesReachTheLineAndTheDocumentOnce)
{
    FakeEngine f;
    f.engine.OnConnect();
    CTrzDoc& doc = *f.frame.docs[0];
    f.frame.selected = Pattern(5000);
    f.engine.SendSelectedData();
    ASSERT_TRUE(f.pumpUntil([&] { return doc.GetData().GetCount() >= 5000; }));
    f.engine.OnConnect();
    f.messages.Pump();
    EXPECT_EQ(f.port->written(), Pattern(5000));
    std::vector<DataAttr> attrs;
    EXPECT_EQ(DocumentBytes(doc, &attrs), Pattern(5000));
    EXPECT_EQ(attrs, std::vector<DataAttr>(5000, ATTR_SENT));
}

// The failed write's bytes must not reach the document; the next send must still go out, so
// afterwards the document holds only "ok".
TEST(SerialSend, BytesThePortDidNotTakeAreNotShownAsSent)
{
    FakeEngine f;
    f.engine.OnConnect();
    CTrzDoc& doc = *f.frame.docs[0];
    f.port->failNext(FakePort::Operation::Write, platform::Status::FromErrno(EIO));
    f.frame.selected = {'l', 'o', 's', 't'};
    f.engine.SendSelectedData();
    ASSERT_TRUE(f.pumpUntil([&] { return !f.frame.reports().empty(); }));
    EXPECT_EQ(f.frame.reports()[0], "Program error   -   Input/output error");

    f.frame.selected = {'o', 'k'};
    f.engine.SendSelectedData();
    ASSERT_TRUE(f.pumpUntil([&] { return doc.GetData().GetCount() >= 2; }));
    EXPECT_EQ(DocumentBytes(doc), (std::vector<std::uint8_t>{'o', 'k'}));
    f.engine.OnConnect();
}

// acceptNextWrite(3) lets the port take only 3 bytes of the next write. The remaining 97 bytes of
// that piece must follow in order, with no error reported.
TEST(SerialSend, APortThatTakesPartOfAPieceGetsTheRestNext)
{
    FakeEngine f;
    f.engine.OnConnect();
    CTrzDoc& doc = *f.frame.docs[0];
    f.port->acceptNextWrite(3);
    f.frame.selected = Pattern(100);
    f.engine.SendSelectedData();
    ASSERT_TRUE(f.pumpUntil([&] { return doc.GetData().GetCount() >= 100; }));
    EXPECT_EQ(f.port->written(), Pattern(100));
    EXPECT_EQ(DocumentBytes(doc), Pattern(100));
    EXPECT_TRUE(f.frame.reports().empty());
    f.engine.OnConnect();
}

// With an inline filter bound, each piece goes to TrzToDllSendData in the same 2048/2048/904
// split, and nothing is placed on the transmit queue.
TEST(SerialSend, ABoundInlineFilterGetsTheMessageInsteadOfTheLine)
{
    struct Filter : InlineFilterSink {
        void TrzToDllSendData(const std::uint8_t*, std::uint32_t length) override { sent.push_back(length); }
        void TrzToDllReciveData(const std::uint8_t*, std::uint32_t) override {}
        void TrzToDllMonitorData(const std::uint8_t*, std::uint32_t, std::uint8_t, std::uint32_t,
                                 std::uint32_t) override
        {
        }
        std::vector<std::uint32_t> sent;
    } filter;
    FakeEngine f;
    f.engine.SetInlineFilter(&filter);
    f.frame.selected = Pattern(5000);
    f.engine.SendSelectedData();
    EXPECT_EQ(filter.sent, (std::vector<std::uint32_t>{2048, 2048, 904}));
    std::uint8_t buffer[kTransmitPieceSize];
    // Starts at 1 so the check below passes only if Get writes a zero length.
    std::uint32_t length = 1;
    DataAttr attribute = 0;
    Timestamp time = 0;
    f.state.transmitQueue.Get(buffer, sizeof buffer, length, attribute, time);
    EXPECT_EQ(length, 0u);
}

// The document limit is 4 and "ABC" fills 3 of it. The two extra blocks are then put straight on
// the receive queue, so both overflow within one pump. Only one byte of "DE" fits, the connection
// ends, and a single dialog is shown rather than one per block.
TEST(SerialCapture, AFullDocumentEndsTheConnectionWithOneMessage)
{
    FakeEngine f;
    f.storeOptions.maxDocumentSize = 4;
    f.engine.OnConnect();
    CTrzDoc& doc = *f.frame.docs[0];
    f.port->queueInput("ABC");
    ASSERT_TRUE(f.pumpUntil([&] { return doc.GetData().GetCount() == 3; }));
    // Several blocks wait in the queue when the document fills.
    f.state.receiveQueue.Put(reinterpret_cast<const std::uint8_t*>("DE"), 2, 0, 0, 0);
    f.state.receiveQueue.Put(reinterpret_cast<const std::uint8_t*>("FG"), 2, 0, 0, 0);
    f.engine.OnCommData();
    f.engine.OnCommData();
    f.messages.Pump();
    EXPECT_FALSE(f.engine.IsConnected());
    EXPECT_FALSE(f.port->isOpen());
    EXPECT_EQ(f.dialogs.messages(), std::vector<std::string>{"Document buffer is full."});
    EXPECT_EQ(doc.GetData().GetCount(), 4);
}

// The document the line fills going away, however it is closed, ends the
// connection rather than reading on for no document; another document going
// leaves the capture alone.
TEST(SerialCapture, TheCaptureEndsWithItsDocument)
{
    // Closing a second, newly created document leaves the capture running. Closing the capture
    // document disconnects, clears CaptureDocument and shows no dialog.
    FakeEngine f;
    f.engine.OnConnect();
    CTrzDoc& doc = *f.frame.docs[0];
    f.engine.DocumentClosing(*f.frame.NewCaptureDoc());
    EXPECT_TRUE(f.engine.IsConnected());
    EXPECT_EQ(f.engine.CaptureDocument(), &doc);

    f.engine.DocumentClosing(doc);
    EXPECT_FALSE(f.engine.IsConnected());
    EXPECT_FALSE(f.port->isOpen());
    EXPECT_EQ(f.engine.CaptureDocument(), nullptr);
    EXPECT_TRUE(f.dialogs.messages().empty());
}

// Two bytes against a one-byte limit make AddInlineFilterData refuse. The later OnBufferFull must
// not add a second dialog.
TEST(SerialCapture, ARefusalFromTheFilterSideEndsAConnectionOnce)
{
    FakeEngine f;
    f.storeOptions.maxDocumentSize = 1;
    f.engine.OnConnect();
    EXPECT_FALSE(f.engine.AddInlineFilterData(reinterpret_cast<const std::uint8_t*>("xy"), 2, 0, 0, 0));
    f.messages.Pump();
    f.engine.OnBufferFull();
    EXPECT_FALSE(f.engine.IsConnected());
    EXPECT_EQ(f.dialogs.messages(), std::vector<std::string>{"Document buffer is full."});
}

// Each case sets per-kind error counts and expects the reports in a fixed order (break, frame,
// overrun, input buffer overrun, parity), whatever order the fields are set in. A count of 2 still
// yields one line.
TEST(LineStatus, LineErrorsAreReportedInTheirOrder)
{
    struct Case {
        const char* name;
        platform::serial::LineErrors errors;
        std::vector<std::string> lines;
    } cases[] = {
        {"all at once",
         {.framing = 1, .parity = 1, .overrun = 1, .breaks = 1, .bufferOverrun = 1},
         {"Status   -   Break detected.", "Error   -   Frame.", "Error   -   Overrun.",
          "Status   -   Input buffer overrun.", "Error   -   Parity."}},
        {"parity and overrun", {.parity = 2, .overrun = 1}, {"Error   -   Overrun.", "Error   -   Parity."}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        FakeEngine f;
        f.engine.OnConnect();
        // Stops the port threads so that only this test's polls read the line errors.
        f.engine.StopPortThreads();
        f.port->addLineErrors(c.errors);
        f.engine.PollLineStatus();
        EXPECT_EQ(f.frame.reports(), c.lines) << c.name;
        // Polling consumes the shared error flags, leaving lineErrors at zero.
        EXPECT_EQ(f.state.lineErrors.load(), 0u) << c.name;
        // An empty report serves as a marker; the second poll must add nothing after it, so the
        // count becomes lines + 1.
        f.frame.ReportError("", false);
        f.engine.PollLineStatus();
        EXPECT_EQ(f.frame.reports().size(), c.lines.size() + 1) << c.name << ": each error is told once";
    }
}

TEST(LineStatus, OutputBufferFullFromTheThreadsIsReportedLast)
{
    FakeEngine f;
    f.engine.OnConnect();
    // Sets the flags as the port threads would. The output-buffer-full line comes after the break
    // line, and its spacing is part of the expected text.
    f.state.lineErrors.fetch_or(CE_TXFULL | CE_BREAK);
    f.engine.PollLineStatus();
    EXPECT_EQ(f.frame.reports(),
              (std::vector<std::string>{"Status   -   Break detected.", "Error    -   Output buffer full."}));
    f.engine.OnConnect();
}

// Identical modem lines on consecutive polls are shown once. Adding DCD shows a second set, whose
// bits are expected as CTS plus RLSD. The queue counts never change, so they are shown once.
TEST(LineStatus, ModemLinesAndQueueCountsAreShownWhenTheyChange)
{
    FakeEngine f;
    f.engine.OnConnect();
    f.engine.StopPortThreads();
    f.port->setModemLines({.cts = true});
    f.engine.PollLineStatus();
    f.engine.PollLineStatus();
    f.port->setModemLines({.cts = true, .dcd = true});
    f.engine.PollLineStatus();
    ASSERT_EQ(f.frame.modem.size(), 2u);
    EXPECT_EQ(ModemStatusBits(f.frame.modem[1]), MS_CTS_ON | MS_RLSD_ON);
    EXPECT_EQ(f.frame.counts.size(), 1u);
}

// StartBreak raises the break and arms TIMER_BREAK at 250 ms; the tick lowers it and stops the
// timer. Only break changes are kept from the port's history, and exactly one on and one off are
// expected.
TEST(Timers, ABreakEndsWhenItsTimerTicks)
{
    FakeEngine f;
    f.engine.OnConnect();
    f.engine.StartBreak(250ms);
    EXPECT_TRUE(f.state.breakOn);
    EXPECT_EQ(f.timers.period(TIMER_BREAK), 250ms);
    f.engine.OnTimer(TIMER_BREAK);
    EXPECT_FALSE(f.state.breakOn);
    EXPECT_FALSE(f.timers.isRunning(TIMER_BREAK));
    using Change = FakePort::LineChange;
    const auto changes = f.port->lineChanges();
    const std::vector<Change> breaks = [&] {
        std::vector<Change> b;
        for (const auto& c : changes)
            if (c.line == Change::Break)
                b.push_back(c);
        return b;
    }();
    EXPECT_EQ(breaks, (std::vector<Change>{{Change::Break, true}, {Change::Break, false}}));
    f.engine.OnConnect();
}

// The repeat period starts at 1000 ms. A repeatTime changed while running, here 250, is read at
// the next tick, and the timer is re-armed with 250 ms.
TEST(Timers, AChangedRepeatTimeTakesEffectAtTheNextTick)
{
    FakeEngine f;
    f.frame.selected = {'x'};
    f.engine.StartRepeatedSending();
    EXPECT_EQ(f.timers.period(TIMER_REPEAT_SEND), 1000ms);
    f.state.repeatTime = 250;
    f.engine.OnTimer(TIMER_REPEAT_SEND);
    EXPECT_EQ(f.timers.period(TIMER_REPEAT_SEND), 250ms);
}

// Terminal mode set without a connection is cleared by the next poll tick.
TEST(Timers, TerminalModeEndsWithTheConnection)
{
    FakeEngine f;
    f.state.terminalMode = true;
    f.engine.OnTimer(TIMER_POLL);
    EXPECT_FALSE(f.state.terminalMode);
}

// A monitor source whose every Read advances the engine's clock by 100 ms, so the engine's time
// limit for a poll can be traced exactly. When failing, Read fails with EACCES; otherwise it
// returns a length of 10 while endless is set, and 0 once it is cleared.
class ScriptedMonitor : public MonitorSource {
public:
    explicit ScriptedMonitor(platform::ManualClock& clock) : clock_(clock) {}
    bool Read(std::vector<std::uint8_t>&, std::size_t& length, int& error) override
    {
        ++reads;
        clock_.Advance(100ms);
        if (failing) {
            error = EACCES;
            return false;
        }
        length = endless ? 10 : 0;
        return true;
    }
    void Decode(const std::uint8_t*, std::size_t) override { ++decoded; }

    bool failing = false;
    bool endless = true;
    int reads = 0;
    int decoded = 0;

private:
    platform::ManualClock& clock_;
};

TEST(MonitorPoll, ADriverThatKeepsGivingIsReadForAboutHalfASecondPerTick)
{
    FakeEngine f;
    // Shares the engine's clock, so each Read advances the time the engine measures.
    ScriptedMonitor monitor(f.clock);
    f.engine.SetMonitorSource(&monitor);
    f.engine.OnTimer(TIMER_POLL);
    // The reads end at 100, 200, 300, 400, 500 and 600 ms; only after the sixth has more than 500
    // ms passed, so six reads are made and each one's 10 bytes are decoded.
    EXPECT_EQ(monitor.reads, 6) << "reads at 100 ms each until more than 500 ms have passed";
    EXPECT_EQ(monitor.decoded, 6);
}

// Three failing ticks show one dialog. A successful read with a length of 0 clears that state, so
// the next failure shows a second dialog.
TEST(MonitorPoll, AnUnreadableDriverShowsOneBoxUntilItReadsAgain)
{
    FakeEngine f;
    ScriptedMonitor monitor(f.clock);
    monitor.failing = true;
    f.engine.SetMonitorSource(&monitor);
    for (int tick = 0; tick < 3; ++tick)
        f.engine.OnTimer(TIMER_POLL);
    EXPECT_EQ(f.dialogs.messages(), std::vector<std::string>{"Couldn't access device driver.\nPermission denied"});
    monitor.failing = false;
    monitor.endless = false;
    f.engine.OnTimer(TIMER_POLL);
    monitor.failing = true;
    f.engine.OnTimer(TIMER_POLL);
    EXPECT_EQ(f.dialogs.messages().size(), 2u) << "a new failure after a good read is shown again";
}

TEST(PortClose, APortIsNeverClosedUnderAThreadThatHasNotLeft)
{
    // A 50 ms stop limit, so the disconnect below stops waiting on the blocked writer quickly.
    FakeEngine f(50ms);
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    bool writing = false;
    // Runs on the writer thread: it announces that it is inside the write, then blocks until the
    // test releases it.
    f.port->onWrite([&](const FakePort::Bytes&) {
        std::unique_lock lock(mutex);
        writing = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
    });
    f.engine.OnConnect();
    f.frame.selected = {'s'};
    f.engine.SendSelectedData();
    {
        std::unique_lock lock(mutex);
        // Waits, for up to 10 s, until the writer is blocked inside the write before
        // disconnecting.
        ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return writing; }));
    }
    // Disconnecting while the writer is stuck ends the connection and reports an error, but leaves
    // the port open. It closes only after the writer is released, which waitFor polls for.
    f.engine.OnConnect();
    EXPECT_FALSE(f.engine.IsConnected());
    EXPECT_EQ(f.frame.reports(), std::vector<std::string>{"Program error   -   32"});
    EXPECT_TRUE(f.port->isOpen()) << "the writer still uses it";
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    EXPECT_TRUE(testing_support::waitFor([&] { return !f.port->isOpen(); }));
}

// Each case gives a connection type, whether to connect, and whether a filter is bound, along with
// the expected echo and whether the byte is queued. Only a connected serial line without a filter
// puts the byte on the transmit queue; with a filter the byte goes to TrzToDllSendData instead.
TEST(TerminalTyping, ATypedByteGoesWhereTypeAndTheFilterSay)
{
    struct Filter : InlineFilterSink {
        void TrzToDllSendData(const std::uint8_t* bytes, std::uint32_t length) override
        {
            sent.insert(sent.end(), bytes, bytes + length);
        }
        void TrzToDllReciveData(const std::uint8_t*, std::uint32_t) override {}
        void TrzToDllMonitorData(const std::uint8_t*, std::uint32_t, std::uint8_t, std::uint32_t,
                                 std::uint32_t) override
        {
        }
        std::vector<std::uint8_t> sent;
    };
    using Echo = CaptureEngine::TypedEcho;
    const struct {
        const char* name;
        int type;
        bool connect;
        bool filter;
        Echo echo;
        bool queued;
    } cases[] = {
        {"serial, connected", TYPE_SERIAL, true, false, Echo::Line, true},
        {"serial, not connected", TYPE_SERIAL, false, false, Echo::View, false},
        {"serial with a filter", TYPE_SERIAL, true, true, Echo::Filter, false},
        {"TCP/UDP without a link", TYPE_ETHERNET, false, false, Echo::NotSent, false},
        {"serial monitor", TYPE_MONITOR, false, false, Echo::View, false},
        {"internal monitor", TYPE_INTERNAL_MONITOR, false, false, Echo::View, false},
        {"external monitor", TYPE_EXTERNAL_MONITOR, false, false, Echo::View, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEngine f;
        f.options.type = c.type;
        Filter filter;
        if (c.filter)
            f.engine.SetInlineFilter(&filter);
        if (c.connect) {
            f.engine.OnConnect();
            ASSERT_TRUE(f.engine.IsConnected());
            // The writer would take the byte before the test could look.
            f.engine.StopPortThreads();
        }
        EXPECT_EQ(f.engine.SendTypedByte('A'), c.echo);
        EXPECT_EQ(filter.sent, c.filter ? std::vector<std::uint8_t>{'A'} : std::vector<std::uint8_t>{});
        std::uint8_t buffer[8];
        std::uint32_t length = 0;
        DataAttr attribute = 0;
        // Starts at 1 so the check that a queued byte has a time of 0 proves Get wrote it.
        Timestamp time = 1;
        f.state.transmitQueue.Get(buffer, sizeof buffer, length, attribute, time);
        EXPECT_EQ(length, c.queued ? 1u : 0u);
        if (c.queued) {
            EXPECT_EQ(buffer[0], 'A');
            EXPECT_EQ(attribute, ATTR_SENT);
            EXPECT_EQ(time, 0);
        }
        if (c.connect)
            f.engine.OnConnect();
    }
}

}  // namespace
}  // namespace analyzer
