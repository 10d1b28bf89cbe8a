/*
 * Implements a Comli link filter that runs in one of three modes. As a slave it answers requests
 * for its own station from bit and register memory. As a decoder it only shows the frames going
 * past, and as a master it polls a bit block and a register block in turn. Received bytes pass
 * through OnReceive into Take, which collects a frame from STX, checks its size, ETX and BCC, and
 * hands it to OnFrame; bytes that make no frame are shown as noise or dropped. OnFrame answers
 * through Answer and Send, or shows the frame decoded; Poll runs from OnIdleWork and sends the
 * next request only after a reply, a timeout or the poll interval.
 */
#include "comli_app.h"

#include "inline_frame/inline_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace comli {

using inline_frame::kAttrReceived;
using inline_frame::kAttrRowReceived;
using inline_frame::kAttrRowSent;
using inline_frame::kAttrSent;
using inline_frame::kAttrTimeout;
using inline_frame::kShowDecoded;
using inline_frame::kShowNothing;
using inline_frame::kShowRaw;

namespace {

// Control numbers of the widgets this filter adds to the dialog; the three mode numbers must stay
// consecutive, since StoreDialogValues finds each mode's button by adding the mode to
// IDC_MODE_SLAVE.
enum ComliControl {
    IDC_MODE_SLAVE = 7010,
    IDC_MODE_DECODER = 7011,
    IDC_MODE_MASTER = 7012,
    IDC_POLL_INTERVAL = 7016,
    IDC_REPLY_TIME = 7018,
    IDC_MASTER_GROUP = 7019,
    IDC_BITS_START = 7020,
    IDC_BITS_COUNT = 7021,
    IDC_WORDS_START = 7026,
    IDC_WORDS_COUNT = 7027,
    IDC_SLAVE_GROUP = 7028,
};

// Value of one ASCII hex digit in either case, or -1 for any other byte.
int HexDigit(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The number in count hexadecimal digits, or -1.
int32_t Hex(const uint8_t* p, int count)
{
    // Digits are read most significant first: "1A" gives 1, then 1<<4|10 = 26. Callers read at
    // most four digits, so the value stays far inside int32_t and -1 can only mean a bad digit.
    int32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = HexDigit(p[i]);
        if (digit < 0)
            return -1;
        value = value << 4 | digit;
    }
    return value;
}

// Mirrors the bit order of a byte by swapping nibbles, then bit pairs, then single bits: 0x01
// becomes 0x10, then 0x40, then 0x80. Applying it twice gives the byte back, which is what lets
// DecodeRegister undo EncodeRegister.
uint8_t Reverse(uint8_t b)
{
    b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Frame types whose size field counts data bytes that follow the head; for any other type Take
// ends the frame right after the head, whatever its size says.
bool HasData(char type) { return type == '0' || type == '3' || type == '=' || type == 'J'; }

// printf-style text of at most 159 characters; longer output is cut off.
std::string Format(const char* format, auto... values)
{
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// The six two-digit numbers of a time's twelve digits, or nothing.
std::optional<std::array<unsigned, 6>> TimeDigits(std::span<const uint8_t> data)
{
    // Every one of the twelve bytes must be an ASCII digit; each pair makes one number, so '4','2'
    // gives 42.
    if (data.size() != 12)
        return std::nullopt;
    std::array<unsigned, 6> numbers{};
    for (size_t i = 0; i < 6; ++i) {
        if (data[2 * i] < '0' || data[2 * i] > '9' || data[2 * i + 1] < '0' || data[2 * i + 1] > '9')
            return std::nullopt;
        numbers[i] = unsigned((data[2 * i] - '0') * 10 + (data[2 * i + 1] - '0'));
    }
    return numbers;
}

std::string TimeText(const char* head, const std::array<unsigned, 6>& t)
{
    // The first number is printed with at least four digits, the other five with two each, after
    // the given head.
    return Format("%s%04u%02u%02u %02u:%02u:%02u", head, t[0], t[1], t[2], t[3], t[4], t[5]);
}

// Which memory a '0' or '2' frame addresses, when it meets the conditions.
bool BitsBlock(const Frame& f) { return f.address <= kLastBitAddress && f.address % 8 == 0 && f.size >= 1; }
// A register block starts on a 16-address boundary above the bit area and carries whole registers,
// two bytes each.
bool RegistersBlock(const Frame& f)
{
    return f.address > kLastBitAddress && (f.address - kRegisterBase) % 16 == 0 && f.size % 2 == 0 && f.size >= 2;
}
// Each register spans 16 addresses from kRegisterBase, so kRegisterBase + 48 is register 3.
unsigned FirstRegister(const Frame& f) { return unsigned(f.address - kRegisterBase) / 16; }
// '<' and '=' name the register itself; the block must end inside the area.
bool DirectBlock(const Frame& f) { return f.size % 2 == 0 && size_t(f.address) + f.size / 2 <= kAreaSize; }

// Each pair of bytes becomes one register value, and a trailing odd byte is ignored. Shown signed,
// 0xFFFF is -1; shown unsigned, it is 65535.
std::string RegisterValues(std::span<const uint8_t> data, bool asSigned)
{
    std::string text;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const uint16_t value = DecodeRegister(&data[i]);
        text += asSigned ? Format(" %d", int(int16_t(value))) : Format(" %u", unsigned(value));
    }
    return text;
}

// A blank before the first bit and every eighth, then each bit as 0 or 1.
std::string BitValues(std::span<const uint8_t> data)
{
    // Bits are taken low bit first within each byte, so the byte 0x05 shows as " 10100000".
    std::string text;
    for (size_t k = 0; k < data.size() * 8; ++k) {
        if (k % 8 == 0)
            text += ' ';
        text += char('0' + (data[k / 8] >> (k % 8) & 1));
    }
    return text;
}

}  // namespace

// The high byte goes first, each with its bits mirrored: 0x0102 becomes 0x80, 0x40.
std::array<uint8_t, 2> EncodeRegister(uint16_t value)
{
    return {Reverse(uint8_t(value >> 8)), Reverse(uint8_t(value))};
}

// Undoes EncodeRegister: the mirrored bytes 0x80, 0x40, high first, give 0x0102 back.
uint16_t DecodeRegister(const uint8_t* bytes) { return uint16_t(Reverse(bytes[0]) << 8 | Reverse(bytes[1])); }

std::vector<uint8_t> BuildFrame(uint8_t station, char identity, char type, uint16_t address, uint8_t size,
                                std::span<const uint8_t> data)
{
    // The head is ten characters: station as two hex digits, identity, type, address as four hex
    // digits and size as two. The buffer also holds the NUL that snprintf adds, which is not
    // copied into the frame.
    char head[16];
    std::snprintf(head, sizeof head, "%02X%c%c%04X%02X", unsigned(station), identity, type, unsigned(address),
                  unsigned(size));
    // STX, the 10-byte head, the data, ETX and BCC make 13 bytes plus the data, the same count
    // Take waits for.
    std::vector<uint8_t> frame(13 + data.size());
    frame[0] = STX;
    std::memcpy(&frame[1], head, 10);
    if (!data.empty())
        std::memcpy(&frame[11], data.data(), data.size());
    frame[11 + data.size()] = ETX;
    // BCC is the XOR of every byte after STX up to and including ETX. A receiver's XOR over those
    // bytes and the BCC then comes to zero, which is how Take checks a frame.
    uint8_t bcc = 0;
    for (size_t i = 1; i < frame.size() - 1; ++i)
        bcc ^= frame[i];
    frame.back() = bcc;
    return frame;
}

std::vector<uint8_t> BuildAck(char identity)
{
    // An acknowledgment is eight bytes from station "00" that echo the request's identity, with
    // type '1' followed by ACK and ETX; outside slave mode, Take expects exactly eight bytes for
    // type '1'.
    std::vector<uint8_t> frame{STX, '0', '0', uint8_t(identity), '1', ACK, ETX};
    uint8_t bcc = 0;
    for (size_t i = 1; i < frame.size(); ++i)
        bcc ^= frame[i];
    frame.push_back(bcc);
    return frame;
}

ComliApp::ComliApp(const platform::Clock& clock)
    : InlineFilterApp("Comli Slave/Decoder/Master", clock), r_(kAreaSize), m_(kAreaSize)
{
}

ComliApp::~ComliApp() { Exit(); }

void ComliApp::ReadSettings(const inline_frame::SettingsKey& key)
{
    // Each kept within what the dialog accepts, so that a poll never names
    // an address outside its area or a block larger than a frame carries.
    const auto read = [&key](const char* name, uint32_t& value, uint32_t min, uint32_t max) {
        if (const auto number = key.ReadNumber(name))
            value = std::clamp(*number, min, max);
    };
    // A stored mode above kMaster is ignored and the current mode kept; a missing number leaves
    // its field as it was.
    if (const auto mode = key.ReadNumber("Mode"); mode && *mode <= kMaster)
        comli.mode = *mode;
    read("Pollinterval", comli.pollInterval, 1, 99999);
    read("Master Bits start", comli.bitsStart, 0, kLastBitAddress);
    read("Master Bits count", comli.bitsCount, 0, kMaxBitsCount);
    read("Master Words start", comli.wordsStart, 0, kLastWordsStart);
    read("Master Words count", comli.wordsCount, 0, kMaxWordsCount);
}

void ComliApp::WriteSettings(const inline_frame::SettingsKey& key)
{
    key.WriteNumber("Mode", comli.mode);
    key.WriteNumber("Pollinterval", comli.pollInterval);
    key.WriteNumber("Master Bits start", comli.bitsStart);
    key.WriteNumber("Master Bits count", comli.bitsCount);
    key.WriteNumber("Master Words start", comli.wordsStart);
    key.WriteNumber("Master Words count", comli.wordsCount);
}

void ComliApp::ShowRaw(std::span<const uint8_t> bytes, uint32_t attribute)
{
    // Hides the bytes only when the display is set to nothing; raw and decoded display both show
    // them as they are.
    if (showData != kShowNothing)
        Show(bytes, attribute);
}

void ComliApp::OnReceive(std::span<const uint8_t> bytes)
{
    // In raw display the block is shown as it arrived, before parsing. The decoder instead shows
    // each frame's bytes from OnFrame, so nothing is shown twice.
    if (comli.mode != kDecoder && showData == kShowRaw)
        Show(bytes, kAttrReceived);
    for (const uint8_t byte : bytes)
        Take(byte);
    // Noise at the end of the block is shown now; noise before a frame was already shown when its
    // STX arrived, which keeps the display in line order.
    ShowNoise();
}

void ComliApp::ShowNoise()
{
    if (noise_.empty())
        return;
    ShowRaw(noise_, kAttrReceived);
    noise_.clear();
}

void ComliApp::Drop(uint32_t attribute)
{
    // A frame starts only at STX: a real request may begin inside what a
    // stray byte, a foreign frame or an echo made us collect, so the rest
    // is looked at again from its first STX on.
    uint8_t* end = buffer_.data() + length_;
    // The search starts at the second byte to skip the STX the dropped frame began with; with no
    // other STX, next equals end and every collected byte is shown as dropped.
    uint8_t* next = std::find(buffer_.data() + 1, end, STX);
    const size_t kept = size_t(next - buffer_.data());
    ShowNoise();
    ShowRaw(std::span(buffer_.data(), kept), attribute);
    // The rest is copied out first because Take writes into buffer_ again while it is fed back.
    // Feeding it back can drop again, each time from a later STX.
    const std::vector<uint8_t> rest(next, end);
    length_ = 0;
    for (const uint8_t byte : rest)
        Take(byte);
}

void ComliApp::Take(uint8_t byte)
{
    if (length_ == 0) {
        if (byte != STX) {
            // Outside a frame: noise, shown as it is once the block is done.
            if (noise_.size() < kFrameBufferSize)
                noise_.push_back(byte);
            return;
        }
        ShowNoise();
        // Thirteen bytes is a frame with no data; the size field may raise this later.
        expected_ = 13;
    } else if (length_ >= expected_) {
        return;
    }
    buffer_[length_++] = byte;

    // After STX and both station digits, a slave drops any frame not addressed to its own station,
    // written as two uppercase hex digits. The other modes take station "00" as a reply and any
    // other station as a request.
    if (length_ == 3) {
        if (comli.mode == kSlave) {
            char own[3];
            std::snprintf(own, sizeof own, "%02X", unsigned(stationId));
            if (buffer_[1] != uint8_t(own[0]) || buffer_[2] != uint8_t(own[1]))
                return Drop(kAttrReceived);
        } else {
            isReply_ = buffer_[1] == '0' && buffer_[2] == '0';
        }
    }
    // An acknowledgment has no address or size, so outside slave mode type '1' ends after eight
    // bytes.
    if (length_ == 5 && comli.mode != kSlave && buffer_[4] == '1')
        expected_ = 8;
    if (length_ != expected_)
        return;

    const char type = char(buffer_[4]);
    int32_t size = 0;
    if (type != '1') {
        // The two size digits follow the four address digits, at bytes 9 and 10.
        size = Hex(&buffer_[9], 2);
        if (size < 0 || uint32_t(size) > kMaxSize)
            return Drop(kAttrReceived);
        // A data frame is complete only with its data: size "04" raises the wait from 13 to 17
        // bytes, and these checks run again once byte 17 is in.
        if (HasData(type) && expected_ < size_t(size) + 13) {
            expected_ = size_t(size) + 13;
            return;
        }
    }
    // For a good frame, the XOR over everything after STX, including BCC, is zero (see
    // BuildFrame), and ETX sits just before BCC.
    uint8_t bcc = 0;
    for (size_t i = 1; i < length_; ++i)
        bcc ^= buffer_[i];
    // Type '1' carries no address, so it gets 0 rather than reading digits that are not there.
    const int32_t address = type == '1' ? 0 : Hex(&buffer_[5], 4);
    if (bcc != 0 || buffer_[length_ - 2] != ETX || address < 0)
        return Drop(kAttrReceived);

    Frame frame;
    frame.bytes = std::span(buffer_.data(), length_);
    // A station pair that is not hex becomes 0 rather than -1.
    frame.station = uint8_t(std::max(Hex(&buffer_[1], 2), 0));
    frame.identity = char(buffer_[3]);
    frame.type = type;
    frame.address = uint16_t(address);
    frame.size = uint8_t(size);
    // Data starts right after the 11-byte head. These spans point into buffer_, so OnFrame must
    // read them before length_ is cleared and later bytes overwrite it.
    if (HasData(type))
        frame.data = std::span(buffer_.data() + 11, size_t(size));
    OnFrame(frame);
    length_ = 0;
}

void ComliApp::OnFrame(const Frame& frame)
{
    const auto now = clock().Now();
    // Milliseconds from the given tick to this frame; it is only called when that tick has been
    // set.
    const auto since = [&](const std::optional<platform::Clock::Tick>& from) {
        return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now - *from).count());
    };
    lastValidFrame_ = now;
    switch (comli.mode) {
    case kSlave:
        // In slave mode, replyTime measures the gap from the previous request to this one.
        if (previousRequest_)
            replyTime = since(previousRequest_);
        // A request that Answer cannot serve gets no reply and is shown only as received bytes.
        if (const auto reply = Answer(frame)) {
            Send(*reply);
            // Raw display shows only the reply here, since OnReceive already showed the request.
            if (showData == kShowRaw)
                Show(*reply, kAttrSent);
            else if (showData == kShowDecoded)
                ShowSlaveTexts(frame, *reply);
            counters.sent += uint32_t(reply->size());
        } else {
            ShowRaw(frame.bytes, kAttrRowReceived);
        }
        previousRequest_ = now;
        break;
    case kDecoder:
        // A decoder measures from the last frame seen to this request and counts only requests.
        // When the frame cannot be decoded, its raw bytes are shown instead.
        if (!isReply_) {
            if (previousFrame_)
                replyTime = since(previousFrame_);
            if (showData == kShowRaw || (showData == kShowDecoded && !ShowRequestText(frame, kAttrRowSent, kAttrSent)))
                Show(frame.bytes, kAttrRowReceived);
            ++counters.requests;
        } else if (showData == kShowRaw || (showData == kShowDecoded && !ShowReplyText(frame))) {
            Show(frame.bytes, kAttrRowSent);
        }
        previousFrame_ = now;
        break;
    default:
        // In master mode, replyTime is the time from the last poll to this frame. Setting
        // replyReceived_ lets Poll send the next request once the poll interval has passed.
        if (lastPoll_)
            replyTime = since(lastPoll_);
        // Raw bytes were already shown in OnReceive, so only the decoded text, or the bytes when
        // decoding fails, are added here.
        if (showData == kShowDecoded && !ShowReplyText(frame))
            Show(frame.bytes, kAttrReceived);
        replyReceived_ = true;
        break;
    }
}

