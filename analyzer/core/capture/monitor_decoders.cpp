/*
 * Turns the buffers read from the two monitor drivers into document items and Status/Error lines.
 * DecodeTrzMonRecords walks records whose header holds a little-endian type and length, followed
 * by that many payload bytes. The two trqmon decoders walk records made of a type byte, an
 * eight-byte counter and a payload sized by TrqMonPayloadSize. Each walk feeds one ItemWriter,
 * which stops adding once the sink refuses an item, and ends at the first record that runs past
 * the buffer, reporting where. Line states live in the caller's MonitorLineStates, so a set or
 * clear repeated across reads is shown once.
 */
#include "analyzer/capture/monitor_decoders.h"

#include "analyzer/common/event_code.h"
#include "analyzer/common/tsc_clock.h"

#include <cstdio>
#include <cstring>

namespace analyzer {

using namespace trzmon;

namespace {

// Little-endian whatever the host's byte order: the bytes 01 02 00 00 give 0x0201, that is 513.
std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The first four bytes are the low word, the next four the high word.
std::uint64_t ReadU64(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(ReadU32(p)) | static_cast<std::uint64_t>(ReadU32(p + 4)) << 32;
}

std::string BaudRateText(std::uint32_t raw)
{
    // Read as signed, so a raw 0xFFFFFFFF shows as -1 rather than 4294967295.
    return "* Baudrate " + std::to_string(static_cast<std::int32_t>(raw));
}

// The port failed a request for want of its device, with the status it
// answered: gone (the host hangs the program up), or a device error.
std::string PortErrorText(const std::string& port, std::uint32_t status)
{
    // Only this status gets the hung-up text; every other status gets the generic device-failure
    // text.
    constexpr std::uint32_t kNoSuchDevice = 0xC000000E;
    char code[16];
    // Eight hex digits with the prefix take ten characters plus the terminator, well within 16; a
    // status of 5 prints as 0x00000005.
    std::snprintf(code, sizeof code, "0x%08X", status);
    if (status == kNoSuchDevice)
        return "Error    -   Port " + port + ": its device is gone (" + code +
               "); the program using it was hung up and its data no longer reaches the line.";
    return "Error    -   Port " + port + ": the device failed a request (" + code + "); data may be missing.";
}

// A write the port failed, or took only part of: its last bytes, shown as
// sent, did not go out.
std::string UnsentText(const std::string& port, std::uint32_t status, std::uint32_t count)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", status);
    // A status of 0 means the write itself did not fail, so the loss is put down to a short write.
    const std::string why = status == 0 ? std::string("the port took only part of a write")
                                        : std::string("a write failed (") + code + ")";
    return "Error    -   Port " + port + ": " + why + "; its last " + std::to_string(count) +
           " bytes shown as sent did not go out.";
}

// The driver's buffer for this reader was full and dropped what came, with
// how much: the capture has a gap there.
std::string DataLostText(const std::string& port, std::uint32_t bytes, std::uint32_t records)
{
    std::string text = "Error    -   Port " + port + ": the monitor's buffer was full; " + std::to_string(bytes) +
                       " bytes of data";
    // The event clause appears only when events were lost: 512 bytes and 0 records end "512 bytes
    // of data were not captured."; with 1 record, "and 1 event" is added before that end.
    if (records != 0)
        text += " and " + std::to_string(records) + (records == 1 ? " event" : " events");
    return text + " were not captured.";
}

std::string CutRecordText(std::size_t offset, std::size_t count)
{
    // Offsets count from the start of the read, so "byte 40 of 45" means the record starting at
    // byte 40 did not fit in what was read.
    return "Monitor record cut off at byte " + std::to_string(offset) + " of " + std::to_string(count) +
           "; the rest of the read is dropped.";
}

// Makes the items of one buffer and stops them all once the document is full.
class ItemWriter {
public:
    // textAttr_ marks event texts: the single-port decoders pass kEventTextAttr, the pair decoder
    // passes kPairEventTextAttr.
    ItemWriter(const MonitorDecodeSettings& settings, MonitorItemSink& sink, DataAttr textAttr)
        : settings_(settings), sink_(sink), textAttr_(textAttr)
    {
    }

