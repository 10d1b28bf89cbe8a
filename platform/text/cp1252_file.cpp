/*
 * Writes and reads line files in Windows-1252, converting each line from or to UTF-8 one call at a
 * time. Both classes wrap a stdio FILE and keep the last failure in status_ for errorText(). Open
 * closes any file already open and resets the status before opening, and the destructors close the
 * file. The writer ends each line with CR LF; the reader accepts CR LF, LF or a lone CR.
 */
#include "platform/text/cp1252_file.h"

#include "platform/text/cp1252.h"

#include <cerrno>

namespace platform::text {

Cp1252FileWriter::~Cp1252FileWriter()
{
    Close();
}

// Records errno from the stdio call that just failed and returns false, so callers can write "ok
// || fail()".
bool Cp1252FileWriter::fail()
{
    status_ = Status::FromErrno(errno);
    return false;
}

bool Cp1252FileWriter::Open(const std::string& path, Mode mode)
{
    Close();
    status_ = Status::Ok();
    // "e": close-on-exec, so that no program started meanwhile keeps it.
    file_ = std::fopen(path.c_str(), mode == Mode::Replace ? "wbe" : "abe");
    // file_ is non-null only after a successful open; otherwise fail() records why.
    return file_ != nullptr || fail();
}

bool Cp1252FileWriter::WriteLine(std::string_view utf8)
{
    if (file_ == nullptr) {
        // Writing while closed reports EBADF, the code of a closed descriptor.
        status_ = Status::FromErrno(EBADF);
        return false;
    }
    std::string line = Utf8ToCp1252(utf8);
    line += "\r\n";
    // A short write counts as failure; the file stays open.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size())
        return fail();
    return true;
}

bool Cp1252FileWriter::Close()
{
    // Closing when nothing is open returns the last recorded status, so after a failed Open this
    // returns false as well.
    if (file_ == nullptr)
        return status_.ok();
    // fflush is checked apart from fclose so a buffered write error is recorded; fclose still runs
    // and file_ is cleared even when the flush failed.
    const bool flushed = std::fflush(file_) == 0 || fail();
    const bool closed = std::fclose(file_) == 0 || fail();
    file_ = nullptr;
    return flushed && closed;
}

Cp1252FileReader::~Cp1252FileReader()
{
    Close();
}

bool Cp1252FileReader::Open(const std::string& path)
{
    Close();
    status_ = Status::Ok();
    file_ = std::fopen(path.c_str(), "rbe");
    if (file_ == nullptr) {
        status_ = Status::FromErrno(errno);
        return false;
    }
    return true;
}

std::optional<std::string> Cp1252FileReader::ReadLine()
{
    if (file_ == nullptr)
        return std::nullopt;
    std::string line;
    int c = std::getc(file_);
    // An empty read is either the end of the file or an error, told apart by ferror.
    if (c == EOF) {
        if (std::ferror(file_))
            status_ = Status::FromErrno(errno);
        return std::nullopt;
    }
    for (; c != EOF; c = std::getc(file_)) {
        if (c == '\n')
            break;
        // A CR ends the line; an LF right after it is taken too, any other byte is pushed back for
        // the next line, so "a\r\rb" gives "a", "" and "b".
        if (c == '\r') {
            const int next = std::getc(file_);
            if (next != '\n' && next != EOF)
                std::ungetc(next, file_);
            break;
        }
        line += static_cast<char>(c);
    }
    // A read error in the middle of a line drops the part already read.
    if (std::ferror(file_)) {
        status_ = Status::FromErrno(errno);
        return std::nullopt;
    }
    return Cp1252ToUtf8(line);
}

void Cp1252FileReader::Close()
{
    // The result of fclose is not checked here.
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
}

}  // namespace platform::text
