#pragma once
// The version record of a module (the program or a language library), read
// from its file, and the version text the About box shows.
#include <cstdint>
#include <optional>
#include <string>

namespace analyzer {

struct FileVersion {
    std::uint32_t ms = 0;  // major (high 16 bits), minor (low 16 bits)
    std::uint32_t ls = 0;  // build (high 16 bits), revision (low 16 bits)
};

// False when the file has no version record (or cannot be read).
bool GetFileVersion(const std::string& file, FileVersion& version);
// A string of the record ("FileDescription", "ProductName", ...); false
// when the file has no record, the record has no such string, or the value
// does not fit `capacity` characters.
bool GetVersionString(const std::string& file, const std::string& name, std::string& value,
                      std::size_t capacity = 256);

// withBuild: "%d.%02d Build %d"; without: "%d.%02d", and withSuffix adds
// " Beta %d" (build not 0, revision 0) or " Build %d" of the build.
std::string FormatVersionText(FileVersion version, bool withBuild, bool withSuffix);

// The running program's file.
std::string ProgramFile();

// A program's description ("FileDescription") and "Version 1.30 Build 52",
// as the About box and the text export's header show them; both empty when
// the file has no version record.
struct ProgramVersionText {
    std::string description;
    std::string version;
};
ProgramVersionText ProgramVersionTextOf(const std::string& file);

}  // namespace analyzer
