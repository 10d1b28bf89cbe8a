#pragma once
// CRtfFile: the coloured RTF form of a capture, one paragraph per display
// row. The header declares the font and a colour table of the three text
// colours (sent, received, information); each run of a line switches to
// its kind's colour and carries its characters escaped. The file is
// collected in memory and replaces the disk file in one piece at Close, so
// a failed export leaves the old file. No Qt.
#include "platform/status/status.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace analyzer {

// The kinds of bytes, each drawn in its own colour.
enum class ByteKind : std::uint8_t { Received = 0, Sent = 1, Info = 2 };

// The font the export names: its family by pitch and family, its face and
// its size in points.
struct RtfFont {
    enum class Family { Roman, Swiss, Modern, Script, Decorative, Other };
    Family family = Family::Modern;
    std::string face;
    int points = 10;
};

class CRtfFile {
public:
    // colours: sent, received and information text, each 0x00BBGGRR.
    CRtfFile(const RtfFont& font, const std::array<std::uint32_t, 3>& colours);

    // Starts a file for path with the header; nothing is written to the
    // disk before Close.
    void Open(const std::string& path);
    // Room for about that many bytes of output, so a large export does not
    // copy what it has collected as it grows.
    void Reserve(std::size_t bytes) { content_.reserve(bytes); }
    // The characters as one run of a kind: its colour switch, then the
    // characters, escaped.
    void WriteRun(ByteKind kind, std::string_view characters);
    void WriteSent(std::string_view characters) { WriteRun(ByteKind::Sent, characters); }
    void WriteReceived(std::string_view characters) { WriteRun(ByteKind::Received, characters); }
    void WriteInfo(std::string_view characters) { WriteRun(ByteKind::Info, characters); }
    // Ends the paragraph of a line.
    void EndLine();
    // Writes the trailer and replaces the disk file (temporary file and
    // rename); on failure the old file stays and the status says why.
    platform::Status Close();
    // Drops what was collected.
    void Abort();

    // The header's parts as prepared at construction.
    const std::string& FontEntry() const { return fontEntry_; }
    const std::string& ColourEntries() const { return colourEntries_; }
    const std::string& FontSize() const { return fontSize_; }

private:
    std::string fontEntry_;
    std::string colourEntries_;
    std::string fontSize_;
    std::string path_;
    std::string content_;
    bool open_ = false;
};

}  // namespace analyzer
