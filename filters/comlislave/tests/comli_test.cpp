/*
 * Drives ComliApp objects through fake host callbacks that record what each plug-in sends and
 * shows, with a manual clock that only the tests move. Each test builds frames with BuildFrame,
 * feeds them in through Receive or Idle, and compares the recorded bytes and texts with the frames
 * and strings expected on the line. The cases cover the slave's answers and area writes, frames it
 * leaves unanswered, finding the next request after junk, the decoder's texts and counters, the
 * master's poll turns and timeout, a master wired to a slave, settings limits and the dialog. Make
 * clears the chosen host side before building an object, so each object starts with empty records.
 */
#include "comli_app.h"

#include "inline_frame/inline_dialog.h"
#include "platform/settings/store.h"
#include "testing/scoped_env.h"
#include "testing/source_tree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <functional>
#include <string>
#include <vector>

using namespace comli;
using Bytes = std::vector<uint8_t>;
using inline_frame::kShowDecoded;
using inline_frame::kShowNothing;
using inline_frame::kShowRaw;

namespace {

// One call to the Show callback: the shown bytes as text and the attribute the plug-in passed.
// Tests compare these records whole.
struct Shown {
    std::string text;
    uint32_t attribute;
    bool operator==(const Shown&) const = default;
};
// Lets gtest print a Shown in failure messages as the quoted text, a slash and the attribute.
std::ostream& operator<<(std::ostream& out, const Shown& s) { return out << '"' << s.text << "\"/" << s.attribute; }

// Two plug-in objects at most, each with its own host side; what one sends
// may be handed to the other, as two analyzers on the two ends of a line.
struct HostSide {
    // Every buffer handed to Send, in order. This holds even when line also forwards it to another
    // plug-in.
    std::vector<Bytes> sent;
    std::vector<Shown> shown;
    // When set, Send records nothing and returns 0, like a host that refuses the bytes.
    bool refuseSend = false;
    // Optional forwarder. MasterAgainstSlave uses it to queue one object's sent bytes for the
    // other.
    std::function<void(const Bytes&)> line;
};
// Index 0 serves the fixture's app. Index 1 serves the second object in the station and master
// tests, and the settings test's loaded objects.
HostSide g_hosts[2];

// The callbacks take no context argument, so each instantiation is bound to its own host side
// through N.
template <int N>
TrzBool Send(const uint8_t* data, uint32_t length)
{
    // A refused send leaves no record, so sent holds only bytes that went out.
    if (g_hosts[N].refuseSend)
        return 0;
    g_hosts[N].sent.emplace_back(data, data + length);
    // The forwarder gets the stored copy, after it has been recorded.
    if (g_hosts[N].line)
        g_hosts[N].line(g_hosts[N].sent.back());
    return 1;
}

// Records each shown text with its attribute. The last two arguments are ignored.
template <int N>
TrzBool Show(const uint8_t* data, uint32_t length, uint32_t attribute, uint32_t, uint32_t)
{
    g_hosts[N].shown.push_back({std::string(reinterpret_cast<const char*>(data), length), attribute});
    return 1;
}

// Entry N routes to g_hosts[N]. Init is given a pointer to one entry.
const InlineFilterCallbacks kCallbacks[2] = {{&Send<0>, &Show<0>}, {&Send<1>, &Show<1>}};

// Frames as strings, so failing comparisons print readably.
std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }
// Turns ASCII text, such as clock digits, into frame data bytes.
Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Each test starts with a slave on host side 0 and the clock at the epoch.
class ComliTest : public ::testing::Test {
protected:
    // Only Advance moves this clock, so reply times and poll intervals come out exact.
    platform::ManualClock clock{std::chrono::system_clock::from_time_t(0)};
    HostSide& host = g_hosts[0];
    // Declared after clock, so clock is already built when Make passes it to the constructor.
    std::unique_ptr<ComliApp> app = Make(0, kSlave);