std::optional<std::vector<uint8_t>> ComliApp::Answer(const Frame& q)
{
    // Replies come from station 0, which a decoder or master takes as a reply, and echo the
    // request's identity and address.
    const auto reply = [&q](char type, uint8_t size, std::span<const uint8_t> data = {}) {
        return BuildFrame(0, q.identity, type, q.address, size, data);
    };
    std::vector<uint8_t> data;
    switch (q.type) {
    // Bits are written low bit first from each data byte into consecutive bit addresses: data byte
    // 0x05 at address 8 sets bits 8 and 10 to 1 and bits 9 and 11 to 15 to 0.
    case '0':
        if (BitsBlock(q)) {
            for (size_t k = 0; k < size_t(q.size) * 8; ++k)
                m_[q.address + k] = q.data[k / 8] >> (k % 8) & 1;
            return BuildAck(q.identity);
        }
        if (RegistersBlock(q)) {
            for (size_t i = 0; i < q.size / 2u; ++i)
                r_[FirstRegister(q) + i] = DecodeRegister(&q.data[2 * i]);
            return BuildAck(q.identity);
        }
        return std::nullopt;
    // Reads pack bits the same way writes unpack them, so a read after a write returns the same
    // bytes.
    case '2':
        if (BitsBlock(q)) {
            data.assign(q.size, 0);
            for (size_t k = 0; k < size_t(q.size) * 8; ++k)
                data[k / 8] |= uint8_t(m_[q.address + k] << (k % 8));
            return reply('0', q.size, data);
        }
        if (RegistersBlock(q)) {
            for (size_t i = 0; i < q.size / 2u; ++i) {
                // Registers go back encoded as in EncodeRegister, two bytes each, which fills the
                // size asked for.
                const auto bytes = EncodeRegister(r_[FirstRegister(q) + i]);
                data.insert(data.end(), bytes.begin(), bytes.end());
            }
            return reply('0', q.size, data);
        }
        return std::nullopt;
    case '3':
        // Without its data byte there is no bit to write.
        if (q.address > kLastBitAddress || q.size < 1)
            return std::nullopt;
        // Only the low bit of the data byte counts.
        m_[q.address] = q.data[0] & 1;
        return BuildAck(q.identity);
    case '4':
        if (q.address > kLastBitAddress)
            return std::nullopt;
        // The bit goes back as the character '1' or '0' in a one-byte '3' reply.
        data.push_back(m_[q.address] ? '1' : '0');
        return reply('3', 1, data);
    // '<' and '=' address registers by index, not by the 16-address spacing used by '0' and '2'.
    case '<':
        if (!DirectBlock(q))
            return std::nullopt;
        for (size_t i = 0; i < q.size / 2u; ++i) {
            const auto bytes = EncodeRegister(r_[q.address + i]);
            data.insert(data.end(), bytes.begin(), bytes.end());
        }
        return reply('=', q.size, data);
    case '=':
        if (!DirectBlock(q))
            return std::nullopt;
        for (size_t i = 0; i < q.size / 2u; ++i)
            r_[q.address + i] = DecodeRegister(&q.data[2 * i]);
        return BuildAck(q.identity);
    case 'I': {
        // Local wall time as twelve digits: two-digit year, then month, day, hour, minute and
        // second; only those twelve characters are sent.
        const std::time_t wall = std::chrono::system_clock::to_time_t(clock().WallNow());
        std::tm local{};
        localtime_r(&wall, &local);
        char digits[64];
        std::snprintf(digits, sizeof digits, "%02d%02d%02d%02d%02d%02d", local.tm_year % 100, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        data.assign(digits, digits + 12);
        return reply('J', 12, data);
    }
    case 'J':
        // The time is only shown: the system clock is never set from the line.
        return BuildAck(q.identity);
    // Any other type goes unanswered.
    default:
        return std::nullopt;
    }
}

void ComliApp::ShowSlaveTexts(const Frame& q, const std::vector<uint8_t>& reply)
{
    // The reply's data lies between its 11-byte head and the closing ETX and BCC; an 8-byte
    // acknowledgment gives an empty span at its end.
    const std::span replyData(reply.data() + std::min<size_t>(11, reply.size()),
                              reply.size() >= 13 ? reply.size() - 13 : 0);
    const std::string ack = "'1' Reply   Ack";
    switch (q.type) {
    case '0':
        // A bit write shows only the acknowledgment; a register write also shows its values
        // unsigned.
        if (RegistersBlock(q)) {
            Show(Format("'0' Write register R%u count: %u Data:", FirstRegister(q), unsigned(q.size / 2)), kAttrReceived);
            Show(RegisterValues(q.data, false), kAttrReceived);
        }
        Show(ack, kAttrSent);
        break;
    case '2':
        if (BitsBlock(q)) {
            Show(Format("'2' Request Read  M%o count: %u", unsigned(q.address), unsigned(q.size) * 8), kAttrReceived);
            Show(Format("'0' Reply   Write M%o count: %u Data:", unsigned(q.address), unsigned(q.size) * 8), kAttrSent);
            Show(BitValues(replyData), kAttrSent);
        } else {
            Show(Format("'2' Request Read  R%u count: %u", FirstRegister(q), unsigned(q.size / 2)), kAttrReceived);
            Show(Format("'0' Reply   Write R%u count: %u Data: ", FirstRegister(q), unsigned(q.size / 2)), kAttrSent);
            Show(RegisterValues(replyData, true), kAttrSent);
        }
        break;
    case '3':
        Show(Format("'3' Request Write M%o Data: %u", unsigned(q.address), unsigned(q.data[0] & 1)), kAttrReceived);
        Show(ack, kAttrSent);
        break;
    case '4':
        Show(Format("'4' Request Read  M%o", unsigned(q.address)), kAttrReceived);
        Show(Format("'3' Reply   Write M%o Data: %u", unsigned(q.address), unsigned(m_[q.address])), kAttrSent);
        break;
    case '<':
        Show(Format("'<' Request Read  R%u count: %u", unsigned(q.address), unsigned(q.size / 2)), kAttrReceived);
        Show(Format("'=' Reply   Write R%u count: %u Data: ", unsigned(q.address), unsigned(q.size / 2)), kAttrSent);
        Show(RegisterValues(replyData, true), kAttrSent);
        break;
    case '=':
        Show(Format("'=' Request Read R%u count: %u", unsigned(q.address), unsigned(q.size / 2)), kAttrReceived);
        Show(" Data: " + RegisterValues(q.data, false), kAttrReceived);
        Show(ack, kAttrSent);
        break;
    case 'I':
        Show("'I' Request Read  Time", kAttrRowReceived);
        // The reply's two-digit year is shown with 2000 added; a reply whose digits fail
        // TimeDigits shows no time line.
        if (const auto t = TimeDigits(replyData))
            Show(TimeText("'J' Reply   Read  Time Data: ", {t->at(0) + 2000, t->at(1), t->at(2), t->at(3), t->at(4), t->at(5)}),
                 kAttrRowSent);
        break;
    case 'J':
        if (const auto t = TimeDigits(q.data))
            Show(TimeText("'J' Request Write Time Data: ", *t), kAttrRowReceived);
        Show(ack, kAttrSent);
        break;
    default:
        break;
    }
}

// Writes one or two lines for a request, the head in header and any values in values. It returns
// false when the frame has no shape shown here, so the caller can show its raw bytes instead.
bool ComliApp::ShowRequestText(const Frame& q, uint32_t header, uint32_t values)
{
    switch (q.type) {
    case '0':
        if (RegistersBlock(q)) {
            Show(Format("'0' Request Write R%u count: %u Data:", FirstRegister(q), unsigned(q.size / 2)), header);
            Show(RegisterValues(q.data, false), values);
            return true;
        }
        if (BitsBlock(q)) {
            Show(Format("'0' Request Write M%o count: %u Data:", unsigned(q.address), unsigned(q.size) * 8), header);
            Show(BitValues(q.data), values);
            return true;
        }
        return false;
    case '2':
        if (BitsBlock(q))
            return Show(Format("'2' Request Read  M%o count: %u", unsigned(q.address), unsigned(q.size) * 8), header),
                   true;
        if (RegistersBlock(q))
            return Show(Format("'2' Request Read  R%u count: %u", FirstRegister(q), unsigned(q.size / 2)), header), true;
        return false;
    case '3':
        if (q.address > kLastBitAddress || q.size < 1)
            return false;
        Show(Format("'3' Request Write M%o Data: %u", unsigned(q.address), unsigned(q.data[0] & 1)), header);
        return true;
    case '4':
        if (q.address > kLastBitAddress)
            return false;
        Show(Format("'4' Request Read  M%o", unsigned(q.address)), header);
        return true;
    case '<':
        // Display needs only an even size to give a register count; the area bound that Answer
        // checks is not applied here.
        if (q.size % 2 != 0)
            return false;
        Show(Format("'<' Request Read  R%u count: %u", unsigned(q.address), unsigned(q.size / 2)), header);
        return true;
    case '=':
        if (q.size % 2 != 0)
            return false;
        Show(Format("'=' Request Write R%u count: %u Data:", unsigned(q.address), unsigned(q.size / 2)), header);
        Show(RegisterValues(q.data, false), values);
        return true;
    case 'I':
        Show("'I' Request Read  Time", kAttrRowReceived);
        return true;
    case 'J':
        if (const auto t = TimeDigits(q.data)) {
            Show(TimeText("'J' Request Write Time Data: ", *t), kAttrRowReceived);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Same contract as ShowRequestText, for frames from station "00".
bool ComliApp::ShowReplyText(const Frame& f)
{
    switch (f.type) {
    case '0':
        if (RegistersBlock(f)) {
            Show(Format("'0' Reply   Read  R%u count: %u Data:", FirstRegister(f), unsigned(f.size / 2)), kAttrRowReceived);
            Show(RegisterValues(f.data, true), kAttrReceived);
            return true;
        }
        if (BitsBlock(f)) {
            Show(Format("'0' Reply   Read  M%o count: %u Data:", unsigned(f.address), unsigned(f.size) * 8),
                 kAttrRowReceived);
            Show(BitValues(f.data), kAttrReceived);
            return true;
        }
        return false;
    case '1':
        Show("'1' Reply   Ack", kAttrRowReceived);
        return true;
    case '3':
        if (f.size < 1)
            return false;
        // The bit of a '3' reply is the character '1' or '0' (see Answer's '4' case) and is shown
        // as 1 or 0.
        Show(Format("'3' Reply   Read  M%o Data: %u", unsigned(f.address), unsigned(f.data[0] == '1')), kAttrRowReceived);
        return true;
    case '=':
        if (f.size % 2 != 0)
            return false;
        Show(Format("'=' Reply   Read  R%u count: %u Ack", unsigned(f.address), unsigned(f.size / 2)), kAttrReceived);
        return true;
    case 'J':
        if (const auto t = TimeDigits(f.data)) {
            Show(TimeText("'J' Reply   Read  Time Data: ", *t), kAttrRowReceived);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void ComliApp::OnIdleWork()
{
    if (comli.mode == kMaster)
        Poll();
}

void ComliApp::Poll()
{
    const auto now = clock().Now();
    // After kReplyLimit with no reply, the poll is counted as invalid and the next poll goes out
    // in this same call.
    if (!replyReceived_ && lastPoll_ && now - *lastPoll_ > kReplyLimit) {
        Show("Timeout", kAttrTimeout);
        replyReceived_ = true;
        ++counters.invalid;
    } else if (!replyReceived_ ||
               (lastValidFrame_ && now - *lastValidFrame_ <= std::chrono::milliseconds(comli.pollInterval))) {
        // Otherwise this waits while a reply is pending, or until pollInterval milliseconds have
        // passed since the last valid frame.
        return;
    }

    // Polls alternate between the register block and the bit block. A kind with count 0 is skipped
    // by flipping without sending, so the other kind is polled at the next call.
    const bool words = wordsNext_;
    const uint32_t count = words ? comli.wordsCount : comli.bitsCount;
    if (count == 0) {
        wordsNext_ = !words;
        return;
    }
    char type = '2';
    uint16_t address = 0;
    uint32_t size = 0;
    if (words) {
        // Register n sits at kRegisterBase + 16*n: wordsStart 3 with count 4 gives kRegisterBase +
        // 48 and a size of 8 bytes.
        address = uint16_t(kRegisterBase + 16 * comli.wordsStart);
        size = 2 * count;
    } else if (count == 1) {
        // A single bit is read with '4' at its exact address.
        type = '4';
        address = uint16_t(comli.bitsStart);
        size = 1;
    } else {
        // Several bits are read as whole bytes from the byte boundary at or below bitsStart: start
        // 16 with count 10 gives address 16 and size 2.
        address = uint16_t(comli.bitsStart & ~7u);
        size = (count + 7) / 8;
    }
    // Identity is '0' for the first poll, then alternates '1', '2', '1', '2'.
    const char identity = lastIdentity_ == 0 ? '0' : lastIdentity_ == '1' ? '2' : '1';
    const auto poll = BuildFrame(uint8_t(stationId), identity, type, address, uint8_t(size));
    // A poll the host refused is tried again, for the same kind, at the
    // next idle call.
    if (!Send(poll))
        return;
    // State moves on only after a successful send, so a refused poll leaves the same kind and
    // identity for the retry.
    wordsNext_ = !words;
    lastIdentity_ = identity;
    replyReceived_ = false;
    lastPoll_ = now;
    if (showData == kShowRaw) {
        Show(poll, kAttrSent);
    } else if (showData == kShowDecoded) {
        // The shown frame is rebuilt from the poll's fields; '2' and '4' polls carry no data, so
        // its data stays empty.
        Frame frame;
        frame.bytes = poll;
        frame.station = uint8_t(stationId);
        frame.identity = identity;
        frame.type = type;
        frame.address = address;
        frame.size = uint8_t(size);
        ShowRequestText(frame, kAttrRowSent, kAttrSent);
    }
    ++counters.requests;
    counters.sent += uint32_t(poll.size());
}

void ComliApp::ResetCounters()
{
    // replyTime is cleared along with the base counters, since RefreshDialog shows it with them.
    InlineFilterApp::ResetCounters();
    replyTime = 0;
}

void ComliApp::ExtendDialog(inline_frame::InlineFilterDialog& dialog)
{
    auto& area = dialog.extraArea();
    auto* modeBox = new QGroupBox("Mode");
    auto* modeLayout = new QHBoxLayout(modeBox);
    auto* modes = new QButtonGroup(modeBox);
    const struct {
        const char* caption;
        int id;
    } choices[] = {{"Slave", IDC_MODE_SLAVE}, {"Decoder", IDC_MODE_DECODER}, {"Master", IDC_MODE_MASTER}};
    for (const auto& choice : choices) {
        auto* radio = new QRadioButton(choice.caption);
        // Each button is named by its control number, and its group id is its offset from
        // IDC_MODE_SLAVE; that offset is the mode value that button(int(comli.mode)) and
        // StoreDialogValues rely on.
        radio->setObjectName(QString::number(choice.id));
        modes->addButton(radio, choice.id - IDC_MODE_SLAVE);
        modeLayout->addWidget(radio);
        dialog.StoreOnClick(radio);
        // Clicking a mode updates which of the station field and the master group are enabled.
        QObject::connect(radio, &QRadioButton::clicked, &dialog, [this, &dialog] { ApplyModeToDialog(dialog); });
    }
    if (auto* chosen = modes->button(int(comli.mode)))
        chosen->setChecked(true);
    area.addWidget(modeBox, 0, 0);

    auto* master = new QGroupBox("Master");
    // ApplyModeToDialog finds this box by IDC_MASTER_GROUP to enable it only in master mode.
    master->setObjectName(QString::number(IDC_MASTER_GROUP));
    auto* grid = new QGridLayout(master);
    grid->addWidget(new QLabel("Pollinterval:"), 0, 0);
    // These edit ranges match the clamps in ReadSettings.
    grid->addWidget(dialog.AddNumberEdit(IDC_POLL_INTERVAL, comli.pollInterval, 1, 99999), 0, 1);
    grid->addWidget(new QLabel("Reply time:"), 1, 0);
    auto* replyTimeLabel = new QLabel;
    replyTimeLabel->setObjectName(QString::number(IDC_REPLY_TIME));
    grid->addWidget(replyTimeLabel, 1, 1);
    grid->addWidget(new QLabel("Start"), 2, 1);
    grid->addWidget(new QLabel("Count"), 2, 2);
    grid->addWidget(new QLabel("Bits (Mx)"), 3, 0);
    grid->addWidget(dialog.AddNumberEdit(IDC_BITS_START, comli.bitsStart, 0, kLastBitAddress), 3, 1);
    grid->addWidget(dialog.AddNumberEdit(IDC_BITS_COUNT, comli.bitsCount, 0, kMaxBitsCount), 3, 2);
    grid->addWidget(new QLabel("Words (Mx)"), 4, 0);
    grid->addWidget(dialog.AddNumberEdit(IDC_WORDS_START, comli.wordsStart, 0, kLastWordsStart), 4, 1);
    grid->addWidget(dialog.AddNumberEdit(IDC_WORDS_COUNT, comli.wordsCount, 0, kMaxWordsCount), 4, 2);
    area.addWidget(master, 1, 0);
    // Sets the enabled state for the mode in force when the dialog opens.
    ApplyModeToDialog(dialog);
}

void ComliApp::ApplyModeToDialog(inline_frame::InlineFilterDialog& dialog) const
{
    // The station ID matters only to a slave, which answers only its own station; the master group
    // matters only to the master.
    if (auto* station = dialog.control<QLineEdit>(inline_frame::IDC_STATION_ID))
        station->setEnabled(comli.mode == kSlave);
    if (auto* master = dialog.control<QGroupBox>(IDC_MASTER_GROUP))
        master->setEnabled(comli.mode == kMaster);
}

void ComliApp::StoreDialogValues(inline_frame::InlineFilterDialog& dialog)
{
    // With no checked mode button found, the mode stays as it was.
    for (uint32_t mode = kSlave; mode <= kMaster; ++mode)
        if (auto* radio = dialog.control<QRadioButton>(IDC_MODE_SLAVE + int(mode)); radio && radio->isChecked())
            comli.mode = mode;
    const struct {
        int id;
        uint32_t& value;
    } edits[] = {{IDC_POLL_INTERVAL, comli.pollInterval}, {IDC_BITS_START, comli.bitsStart},
                 {IDC_BITS_COUNT, comli.bitsCount},       {IDC_WORDS_START, comli.wordsStart},
                 {IDC_WORDS_COUNT, comli.wordsCount}};
    // An edit that is missing or does not hold a number leaves its field unchanged.
    for (const auto& edit : edits)
        if (const auto number = inline_frame::InlineFilterDialog::EditNumber(dialog.control<QLineEdit>(edit.id)))
            edit.value = *number;
}

void ComliApp::RefreshDialog(inline_frame::InlineFilterDialog& dialog)
{
    // The label is set again at each refresh, since OnFrame updates replyTime as frames arrive.
    if (auto* label = dialog.control<QLabel>(IDC_REPLY_TIME))
        label->setText(QString("%1 ms").arg(replyTime));
}

}  // namespace comli
