/*
 * Checks VeldenDecoder by decoding frames built here and comparing the decoded text and per-byte
 * attributes. Command and Short build command frames with the letters at offsets 7 and 8 and
 * parameters from offset 12, and the control-frame constants are complete six-byte frames.
 * VeldenFrames compares text only. VeldenAttributes gives every input byte its own attribute and
 * derives the expected attribute vector from a list of Pieces, so a line or field that takes its
 * attribute from the wrong byte fails.
 */
#include <gtest/gtest.h>

#include "decoder_testing.h"
#include "velden_decoder.h"

namespace decoders {
namespace {

using testing::Bytes;
using testing::Hex;

// Turns a string, control bytes included, into the byte vector the decoder reads.
std::vector<uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }

// A command frame: STX, six header bytes, the letters, three more header
// bytes, the parameters as given, three check characters and ETX.
std::string Command(const char* letters, const std::string& parameters, bool withEtx = true)
{
    // Offsets: STX 0, "000011" 1-6, letters 7-8, "000" 9-11, parameters from 12, then "ck0" as the
    // check characters before ETX. Without ETX the frame runs to the end of the input.
    return std::string("\x02") + "000011" + letters + "000" + parameters + "ck0" + (withEtx ? "\x03" : "");
}

// A 15-byte frame without parameters, the form of TF, RU and PM.
std::string Short(const char* letters) { return std::string("\x02") + "000011" + letters + "000ck\x03"; }

// Complete six-byte control frames: the control byte, four digits and ETX, the only form the
// decoder matches.
const std::string kNack = "\x15" "0176\x03";
const std::string kAck = "\x06" "0167\x03";
const std::string kEot = "\x04" "0165\x03";

struct Case {
    const char* name;
    std::string input;
    std::string text;
};

// Lets gtest name a failing case by its name instead of printing its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class VeldenFrames : public ::testing::TestWithParam<Case> {};

TEST_P(VeldenFrames, DecodeToTheirTexts)
{
    VeldenDecoder decoder;
    const auto r = testing::Decode(decoder, B(GetParam().input));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.text, GetParam().text);
}