    // Each decode loop checks this before it reads the next record, so a full document ends the
    // walk and the rest of the buffer is not decoded.
    bool Full() const { return full_; }

    void Data(const std::uint8_t* bytes, std::uint32_t length, DataAttr attr, Timestamp time)
    {
        // A length of 0 would make the sink read a text; an empty read has
        // nothing to show anyway.
        if (length == 0)
            return;
        Add(bytes, attr, time, length);
    }

    // The event as its code or its text, as "Monitor" asks; nothing with
    // "Data only".
    void Event(std::uint8_t code, const std::string& text, Timestamp time)
    {
        // The code goes out as a one-byte item with ATTR_EVENT_BYTE. An empty text, as a baud-rate
        // or parameter record of the wrong size gives, shows nothing in text form while its code
        // is still shown in code form.
        if (settings_.monitor == MONITOR_DATA_AND_EVENTS)
            Add(&code, ATTR_EVENT_BYTE, time, 1);
        else if (settings_.monitor == MONITOR_EVENT_TEXTS && !text.empty())
            Add(reinterpret_cast<const std::uint8_t*>(text.c_str()), textAttr_, time, 0);
    }

    // A set or clear of one line: shown only when the line was not in that
    // state already; the state is kept with every form.
    void LineEvent(MonitorLineStates& lines, MonitorLine line, bool set, std::uint8_t code, const char* text,
                   Timestamp time)
    {
        // Example: DTR set arrives while the state is 0, so the event is shown and the state
        // becomes 1; a second DTR set finds 1 and shows nothing; DTR clear is shown and puts 0
        // back. The state is a reference into the caller's MonitorLineStates, so it carries over
        // to the next buffer.
        int& state = lines.state[line];
        const int target = set ? 1 : 0;
        if (state != target)
            Event(code, text, time);
        state = target;
    }

    // With portName COM3 and " opened" this gives "* Port COM3 opened".
    std::string PortText(const char* what) const { return "* Port " + settings_.portName + what; }

private:
    void Add(const std::uint8_t* bytes, DataAttr attr, Timestamp time, std::uint32_t length)
    {
        // After the sink refuses one item, every later item is dropped and PostBufferFull is not
        // posted again.
        if (full_)
            return;
        // The Timestamp is handed over split into its low and high halves; a false return means
        // the document has no room.
        if (!sink_.AddMonitorRecord(bytes, attr, TimestampLow(time), TimestampHigh(time), length)) {
            full_ = true;
            sink_.PostBufferFull();
        }
    }

