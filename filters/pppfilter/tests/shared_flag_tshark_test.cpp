// PPP frames that share one flag between them, as most peers send them,
// decode one for one to the frames tshark reads from a capture of the same
// frames: the protocol, and the IPv4 packet with its identification and
// length.
#include <gtest/gtest.h>

#include <sstream>

#include "decoder_testing.h"
#include "ppp_decoder.h"
#include "testing/command_output.h"
#include "testing/scoped_env.h"

namespace decoders {
namespace {

// One frame as the decoder's text shows it: the header line it opened with and the packet bytes
// that followed it.
struct Frame {
    std::string header;
    std::vector<uint8_t> packet;
};

// The decoder's frames: a header line, the packet's bytes, the end line.
std::vector<Frame> Frames(const testing::Decoded& d)
{
    std::vector<Frame> frames;
    std::string line;
    for (size_t i = 0; i < d.text.size(); ++i) {
        // A character with a 0x0C bit starts a text line and one with 0x02 continues it; any other
        // character is packet data and goes to the frame whose header line came last.
        const bool starts = (d.attrs[i] & 0x0C) != 0;
        const bool info = (d.attrs[i] & 0x02) != 0;
        if (starts) {
            line.assign(1, d.text[i]);
        } else if (info) {
            line += d.text[i];
        } else if (!frames.empty()) {
            frames.back().packet.push_back(uint8_t(d.text[i]));
        }
        // A line ends at its last text character: the text ends there, or the next character
        // starts a new line or is packet data.
        const bool lineEnds = info && (i + 1 == d.text.size() || (d.attrs[i + 1] & 0x0C) || !(d.attrs[i + 1] & 0x02));
        // Only header lines open a frame; the "* PPP End" line closes one and adds nothing.
        if (lineEnds && line.starts_with("* PPP ") && line != "* PPP End")
            frames.push_back({line, {}});
    }
    return frames;
}

TEST(PppTsharkAgreement, FramesSharingAFlagDecodeOneForOne)
{
    testing_support::TempDir dir;
    const std::string stream = dir.file("line.bin"), capture = dir.file("frames.pcap");
    ASSERT_EQ(std::system(("/usr/bin/python3 " MAKE_STREAM_SCRIPT " " + stream + " " + capture).c_str()), 0);
    // Each row is one frame: the PPP protocol and the IPv4 identification, both parsed below as
    // base 16, then the IPv4 total length in decimal.
    const std::string fields = testing_support::CommandOutput(
        "tshark -r " + capture + " -T fields -E separator=';' -e ppp.protocol -e ip.id -e ip.len 2>/dev/null");
    ASSERT_FALSE(fields.empty()) << "tshark";

    const std::string bytes = testing_support::readFile(stream);
    PppDecoder decoder;
    const auto decoded = testing::Decode(decoder, std::vector<uint8_t>(bytes.begin(), bytes.end()), 2);
    ASSERT_TRUE(decoded.ok);
    const auto frames = Frames(decoded);

    std::istringstream rows(fields);
    std::string row;
    size_t n = 0;
    while (std::getline(rows, row)) {
        std::vector<std::string> f;
        std::istringstream cells(row);
        for (std::string cell; std::getline(cells, cell, ';');)
            f.push_back(cell);
        ASSERT_EQ(f.size(), 3u) << row;
        ASSERT_LT(n, frames.size()) << "tshark read more frames than the decoder found";
        const Frame& frame = frames[n];
        SCOPED_TRACE("frame " + std::to_string(n) + ": " + frame.header);
        // The header line gives the protocol in decimal, so a row's 0x0021 must appear as "
        // protocol:33 (IP ver 4)".
        EXPECT_NE(frame.header.find(" protocol:" + std::to_string(std::stoul(f[0], nullptr, 16)) + " (IP ver 4)"),
                  std::string::npos);
        ASSERT_GE(frame.packet.size(), 20u);
        // The packet's byte count must equal the IPv4 total length, so no check bytes and no bytes
        // of a neighbouring frame can be counted in.
        EXPECT_EQ(frame.packet.size(), std::stoul(f[2]));
        EXPECT_EQ(unsigned(frame.packet[2] << 8 | frame.packet[3]), std::stoul(f[2]));
        EXPECT_EQ(unsigned(frame.packet[4] << 8 | frame.packet[5]), std::stoul(f[1], nullptr, 16));
        ++n;
    }
    // Every one of the 500 frames in the capture must be read, and none besides them.
    EXPECT_EQ(n, 500u);
    EXPECT_EQ(frames.size(), n) << "the decoder found frames tshark did not";
}

}  // namespace
}  // namespace decoders
