#pragma once
// The plug-in's settings key as the host hands it over: read and written
// through the settings store's C interface, every value a string.
#include <cstdint>
#include <optional>
#include <string>

namespace inline_frame {

class SettingsKey {
public:
    explicit SettingsKey(void* handle = nullptr) : handle_(handle) {}
    bool valid() const { return handle_ != nullptr; }
    // The value when it is a string that fits 259 bytes; nothing otherwise.
    std::optional<std::string> ReadString(const char* name) const;
    // The number in a string value; nothing when the value is missing, not
    // a string, or not a plain decimal number.
    std::optional<uint32_t> ReadNumber(const char* name) const;
    void WriteString(const char* name, const std::string& text) const;
    void WriteNumber(const char* name, uint32_t number) const;

private:
    void* handle_;
};

// Where the dialog stood: "flags,show command,min x,min y,max x,max y,
// left,top,right,bottom".
struct Placement {
    uint32_t flags = 0;
    uint32_t showCommand = 1;
    int32_t minX = -1, minY = -1, maxX = -1, maxY = -1;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
inline constexpr uint32_t kShowNormal = 1;
inline constexpr uint32_t kShowMaximized = 3;

// All ten numbers, or nothing.
std::optional<Placement> ParsePlacement(const std::string& text);
std::string FormatPlacement(const Placement& placement);

}  // namespace inline_frame
