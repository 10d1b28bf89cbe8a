// Packets built by scapy and written to a capture file decode to the same
// addresses, ports, lengths, identifiers, TTL and flags that tshark reads
// from that file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "decoder_testing.h"
#include "ip_decoder.h"
#include "testing/command_output.h"
#include "testing/scoped_env.h"

namespace decoders {
namespace {

// The packets of a raw-IP capture file, back to back.
std::vector<uint8_t> CapturedBytes(const std::string& path)
{
    // Skips the 24-byte pcap global header; each record then has a 16-byte header whose bytes 8 to
    // 11 hold the captured length, read little-endian, followed by that many packet bytes.
    const std::string file = testing_support::readFile(path);
    std::vector<uint8_t> bytes;
    size_t pos = 24;
    // A record header cut short, or a record whose bytes run past the file's end, ends the scan,
    // so only whole packets are joined.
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

// The decoder's lines: each starts at a byte whose attribute has the row
// bits (0x0C) and runs on over information bytes.
std::vector<std::string> Lines(const testing::Decoded& d)
{
    std::vector<std::string> lines;
    // Characters with neither bit set are dropped, and so are information characters before the
    // first row start, since they have no line to join.
    for (size_t i = 0; i < d.text.size(); ++i) {
        if (d.attrs[i] & 0x0C)
            lines.emplace_back(1, d.text[i]);
        else if ((d.attrs[i] & 0x02) && !lines.empty())
            lines.back() += d.text[i];
    }
    return lines;
}

std::string FlagNames(unsigned flags)
{
    // Bits in the order the decoder lists them, each name with its leading blank: 0x12 gives " ACK
    // SYN".
    static const std::pair<unsigned, const char*> kNames[] = {{0x20, " URG"}, {0x10, " ACK"}, {0x08, " PSH"},
                                                             {0x04, " RST"}, {0x02, " SYN"}, {0x01, " FIN"}};
    std::string text;
    for (const auto& [bit, name] : kNames)
        if (flags & bit)
            text += name;
    return text;
}

TEST(TsharkAgreement, HeadersDecodeToWhatTsharkReads)
{
    testing_support::TempDir dir;
    const std::string capture = dir.file("packets.pcap");
    // The script writes the capture; a non-zero exit status stops the test before tshark runs.
    ASSERT_EQ(std::system(("/usr/bin/python3 " MAKE_CAPTURE_SCRIPT " " + capture).c_str()), 0) << "scapy";
    // One comma-separated row per packet, fields in the order listed; tshark's error output is
    // discarded, so a failure shows only as empty output.
    const std::string fields = testing_support::CommandOutput(
        "tshark -r " + capture +
        " -T fields -E separator=, -e ip.src -e ip.dst -e ip.id -e ip.ttl -e ip.len -e ip.proto"
        " -e tcp.srcport -e tcp.dstport -e tcp.hdr_len -e tcp.flags -e udp.srcport -e udp.dstport -e udp.length"
        " 2>/dev/null");
    ASSERT_FALSE(fields.empty()) << "tshark";

    IpDecoder decoder;
    const auto decoded = testing::Decode(decoder, CapturedBytes(capture), 3);
    ASSERT_TRUE(decoded.ok);
    const auto lines = Lines(decoded);

    // Names in parentheses are the decoder's own and not compared.
    const std::regex ipLine(R"(\* IP  (\S+) -> (\S+) ver:4 Id:(\d+) TTL:(\d+) length:(\d+) protocol:(\d+).*)");
    const std::regex tcpLine(R"(\* TCP (\d+)(?: \(.*?\))? -> (\d+)(?: \(.*?\))? Header length:(\d+) Flags:(.*))");
    const std::regex udpLine(R"(\* UDP (\d+)(?: \(.*?\))? -> (\d+)(?: \(.*?\))? length:(\d+))");
    size_t line = 0, packets = 0;
    std::istringstream rows(fields);
    std::string row;
    while (std::getline(rows, row)) {
        std::vector<std::string> f;
        std::istringstream cells(row);
        std::string cell;
        while (std::getline(cells, cell, ','))
            f.push_back(cell);
        // Fields a packet lacks, such as the UDP ones of a TCP packet, may be missing at the row's
        // end; padding to 13 keeps every index below valid, with empty cells.
        f.resize(13);
        ++packets;
        std::smatch m;
        ASSERT_LT(line, lines.size());
        ASSERT_TRUE(std::regex_match(lines[line], m, ipLine)) << lines[line];
        EXPECT_EQ(m[1], f[0]);
        EXPECT_EQ(m[2], f[1]);
        // tshark may print the identifier in hex with a 0x prefix; base 0 reads either that or
        // decimal, while the decoder shows decimal.
        EXPECT_EQ(std::stoul(m[3]), std::stoul(f[2], nullptr, 0)) << row;
        EXPECT_EQ(m[4], f[3]);
        EXPECT_EQ(m[5], f[4]);
        EXPECT_EQ(m[6], f[5]);
        ++line;
        // Protocol 6 is TCP; every other packet is taken as UDP.
        if (f[5] == "6") {
            ASSERT_TRUE(std::regex_match(lines[line], m, tcpLine)) << lines[line];
            EXPECT_EQ(m[1], f[6]);
            EXPECT_EQ(m[2], f[7]);
            EXPECT_EQ(m[3], f[8]);
            // tshark gives the flags as hex, as in 0x0012; base 16 accepts the prefix, and the
            // names must equal the whole text after "Flags:".
            EXPECT_EQ(m[4], FlagNames(unsigned(std::stoul(f[9], nullptr, 16)))) << row;
            EXPECT_EQ(lines[line + 1], "* TCP End");
            line += 2;
        } else {
            ASSERT_TRUE(std::regex_match(lines[line], m, udpLine)) << lines[line];
            EXPECT_EQ(m[1], f[10]);
            EXPECT_EQ(m[2], f[11]);
            EXPECT_EQ(m[3], f[12]);
            line += 2;  // the UDP line and its closing line
        }
        ASSERT_LT(line, lines.size());
        EXPECT_EQ(lines[line], "* IP  End");
        ++line;
    }
    // Six packets from the script, and no decoder line left over after the last packet's closing
    // line.
    EXPECT_EQ(packets, 6u);
    EXPECT_EQ(line, lines.size());
}

}  // namespace
}  // namespace decoders
