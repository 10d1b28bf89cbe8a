// A hive file as a user may have edited it by hand. Whatever the reader
// keeps, written out and read again, must give the same keys and values and
// no line it cannot read; a second write gives the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "regedit_format.h"

using namespace platform::settings;
using namespace platform::settings::detail;

namespace {

bool SameTree(const KeyNode& a, const KeyNode& b)
{
    if (a.name != b.name || a.values.size() != b.values.size() || a.children.size() != b.children.size())
        return false;
    for (std::size_t i = 0; i < a.values.size(); ++i)
        if (a.values[i].name != b.values[i].name || a.values[i].value != b.values[i].value)
            return false;
    for (std::size_t i = 0; i < a.children.size(); ++i)
        if (!SameTree(a.children[i], b.children[i]))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (Hive hive : {Hive::CurrentUser, Hive::LocalMachine}) {
        const ParsedHive first = ParseHive(text, hive);
        if (!first.isRegedit)
            continue;
        const std::string written = SerializeHive(first.root, hive);
        const ParsedHive second = ParseHive(written, hive);
        if (!second.isRegedit || !second.broken.empty() || !SameTree(first.root, second.root) ||
            SerializeHive(second.root, hive) != written)
            std::abort();
    }
    return 0;
}
