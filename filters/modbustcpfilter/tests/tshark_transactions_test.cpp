// A master polling over Modbus TCP through every transaction number, decoded
// as the analyzer chains the decoders (IP at its fullest level, then Modbus
// TCP), gives for every frame the unit, function, address, count, values and
// exceptions that tshark reads from the same capture.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "decoder_testing.h"
#include "ip_decoder.h"
#include "modbus_tcp.h"
#include "testing/command_output.h"
#include "testing/scoped_env.h"

namespace decoders {
namespace {

// Reads a pcap file by skipping the 24-byte file header. For each record, it takes the captured
// length, little-endian at offset 8 of the 16-byte record header, and appends that many bytes. For
// example, 3C 00 00 00 there adds 60 bytes. A record cut short ends the loop.
std::vector<uint8_t> CapturedBytes(const std::string& path)
{
    const std::string file = testing_support::readFile(path);
    std::vector<uint8_t> bytes;
    size_t pos = 24;
    while (pos + 16 <= file.size()) {
        const auto* h = reinterpret_cast<const uint8_t*>(file.data() + pos + 8);
        const size_t length = h[0] | h[1] << 8 | h[2] << 16 | size_t(h[3]) << 24;
        pos += 16;
        if (pos + length > file.size())
            break;
        bytes.insert(bytes.end(), file.begin() + pos, file.begin() + pos + length);
        pos += length;
    }
    return bytes;
}

// getline drops the empty field after a trailing separator, so it is added back: "a;b;" gives a, b
// and an empty third part, while an empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// What the decoder writes for one frame, from tshark's fields.
std::string ExpectedText(const std::vector<std::string>& f)
{
    // Fields follow the order of the tshark -e options; a frame from source port 502 is the
    // server's answer.
    const bool answer = f[0] == "502";
    const std::string unit = f[2], function = f[3];
    // An exception code other than 2 expects "?", so only code 2 can agree.
    if (!f[7].empty())
        return "Exception: " + std::string(f[7] == "2" ? "ILLEGAL DATA ADDRESS (0x02) " : "?");
    if (function == "6") {
        // modbus.data is parsed as hexadecimal and written back in decimal, for the request and
        // its echo alike.
        const unsigned value = unsigned(std::stoul(f[8], nullptr, 16));
        return "Write single register (FC 6) Unit ID: " + unit + " address: " + f[4] + " data: " +
               std::to_string(value);
    }
    if (!answer)
        return "Read multiple registers (FC3) Unit ID: " + unit + " address: " + f[4] + " count: " + f[5] + " ";
    std::string text = "Data: ";
    // Register values arrive comma separated, and each is followed by a blank.
    for (const auto& value : Split(f[6], ','))
        text += value + " ";
    return text;
}

TEST(ModbusTcpTsharkAgreement, EveryTransactionNumberDecodes)
{
    testing_support::TempDir dir;
    const std::string capture = dir.file("transactions.pcap");
    // The script named at build time writes the capture; a nonzero exit stops the test.
    ASSERT_EQ(std::system(("/usr/bin/python3 " MAKE_TRANSACTIONS_SCRIPT " " + capture).c_str()), 0);
    const std::string fields = testing_support::CommandOutput(
        "tshark -r " + capture +
        " -T fields -E separator=';' -e tcp.srcport -e mbtcp.trans_id -e mbtcp.unit_id -e modbus.func_code"
        " -e modbus.reference_num -e modbus.word_cnt -e modbus.regval_uint16 -e modbus.exception_code"
        " -e modbus.data 2>/dev/null");
    ASSERT_FALSE(fields.empty()) << "tshark";

    std::string expected;
    std::set<unsigned> transactions;
    for (const auto& row : Split(fields, '\n')) {
        if (row.empty())
            continue;
        auto f = Split(row, ';');
        // Trailing empty fields can be missing, so each row is padded to the nine fields
        // ExpectedText reads.
        f.resize(9);
        transactions.insert(unsigned(std::stoul(f[1])));
        expected += ExpectedText(f);
    }
    // 65536 is every value a 16-bit transaction number can take.
    ASSERT_EQ(transactions.size(), 65536u) << "tshark saw every transaction number";

    IpDecoder ip;
    const auto packets = testing::Decode(ip, CapturedBytes(capture), 3);
    ASSERT_TRUE(packets.ok);
    ModbusTcpDecoder modbus;
    // The Modbus decoder reads the IP decoder's output text together with its attributes.
    const auto decoded = testing::Decode(
        modbus, std::vector<uint8_t>(packets.text.begin(), packets.text.end()), 0, 0, packets.attrs);
    ASSERT_TRUE(decoded.ok);
    // The IP decoder's lines stay information text; the rest is what the
    // Modbus decoder made of the packets' data.
    std::string modbusText;
    // Bytes carrying the information bit are the IP decoder's lines and are left out before
    // comparing.
    for (size_t i = 0; i < decoded.text.size(); ++i)
        if (!(decoded.attrs[i] & kAttrInfo))
            modbusText += decoded.text[i];
    if (modbusText != expected) {
        size_t at = 0;
        while (at < modbusText.size() && at < expected.size() && modbusText[at] == expected[at])
            ++at;
        // Up to 80 characters before the first difference, and 200 in all, are printed from each
        // side.
        const size_t from = at > 80 ? at - 80 : 0;
        FAIL() << "first difference at " << at << "\n decoded: " << modbusText.substr(from, 200)
               << "\n tshark:  " << expected.substr(from, 200);
    }
}

}  // namespace
}  // namespace decoders
