/*
 * Reads and writes named settings values through the platform's C settings API, keeping numbers as
 * decimal text, and converts a window placement to and from ten comma-separated numbers. With no
 * handle, reads give no value and writes do nothing.
 */
#include "inline_frame/settings_key.h"

#include "platform/settings/settings_c.h"

#include <charconv>
#include <cstdio>

namespace inline_frame {

namespace {
constexpr uint32_t kValueBuffer = 259;
}

std::optional<std::string> SettingsKey::ReadString(const char* name) const
{
    if (!handle_)
        return std::nullopt;
    uint8_t buffer[kValueBuffer];
    uint32_t type = 0, size = sizeof buffer;
    // Fails on any query error, on a value that is not a string type, or on a size of 0, which
    // would otherwise underflow below.
    if (TrzSettingsQueryValue(handle_, name, &type, buffer, &size) != TRZ_SETTINGS_OK || type != TRZ_SETTINGS_STRING ||
        size == 0)
        return std::nullopt;
    // The size includes the terminating NUL, so "17" comes back with size 3 and yields the
    // 2-character string.
    return std::string(reinterpret_cast<const char*>(buffer), size - 1);
}

std::optional<uint32_t> SettingsKey::ReadNumber(const char* name) const
{
    const auto text = ReadString(name);
    if (!text || text->empty())
        return std::nullopt;
    uint32_t number = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
    // The whole text must be consumed. "12a" stops at 'a' and is refused, and so is overflow or a
    // sign.
    if (error != std::errc() || end != text->data() + text->size())
        return std::nullopt;
    return number;
}

void SettingsKey::WriteString(const char* name, const std::string& text) const
{
    if (handle_)
        TrzSettingsSetValue(handle_, name, TRZ_SETTINGS_STRING, reinterpret_cast<const uint8_t*>(text.c_str()),
                            static_cast<uint32_t>(text.size() + 1));
}

void SettingsKey::WriteNumber(const char* name, uint32_t number) const { WriteString(name, std::to_string(number)); }

std::optional<Placement> ParsePlacement(const std::string& text)
{
    Placement p;
    int used = 0;
    const int read = std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d%n", &p.flags, &p.showCommand, &p.minX,
                                 &p.minY, &p.maxX, &p.maxY, &p.left, &p.top, &p.right, &p.bottom, &used);
    // Exactly ten numbers are needed, so a text with nine gives no placement.
    if (read != 10)
        return std::nullopt;
    return p;
}

std::string FormatPlacement(const Placement& p)
{
    // Ten 32-bit numbers of up to 11 characters each, plus nine commas, fit well within this
    // buffer.
    char text[160];
    std::snprintf(text, sizeof text, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCommand, p.minX, p.minY, p.maxX,
                  p.maxY, p.left, p.top, p.right, p.bottom);
    return text;
}

}  // namespace inline_frame