    // Builds the app without a settings key, then sets mode and showData after Init. showData
    // starts at kShowNothing, so a test must turn texts on itself.
    std::unique_ptr<ComliApp> Make(int index, uint32_t mode)
    {
        g_hosts[index] = {};
        auto made = std::make_unique<ComliApp>(clock);
        made->Init(nullptr, &kCallbacks[index]);
        made->comli.mode = mode;
        made->showData = kShowNothing;
        return made;
    }
    // Feeds bytes in through the same Receive entry the host uses.
    void Receive(ComliApp& to, const Bytes& bytes) { to.Receive(bytes.data(), uint32_t(bytes.size())); }
    // Returns the last frame the slave sent for this request, or an empty vector when it stayed
    // silent.
    Bytes Reply(const Bytes& request)
    {
        host.sent.clear();
        Receive(*app, request);
        return host.sent.empty() ? Bytes() : host.sent.back();
    }
};

TEST_F(ComliTest, FramesAreBuiltAsTheLineCarriesThem)
{
    // STX "01" '0' '2' "0000" "01" ETX, BCC over everything after STX.
    const Bytes poll = BuildFrame(1, '0', '2', 0, 1);
    // 13 bytes: STX, 2 station digits, identity, type, 4 address digits, 2 size digits, ETX and
    // BCC.
    ASSERT_EQ(poll.size(), 13u);
    // Strips STX from the front and ETX and BCC from the back. That leaves station 01, identity 0,
    // type 2, address 0000 and size 01.
    EXPECT_EQ(Text(Bytes(poll.begin() + 1, poll.end() - 2)), "01020000" "01");
    uint8_t bcc = 0;
    // The BCC is the XOR of every byte from the station digits through ETX; STX is left out.
    for (size_t i = 1; i + 1 < poll.size(); ++i)
        bcc ^= poll[i];
    EXPECT_EQ(poll.back(), bcc);
    // An acknowledgement has no address or size: station 00, the echoed identity, type 1, then ACK
    // and ETX.
    EXPECT_EQ(BuildAck('7'), (Bytes{STX, '0', '0', '7', '1', ACK, ETX, uint8_t('0' ^ '0' ^ '7' ^ '1' ^ ACK ^ ETX)}));
    // A register: high byte first, each byte's bits reversed.
    EXPECT_EQ(EncodeRegister(0x0102), (std::array<uint8_t, 2>{0x80, 0x40}));
    EXPECT_EQ(DecodeRegister(EncodeRegister(0xBEEF).data()), 0xBEEF);
}

