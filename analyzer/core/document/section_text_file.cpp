/*
 * Reads and writes line-based section files held wholly in memory. A reader loads the whole file
 * on Open, and ReadLine walks it one line at a time. A writer builds the text and only Close puts
 * it on disk, replacing the file in one step. Parse splits the current line lazily, once per line,
 * into offsets that are kNone where a part is absent, and the section and key queries read those
 * offsets. Abort drops all state without writing, and Open starts with it, so opening again
 * discards unsaved text.
 */
#include "analyzer/document/section_text_file.h"

#include "platform/files/read_file.h"
#include "platform/files/replace_file.h"

#include <cstring>
#include <utility>

namespace analyzer {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

CSectionTextFile::~CSectionTextFile()
{
    // A writer destroyed without Close still writes its text here; only an Abort beforehand
    // prevents that.
    Close();
}

platform::Status CSectionTextFile::Open(const std::string& path, bool forReading)
{
    Abort();
    path_ = path;
    if (forReading) {
        platform::Result<std::string> file = platform::files::ReadFile(path);
        // Only the cause: the caller names the file in its own message.
        if (!file.ok())
            return platform::Status::FromErrno(file.status().systemError());
        content_ = std::move(file).value();
        mode_ = Mode::Reading;
    } else {
        mode_ = Mode::Writing;
    }
    return platform::Status::Ok();
}

platform::Status CSectionTextFile::Close()
{
    platform::Status status;
    // Only a writer touches the disk, and the state is dropped whether or not the write succeeded.
    if (mode_ == Mode::Writing)
        status = platform::files::ReplaceFile(path_, content_);
    Abort();
    return status;
}

void CSectionTextFile::Abort()
{
    mode_ = Mode::Closed;
    // Swapping with an empty string gives the buffer's memory back, which clear() need not do.
    std::string().swap(content_);
    position_ = 0;
    line_.clear();
    endOfFile_ = false;
    parsed_ = false;
    section_ = sectionEnd_ = keyStart_ = keyEnd_ = value_ = kNone;
}

bool CSectionTextFile::ReadLine()
{
    // Each call forgets the previous line's parse, so the queries always refer to the line just
    // read.
    parsed_ = false;
    section_ = sectionEnd_ = keyStart_ = keyEnd_ = value_ = kNone;
    line_.clear();
    if (mode_ != Mode::Reading || position_ >= content_.size()) {
        endOfFile_ = true;
        return false;
    }
    const char* const begin = content_.data();
    const char* const end = begin + content_.size();
    const char* p = begin + position_;
    const char* lineEnd = p;
    while (lineEnd != end && *lineEnd != '\r' && *lineEnd != '\n')
        ++lineEnd;
    // A longer line keeps only its first kMaxLine characters, yet position still moves past all of
    // it.
    line_.assign(p, std::min<std::size_t>(static_cast<std::size_t>(lineEnd - p), kMaxLine));
    // Whatever ended the line: a line feed is the end; a carriage return
    // lets everything up to the next line feed go with it.
    p = lineEnd;
    // For "a\r\nb" the lines are "a" and "b"; for "a\rb\nc" they are "a" and "c".
    if (p != end && *p == '\r') {
        const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        p = lf ? static_cast<const char*>(lf) : end;
    }
    // Steps over the line feed; without a final one, position lands on the size and the next call
    // reports the end.
    if (p != end)
        ++p;
    position_ = static_cast<std::size_t>(p - begin);
    return true;
}

void CSectionTextFile::Parse()
{
    if (parsed_)
        return;
    parsed_ = true;
    std::size_t i = 0;
    while (i < line_.size() && IsBlank(line_[i]))
        ++i;
    // A blank or empty line is neither a section nor a key line.
    if (i == line_.size())
        return;
    if (line_[i] == '[') {
        section_ = i;
        // Without a ']' the name runs to the end of the line.
        const std::size_t close = line_.find(']', i);
        sectionEnd_ = close == std::string::npos ? line_.size() : close;
        return;
    }
    // The key stops at the first '=' or blank, and the line counts as a key line only if '='
    // follows after any blanks. So "Baud = 9600" gives key "Baud" and value " 9600", and "=x"
    // gives an empty key.
    std::size_t keyEnd = i;
    while (keyEnd < line_.size() && line_[keyEnd] != '=' && !IsBlank(line_[keyEnd]))
        ++keyEnd;
    std::size_t j = keyEnd;
    while (j < line_.size() && IsBlank(line_[j]))
        ++j;
    if (j == line_.size() || line_[j] != '=')
        return;
    keyStart_ = i;
    keyEnd_ = keyEnd;
    // Only tabs after "=": a blank there is the value's own first character.
    ++j;
    while (j < line_.size() && line_[j] == '\t')
        ++j;
    value_ = j;
}

bool CSectionTextFile::IsSection()
{
    Parse();
    return section_ != kNone;
}

std::string CSectionTextFile::GetSectionName()
{
    if (!IsSection())
        return {};
    // "[[Port]]" gives the name "Port" and depth 2, since sectionEnd_ is the first ']'.
    std::size_t start = section_;
    while (start < sectionEnd_ && line_[start] == '[')
        ++start;
    return line_.substr(start, sectionEnd_ - start);
}

int CSectionTextFile::GetSectionDepth()
{
    if (!IsSection())
        return 0;
    int depth = 0;
    for (std::size_t i = section_; i < sectionEnd_ && line_[i] == '['; ++i)
        ++depth;
    return depth;
}

bool CSectionTextFile::GetKey(char* buffer, std::size_t size)
{
    Parse();
    if (keyStart_ == kNone)
        return false;
    const std::size_t length = keyEnd_ - keyStart_;
    // The key needs room for its terminator: a 4-character key fails in a 4-byte buffer and fits
    // in 5, and size 0 always fails.
    if (length >= size)
        return false;
    std::memcpy(buffer, line_.data() + keyStart_, length);
    buffer[length] = '\0';
    return true;
}

bool CSectionTextFile::GetValue(std::string& value)
{
    Parse();
    if (value_ == kNone)
        return false;
    // The value runs to the end of the stored line, trailing blanks included.
    value.assign(line_, value_);
    return true;
}

void CSectionTextFile::WriteLine(int level, std::string_view text)
{
    if (mode_ != Mode::Writing)
        return;
    // Each level indents by four spaces; levels of zero or below add none.
    if (level > 0)
        content_.append(static_cast<std::size_t>(level) * 4, ' ');
    content_.append(text);
    content_.push_back('\n');
}

void CSectionTextFile::WriteSection(std::string_view name)
{
    if (mode_ != Mode::Writing)
        return;
    // Section lines are never indented, whatever the level of the lines around them.
    content_.push_back('[');
    content_.append(name);
    content_.append("]\n");
}

}  // namespace analyzer
