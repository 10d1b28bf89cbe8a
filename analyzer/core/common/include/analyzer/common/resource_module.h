#pragma once
// The resource module in use: the program's own resources, or those of the
// language library chosen. LoadResString, the menus and the dialogs read
// their texts through it; an entry the library does not carry comes from
// the program's own resources.
#include "analyzer/common/module_resources.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace analyzer {

// Null: the program's own resources. The resources must stay valid while
// they are in use.
void SetResourceModule(const TrzLanguageResources* resources);
const TrzLanguageResources* CurrentResourceModule();

// The module's text of string `id`, if it carries one.
std::optional<std::string> ModuleString(const TrzLanguageResources& resources, int id);

struct MenuResourceItem {
    unsigned depth = 0;
    unsigned id = 0;
    std::string text;
    bool separator = false;
};

// Menu `id` of the module in use; nothing while the program's own
// resources are in use or when the library has no such menu.
std::optional<std::vector<MenuResourceItem>> LoadMenuResource(int id);

// The text of a dialog's control (0: its caption) from the module in use;
// the program's own text when the module has none.
std::string LoadDialogString(int dialog, int control, std::string_view programText);

}  // namespace analyzer
