/*
 * Gives each case-insensitively distinct name one id, counting up from 0xC000 in order of first
 * registration, in a table shared by the whole process behind one mutex. Ids turn back into the
 * spelling first registered, and into a MIME type built on that name.
 */
#include "platform/mfc/clipboard_formats.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

namespace platform::mfc {
namespace {

constexpr std::uint32_t kFirstId = 0xC000;

std::mutex mutex;
std::vector<std::string> names;  // index + kFirstId is the id

bool SameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::uint32_t RegisterClipboardFormat(std::string_view name)
{
    // Returns 0 before taking the lock; 0 is below kFirstId, so no name ever maps back from it.
    if (name.empty())
        return 0;
    std::lock_guard lock(mutex);
    // The scan is linear, so the first spelling wins: after "Foo" gets 0xC000, "FOO" returns
    // 0xC000 too and the stored name stays "Foo".
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameName(names[i], name))
            return kFirstId + static_cast<std::uint32_t>(i);
    names.emplace_back(name);
    return kFirstId + static_cast<std::uint32_t>(names.size() - 1);
}

std::string ClipboardFormatName(std::uint32_t id)
{
    std::lock_guard lock(mutex);
    if (id < kFirstId || id - kFirstId >= names.size())
        return {};
    return names[id - kFirstId];
}

std::string ClipboardMimeType(std::uint32_t id)
{
    const std::string name = ClipboardFormatName(id);
    // An id outside the table gives an empty string, not a bare prefix; "Foo" at 0xC000 gives
    // "application/x-trz-Foo".
    return name.empty() ? std::string() : "application/x-trz-" + name;
}

}  // namespace platform::mfc