// In Baudrate, "9600" at offset 12 is read up to the LF and the step resumes after the ETX at 20,
// so "+" is copied. In BaudrateWithoutNumber no digit starts at 12, so the rate reads 0. In
// VersionTooShort the ETX sits at 13, not past 15, so no ": " is written and "xyz" follows. In
// DriverVersionFieldsRunOut there is no ETX, so the fourth field carries the check characters
// along. TruncatedControlFrame lacks its ETX, so every byte is copied.
INSTANTIATE_TEST_SUITE_P(
    Velden, VeldenFrames,
    ::testing::Values(
        Case{"NackThenAckInOneStep", kNack + kAck, "********* NACK *********Ack"},
        Case{"LoneNackAtTheEnd", "x" + kNack, "x********* NACK *********"},
        Case{"NackThenByte", kNack + "z", "********* NACK *********z"},
        Case{"EndOfTransmission", kEot + "!", "End of transmission!"},
        Case{"TruncatedControlFrame", "\x06" "0167", "\x06" "0167"},
        Case{"TransferRunPrepare", Short("TF") + Short("RU") + Short("PM"),
             "Switch to Transfer (TF)Switch to Run (RU)Prepare new project (PM)"},
        Case{"Baudrate", Command("BS", "9600\n") + "+", "Set baudrate to 9600 baud (BS)+"},
        Case{"BaudrateWithoutNumber", Command("BS", "fast\n"), "Set baudrate to 0 baud (BS)"},
        Case{"VersionShown", Command("VQ", "V1.23"), "Request version (VQ): V1.23"},
        // The ETX lies within the three check characters of offset 12.
        Case{"VersionTooShort", std::string("\x02") + "000011VQ000ab\x03" + "xyz", "Request version (VQ)xyz"},
        Case{"SendVersion", Command("VS", "2.0") + "k", "Send version (VS): 2.0k"},
        Case{"DriverVersion", Command("DR", "a\nb\nModbus\n3\n14\n7\n"), "Driver version (DR): Modbus v3.14.7"},
        Case{"DriverVersionFieldsRunOut", Command("DR", "a\nb\nModbus\n3", false),
             "Driver version (DR): Modbus v3ck0"},
        Case{"DownloadDriver",
             Command("DL", "x\nPLC\n2\n") + "image" + "\x02\xFF\xFF\xFF" + "0123456" + "rest",
             "Download driver (DL): PLC v2Ackrest"},
        Case{"DownloadDriverWithoutImageEnd", Command("DL", "x\nPLC\n2\n") + "image",
             "Download driver (DL): PLC v2image"},
        Case{"DownloadDriverImageEndAtTheEnd", Command("DL", "x\nPLC\n2\n") + "\x02\xFF\xFF\xFF", "Download driver (DL): PLC v2Ack"},
        Case{"DriverConfig", Command("DC", "skip\x05" "a\nbb\n\x07"), "Driver config (DC): a bb "},
        Case{"DriverConfigWithoutEnq", Command("DC", "abc"), "Driver config (DC): "},
        Case{"Setup", Command("SN", "secret") + "n", "Setup (SN): n"},
        Case{"PasswordsHidden", Command("PW", "1234\n") + "n", "Passwords (PW): n"},
        Case{"Block", Command("TX", "17x\nname\n") + "n", "Block (TX): 17 namen"},
        Case{"BlockWithoutNumber", Command("TX", "x\nname\n") + "n", "Block (TX): n"},
        Case{"TextLibrary", Command("TL", "lang\nskip\ntext\nmore\x07") + "n", "Text library (TL): lang textn"},
        Case{"UnicodeModemRecipe", Command("UC", "") + Command("MO", "") + Command("RS", ""),
             "Unicode character (UC)Modem (MO)Recipe setup (RS)"},
        Case{"UnknownCommandKeepsItsBytes", Command("ZZ", ""), Command("ZZ", "")},
        Case{"ShortCommandFrameCopied", std::string("\x02") + "000011TF000", std::string("\x02") + "000011TF000"},
        Case{"FrameWithoutEtxEndsTheRun", Command("SN", "data", false) + "tail", "Setup (SN): "}),
    [](const auto& info) { return info.param.name; });

// The descriptive line takes the attribute of the frame's first byte, ": " takes that of offset
// 12, and copied bytes keep their own.
TEST(Velden, LinesTakeTheFrameAttributeAndFieldsKeepTheirOwn)
{
    VeldenDecoder decoder;
    const auto input = B(Command("VQ", "V1"));
    std::vector<uint8_t> attrs(input.size(), 0x01);
    attrs[0] = 0x09;
    attrs[12] = 0x05;
    const auto r = testing::Decode(decoder, input, 0, 0, attrs);
    ASSERT_EQ(r.text, "Request version (VQ): V1");
    EXPECT_EQ(r.attrs[0], 0x09);
    // The line's later characters expect the first attribute masked with 0xF3, and 0x09 & 0xF3
    // gives 0x01.
    EXPECT_EQ(r.attrs[1], 0x01);
    EXPECT_EQ(r.attrs[20], 0x05);  // ": " takes the first parameter's attribute
    EXPECT_EQ(r.attrs[22], 0x05);  // "V" keeps its own
    // "1" comes from input 13, which keeps 0x01.
    EXPECT_EQ(r.attrs[23], 0x01);
}

}  // namespace
}  // namespace decoders

