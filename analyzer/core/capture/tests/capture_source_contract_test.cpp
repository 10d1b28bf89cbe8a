// What the capture engine relies on, whichever source it connects through:
// run once for each source on each kind of line it can sit on.
#include "source_harness.h"

#include <gtest/gtest.h>

namespace analyzer {
namespace {

using testing::Bytes;
using testing::SourceBench;
using testing::SourceHarness;

// One parameter for the suite: a name for test names and output, and a factory that makes the
// harness for one source on one kind of line.
struct Kind {
    const char* name;
    std::unique_ptr<SourceHarness> (*make)();
};

// Lets gtest print a parameter by its name instead of dumping the struct's bytes.
void PrintTo(const Kind& kind, std::ostream* os)
{
    *os << kind.name;
}

Bytes Text(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// The same shifted sequence as the engine tests, so a lost or duplicated 256-byte block changes
// the content.
Bytes Pattern(std::size_t n)
{
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return bytes;
}

class CaptureSourceContract : public ::testing::TestWithParam<Kind> {
protected:
    // Order matters here. The harness is made and checked for a usable line, and the check's
    // ASSERT ends the test if there is none. The bench's turn is routed to the harness, and the
    // bench's options are handed over before the source is built from the bench context.
    void SetUp() override
    {
        h_ = GetParam().make();
        ASSERT_TRUE(h_->ready()) << "no line for the source under test";
        bench_.turn = [this] { h_->turn(); };
        h_->useOptions(bench_.options);
        source_ = h_->makeSource(bench_.context());
    }
    void TearDown() override
    {
        // Closes the source if SetUp got far enough to make one, so a failing test does not leave
        // the line held.
        if (source_)
            source_->Close();
    }

    void OpenAndStart()
    {
        // A failure prints the frame's reports, which carry the source's reason.
        ASSERT_TRUE(source_->Open()) << ::testing::PrintToString(bench_.frame.reports());
        ASSERT_TRUE(source_->Start()) << ::testing::PrintToString(bench_.frame.reports());
    }

    SourceBench bench_;
    std::unique_ptr<SourceHarness> h_;
    std::unique_ptr<CaptureSource> source_;
};

// All 256 byte values must arrive unchanged and be marked as received, with attribute 0.
TEST_P(CaptureSourceContract, EveryByteValueFromTheLineIsReceivedUnchanged)
{
    OpenAndStart();
    Bytes all(256);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(h_->peerSend(all));
    ASSERT_TRUE(bench_.pumpUntil([&] { return bench_.received.size() >= all.size(); }));
    EXPECT_EQ(bench_.received, all);
    EXPECT_EQ(bench_.attributes, std::vector<DataAttr>(all.size(), 0)) << "received, not sent";
}

// The peer must read exactly the 5000 queued bytes. Closing and then pumping delivers late echoes,
// so a double echo would show as more than 5000 bytes or as a mismatch.
TEST_P(CaptureSourceContract, WhatIsQueuedGoesOnTheLineAndIsShownOnceAsSent)
{
    OpenAndStart();
    const Bytes message = Pattern(5000);
    bench_.queueForSending(message);
    EXPECT_EQ(h_->peerReceive(message.size()), message);
    ASSERT_TRUE(bench_.pumpUntil([&] { return bench_.received.size() >= message.size(); }));
    EXPECT_TRUE(source_->Close());
    bench_.messages.Pump();
    EXPECT_EQ(bench_.received, message);
    EXPECT_EQ(bench_.attributes, std::vector<DataAttr>(message.size(), ATTR_SENT));
}

TEST_P(CaptureSourceContract, BothDirectionsKeepTheOrderOfTheLine)
{
    OpenAndStart();
    ASSERT_TRUE(h_->peerSend(Text("ping")));
    ASSERT_TRUE(bench_.pumpUntil([&] { return bench_.received.size() == 4; }));
    bench_.queueForSending(Text("pong"));
    EXPECT_EQ(h_->peerReceive(4), Text("pong"));
    ASSERT_TRUE(bench_.pumpUntil([&] { return bench_.received.size() == 8; }));
    ASSERT_TRUE(h_->peerSend(Text("!")));
    ASSERT_TRUE(bench_.pumpUntil([&] { return bench_.received.size() == 9; }));
    EXPECT_EQ(bench_.received, Text("pingpong!"));
    // Each step waits for the previous echo before the next peer action, so the expected
    // attributes follow the line's order: 4 received, 4 sent, 1 received.
    EXPECT_EQ(bench_.attributes, (std::vector<DataAttr>{0, 0, 0, 0, ATTR_SENT, ATTR_SENT, ATTR_SENT, ATTR_SENT, 0}));
    EXPECT_TRUE(bench_.frame.reports().empty()) << ::testing::PrintToString(bench_.frame.reports());
}

// A line held elsewhere must fail to open with exactly one report, and Close then returns false
// because nothing is open.
TEST_P(CaptureSourceContract, ALineSomeoneElseHoldsIsNotOpenedAndSaysWhy)
{
    h_->occupyLine();
    EXPECT_FALSE(source_->Open());
    EXPECT_EQ(bench_.frame.reports().size(), 1u);
    EXPECT_FALSE(source_->Close()) << "nothing was left open";
}

// Stop returns 0 and keeps the line held. Close frees it and returns true only the first time, and
// the same source can open the line again.
TEST_P(CaptureSourceContract, AClosedLineIsFreeAndTheSourceOpensItAgain)
{
    OpenAndStart();
    EXPECT_FALSE(h_->lineFree());
    EXPECT_EQ(source_->Stop(), 0);
    EXPECT_FALSE(h_->lineFree()) << "stopping leaves the line open";
    EXPECT_TRUE(source_->Close());
    EXPECT_TRUE(h_->lineFree());
    EXPECT_FALSE(source_->Close()) << "closed once";

    EXPECT_TRUE(source_->Open()) << "again: " << ::testing::PrintToString(bench_.frame.reports());
    EXPECT_FALSE(h_->lineFree());
    EXPECT_TRUE(source_->Close());
}

// Runs on an opened but not started source. Each control call may be unsupported on the line, but
// it must not return a status that IsLineFailure treats as a line failure.
TEST_P(CaptureSourceContract, AFacilityTheLineLacksIsNoFailure)
{
    ASSERT_TRUE(source_->Open());
    const struct {
        const char* name;
        platform::Status (*call)(CaptureSource&);
    } cases[] = {
        {"RTS on", [](CaptureSource& s) { return s.SetRts(true); }},
        {"RTS off", [](CaptureSource& s) { return s.SetRts(false); }},
        {"DTR on", [](CaptureSource& s) { return s.SetDtr(true); }},
        {"DTR off", [](CaptureSource& s) { return s.SetDtr(false); }},
        {"XOFF", [](CaptureSource& s) { return s.SetXoff(true); }},
        {"XON", [](CaptureSource& s) { return s.SetXoff(false); }},
        {"break on", [](CaptureSource& s) { return s.SetBreak(true); }},
        {"break off", [](CaptureSource& s) { return s.SetBreak(false); }},
        {"modem lines", [](CaptureSource& s) { return s.GetModemLines().status(); }},
        {"queue counts", [](CaptureSource& s) { return s.GetQueueCounts().status(); }},
    };
    for (const auto& c : cases) {
        const platform::Status status = c.call(*source_);
        EXPECT_FALSE(IsLineFailure(status)) << c.name << ": " << platform::StatusText(status);
    }
    EXPECT_EQ(source_->TakeLineErrors(), 0u) << "a quiet line counts no errors";
}

// The name generator uses Kind::name, so test names read like
// "Serial/CaptureSourceContract.X/FakePort".
INSTANTIATE_TEST_SUITE_P(Serial, CaptureSourceContract,
                         ::testing::Values(Kind{"FakePort", testing::MakeFakeSerialHarness},
                                           Kind{"PseudoTerminal", testing::MakePtySerialHarness}),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Ethernet, CaptureSourceContract,
                         ::testing::Values(Kind{"TcpClient", testing::MakeEthernetClientHarness}),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace analyzer
