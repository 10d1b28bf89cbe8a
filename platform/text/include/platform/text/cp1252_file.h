#pragma once
// Line files in Windows-1252: the managers' log files, whose readers count
// columns in 8-bit characters. Lines are given and returned in UTF-8 and
// converted as in cp1252.h ("?" for a character with no Windows-1252 form).
#include "platform/status/status.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

class Cp1252FileWriter {
public:
    enum class Mode { Replace, Append };

    Cp1252FileWriter() = default;
    ~Cp1252FileWriter();
    Cp1252FileWriter(const Cp1252FileWriter&) = delete;
    Cp1252FileWriter& operator=(const Cp1252FileWriter&) = delete;

    // Replace creates the file or empties an existing one; Append creates it
    // or adds to its end. False with errorText() when it cannot be opened.
    bool Open(const std::string& path, Mode mode);
    // Writes the line and a carriage return and line feed, the line end that
    // the files have always had.
    bool WriteLine(std::string_view utf8);
    // Flushes and closes; false when anything written could not be stored.
    bool Close();

    bool IsOpen() const { return file_ != nullptr; }
    std::string errorText() const { return StatusText(status_); }

private:
    bool fail();

    std::FILE* file_ = nullptr;
    Status status_;
};

class Cp1252FileReader {
public:
    Cp1252FileReader() = default;
    ~Cp1252FileReader();
    Cp1252FileReader(const Cp1252FileReader&) = delete;
    Cp1252FileReader& operator=(const Cp1252FileReader&) = delete;

    bool Open(const std::string& path);
    // The next line without its end (CR LF, LF or a lone CR), in UTF-8;
    // nothing at the end of the file or after a read error (errorText()).
    // A last line without a line end is still a line.
    std::optional<std::string> ReadLine();
    void Close();

    bool IsOpen() const { return file_ != nullptr; }
    std::string errorText() const { return StatusText(status_); }

private:
    std::FILE* file_ = nullptr;
    Status status_;
};

}  // namespace platform::text
