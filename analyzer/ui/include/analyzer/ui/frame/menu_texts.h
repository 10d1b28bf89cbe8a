#pragma once
// The texts of a menu resource (a language library's menu) put on the menus
// a frame built: a command's item is found by its command id, a popup by
// the first of its commands the menus hold. Without a resource, the texts
// the menus were built with come back.
#include "analyzer/common/resource_module.h"

#include <map>
#include <optional>
#include <vector>

class QAction;
class QMenuBar;

namespace analyzer {

void ApplyMenuTexts(QMenuBar& bar, const std::multimap<unsigned, QAction*>& commands,
                    const std::optional<std::vector<MenuResourceItem>>& menu);

}  // namespace analyzer