namespace decoders {
namespace {

// What a piece of the output should be: a line appended with the attribute
// of the input byte at `at`, or the input bytes [at, end) copied with their
// own attributes.
struct Piece {
    std::string line;  // empty: a copy
    // Input index whose attribute a line takes, or the first copied index.
    size_t at;
    // One past the last copied index; lines leave it 0.
    size_t end = 0;
};
Piece Line(std::string text, size_t at) { return {std::move(text), at}; }
Piece Copied(size_t from, size_t to) { return {"", from, to}; }

struct AttrCase {
    const char* name;
    std::string input;
    std::vector<Piece> output;
};

void PrintTo(const AttrCase& c, std::ostream* os) { *os << c.name; }

class VeldenAttributes : public ::testing::TestWithParam<AttrCase> {};

// Every input byte has an attribute of its own, so that a line or a field
// that takes its attribute from the wrong byte shows.
TEST_P(VeldenAttributes, LinesAndFieldsCarryTheAttributesOfTheirBytes)
{
    const auto input = B(GetParam().input);
    std::vector<uint8_t> attrs(input.size());
    // 37 is odd, so i * 37 + 0x0D differs for every i below 256, more bytes than any input here
    // holds.
    for (size_t i = 0; i < attrs.size(); ++i)
        attrs[i] = uint8_t(i * 37 + 0x0D);

    std::string text;
    std::vector<uint8_t> expected;
    for (const Piece& piece : GetParam().output) {
        // A copy expects the input's own characters with their own attributes.
        if (piece.line.empty()) {
            text.append(GetParam().input, piece.at, piece.end - piece.at);
            expected.insert(expected.end(), attrs.begin() + long(piece.at), attrs.begin() + long(piece.end));
            continue;
        }
        text += piece.line;
        // A line expects its first character with the attribute of byte at and the rest masked by
        // 0xF3. For example, byte 0 has 0x0D, so a line there expects 0x0D followed by 0x01 for
        // each later character.
        expected.push_back(attrs[piece.at]);
        expected.insert(expected.end(), piece.line.size() - 1, uint8_t(attrs[piece.at] & 0xF3));
    }

    VeldenDecoder decoder;
    const auto r = testing::Decode(decoder, input, 0, 0, attrs);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.text, text);
    EXPECT_EQ(r.attrs, expected);
}

// Parameters start at offset 12 of a command frame.
INSTANTIATE_TEST_SUITE_P(
    Velden, VeldenAttributes,
    ::testing::Values(
        AttrCase{"NackThenAck", kNack + kAck, {Line("********* NACK *********", 0), Line("Ack", 6)}},
        AttrCase{"ByteThenEndOfTransmission", "x" + kEot, {Copied(0, 1), Line("End of transmission", 1)}},
        AttrCase{"Baudrate", Command("BS", "9600\n") + "+", {Line("Set baudrate to 9600 baud (BS)", 0), Copied(21, 22)}},
        AttrCase{"Version", Command("VQ", "V1.23"),
                 {Line("Request version (VQ)", 0), Line(": ", 12), Copied(12, 17)}},
        // Fields: "a" 12, "b" 14, "Modbus" 16-21, "3" 23, "14" 25-26, "7" 28.
        AttrCase{"DriverVersion", Command("DR", "a\nb\nModbus\n3\n14\n7\n"),
                 {Line("Driver version (DR)", 0), Line(": ", 12), Copied(16, 22), Line(" v", 23), Copied(23, 24),
                  Line(".", 25), Copied(25, 27), Line(".", 28), Copied(28, 29)}},
        // The frame ends at 23; the image end sequence starts at 29.
        AttrCase{"DownloadDriver", Command("DL", "x\nPLC\n2\n") + "image" + "\x02\xFF\xFF\xFF" + "0123456" + "rest",
                 {Line("Download driver (DL): ", 0), Copied(14, 17), Line(" v", 18), Copied(18, 19), Line("Ack", 37),
                  Copied(40, 44)}},
        // ENQ at 16, then "a", LF at 18, "bb", LF at 21, BEL.
        AttrCase{"DriverConfig", Command("DC", "skip\x05" "a\nbb\n\x07"),
                 {Line("Driver config (DC): ", 0), Copied(17, 18), Line(" ", 18), Copied(19, 21), Line(" ", 21)}},
        AttrCase{"Block", Command("TX", "17x\nname\n") + "n",
                 {Line("Block (TX): ", 0), Line("17 ", 12), Copied(16, 20), Copied(25, 26)}},
        // "lang" 12-15, LF 16, "skip" skipped, "text" 22-25.
        AttrCase{"TextLibrary", Command("TL", "lang\nskip\ntext\nmore\x07") + "n",
                 {Line("Text library (TL): ", 0), Copied(12, 16), Line(" ", 16), Copied(22, 26), Copied(36, 37)}},
        AttrCase{"UnknownCommandCopied", Command("ZZ", ""), {Copied(0, 16)}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace decoders
