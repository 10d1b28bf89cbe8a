#pragma once
// Plain text files made of lines: section lines ("[NAME]", "[[NAME]]", the
// number of "[" being the depth), key lines ("key=value") and anything
// else. A file is read into memory at once and handed out a line at a time
// with its parts; a file being written collects its lines in memory and
// replaces the disk file in one piece when it is closed, so a failed write
// leaves the old file as it was. No Qt.
#include "platform/status/status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace analyzer {

class CSectionTextFile {
public:
    // Characters of a line kept by ReadLine; the rest of a longer line is
    // dropped.
    static constexpr std::size_t kMaxLine = 400;

    CSectionTextFile() = default;
    // Closes the file; a write that fails here is lost silently, so writers
    // call Close themselves and look at its status.
    ~CSectionTextFile();
    CSectionTextFile(const CSectionTextFile&) = delete;
    CSectionTextFile& operator=(const CSectionTextFile&) = delete;

    // For reading, takes the whole file into memory; the status carries the
    // system's error when it cannot be read. For writing, starts collecting
    // lines; the disk file is replaced only by Close. A file still open is
    // aborted first.
    platform::Status Open(const std::string& path, bool forReading);
    // Writing: replaces the disk file with the collected lines (temporary
    // file and rename); on failure the old file stays and the status says
    // which step failed. Then, and in read mode, releases everything.
    platform::Status Close();
    // Releases everything without writing.
    void Abort();

    bool IsOpen() const { return mode_ != Mode::Closed; }
    const std::string& GetPath() const { return path_; }

    // Advances to the next line; false, with the end flag set and an empty
    // line, when the content is used up. A carriage return or a line feed
    // ends a line; after a carriage return, everything up to the next line
    // feed is skipped.
    bool ReadLine();
    bool IsEndOfFile() const { return endOfFile_; }
    // The current line as read (at most kMaxLine characters).
    std::string_view GetLine() const { return line_; }

    bool IsSection();
    // The section's name without its leading "["; empty for other lines.
    std::string GetSectionName();
    // The number of leading "[" of a section line; 0 for other lines.
    int GetSectionDepth();
    // Copies the key and a terminator; false when the line has no key or the
    // key does not fit (its length is size or more).
    bool GetKey(char* buffer, std::size_t size);
    // The value, from after "=" (and any tabs after it) to the end of the
    // line; false, with value unchanged, when the line has no value.
    bool GetValue(std::string& value);
    // The line has no characters at all (a line of blanks is not empty).
    bool IsEmptyLine() const { return line_.empty(); }

    // Bytes of the file read (0 unless open for reading), and how many of
    // them the lines read so far used: the progress of a reader.
    std::uint64_t GetLength() const { return mode_ == Mode::Reading ? content_.size() : 0; }
    std::uint64_t GetPosition() const { return mode_ == Mode::Reading ? position_ : 0; }

    // Writing: level × 4 blanks, the text and a line feed.
    void WriteLine(int level, std::string_view text);
    void WriteLine(std::string_view text) { WriteLine(0, text); }
    // Writing: "[", the name and "]" as a line of level 0.
    void WriteSection(std::string_view name);

private:
    enum class Mode { Closed, Reading, Writing };
    static constexpr std::size_t kNone = std::string::npos;

    void Parse();

    Mode mode_ = Mode::Closed;
    std::string path_;
    // Reading: the whole file. Writing: the lines collected so far.
    std::string content_;
    std::size_t position_ = 0;
    std::string line_;
    bool endOfFile_ = false;
    bool parsed_ = false;
    // Offsets into line_ found by Parse, kNone when absent. A key runs from
    // keyStart_ up to (not including) keyEnd_.
    std::size_t section_ = kNone;
    std::size_t sectionEnd_ = kNone;
    std::size_t keyStart_ = kNone;
    std::size_t keyEnd_ = kNone;
    std::size_t value_ = kNone;
};

}  // namespace analyzer
