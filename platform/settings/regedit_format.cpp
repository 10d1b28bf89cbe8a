/*
 * Reads and writes the REGEDIT4 text of one hive. ParseHive drops a UTF-8 byte order mark and
 * joins wrapped lines with splitLines. It needs the header as the first logical line, and then
 * builds a fresh tree from section and value lines. A bad line is set aside with its reason and
 * parsing goes on. SerializeHive writes the header and then the keys depth-first through writeKey,
 * using quote and dataText to give the forms that readQuoted and readData accept.
 */
#include "regedit_format.h"

#include "platform/text/strict_number.h"

#include <algorithm>
#include <cstdio>

namespace platform::settings::detail {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view trimRight(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string_view trimLeft(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

std::string_view trim(std::string_view s) { return trimLeft(trimRight(s)); }

// number is the 1-based number of the first physical line, so a wrapped hex list is reported where
// it begins.
struct LogicalLine {
    int number;
    std::string text;
};

// Physical lines joined where a line ends in ",\", as wrapped hex lists do.
std::vector<LogicalLine> splitLines(std::string_view text)
{
    std::vector<LogicalLine> lines;
    int number = 0;
    bool continuing = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Trailing spaces, tabs and CR are trimmed from each physical line, so CRLF files read
        // like LF files.
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = trimRight(text.substr(pos, end - pos));
        pos = end + 1;
        ++number;
        // A continuation loses its indentation and is appended; "\"P\"=hex:2c,\\" then "  00"
        // becomes "\"P\"=hex:2c,00".
        if (continuing)
            lines.back().text += trimLeft(line);
        else
            lines.push_back(LogicalLine{number, std::string(line)});
        const std::string& joined = lines.back().text;
        // A comment is never wrapped, indented or not: its ",\" is words.
        continuing = joined.ends_with(",\\") && !trimLeft(joined).starts_with(";");
        // Only the backslash is dropped; the comma stays so the joined bytes are still separated.
        // A last line still continuing simply ends the logical line.
        if (continuing)
            lines.back().text.pop_back();
    }
    return lines;
}

// Reads a quoted string at the front of s; s is left after the closing quote.
std::optional<std::string> readQuoted(std::string_view& s, std::string& reason)
{
    if (s.empty() || s.front() != '"') {
        reason = "a quoted text was expected";
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            // s is moved past the closing quote so the caller can check what follows, an "=" after
            // a name or nothing after a value.
            s.remove_prefix(i + 1);
            return out;
        }
        if (c == '\\') {
            if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) {
                reason = "a backslash must be written as \\\\ inside quotes";
                return std::nullopt;
            }
            ++i;
            out += s[i];
            continue;
        }
        out += c;
    }
    reason = "the closing quote is missing";
    return std::nullopt;
}

std::optional<Value> readData(std::string_view s, std::string& reason)
{
    if (!s.empty() && s.front() == '"') {
        auto text = readQuoted(s, reason);
        if (!text)
            return std::nullopt;
        if (!trim(s).empty()) {
            reason = "text follows the closing quote";
            return std::nullopt;
        }
        return Value(std::move(*text));
    }
    if (s.starts_with("dword:")) {
        // More than eight digits are refused before parsing, so the number fits 32 bits;
        // "dword:0000001f" gives 31.
        const std::string_view digits = trim(s.substr(6));
        const auto number = digits.size() <= 8 ? platform::text::ParseHex(digits) : std::nullopt;
        if (!number) {
            reason = "dword: needs one to eight hexadecimal digits";
            return std::nullopt;
        }
        return Value(static_cast<std::uint32_t>(*number));
    }
    if (s.starts_with("hex:")) {
        Bytes bytes;
        std::string_view list = trim(s.substr(4));
        // Items between commas are trimmed, so "2c, 00" reads as two bytes; a comma followed by
        // nothing but blanks fails the value.
        while (!list.empty()) {
            const std::size_t comma = list.find(',');
            const std::string_view item = trim(list.substr(0, comma));
            const auto byte = item.size() <= 2 ? platform::text::ParseHex(item) : std::nullopt;
            if (!byte) {
                reason = "hex: needs bytes of two hexadecimal digits separated by commas";
                return std::nullopt;
            }
            bytes.push_back(static_cast<std::uint8_t>(*byte));
            if (comma == std::string_view::npos)
                break;
            list = list.substr(comma + 1);
            if (trim(list).empty()) {
                reason = "hex: list ends in a comma";
                return std::nullopt;
            }
        }
        return Value(std::move(bytes));
    }
    // Any other prefix is reported as a broken line rather than kept.
    reason = "unsupported value type (only strings, dword: and hex: are kept)";
    return std::nullopt;
}

