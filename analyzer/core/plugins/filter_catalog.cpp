/*
 * Builds the catalog of decoder and inline filter plug-ins by loading every .so file in the
 * filters folder and asking each library for its interface version and display name. Accepted
 * libraries are sorted by that name into parallel name and path lists. Files are scanned in
 * file-name order, and each library is unloaded again before the next, so the scan leaves nothing
 * loaded. The lookup and choice functions later read these lists, each headed by the None entry
 * with an empty path.
 */
#include "analyzer/plugins/filter_catalog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "analyzer/plugins/filter_library.h"
#include "platform/paths/program_dir.h"
#include "trz_filter.h"

namespace trz::plugins {
namespace {

struct Lists {
    std::vector<std::string>& names;
    std::vector<std::string>& paths;
};

// After every equal name, so the earlier-found of two equal names stays first.
void InsertSorted(Lists lists, const std::string& name, const std::string& path)
{
    // strcmp orders names by their bytes, and upper_bound puts a new name after any equal one, so
    // with files scanned in sorted order the lower file name wins lookups.
    const auto at = std::upper_bound(lists.names.begin(), lists.names.end(), name,
                                     [](const std::string& a, const std::string& b) {
                                         return std::strcmp(a.c_str(), b.c_str()) < 0;
                                     });
    const auto index = at - lists.names.begin();
    lists.names.insert(at, name);
    // The path goes in at the same index, so entry i of both lists still pair up.
    lists.paths.insert(lists.paths.begin() + index, path);
}

// What a library answers when it is asked for its version and name; a
// library that cannot be listed answers why instead.
struct Answer {
    uint32_t version = 0;
    std::string name;
    std::string rejection;
};

Answer Examine(const FilterLibrary& library)
{
    if (!library.loaded())
        return {0, {}, library.error()};
    const auto getVersion = library.symbol<decltype(&GetInterfaceVersion)>("GetInterfaceVersion");
    if (getVersion == nullptr)
        return {0, {}, "no GetInterfaceVersion"};
    const uint32_t version = getVersion();
    // Only the low 15 bits are compared, so any higher bit in the answer does not cause a
    // rejection.
    if ((version & 0x7FFF) != FILTER_INTERFACE_VERSION) {
        char text[64];
        std::snprintf(text, sizeof text, "interface version 0x%08X, not %u", unsigned(version),
                      unsigned(FILTER_INTERFACE_VERSION));
        return {version, {}, text};
    }
    const auto getName = library.symbol<decltype(&GetUIName)>("GetUIName");
    if (getName == nullptr)
        return {version, {}, "no GetUIName"};
    // The plug-in writes into a buffer whose size it is not told; only a
    // name terminated inside it is taken.
    char buffer[FILTER_UI_NAME_SIZE] = {};
    getName(buffer);
    const size_t length = strnlen(buffer, sizeof buffer);
    // A length equal to the buffer size means no zero byte was found inside it.
    if (length == sizeof buffer)
        return {version, {}, "name without a terminating zero"};
    if (length == 0)
        return {version, {}, "empty name"};
    return {version, std::string(buffer, length), {}};
}

std::string PathFromName(const std::vector<std::string>& names, const std::vector<std::string>& paths,
                         const std::string& name)
{
    // Lists that do not pair up give no path at all, since an index into names might not exist in
    // paths.
    if (names.empty() || names.size() != paths.size())
        return {};
    const auto it = std::find(names.begin(), names.end(), name);
    // find returns the first match; None, listed first, maps to an empty path.
    return it == names.end() ? std::string() : paths[it - names.begin()];
}

}  // namespace

std::string ResolveFilterPath(const std::string& programDir, const std::string& path)
{
    return path.empty() ? std::string() : programDir + "/" + path;
}

FilterCatalog ScanFilterPlugins(const std::string& programDir)
{
    FilterCatalog catalog;
    catalog.programDir = programDir;
    std::vector<std::string> files;
    std::error_code error;
    // Without the program's folder nothing is searched: "filters" alone
    // would be the current folder's.
    if (!programDir.empty()) {
        // Any error, from opening the folder or from a later step, quietly ends the listing with
        // what was found so far; a missing folder gives no files.
        for (std::filesystem::directory_iterator it(std::filesystem::path(programDir) / kFiltersFolder, error), end;
             !error && it != end; it.increment(error)) {
            const auto& p = it->path();
            // is_regular_file shares the error code, so a failed status check also stops the loop.
            if (p.extension() == ".so" && it->is_regular_file(error))
                files.push_back(p.filename().string());
        }
    }
    // A fixed order, so that of two equal names the same one is always first.
    std::sort(files.begin(), files.end());

    for (const auto& file : files) {
        const std::string path = std::string(kFiltersFolder) + "/" + file;
        // The library is unloaded at the end of each iteration, once its answer has been taken.
        const FilterLibrary library(ResolveFilterPath(programDir, path));
        Answer answer = Examine(library);
        if (!answer.rejection.empty())
            catalog.rejected.push_back({path, std::move(answer.rejection)});
        else if (answer.version & FILTER_INLINE_FLAG)
            InsertSorted({catalog.inlineNames, catalog.inlinePaths}, answer.name, path);
        else
            InsertSorted({catalog.decoderNames, catalog.decoderPaths}, answer.name, path);
    }
    // None is inserted only after sorting, so it heads both lists, with an empty path, whatever
    // the plug-ins are called.
    catalog.decoderNames.insert(catalog.decoderNames.begin(), kNoFilter);
    catalog.decoderPaths.insert(catalog.decoderPaths.begin(), std::string());
    catalog.inlineNames.insert(catalog.inlineNames.begin(), kNoFilter);
    catalog.inlinePaths.insert(catalog.inlinePaths.begin(), std::string());
    return catalog;
}

FilterCatalog ScanFilterPlugins() { return ScanFilterPlugins(platform::paths::ProgramDir().value_or("")); }

std::string RejectedFilterText(const RejectedFilter& filter)
{
    return "Error    -   Filter " + filter.path + " not loaded: " + filter.reason;
}

std::string FilterPathFromName(const FilterCatalog& catalog, const std::string& name)
{
    return PathFromName(catalog.decoderNames, catalog.decoderPaths, name);
}

std::string InlineFilterPathFromName(const FilterCatalog& catalog, const std::string& name)
{
    return PathFromName(catalog.inlineNames, catalog.inlinePaths, name);
}

std::vector<std::string> FillFilterChoices(const FilterCatalog& catalog, int slot,
                                           const std::array<std::string, kDecoderSlots>& slotValues)
{
    std::vector<std::string> choices;
    for (const auto& name : catalog.decoderNames) {
        bool taken = false;
        // Slots count from 1, hence slotValues[other - 1]; for example, values {A, None, A, B} for
        // slot 2 drop A and B but keep None, which is never excluded.
        for (int other = 1; other <= int(kDecoderSlots); ++other)
            if (other != slot && slotValues[other - 1] == name)
                taken = true;
        if (name == kNoFilter || !taken)
            choices.push_back(name);
    }
    return choices;
}

std::vector<std::string> FillInlineFilterChoices(const FilterCatalog& catalog) { return catalog.inlineNames; }

}  // namespace trz::plugins
