/*
 * Builds the texts of status bar panes: connection type, connection state, port settings, caret
 * position or selection size, and the time between two captured bytes. Each function returns a
 * string, or an empty optional or list where the input has no text, and touches no widget.
 * PortPaneText joins the pieces of PortPanePieces with colons, while each piece keeps the option
 * it came from. Localised words come from the string table through LoadResString.
 */
#include "analyzer/ui/frame/status_pane_texts.h"

#include "analyzer/capture/capture_options.h"
#include "analyzer/common/resource_ids.h"
#include "analyzer/common/string_table.h"
#include "analyzer/document/comm_data.h"
#include "analyzer/options/options.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace analyzer {

namespace {

// String table ids used only in this file.
constexpr int kStrByte = 105;
constexpr int kStrOpen = 117;
constexpr int kStrClosed = 118;
constexpr int kStrDisconnected = 116;
constexpr int kStrChecksum = 327;
constexpr int kStrListening = 360;
constexpr int kStrOneClient = 361;
constexpr int kStrClients = 362;

std::string FirstCharacter(const std::string& text)
{
    // Empty text gives an empty string; otherwise its first character alone, so "Even" becomes
    // "E".
    return text.substr(0, 1);
}

std::string Number(std::int64_t value, bool hex)
{
    char buffer[32];
    // 255 prints as "0xFF" in hex and "255" otherwise.
    std::snprintf(buffer, sizeof buffer, hex ? "0x%" PRIX64 : "%" PRIu64, static_cast<std::uint64_t>(value));
    return buffer;
}

std::string HexByte(std::uint8_t byte)
{
    char buffer[4];
    // Two uppercase hex digits, zero padded: 10 gives "0A".
    std::snprintf(buffer, sizeof buffer, "%2.2X", byte);
    return buffer;
}

}  // namespace

std::optional<std::string> ConnectionTypePaneText(int type)
{
    switch (type) {
    case TYPE_SERIAL:
        return LoadResString(ids::kTypeSerial);
    case TYPE_ETHERNET:
        return LoadResString(ids::kTypeEthernet);
    case TYPE_MONITOR:
        return LoadResString(ids::kTypeSerialMonitor);
    case TYPE_INTERNAL_MONITOR:
        return LoadResString(ids::kTypeInternalMonitor);
    case TYPE_EXTERNAL_MONITOR:
        return LoadResString(ids::kTypeExternalMonitor);
    default:
        // An unknown type gives no text.
        return std::nullopt;
    }
}

std::string ConnectionStatePaneText(int type, int protocol, bool connected, std::size_t clients)
{
    // Ethernet with protocol 1 reads only open or closed, whatever the client count.
    if (type == TYPE_ETHERNET && protocol == 1)
        return LoadResString(connected ? kStrOpen : kStrClosed);
    if (!connected)
        return LoadResString(kStrDisconnected);
    if (clients == 0)
        return LoadResString(kStrListening);
    // Connected with clients: one client has its own string, more pass the count, so 3 goes to
    // kStrClients.
    return LoadResStringWithNumber(clients == 1 ? kStrOneClient : kStrClients, static_cast<unsigned>(clients));
}

std::vector<PortPanePiece> PortPanePieces(const COptions& o)
{
    // piece pairs an option with its value text; parity keeps just the first character of its
    // text.
    const auto piece = [&o](int option) { return PortPanePiece{option, o.GetValueText(option)}; };
    const auto parity = [&o] { return PortPanePiece{OPTION_PARITY, FirstCharacter(o.GetValueText(OPTION_PARITY))}; };
    switch (o.GetValue(OPTION_TYPE)) {
    case TYPE_SERIAL:
        return {piece(OPTION_PORT), piece(OPTION_SPEED), parity(), piece(OPTION_DATA_BITS), piece(OPTION_STOP_BITS)};
    case TYPE_ETHERNET:
        // A TCP server has no far address: it listens on every address of
        // the machine at its local port.
        if (o.GetValue(OPTION_PROTOCOL) == 0 && o.GetValue(OPTION_SERVER_CLIENT) == 0)
            return {{OPTION_LOCAL_PORT_NUMBER,
                     o.GetValueText(OPTION_PROTOCOL) + "/IP 0.0.0.0:" + o.GetValueText(OPTION_LOCAL_PORT_NUMBER)}};
        return {{OPTION_IP_ADDRESS, o.GetValueText(OPTION_PROTOCOL) + "/IP " + o.GetValueText(OPTION_IP_ADDRESS) +
                                        ":" + o.GetValueText(OPTION_REMOTE_PORT_NUMBER)}};
    case TYPE_MONITOR:
    case TYPE_INTERNAL_MONITOR:
        return {piece(OPTION_PORT)};
    case TYPE_EXTERNAL_MONITOR:
        return {piece(OPTION_PORT),      piece(OPTION_PORT2),     piece(OPTION_SPEED),
                parity(),                piece(OPTION_DATA_BITS), piece(OPTION_STOP_BITS)};
    default:
        // An unknown type gives no pieces, so PortPaneText returns an empty string.
        return {};
    }
}

std::string PortPaneText(const COptions& options)
{
    std::string text;
    for (const PortPanePiece& piece : PortPanePieces(options)) {
        // Pieces "COM1", "9600", "N", "8", "1" join to "COM1:9600:N:8:1".
        if (!text.empty())
            text += ':';
        text += piece.text;
    }
    return text;
}

std::string CaretPaneText(const CaretPaneInput& in)
{
    // With no row start, a zero position is shown in the chosen base.
    if (!in.rowStart)
        return in.hexAddresses ? "Byte 0x0 / 0x0" : "Byte 0 / 0";
    const std::int64_t lo = std::min(in.anchor, in.active);
    const std::int64_t hi = std::max(in.anchor, in.active);
    // No selection: the caret's offset is its row start plus column, shown against the count, so
    // row start 32, column 5 of 100 reads "Byte 37 / 100".
    if (lo == hi)
        return "Byte " + Number(*in.rowStart + in.caretColumn, in.hexAddresses) + " / " +
               Number(in.count, in.hexAddresses);
    // A selection shows its length hi - lo with the byte word, then up to two checksum bytes in
    // hex.
    std::string text = Number(hi - lo, in.hexAddresses) + " " + LoadResString(kStrByte);
    if (!in.checksum.empty()) {
        text += ", " + LoadResString(kStrChecksum) + " = " + HexByte(in.checksum[0]);
        if (in.checksum.size() > 1)
            text += " " + HexByte(in.checksum[1]);
    }
    return text;
}

std::optional<std::int64_t> DeltaTime(const CCommData& store, std::int64_t lo, std::int64_t hi, std::int64_t caret)
{
    Timestamp later = 0, earlier = 0;
    // By default the span runs from the byte before the caret to the caret's byte.
    std::int64_t first = caret - 1, last = caret;
    // A selection of two or more bytes spans its first to its last byte: lo 10, hi 14 uses bytes
    // 10 and 13.
    if (hi > lo + 1) {
        first = lo;
        last = hi - 1;
    } else if (caret <= 0) {
        return std::nullopt;
    }
    // Both indices must fit the int32 the store takes; a failed lookup of either gives no value.
    if (first < 0 || last > INT32_MAX || !store.GetRelativeTime(static_cast<std::int32_t>(last), later) ||
        !store.GetRelativeTime(static_cast<std::int32_t>(first), earlier))
        return std::nullopt;
    return later - earlier;
}

}  // namespace analyzer
