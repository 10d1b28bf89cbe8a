#pragma once
// The decoder and inline filter plug-ins found in the "filters" folder beside
// the program: parallel lists of names and paths, each headed by "None".
#include <array>
#include <string>
#include <vector>

namespace trz::plugins {

// The choice that leaves a slot empty.
inline constexpr const char* kNoFilter = "None";
inline constexpr const char* kFiltersFolder = "filters";
inline constexpr size_t kDecoderSlots = 4;

// A library in the filters folder that was left out, and why: the loader's
// error, the interface version it answered, or what its name lacked.
struct RejectedFilter {
    std::string path;  // as the lists below give paths
    std::string reason;
    bool operator==(const RejectedFilter&) const = default;
};

struct FilterCatalog {
    // Entry i of a name list belongs to entry i of its path list. A path is
    // "filters/" + the library's file name, relative to the program's folder.
    std::vector<std::string> decoderNames, decoderPaths;
    std::vector<std::string> inlineNames, inlinePaths;
    // In the order of their file names.
    std::vector<RejectedFilter> rejected;
    // The folder the paths start from.
    std::string programDir;
};

// Loads every "*.so" in <programDir>/filters once, keeps those that answer
// the interface version and a non-empty name, and unloads them again. A
// library that does not load or answer is left out and listed in rejected.
FilterCatalog ScanFilterPlugins(const std::string& programDir);
// The same beside the running program.
FilterCatalog ScanFilterPlugins();

// The path listed under name; empty for "None", for a name not listed and
// for lists that are empty or do not pair up. The first of equal names wins.
std::string FilterPathFromName(const FilterCatalog& catalog, const std::string& name);
std::string InlineFilterPathFromName(const FilterCatalog& catalog, const std::string& name);

// The choices of decoder slot (1 to 4): "None", and every decoder that none
// of the other three slots holds, so a plug-in sits in one slot at most.
std::vector<std::string> FillFilterChoices(const FilterCatalog& catalog, int slot,
                                           const std::array<std::string, kDecoderSlots>& slotValues);
// Every inline filter name, "None" first.
std::vector<std::string> FillInlineFilterChoices(const FilterCatalog& catalog);

// The Status/Error line that tells of a plug-in left out.
std::string RejectedFilterText(const RejectedFilter& filter);

// Where a listed path lies: always below the program's folder.
std::string ResolveFilterPath(const std::string& programDir, const std::string& path);

}  // namespace trz::plugins
