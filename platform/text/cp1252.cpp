/*
 * Converts text between UTF-8 and Windows-1252 with iconv, opening a fresh descriptor for each
 * call. Converter::run feeds the input through iconv in 256-byte output chunks and, at each
 * sequence iconv refuses, hands the rest of the input to a callback that appends a replacement and
 * says how many bytes it consumed. Both directions pass the five undefined Windows-1252 bytes
 * through by value and write "?" for anything else refused. Width and padding count columns by the
 * length of the Windows-1252 form.
 */
#include "platform/text/cp1252.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace platform::text {

namespace {

// Written once for each refused character, or for each byte of broken UTF-8.
constexpr char kUnmappable = '?';

bool isUndefinedCp1252Byte(unsigned char b)
{
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// Length of the well-formed UTF-8 sequence at the start of s, 0 when the
// bytes there are not one.
std::size_t utf8SequenceLength(std::string_view s)
{
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = at(0);
    std::size_t n = 0;
    char32_t cp = 0;
    if (lead < 0x80)
        return 1;
    // Leads C0 and C1 could only start overlong two-byte forms, and leads above F4 would exceed
    // U+10FFFF, so these ranges exclude them.
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of s counts as broken, so the caller replaces a single byte.
    if (s.size() < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((at(i) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (at(i) & 0x3F);
    }
    // Example: E0 80 80 decodes to 0, below 0x800, so it is an overlong three-byte form and is
    // rejected.
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (overlong || surrogate || cp > 0x10FFFF)
        return 0;
    return n;
}

// One conversion descriptor per call: iconv keeps shift state in it, and a
// shared one would tie every caller to one thread.
class Converter {
public:
    // iconv_open reports failure by returning (iconv_t)-1, not null.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv_open: ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in and calls onInvalid(rest, out) for every sequence that iconv
    // refuses; onInvalid appends its replacement and returns the bytes it took.
    template <class OnInvalid>
    std::string run(std::string_view in, OnInvalid onInvalid)
    {
        std::string out;
        char buffer[256];
        while (!in.empty()) {
            char* inPtr = const_cast<char*>(in.data());
            std::size_t inLeft = in.size();
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            // errno is copied at once because the append below may allocate and change it.
            const int err = errno;
            // Output made before a refused sequence is valid, so the buffer is kept on every pass.
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            in.remove_prefix(in.size() - inLeft);
            // E2BIG only means the buffer filled and another pass is needed; on success all input
            // is used and the loop ends.
            if (rc != static_cast<std::size_t>(-1) || err == E2BIG)
                continue;
            // EILSEQ or EINVAL: the sequence at the front cannot be converted.
            in.remove_prefix(onInvalid(in, out));
        }
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

std::string Cp1252ToUtf8(std::string_view cp1252)
{
    Converter converter("UTF-8", "WINDOWS-1252");
    // Every refused byte is one character here; an undefined byte b becomes the UTF-8 pair C2 b,
    // the code point of the same value, for example 0x81 as C2 81.
    return converter.run(cp1252, [](std::string_view rest, std::string& out) -> std::size_t {
        const auto b = static_cast<unsigned char>(rest.front());
        if (isUndefinedCp1252Byte(b)) {
            out += static_cast<char>(0xC2);
            out += static_cast<char>(b);
        } else {
            out += kUnmappable;
        }
        return 1;
    });
}

std::string Utf8ToCp1252(std::string_view utf8)
{
    Converter converter("WINDOWS-1252", "UTF-8");
    return converter.run(utf8, [](std::string_view rest, std::string& out) -> std::size_t {
        // A well-formed UTF-8 character with no Windows-1252 form is skipped whole for one "?",
        // and broken bytes one at a time; the pair C2 81 becomes the single byte 0x81 again.
        const std::size_t n = utf8SequenceLength(rest);
        if (n == 2 && static_cast<unsigned char>(rest[0]) == 0xC2
            && isUndefinedCp1252Byte(static_cast<unsigned char>(rest[1]))) {
            out += rest[1];
            return 2;
        }
        out += kUnmappable;
        return n == 0 ? 1 : n;
    });
}

std::size_t Cp1252Length(std::string_view utf8)
{
    // Measured by converting, so a character shown as "?" still counts one column; "Preço" is 6
    // UTF-8 bytes but 5 columns.
    return Utf8ToCp1252(utf8).size();
}

std::string PadRight(std::string_view utf8, std::size_t width, char fill)
{
    // The text stays in UTF-8; only the amount of fill comes from the column count, so "Preço"
    // padded to 8 gets 3 fill characters, not 2.
    std::string out(utf8);
    const std::size_t length = Cp1252Length(utf8);
    if (length < width)
        out.append(width - length, fill);
    return out;
}

std::string PadLeft(std::string_view utf8, std::size_t width, char fill)
{
    const std::size_t length = Cp1252Length(utf8);
    std::string out;
    // The fill is built first and the text appended after it.
    if (length < width)
        out.assign(width - length, fill);
    out.append(utf8);
    return out;
}

}  // namespace platform::text
