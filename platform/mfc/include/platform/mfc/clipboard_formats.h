#pragma once
// Private clipboard formats registered by name. The same name (compared
// without case) gives the same id for the life of the process; ids start
// at 0xC000, above the standard formats.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::mfc {

std::uint32_t RegisterClipboardFormat(std::string_view name);
// The name a registered id stands for; empty for any other id.
std::string ClipboardFormatName(std::uint32_t id);
// The MIME type under which data of the format travels on the system
// clipboard: "application/x-trz-" followed by the name as registered.
std::string ClipboardMimeType(std::uint32_t id);

}  // namespace platform::mfc