    const MonitorDecodeSettings& settings_;
    MonitorItemSink& sink_;
    DataAttr textAttr_;
    bool full_ = false;
};

// The header and payload of the TrqMonRecord at `offset`, or false with the
// rest of the buffer reported as dropped.
struct TrqRecord {
    std::uint8_t type = 0;
    // Set when the driver tagged the record with kTrqMonPortBit; the pair decoder turns it into a
    // side.
    bool portBit = false;
    Timestamp time = 0;
    // Points into the caller's buffer, so it is valid only while that buffer is.
    const std::uint8_t* payload = nullptr;
    std::size_t size = 0;
};

// Called only with offset below count, as both loops check first; otherwise count - offset would
// wrap.
bool ReadTrqRecord(const MonitorDecodeSettings& settings, MonitorItemSink& sink, const std::uint8_t* bytes,
                   std::size_t count, std::size_t offset, TrqRecord& record)
{
    const std::size_t left = count - offset;
    if (left < kTrqMonRecordHeaderSize) {
        sink.ReportError(CutRecordText(offset, count));
        return false;
    }
    const std::uint8_t* p = bytes + offset;
    // The port bit is cleared from the type byte so the type matches the TRQREC values whichever
    // port sent it.
    record.type = static_cast<std::uint8_t>(p[0] & ~kTrqMonPortBit);
    record.portBit = (p[0] & kTrqMonPortBit) != 0;
    const int payload = TrqMonPayloadSize(record.type);
    record.size = kTrqMonRecordHeaderSize + static_cast<std::size_t>(payload);
    // A record whose payload would pass the end of the read is not decoded; the false return ends
    // the caller's loop.
    if (record.size > left) {
        sink.ReportError(CutRecordText(offset, count));
        return false;
    }
    record.payload = p + kTrqMonRecordHeaderSize;
    // The counter follows the type byte; its conversion uses the tick rate, the time-stamp option
    // and the clock base from the settings.
    record.time = CounterToTimestamp(ReadU64(p + 1), settings.tscRate, settings.timestamps, settings.clockBase);
    return true;
}

struct LineRecord {
    MonitorLine line;
    bool set;
    std::uint8_t code;
    const char* text;
};

// The line-state records of the internal monitor, by type.
bool TrqLineRecord(std::uint8_t type, LineRecord& out)
{
    // Each set or clear type maps to its line slot, direction, event code and text; any other type
    // returns false and its record is skipped.
    switch (type) {
    case TRQREC_BREAK_SET: out = {LINE_BREAK, true, EVT_BREAK_SET, "* Break set"}; return true;
    case TRQREC_BREAK_CLEAR: out = {LINE_BREAK, false, EVT_BREAK_RESET, "* Break cleared"}; return true;
    case TRQREC_DTR_SET: out = {LINE_DTR, true, EVT_DTR_SET, "* DTR set"}; return true;
    case TRQREC_DTR_CLEAR: out = {LINE_DTR, false, EVT_DTR_RESET, "* DTR clear"}; return true;
    case TRQREC_RTS_SET: out = {LINE_RTS, true, EVT_RTS_SET, "* RTS set"}; return true;
    case TRQREC_RTS_CLEAR: out = {LINE_RTS, false, EVT_RTS_RESET, "* RTS clear"}; return true;
    case TRQREC_CTS_SET: out = {LINE_CTS, true, EVT_CTS_SET, "* CTS set"}; return true;
    case TRQREC_CTS_CLEAR: out = {LINE_CTS, false, EVT_CTS_RESET, "* CTS clear"}; return true;
    case TRQREC_DSR_SET: out = {LINE_DSR, true, EVT_DSR_SET, "* DSR set"}; return true;
    case TRQREC_DSR_CLEAR: out = {LINE_DSR, false, EVT_DSR_RESET, "* DSR clear"}; return true;
    case TRQREC_RI_SET: out = {LINE_RI, true, EVT_RI_SET, "* RI set"}; return true;
    case TRQREC_RI_CLEAR: out = {LINE_RI, false, EVT_RI_RESET, "* RI clear"}; return true;
    case TRQREC_DCD_SET: out = {LINE_DCD, true, EVT_DCD_SET, "* DCD set"}; return true;
    case TRQREC_DCD_CLEAR: out = {LINE_DCD, false, EVT_DCD_RESET, "* DCD clear"}; return true;
    default: return false;
    }
}

// The external monitor's line records: side 1 sees the far unit's outputs
// as CTS, DSR and DCD, side 0 the near unit's as RTS, DTR and RI.
bool TrqPairLineRecord(std::uint8_t type, bool side, LineRecord& out)
{
    switch (type) {
    case TRQREC_CTS_SET:
        out = side ? LineRecord{LINE_CTS, true, EVT_CTS_SET, "* CTS set"}
                   : LineRecord{LINE_CTS, true, EVT_RTS_SET, "* RTS set"};
        return true;
    case TRQREC_CTS_CLEAR:
        out = side ? LineRecord{LINE_CTS, false, EVT_CTS_RESET, "* CTS clear"}
                   : LineRecord{LINE_CTS, false, EVT_RTS_RESET, "* RTS clear"};
        return true;
    case TRQREC_DSR_SET:
        out = side ? LineRecord{LINE_DSR, true, EVT_DSR_SET, "* DSR set"}
                   : LineRecord{LINE_DSR, true, EVT_DTR_SET, "* DTR set"};
        return true;
    case TRQREC_DSR_CLEAR:
        out = side ? LineRecord{LINE_DSR, false, EVT_DSR_RESET, "* DSR clear"}
                   : LineRecord{LINE_DSR, false, EVT_DTR_RESET, "* DTR clear"};
        return true;
    case TRQREC_DCD_SET:
        out = side ? LineRecord{LINE_DCD, true, EVT_DCD_SET, "* DCD set"}
                   : LineRecord{LINE_DCD, true, EVT_RI_SET, "* RI set"};
        return true;
    case TRQREC_DCD_CLEAR:
        out = side ? LineRecord{LINE_DCD, false, EVT_DCD_RESET, "* DCD clear"}
                   : LineRecord{LINE_DCD, false, EVT_RI_RESET, "* RI clear"};
        return true;
    default:
        return false;
    }
}

}  // namespace