std::string quote(std::string_view s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string dataText(const Value& value)
{
    switch (TypeOf(value)) {
    case ValueType::String:
        return quote(std::get<std::string>(value));
    case ValueType::Dword: {
        char buf[16];
        // Eight zero-padded lowercase digits: 1 becomes "dword:00000001"; the 14 characters and
        // terminator fit buf.
        std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(std::get<std::uint32_t>(value)));
        return buf;
    }
    case ValueType::Binary: {
        std::string out = "hex:";
        const auto& bytes = std::get<Bytes>(value);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            char buf[4];
            // Two lowercase digits per byte with commas only between: {0x2c, 0x00} becomes
            // "hex:2c,00", always on one line.
            std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", bytes[i]);
            out += buf;
        }
        return out;
    }
    }
    return {};
}

// path is the full section name starting with the hive's name. The root gets a section only when
// it holds values, since ParseHive always starts from an existing root.
void writeKey(std::string& out, const KeyNode& node, const std::string& path, bool isRoot)
{
    // Every key below the hive gets a section, empty or not, so that a
    // created key is still there after the next read.
    if (!isRoot || !node.values.empty()) {
        out += '[';
        out += path;
        out += "]\n";
        for (const auto& v : node.values) {
            // "@" is the empty default name, read back the same way by ParseHive.
            out += v.name.empty() ? std::string("@") : quote(v.name);
            out += '=';
            out += dataText(v.value);
            out += '\n';
        }
        out += '\n';
    }
    for (const auto& child : node.children)
        writeKey(out, child, path + '\\' + child.name, false);
}

}  // namespace

std::string_view HiveName(Hive hive)
{
    return hive == Hive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

ParsedHive ParseHive(std::string_view text, Hive hive)
{
    ParsedHive parsed;
    // Editors that prepend a byte order mark would otherwise hide the header.
    if (text.starts_with(kBom))
        text.remove_prefix(kBom.size());
    const auto lines = splitLines(text);
    // Without the header nothing is read, isRegedit stays false and broken stays empty.
    if (lines.empty() || lines.front().text != kHeader)
        return parsed;
    parsed.isRegedit = true;

    const std::string_view hiveName = HiveName(hive);
    KeyNode* current = nullptr;  // none before the first good section
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto& line = lines[i];
        // Indentation is allowed; blank lines and ";" comments are skipped without a report.
        const std::string_view s = trimLeft(line.text);
        if (s.empty() || s.front() == ';')
            continue;
        std::string reason;
        if (s.front() == '[') {
            // Cleared first, so the value lines under a bad section are reported instead of
            // landing in the previous key.
            current = nullptr;
            if (s.back() != ']') {
                reason = "a section needs a closing ]";
            } else {
                const std::string_view path = s.substr(1, s.size() - 2);
                const std::size_t cut = path.find('\\');
                const std::string_view top = path.substr(0, cut);
                // "[HKEY_CURRENT_USER\\Software\\TRZ]" gives top "HKEY_CURRENT_USER" and names
                // {Software, TRZ}; "[HKEY_CURRENT_USER]" gives no names and so the root.
                auto names = SplitKeyPath(cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1));
                // Tested in order: another hive (the name is compared without case), then depth
                // counted from backslashes so a too-deep path gets its own reason, then a failed
                // split or an empty tail such as "[HKEY_CURRENT_USER\\]".
                if (!SameName(top, hiveName))
                    reason = "a section of another hive than " + std::string(hiveName);
                else if (static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\')) > kMaxKeyDepth)
                    reason = "a section more than " + std::to_string(kMaxKeyDepth) + " keys deep";
                else if (!names.ok() || (cut != std::string_view::npos && names->empty()))
                    reason = "an empty key name in the section";
                else {
                    // A section creates its keys even when it has no values, and a repeated
                    // section adds to the same key.
                    current = &parsed.root;
                    for (const auto& name : *names)
                        current = &current->childOrNew(name);
                }
            }
        } else if (!current) {
            reason = "no valid section above this line";
        } else {
            std::string_view rest = s;
            std::optional<std::string> name;
            // "@" names the default value; any other name must be quoted.
            if (rest.front() == '@') {
                name = std::string();
                rest.remove_prefix(1);
            } else {
                name = readQuoted(rest, reason);
            }
            if (name) {
                rest = trimLeft(rest);
                if (rest.empty() || rest.front() != '=') {
                    reason = "= is missing after the name";
                } else if (auto value = readData(trim(rest.substr(1)), reason)) {
                    // A later line with the same name, in any case, overwrites the earlier value.
                    current->setValue(*name, std::move(*value));
                    continue;
                }
            }
        }
        // Each failing line is kept with its first physical line's number, so one bad line loses
        // only itself.
        if (!reason.empty())
            parsed.broken.push_back(BrokenLine{line.number, line.text, reason});
    }
    return parsed;
}

std::string SerializeHive(const KeyNode& root, Hive hive)
{
    std::string out(kHeader);
    out += "\n\n";
    // The root's path is the hive name, so children get sections such as
    // "HKEY_LOCAL_MACHINE\\Name".
    writeKey(out, root, std::string(HiveName(hive)), true);
    return out;
}

}  // namespace platform::settings::detail