TEST_F(ComliTest, SlaveAnswersFromItsAreas)
{
    // Seeds the values the read cases should return. M holds one byte per bit.
    app->R(2) = 0x1234;
    app->R(0x5000) = 0x00FF;
    // M9 is the one set bit that the 16-bit read from M8 should find.
    app->M(9) = 1;
    const auto reg = [](uint16_t v) {
        const auto b = EncodeRegister(v);
        return Bytes(b.begin(), b.end());
    };
    // Two encoded registers back to back, 7 then 0xFFFF. Both word-write cases send this data.
    const Bytes twoWords = [&] {
        Bytes d = reg(7);
        const Bytes second = reg(0xFFFF);
        d.insert(d.end(), second.begin(), second.end());
        return d;
    }();
    const Bytes regAt2 = reg(0x1234);
    // In '0' and '2' frames a register address is 0x4000 plus 16 per register, so 0x4000+32 is R2.
    // '<' and '=' name the register number itself. Bit reads pack M8..M15 least significant bit
    // first, so M9=1 gives 0x02. An empty reply means nothing was sent. 0100 is octal, that is
    // M64.
    struct Case {
        const char* what;
        Bytes request, reply;
    } cases[] = {
        {"read 8 bits from M0", BuildFrame(1, '0', '2', 0, 1), BuildFrame(0, '0', '0', 0, 1, Bytes{0})},
        {"read 16 bits from M8", BuildFrame(1, '1', '2', 8, 2), BuildFrame(0, '1', '0', 8, 2, Bytes{0x02, 0})},
        {"read R2 by a '2'", BuildFrame(1, '2', '2', 0x4000 + 32, 2), BuildFrame(0, '2', '0', 0x4000 + 32, 2, regAt2)},
        {"read R2 by a '<'", BuildFrame(1, '1', '<', 2, 2), BuildFrame(0, '1', '=', 2, 2, regAt2)},
        {"write two words by a '0'", BuildFrame(1, '1', '0', 0x4000 + 16 * 10, 4, twoWords), BuildAck('1')},
        {"write two words by a '='", BuildFrame(1, '2', '=', 300, 4, twoWords), BuildAck('2')},
        {"write a bit by a '3'", BuildFrame(1, '1', '3', 0100, 1, Bytes{1}), BuildAck('1')},
        {"read it by a '4'", BuildFrame(1, '2', '4', 0100, 1), BuildFrame(0, '2', '3', 0100, 1, Of("1"))},
        {"write 16 bits by a '0'", BuildFrame(1, '1', '0', 16, 2, Bytes{0x81, 0x01}), BuildAck('1')},
        {"the clock set is acknowledged", BuildFrame(1, '1', 'J', 0, 12, Of("240229235959")), BuildAck('1')},
        {"the clock read", BuildFrame(1, '2', 'I', 0, 0), BuildFrame(0, '2', 'J', 0, 12, Of("700101000000"))},
        {"a '4' on a register address", BuildFrame(1, '1', '4', 0x4000, 1), {}},
        {"a '2' on a register with an odd size", BuildFrame(1, '1', '2', 0x4000, 3), {}},
        {"a '2' on bits off a byte boundary", BuildFrame(1, '1', '2', 3, 1), {}},
        {"a '2' on a register off its boundary", BuildFrame(1, '1', '2', 0x4008, 2), {}},
        {"a '<' past the end of R", BuildFrame(1, '1', '<', 0xFFFF, 4), {}},
        {"an unknown type", BuildFrame(1, '1', 'Z', 0, 0), {}},
    };
    ::setenv("TZ", "UTC", 1);
    // The cases run in order on one app, so the '4' read sees the bit the '3' case wrote. TZ is
    // UTC, so the clock read at time_t 0 gives 700101000000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Text(Reply(c.request)), Text(c.reply));
    }
    // The '0' write at 0x4000+16*10 filled R10 and R11.
    EXPECT_EQ(app->R(10), 7);
    EXPECT_EQ(app->R(11), 0xFFFF);
    // The '=' write at 300 filled R300 and R301.
    EXPECT_EQ(app->R(300), 7);
    EXPECT_EQ(app->R(301), 0xFFFF);
    // The '3' write at octal 0100 set M64.
    EXPECT_EQ(app->M(0100), 1);
    // Data 0x81, 0x01 written from M16: the first byte sets M16 and M23, the second sets M24,
    // least significant bit first.
    EXPECT_EQ(app->M(16), 1);
    EXPECT_EQ(app->M(23), 1);
    EXPECT_EQ(app->M(24), 1);
    // A bit between them stays clear.
    EXPECT_EQ(app->M(17), 0);
}

TEST_F(ComliTest, RegisterWritesStayInsideR)
{
    // "=" names the register itself: a block from 0xFFFF would pass the end.
    Bytes data(64, 0xFF);
    // Two registers from 0xFFFF would reach 0x10000, past R's 65536 words, so there is no reply.
    EXPECT_TRUE(Reply(BuildFrame(1, '1', '=', 0xFFFF, 4, Bytes(4, 0xFF))).empty());
    // 64 bytes are 32 registers. From 0xFFE1 the last one would be 0x10000.
    EXPECT_TRUE(Reply(BuildFrame(1, '1', '=', 0xFFE1, 64, data)).empty());
    // From 0xFFE0 the 32 registers end exactly at 0xFFFF, so the write is acknowledged.
    EXPECT_EQ(Text(Reply(BuildFrame(1, '1', '=', 0xFFE0, 64, data))), Text(BuildAck('1')));
    EXPECT_EQ(app->R(0xFFFF), 0xFFFF);
    // The register just below the block is untouched.
    EXPECT_EQ(app->R(0xFFDF), 0);
}