// Fixed sizes, checked by ReadTrqRecord before any payload byte is read: one data byte, a
// four-byte baud rate, and three line-parameter bytes in the order LineParameterText takes them.
int TrqMonPayloadSize(std::uint8_t type)
{
    switch (type) {
    case TRQREC_RX_BYTE:
    case TRQREC_TX_BYTE:
        return 1;
    case TRQREC_BAUDRATE_SET:
        return 4;
    case TRQREC_PORT_PARAMETERS_SET:
        return 3;
    default:
        // Every other type, known to the driver without a meaning here (5,
        // 14, 15) or not known at all (0, 24 to 127), is a record of nine
        // bytes that is passed over.
        return 0;
    }
}

std::string LineParameterText(std::uint8_t stopBits, std::uint8_t parity, std::uint8_t wordLength,
                              const char* unknownParity)
{
    static const char* const kParity[] = {"None", "Odd", "Even", "Mark", "Space"};
    // Parity values 0 to 4 index the table; any higher value shows the caller's text, "ERROR" from
    // trzmon and "Strange" from trqmon.
    const char* parityText = parity < 5 ? kParity[parity] : unknownParity;
    // Example: stop bits 0, parity 2 and word length 8 give "* Even, 8, 1"; stop bits 1 give
    // "1,5", any other value "2".
    const char* stopText = stopBits == 0 ? "1" : stopBits == 1 ? "1,5" : "2";
    return std::string("* ") + parityText + ", " + std::to_string(wordLength) + ", " + stopText;
}

// trzmon records carry no counter, so every item made here has time 0.
void DecodeTrzMonRecords(const MonitorDecodeSettings& settings, MonitorItemSink& sink, const std::uint8_t* bytes,
                         std::size_t count)
{
    ItemWriter out(settings, sink, kEventTextAttr);
    std::size_t offset = 0;
    while (offset < count && !out.Full()) {
        const std::size_t left = count - offset;
        const std::uint8_t* p = bytes + offset;
        // The length field is checked against what was read before it is
        // followed: a damaged record must not walk the decoder off the buffer.
        if (left < MONITOR_RECORD_HEADER_SIZE || ReadU32(p + 4) > left - MONITOR_RECORD_HEADER_SIZE) {
            sink.ReportError(CutRecordText(offset, count));
            return;
        }
        // The type is compared as signed against the MONREC values.
        const auto type = static_cast<std::int32_t>(ReadU32(p));
        const std::uint32_t length = ReadU32(p + 4);
        const std::uint8_t* data = p + MONITOR_RECORD_HEADER_SIZE;
        switch (type) {
        case MONREC_PORT_OPENED: out.Event(EVT_PORT_OPENED, out.PortText(" opened"), 0); break;
        case MONREC_RX_DATA: out.Data(data, length, 0, 0); break;
        case MONREC_TX_DATA: out.Data(data, length, ATTR_SENT, 0); break;
        case MONREC_PORT_CLOSED: out.Event(EVT_PORT_CLOSED, out.PortText(" closed"), 0); break;
        case MONREC_BAUDRATE_SET:
            // A payload of the wrong size still yields the event, with an empty text.
            out.Event(EVT_BAUDRATE_SET, length == 4 ? BaudRateText(ReadU32(data)) : std::string(), 0);
            break;
        case MONREC_PORT_PARAMETERS_SET:
            out.Event(EVT_PORT_PARAMETERS_SET,
                      length == 3 ? LineParameterText(data[0], data[1], data[2], "ERROR") : std::string(), 0);
            break;
        case MONREC_BREAK_SET: out.Event(EVT_BREAK_SET, "* Break sent", 0); break;
        case MONREC_DTR_SET: out.Event(EVT_DTR_SET, "* DTR set", 0); break;
        case MONREC_DTR_CLEAR: out.Event(EVT_DTR_RESET, "* DTR clear", 0); break;
        case MONREC_RTS_SET: out.Event(EVT_RTS_SET, "* RTS set", 0); break;
        case MONREC_RTS_CLEAR: out.Event(EVT_RTS_RESET, "* RTS clear", 0); break;
        case MONREC_XOFF_SET: out.Event(EVT_XOFF_SET, "* XOFF sent", 0); break;
        case MONREC_XON_SET: out.Event(EVT_XON_SET, "* XON sent", 0); break;
        // Port errors, lost data and unsent writes go to the Status/Error list whatever "Monitor"
        // asks; a payload of any other size is dropped without a line.
        case MONREC_PORT_ERROR:
            if (length == 4)
                sink.ReportError(PortErrorText(settings.portName, ReadU32(data)));
            break;
        case MONREC_DATA_LOST:
            if (length == 8)
                sink.ReportError(DataLostText(settings.portName, ReadU32(data), ReadU32(data + 4)));
            break;
        case MONREC_TX_UNSENT:
            if (length == 8)
                sink.ReportError(UnsentText(settings.portName, ReadU32(data), ReadU32(data + 4)));
            break;
        default:
            // Its length keeps the walk in step: skipped.
            break;
        }
        // The length was checked against what was left, so offset never passes count; a record of
        // length 0 still moves the walk on by its header.
        offset += MONITOR_RECORD_HEADER_SIZE + length;
    }
}

