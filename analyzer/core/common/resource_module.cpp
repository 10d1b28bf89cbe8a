/*
 * Holds the language resources in use in one atomic pointer and looks up strings, menus and dialog
 * texts in them. SetResourceModule switches the pointer, and the lookups read it on each call, so
 * a switch takes effect on the next lookup; the pointer does not keep the old resources alive.
 */
#include "analyzer/common/resource_module.h"

#include <algorithm>
#include <atomic>

namespace analyzer {

namespace {

std::atomic<const TrzLanguageResources*> current{nullptr};

}  // namespace

void SetResourceModule(const TrzLanguageResources* resources)
{
    current.store(resources);
}

const TrzLanguageResources* CurrentResourceModule()
{
    return current.load();
}

std::optional<std::string> ModuleString(const TrzLanguageResources& resources, int id)
{
    if (resources.strings == nullptr)
        return std::nullopt;
    const TrzStringEntry* begin = resources.strings;
    const TrzStringEntry* end = begin + resources.stringCount;
    // This binary search is correct only while the library keeps its strings sorted by id; an
    // entry with a null text counts as missing.
    const TrzStringEntry* found =
        std::lower_bound(begin, end, id, [](const TrzStringEntry& e, int key) { return e.id < key; });
    if (found == end || found->id != id || found->text == nullptr)
        return std::nullopt;
    return std::string(found->text);
}

std::optional<std::vector<MenuResourceItem>> LoadMenuResource(int id)
{
    const TrzLanguageResources* resources = CurrentResourceModule();
    if (resources == nullptr || resources->menus == nullptr)
        return std::nullopt;
    // The first menu with the id and a non-null item array wins; a null item text becomes a
    // separator with empty text.
    for (std::uint32_t m = 0; m < resources->menuCount; ++m) {
        const TrzMenu& menu = resources->menus[m];
        if (menu.id != id || menu.items == nullptr)
            continue;
        std::vector<MenuResourceItem> items;
        for (std::uint32_t i = 0; i < menu.count; ++i) {
            const TrzMenuItem& item = menu.items[i];
            items.push_back({item.depth, item.id, item.text ? item.text : "", item.text == nullptr});
        }
        return items;
    }
    return std::nullopt;
}

std::string LoadDialogString(int dialog, int control, std::string_view programText)
{
    const TrzLanguageResources* resources = CurrentResourceModule();
    if (resources != nullptr && resources->dialogs != nullptr)
        for (std::uint32_t d = 0; d < resources->dialogCount; ++d) {
            const TrzDialog& entry = resources->dialogs[d];
            if (entry.id != dialog || entry.items == nullptr)
                continue;
            // Every dialog with the matching id is searched in turn before the program's own text
            // is used.
            for (std::uint32_t i = 0; i < entry.count; ++i)
                if (entry.items[i].control == control && entry.items[i].text != nullptr)
                    return entry.items[i].text;
        }
    return std::string(programText);
}

}  // namespace analyzer