TEST_F(ComliTest, FramesTheSlaveShowsRawAndLeavesUnanswered)
{
    app->showData = kShowRaw;
    Bytes badBcc = BuildFrame(1, '0', '2', 0, 1);
    // Flips one bit of the BCC, so only the check fails.
    badBcc.back() ^= 0x20;
    Bytes badSize = BuildFrame(1, '0', '0', 0, 1, Bytes{0});
    // Index 10 is the second size digit, and G is not a hex digit.
    badSize[10] = 'G';
    const Bytes otherStation = BuildFrame(2, '0', '2', 0, 1);
    const Bytes oddRegisters = BuildFrame(1, '0', '2', 0x4000, 3);
    // The first record is the received block with attribute 0. Next comes what the slave shows
    // itself: 3 bytes for another station, the whole frame for a bad BCC, 13 of the 14 bytes for
    // the bad size, and the whole frame with attribute 8 for odd-sized registers.
    struct Case {
        const char* what;
        Bytes request;
        std::vector<Shown> shown;
    } cases[] = {
        // Dropped at its station digits; the rest is noise up to the next STX.
        {"another station", otherStation, {{Text(otherStation), 0}, {Text(Bytes(otherStation.begin(), otherStation.begin() + 3)), 0}}},
        {"a bad BCC", badBcc, {{Text(badBcc), 0}, {Text(badBcc), 0}}},
        {"a size digit G", badSize, {{Text(badSize), 0}, {Text(Bytes(badSize.begin(), badSize.begin() + 13)), 0}}},
        {"registers of an odd size", oddRegisters, {{Text(oddRegisters), 0}, {Text(oddRegisters), 8}}},
    };
    // A fresh slave per case, so bytes left over from one case cannot reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app = Make(0, kSlave);
        app->showData = kShowRaw;
        EXPECT_TRUE(Reply(c.request).empty());
        // Only the leading records are compared. Anything shown after them is not checked.
        ASSERT_GE(host.shown.size(), c.shown.size());
        EXPECT_EQ(std::vector<Shown>(host.shown.begin(), host.shown.begin() + c.shown.size()), c.shown);
    }
    // With "Show data" 2 nothing at all is shown.
    app->showData = kShowNothing;
    host.shown.clear();
    // Same frame, but with showData at kShowNothing no record at all is made.
    Reply(otherStation);
    EXPECT_TRUE(host.shown.empty());
}