void DecodeTrqMonRecords(const MonitorDecodeSettings& settings, MonitorLineStates& lines, MonitorItemSink& sink,
                         const std::uint8_t* bytes, std::size_t count)
{
    ItemWriter out(settings, sink, kEventTextAttr);
    std::size_t offset = 0;
    TrqRecord r;
    // Full is tested before ReadTrqRecord, so a document that filled up does not also report a cut
    // record.
    while (offset < count && !out.Full() && ReadTrqRecord(settings, sink, bytes, count, offset, r)) {
        LineRecord line{};
        switch (r.type) {
        case TRQREC_PORT_OPENED: out.Event(EVT_PORT_OPENED, out.PortText(" opened"), r.time); break;
        // Each byte is its own item with its own time stamp.
        case TRQREC_RX_BYTE: out.Data(r.payload, 1, 0, r.time); break;
        case TRQREC_TX_BYTE: out.Data(r.payload, 1, ATTR_SENT, r.time); break;
        case TRQREC_PORT_CLOSED: out.Event(EVT_PORT_CLOSED, out.PortText(" closed"), r.time); break;
        // The four payload bytes are in the buffer: ReadTrqRecord checked the size
        // TrqMonPayloadSize gave.
        case TRQREC_BAUDRATE_SET: out.Event(EVT_BAUDRATE_SET, BaudRateText(ReadU32(r.payload)), r.time); break;
        case TRQREC_PORT_PARAMETERS_SET:
            out.Event(EVT_PORT_PARAMETERS_SET,
                      LineParameterText(r.payload[0], r.payload[1], r.payload[2], "Strange"), r.time);
            break;
        default:
            if (TrqLineRecord(r.type, line))
                out.LineEvent(lines, line.line, line.set, line.code, line.text, r.time);
            break;
        }
        offset += r.size;
    }
}

void DecodeTrqMonPairRecords(const MonitorDecodeSettings& settings, MonitorLineStates& lines, MonitorItemSink& sink,
                             const std::uint8_t* bytes, std::size_t count)
{
    ItemWriter out(settings, sink, kPairEventTextAttr);
    std::size_t offset = 0;
    TrqRecord r;
    while (offset < count && !out.Full() && ReadTrqRecord(settings, sink, bytes, count, offset, r)) {
        // Example: portBit set and portSwap false give side 1, shown as received; with portSwap
        // set, the same record gives side 0, shown as sent.
        const bool side = r.portBit != settings.portSwap;
        LineRecord line{};
        // Only received bytes and line records are kept here; opens, closes, baud rates,
        // parameters and sent-byte records are passed over.
        if (r.type == TRQREC_RX_BYTE)
            out.Data(r.payload, 1, side ? 0 : ATTR_SENT, r.time);
        else if (TrqPairLineRecord(r.type, side, line))
            out.LineEvent(lines, line.line, line.set, line.code, line.text, r.time);
        offset += r.size;
    }
}

}  // namespace analyzer
