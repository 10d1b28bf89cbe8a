/*
 * Reads a version record from the section named TRZ_VERSION_SECTION of a little-endian ELF file,
 * 32- or 64-bit. ReadVersionRecord opens the file, FindRecordOfClass checks the identification
 * bytes and picks the header types, and FindRecord reads the section headers and name table to
 * locate and copy the record. GetFileVersion and GetVersionString each read the file anew. They
 * use the record's two version numbers and its key/value text pairs. FormatVersionText and
 * ProgramVersionTextOf turn the numbers into displayed text.
 */
#include "analyzer/resources/version_info.h"

#include "analyzer/common/module_resources.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace analyzer {

namespace {

// pread may return fewer bytes than asked, so it is repeated until the buffer is full. End of file
// (0) or an error (-1) fails the read instead of leaving a partly filled buffer.
bool ReadAt(int in, std::uint64_t offset, void* buffer, std::size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(in, bytes, size, static_cast<off_t>(offset));
        if (n <= 0)
            return false;
        bytes += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The section ".trz_version" of an ELF file of either class, checked
// against the file's own bounds before anything in it is read.
template <typename Header, typename Section>
std::optional<TrzVersionRecord> FindRecord(int in)
{
    Header header{};
    // Section entries must have exactly the size of the chosen type, so that the array read below
    // lines up. With no sections, every name-table index is out of range and the file is refused.
    if (!ReadAt(in, 0, &header, sizeof header) || header.e_shentsize != sizeof(Section) ||
        header.e_shstrndx >= header.e_shnum)
        return std::nullopt;
    // e_shnum is a 16-bit field, so at most 65535 headers are read.
    std::vector<Section> sections(header.e_shnum);
    if (!ReadAt(in, header.e_shoff, sections.data(), sections.size() * sizeof(Section)))
        return std::nullopt;
    const Section& names = sections[header.e_shstrndx];
    // Caps the name table at 1 MiB.
    if (names.sh_size > (1u << 20))
        return std::nullopt;
    // One extra zero byte ends the last name even when the table itself lacks a terminator.
    std::vector<char> nameTable(names.sh_size + 1, '\0');
    if (!ReadAt(in, names.sh_offset, nameTable.data(), names.sh_size))
        return std::nullopt;
    for (const Section& s : sections) {
        // An offset below sh_size keeps the name inside the table, and the extra zero byte stops
        // the string_view there at the latest.
        if (s.sh_name >= names.sh_size || std::string_view(&nameTable[s.sh_name]) != TRZ_VERSION_SECTION)
            continue;
        TrzVersionRecord record{};
        // Only the first section with the name is judged. Too small a section, or a wrong magic,
        // fails the whole lookup.
        if (s.sh_size < sizeof record || !ReadAt(in, s.sh_offset, &record, sizeof record))
            return std::nullopt;
        if (std::memcmp(record.magic, TRZ_VERSION_MAGIC, sizeof record.magic) != 0)
            return std::nullopt;
        return record;
    }
    return std::nullopt;
}

std::optional<TrzVersionRecord> FindRecordOfClass(int in)
{
    unsigned char ident[EI_NIDENT] = {};
    // Only little-endian files are read, since header fields are used without byte swapping.
    if (!ReadAt(in, 0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 ||
        ident[EI_DATA] != ELFDATA2LSB)
        return std::nullopt;
    if (ident[EI_CLASS] == ELFCLASS64)
        return FindRecord<Elf64_Ehdr, Elf64_Shdr>(in);
    if (ident[EI_CLASS] == ELFCLASS32)
        return FindRecord<Elf32_Ehdr, Elf32_Shdr>(in);
    return std::nullopt;
}

std::optional<TrzVersionRecord> ReadVersionRecord(const std::string& file)
{
    // O_CLOEXEC keeps the descriptor from passing to programs started by exec.
    const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return std::nullopt;
    // The descriptor is closed on every outcome of the search.
    const auto record = FindRecordOfClass(in);
    ::close(in);
    return record;
}

}  // namespace

bool GetFileVersion(const std::string& file, FileVersion& version)
{
    const auto record = ReadVersionRecord(file);
    if (!record)
        return false;
    version = {record->fileVersionMS, record->fileVersionLS};
    return true;
}

// strings holds key, NUL, value, NUL pairs, such as "ProductName\0TRZ\0", ended by an empty key or
// the array's end. strnlen is bounded by the array, so an unterminated text cannot run past it.
bool GetVersionString(const std::string& file, const std::string& name, std::string& value, std::size_t capacity)
{
    const auto record = ReadVersionRecord(file);
    if (!record)
        return false;
    const char* p = record->strings;
    const char* end = record->strings + sizeof record->strings;
    while (p < end && *p != '\0') {
        const std::string_view key(p, strnlen(p, static_cast<std::size_t>(end - p)));
        p += key.size() + 1;
        // A key with no room left for its value ends the search as not found.
        if (p >= end)
            return false;
        const std::string_view text(p, strnlen(p, static_cast<std::size_t>(end - p)));
        p += text.size() + 1;
        // The first pair with a matching key decides the result.
        if (key == name) {
            // The text must be shorter than capacity, leaving room for a terminator; 20 characters
            // against a capacity of 5 fail. On failure, value is left as it was.
            if (text.size() >= capacity)
                return false;
            value.assign(text);
            return true;
        }
    }
    return false;
}

// The high and low halves of ms give major and minor, and those of ls give build and revision. For
// example, 0x0001001E and 0x00340001 give 1, 30, 52 and 1, printed as "1.30 Build 52".
std::string FormatVersionText(FileVersion version, bool withBuild, bool withSuffix)
{
    const int major = static_cast<int>(version.ms >> 16);
    // The minor half is read as signed 16 bits, so 0xFFFF becomes -1 and prints as "1.-1".
    const int minor = static_cast<std::int16_t>(version.ms & 0xFFFF);
    const int build = static_cast<int>(version.ls >> 16);
    const int revision = static_cast<int>(version.ls & 0xFFFF);
    char text[64];
    if (withBuild) {
        std::snprintf(text, sizeof text, "%d.%02d Build %d", major, minor, build);
        return text;
    }
    std::snprintf(text, sizeof text, "%d.%02d", major, minor);
    std::string result = text;
    if (withSuffix) {
        // Revision 0 with a nonzero build marks a beta. 0x00110000 gives " Beta 17", while
        // 0x00110003 or build 0 gives " Build".
        std::snprintf(text, sizeof text, " %s %d", build != 0 && revision == 0 ? "Beta" : "Build", build);
        result += text;
    }
    return result;
}

std::string ProgramFile()
{
    char path[4096];
    // readlink writes no terminator, so the string is built from the returned length. A failure
    // gives an empty path.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    return std::string(path, static_cast<std::size_t>(length));
}

// Both texts stay empty when the file has no record. The version reads as, for example, "Version
// 2.00 Build 17".
ProgramVersionText ProgramVersionTextOf(const std::string& file)
{
    ProgramVersionText texts;
    FileVersion version;
    if (!GetFileVersion(file, version))
        return texts;
    // The result is ignored: a missing description leaves that text empty while the version is
    // still filled.
    GetVersionString(file, "FileDescription", texts.description);
    texts.version = "Version " + FormatVersionText(version, true, false);
    return texts;
}

}  // namespace analyzer