// What a real line puts between two requests to our station: a frame
// starts only at STX, so none of it may cost the slave a request.
TEST_F(ComliTest, SlaveAnswersEveryRequestWhateverComesBetween)
{
    // A write whose data holds STX bytes (0x40 bit-reversed is 0x02).
    const auto reg = EncodeRegister(0x4040);
    // The encoded 0x4040 puts 0x02 bytes inside the data of a frame to station 2.
    const Bytes foreignWrite = BuildFrame(2, '0', '0', 0x4000, 2, Bytes(reg.begin(), reg.end()));
    Bytes badBcc = BuildFrame(1, '0', '2', 0, 1);
    badBcc.back() ^= 0x20;
    // Only the cut-short prefix is used. Each round builds its own request.
    const Bytes ours = BuildFrame(1, '0', '=', 7, 2, Bytes{0, 0});
    struct Case {
        const char* what;
        Bytes between;
    } cases[] = {
        {"one stray zero byte", Bytes{0x00}},
        {"line noise", Bytes{0xFF, 0x13, 0x7E, 0x03}},
        {"a request to station 02 (multi-drop)", BuildFrame(2, '1', '2', 0x4000, 2)},
        {"a foreign write whose data holds STX", foreignWrite},
        {"the echo of our own acknowledgement (2-wire line)", BuildAck('0')},
        {"the echo of our own data reply", BuildFrame(0, '0', '0', 0, 1, Bytes{0})},
        {"a frame with a bad BCC", badBcc},
        {"a request cut short", Bytes(ours.begin(), ours.begin() + 9)},
        {"a lone STX", Bytes{STX}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app = Make(0, kSlave);
        // Each round writes its own number to R7, with identity cycling through 0..9. A missed or
        // stale request would show in R7 or in the echoed identity.
        for (uint16_t round = 0; round < 20; ++round) {
            const auto value = EncodeRegister(round);
            Bytes block = c.between;
            const Bytes request = BuildFrame(1, char('0' + round % 10), '=', 7, 2, Bytes(value.begin(), value.end()));
            block.insert(block.end(), request.begin(), request.end());
            // The junk and the request in one block, and in separate ones.
            host.sent.clear();
            // Odd rounds pass junk and request in one call. Even rounds pass them in two, so the
            // junk also ends a call on its own.
            if (round % 2) {
                Receive(*app, block);
            } else {
                Receive(*app, c.between);
                Receive(*app, request);
            }
            // Exactly one send per round, so the junk itself never draws an answer.
            ASSERT_EQ(host.sent.size(), 1u) << "round " << round;
            EXPECT_EQ(Text(host.sent[0]), Text(BuildAck(char('0' + round % 10))));
            EXPECT_EQ(app->R(7), round);
        }
    }
}

// A request whose STX the line turned into another byte is noise, however
// well the rest of it reads: neither the slave nor the decoder takes it.
TEST_F(ComliTest, ARequestWhoseStxBecameNoiseIsNotTaken)
{
    const Bytes request = BuildFrame(1, '0', '2', 0, 1);
    // The replacement first bytes are ETX, ASCII '0' and bytes with the high bit set, but never
    // STX.
    for (const uint8_t first : {uint8_t(0x00), uint8_t(0x01), uint8_t(0x03), uint8_t('0'), uint8_t(0x82), uint8_t(0xFF)}) {
        SCOPED_TRACE(int(first));
        Bytes damaged = request;
        damaged[0] = first;
        app = Make(0, kSlave);
        EXPECT_TRUE(Reply(damaged).empty());
        EXPECT_FALSE(Reply(request).empty()) << "the next whole request is answered";

        // The decoder counts only frames it took as requests.
        app = Make(0, kDecoder);
        Receive(*app, damaged);
        EXPECT_EQ(app->counters.requests, 0u);
        Receive(*app, request);
        EXPECT_EQ(app->counters.requests, 1u);
    }
}

TEST_F(ComliTest, NoiseIsShownAsItCameAndTheFrameAfterItDecodes)
{
    app = Make(0, kDecoder);
    app->showData = kShowDecoded;
    // Two noise bytes ahead of a register poll. The block is passed five times, one call each.
    Bytes block{0x00, 0x55};
    const Bytes poll = BuildFrame(1, '0', '2', 0x4000, 2);
    block.insert(block.end(), poll.begin(), poll.end());
    for (int cycle = 0; cycle < 5; ++cycle)
        Receive(*app, block);
    // Every poll is counted despite the noise before it.
    EXPECT_EQ(app->counters.requests, 5u);
    ASSERT_GE(host.shown.size(), 2u);
    // The noise is shown as received, zero byte included, with attribute 0.
    EXPECT_EQ(host.shown[0], (Shown{std::string("\0\x55", 2), 0}));
    // Then the decoded poll with attribute 9. Address 0x4000 with size 2 reads one register, R0.
    EXPECT_EQ(host.shown[1], (Shown{"'2' Request Read  R0 count: 1", 9}));
}

TEST_F(ComliTest, StationDigitsAreUpperCaseHex)
{
    app->stationId = 0x1A;
    const Bytes request = BuildFrame(0x1A, '0', '2', 0, 1);
    EXPECT_EQ(Text(Bytes(request.begin() + 1, request.begin() + 3)), "1A");
    EXPECT_EQ(Text(Reply(request)), Text(BuildFrame(0, '0', '0', 0, 1, Bytes{0})));
    Bytes lower = request;
    // Lowers the second digit and patches the BCC by XORing out 'A' and in 'a', so only the letter
    // case differs.
    lower[2] = 'a';
    lower.back() ^= 'A' ^ 'a';
    EXPECT_TRUE(Reply(lower).empty()) << "\"1a\" is not our station's digits";

    // A master on host side 1 writes station 26 as the same upper-case digits 1A.
    auto master = Make(1, kMaster);
    master->stationId = 26;
    master->Idle();
    ASSERT_EQ(g_hosts[1].sent.size(), 1u);
    EXPECT_EQ(Text(Bytes(g_hosts[1].sent[0].begin() + 1, g_hosts[1].sent[0].begin() + 3)), "1A");
}

TEST_F(ComliTest, MasterKeepsItsTurnUntilThePollWentOut)
{
    app = Make(0, kMaster);
    // Refused polls do not pass the turn on from words to bits.
    host.refuseSend = true;
    for (int i = 0; i < 3; ++i)
        app->Idle();
    host.refuseSend = false;
    // The first poll that goes out is the words block: 10 registers from R0, size 0x14 bytes.
    app->Idle();
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(Text(host.sent[0]), Text(BuildFrame(1, '0', '2', 0x4000, 0x14))) << "words first";
    // The bits' turn is refused twice and still comes next.
    Receive(*app, BuildFrame(0, '0', '0', 0x4000, 0x14, Bytes(0x14, 0)));
    clock.Advance(std::chrono::milliseconds(1001));
    host.refuseSend = true;
    app->Idle();
    app->Idle();
    host.refuseSend = false;
    app->Idle();
    ASSERT_EQ(host.sent.size(), 2u);
    // The bits poll: identity 1, address M0, and 10 bits rounded up to 2 bytes.
    EXPECT_EQ(Text(host.sent[1]), Text(BuildFrame(1, '1', '2', 0, 2)));
}

TEST_F(ComliTest, SlaveAnswersFramesCutAnywhere)
{
    const Bytes request = BuildFrame(1, '0', '0', 0x4000, 2, Bytes{0x80, 0x00});
    for (size_t cut = 1; cut < request.size(); ++cut) {
        SCOPED_TRACE(cut);
        host.sent.clear();
        Receive(*app, Bytes(request.begin(), request.begin() + cut));
        Receive(*app, Bytes(request.begin() + cut, request.end()));
        ASSERT_EQ(host.sent.size(), 1u);
        EXPECT_EQ(Text(host.sent[0]), Text(BuildAck('0')));
    }
    EXPECT_EQ(app->R(0), 0x0100);
}

TEST_F(ComliTest, SlaveTextsWithDecodedData)
{
    app->showData = kShowDecoded;
    app->R(1) = uint16_t(-2);
    struct Case {
        Bytes request;
        std::vector<Shown> shown;
    } cases[] = {
        {BuildFrame(1, '0', '2', 8, 1),
         {{"'2' Request Read  M10 count: 8", 0}, {"'0' Reply   Write M10 count: 8 Data:", 1}, {" 00000000", 1}}},
        {BuildFrame(1, '0', '2', 0x4010, 2),
         {{"'2' Request Read  R1 count: 1", 0}, {"'0' Reply   Write R1 count: 1 Data: ", 1}, {" -2", 1}}},
        {BuildFrame(1, '0', '3', 9, 1, Bytes{1}), {{"'3' Request Write M11 Data: 1", 0}, {"'1' Reply   Ack", 1}}},
        {BuildFrame(1, '0', '4', 9, 1), {{"'4' Request Read  M11", 0}, {"'3' Reply   Write M11 Data: 1", 1}}},
        {BuildFrame(1, '0', 'J', 0, 12, Of("240229235958")),
         {{"'J' Request Write Time Data: 00240229 23:59:58", 8}, {"'1' Reply   Ack", 1}}},
    };
    for (const Case& c : cases) {
        host.shown.clear();
        Reply(c.request);
        EXPECT_EQ(host.shown, c.shown);
    }
}

TEST_F(ComliTest, DecoderShowsBothDirectionsAndAnswersNothing)
{
    app = Make(0, kDecoder);
    app->showData = kShowDecoded;
    const auto reg = EncodeRegister(5);
    Receive(*app, BuildFrame(1, '0', '2', 0x4000, 2));
    Receive(*app, BuildFrame(0, '0', '0', 0x4000, 2, Bytes(reg.begin(), reg.end())));
    clock.Advance(std::chrono::milliseconds(120));
    Receive(*app, BuildFrame(1, '1', '3', 1, 1, Bytes{1}));
    Receive(*app, BuildAck('1'));
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(host.shown, (std::vector<Shown>{{"'2' Request Read  R0 count: 1", 9},
                                              {"'0' Reply   Read  R0 count: 1 Data:", 8},
                                              {" 5", 0},
                                              {"'3' Request Write M1 Data: 1", 9},
                                              {"'1' Reply   Ack", 8}}));
    EXPECT_EQ(app->counters.requests, 2u);
    EXPECT_EQ(app->replyTime, 120u);
}

TEST_F(ComliTest, MasterPollsWordsThenBitsAndTimesOut)
{
    app = Make(0, kMaster);
    // Bits from M13, 10 of them, to station 1F.
    app->stationId = 0x1F;
    app->comli.bitsStart = 13;
    app->comli.bitsCount = 10;
    app->Idle();
    ASSERT_EQ(host.sent.size(), 1u);
    // 10 words from R0: type '2', address "4000", size "14".
    EXPECT_EQ(Text(host.sent[0]), Text(BuildFrame(0x1F, '0', '2', 0x4000, 0x14)));
    app->Idle();
    EXPECT_EQ(host.sent.size(), 1u);  // waiting for the reply
    // At exactly the 2000 ms reply limit the master still waits. One ms more times it out, and it
    // moves on to the bits.
    clock.Advance(std::chrono::milliseconds(2000));
    app->Idle();
    EXPECT_EQ(host.sent.size(), 1u);
    clock.Advance(std::chrono::milliseconds(1));
    app->Idle();
    ASSERT_EQ(host.sent.size(), 2u);
    // Bits 13..22 lie in the bytes that start at M8 and M16, so the poll is address 8, size 2.
    EXPECT_EQ(Text(host.sent[1]), Text(BuildFrame(0x1F, '1', '2', 8, 2)));
    // The timeout is shown with attribute 3 even though showData is kShowNothing.
    EXPECT_EQ(host.shown, (std::vector<Shown>{{"Timeout", 3}}));
    // One timeout counts as one invalid frame. Two 13-byte polls give 26 bytes sent.
    EXPECT_EQ(app->counters.invalid, 1u);
    EXPECT_EQ(app->counters.requests, 2u);
    EXPECT_EQ(app->counters.sent, 26u);
    // A reply, then the poll interval, then the next poll.
    Receive(*app, BuildFrame(0, '1', '0', 8, 2, Bytes{0, 0}));
    // After the reply, 1000 ms is not yet enough for the next poll; 1001 ms is. The third poll's
    // identity, at index 3, has counted on to '2'.
    clock.Advance(std::chrono::milliseconds(1000));
    app->Idle();
    EXPECT_EQ(host.sent.size(), 2u);
    clock.Advance(std::chrono::milliseconds(1));
    app->Idle();
    ASSERT_EQ(host.sent.size(), 3u);
    EXPECT_EQ(host.sent[2][3], '2');
}

TEST_F(ComliTest, MasterWithNothingToPollNeverSendsAndARefusedPollIsRetried)
{
    app = Make(0, kMaster);
    // With both counts zero there is nothing to poll, however much time passes.
    app->comli.wordsCount = 0;
    app->comli.bitsCount = 0;
    for (int i = 0; i < 5; ++i) {
        clock.Advance(std::chrono::seconds(3));
        app->Idle();
    }
    EXPECT_TRUE(host.sent.empty());
    app->comli.bitsCount = 1;
    host.refuseSend = true;
    app->Idle();
    app->Idle();
    // Refused polls are not counted as requests.
    EXPECT_EQ(app->counters.requests, 0u);
    host.refuseSend = false;
    app->Idle();
    ASSERT_EQ(host.sent.size(), 1u);
    // A single bit is read with type '4' at M0, size 1, not with a '2' block.
    EXPECT_EQ(Text(host.sent[0]), Text(BuildFrame(1, '0', '4', 0, 1)));
}

// Not an independent check: both ends are this plug-in.
TEST_F(ComliTest, MasterAgainstSlave)
{
    auto master = Make(1, kMaster);
    master->comli.wordsStart = 4;
    master->comli.wordsCount = 3;
    master->comli.bitsStart = 16;
    master->comli.bitsCount = 12;
    master->showData = kShowDecoded;
    app->R(4) = 100;
    app->R(5) = uint16_t(-100);
    app->R(6) = 7;
    app->M(17) = 1;
    app->M(27) = 1;
    // What one end sends reaches the other once the sender's call is over,
    // as the engine's queues deliver it.
    std::vector<std::pair<ComliApp*, Bytes>> line;
    // The master's sends go to the slave and the slave's go to the master. They are queued, so
    // each Receive runs only after the sender's call returns.
    g_hosts[1].line = [&](const Bytes& bytes) { line.emplace_back(app.get(), bytes); };
    g_hosts[0].line = [&](const Bytes& bytes) { line.emplace_back(master.get(), bytes); };
    const auto deliver = [&] {
        while (!line.empty()) {
            auto [to, bytes] = line.front();
            line.erase(line.begin());
            Receive(*to, bytes);
        }
    };
    master->Idle();
    deliver();
    clock.Advance(std::chrono::milliseconds(1001));
    master->Idle();
    deliver();
    // Both polls were answered, so there are no invalid frames.
    EXPECT_EQ(master->counters.requests, 2u);
    EXPECT_EQ(master->counters.invalid, 0u);
    // The master shows its polls with attribute 9, reply headers with 8 and decoded data with 0. M
    // addresses print in octal, so M16 is M20. R5 prints as -100. M17 and M27 are the set bits, in
    // address order.
    EXPECT_EQ(g_hosts[1].shown, (std::vector<Shown>{{"'2' Request Read  R4 count: 3", 9},
                                                    {"'0' Reply   Read  R4 count: 3 Data:", 8},
                                                    {" 100 -100 7", 0},
                                                    {"'2' Request Read  M20 count: 16", 9},
                                                    {"'0' Reply   Read  M20 count: 16 Data:", 8},
                                                    {" 01000000 00010000", 0}}));
}

TEST_F(ComliTest, SettingsRoundTripWithinTheirRanges)
{
    testing_support::TempDir dir;
    platform::settings::Store store(dir.path());
    auto key = store.Create(platform::settings::Hive::CurrentUser, "Software\\TRZ\\TRZ\\InlineFilters\\Comli").value();
    // Each stored string and the value read back. Out-of-range starts and counts are clamped to
    // kLastBitAddress, kMaxBitsCount (512), kLastWordsStart and kMaxWordsCount (32).
    struct Value {
        const char* name;
        const char* stored;
        uint32_t ComliSettings::*field;
        uint32_t read;
    } values[] = {
        {"Mode", "2", &ComliSettings::mode, 2},
        {"Pollinterval", "250", &ComliSettings::pollInterval, 250},
        {"Master Bits start", "20000", &ComliSettings::bitsStart, kLastBitAddress},
        {"Master Bits count", "9999", &ComliSettings::bitsCount, kMaxBitsCount},
        {"Master Words start", "4000", &ComliSettings::wordsStart, kLastWordsStart},
        {"Master Words count", "33", &ComliSettings::wordsCount, kMaxWordsCount},
    };
    for (const Value& v : values)
        key.SetString(v.name, v.stored);
    auto loaded = std::make_unique<ComliApp>(clock);
    loaded->Init(&key, &kCallbacks[1]);
    for (const Value& v : values)
        EXPECT_EQ(loaded->comli.*v.field, v.read) << v.name;
    loaded->comli.pollInterval = 77;
    // Destroying the app writes its settings back to the key, as the reads below show.
    loaded.reset();
    EXPECT_EQ(key.QueryString("Pollinterval").value(), "77");
    // The clamped start is what was written back.
    EXPECT_EQ(key.QueryString("Master Words start").value(), "3071");
    // A mode past kMaster reads as kSlave.
    key.SetString("Mode", "3");
    loaded = std::make_unique<ComliApp>(clock);
    loaded->Init(&key, &kCallbacks[1]);
    EXPECT_EQ(loaded->comli.mode, uint32_t(kSlave));
}

}  // namespace

namespace {

TEST_F(ComliTest, DialogEnablesTheGroupsOfTheModeAndStoresItsValues)
{
    app->replyTime = 42;
    ASSERT_TRUE(app->Properties());
    auto* dialog = app->dialog();
    auto* station = dialog->control<QLineEdit>(inline_frame::IDC_STATION_ID);
    auto* master = dialog->control<QGroupBox>(7019);
    ASSERT_TRUE(station && master);
    EXPECT_TRUE(station->isEnabled());
    // In slave mode the station field is enabled and the master group is disabled.
    EXPECT_FALSE(master->isEnabled());
    // The click stores the mode at once and swaps which controls are enabled.
    dialog->control<QRadioButton>(7012)->click();
    EXPECT_EQ(app->comli.mode, uint32_t(kMaster));
    EXPECT_FALSE(station->isEnabled());
    EXPECT_TRUE(master->isEnabled());
    // 33 words exceed kMaxWordsCount, so the count keeps its default of 10.
    dialog->control<QLineEdit>(7027)->setText("33");  // more words than a frame carries
    EXPECT_EQ(app->comli.wordsCount, 10u);
    dialog->control<QLineEdit>(7027)->setText("32");
    EXPECT_EQ(app->comli.wordsCount, 32u);
    dialog->control<QLineEdit>(7016)->setText("250");
    EXPECT_EQ(app->comli.pollInterval, 250u);
    // Idle refreshes the dialog, which shows replyTime in ms.
    app->Idle();
    EXPECT_EQ(dialog->control<QLabel>(7018)->text(), "42 ms");
    // Saves a picture of the dialog under the build directory.
    const QString shots = QString::fromStdString(testing_support::BinaryDir()) + "/screenshots";
    QDir().mkpath(shots);
    EXPECT_TRUE(dialog->grab().save(shots + "/comlislave-dialog.png"));
}

}  // namespace
