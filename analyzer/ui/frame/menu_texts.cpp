#include "analyzer/ui/frame/menu_texts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <set>

namespace analyzer {

namespace {

// Where an item's text from before the first change is kept.
constexpr char kBuiltText[] = "trzBuiltText";

struct MenuTree {
    std::set<QAction*> actions;
    std::map<QAction*, QMenu*> menuOf;
};

void Collect(QMenu* menu, MenuTree& tree)
{
    for (QAction* action : menu->actions()) {
        tree.actions.insert(action);
        tree.menuOf[action] = menu;
        if (action->menu() != nullptr)
            Collect(action->menu(), tree);
    }
}

void SetText(QAction* action, const QString& text)
{
    if (!action->property(kBuiltText).isValid())
        action->setProperty(kBuiltText, action->text());
    action->setText(text);
}

// The key after a tab stays: the menus show it flush right, in the
// language's own words.
QString ItemText(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

void ApplyMenuTexts(QMenuBar& bar, const std::multimap<unsigned, QAction*>& commands,
                    const std::optional<std::vector<MenuResourceItem>>& menu)
{
    MenuTree tree;
    for (QAction* top : bar.actions()) {
        tree.actions.insert(top);
        if (top->menu() != nullptr)
            Collect(top->menu(), tree);
    }
    if (!menu) {
        for (QAction* action : tree.actions) {
            const QVariant built = action->property(kBuiltText);
            if (built.isValid())
                action->setText(built.toString());
        }
        return;
    }
    // Only the items of the bar's menus: the same command may also be a
    // toolbar button, whose text is its tip.
    const auto itemsOf = [&](unsigned id) {
        std::vector<QAction*> found;
        const auto [first, last] = commands.equal_range(id);
        for (auto it = first; it != last; ++it)
            if (tree.actions.count(it->second))
                found.push_back(it->second);
        return found;
    };
    const std::vector<MenuResourceItem>& items = *menu;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuResourceItem& item = items[i];
        if (item.separator)
            continue;
        if (item.id != 0) {
            for (QAction* action : itemsOf(item.id))
                SetText(action, ItemText(item.text));
            continue;
        }
        // A popup: the bar's menu that holds the first of its commands the
        // bar has.
        for (std::size_t j = i + 1; j < items.size() && items[j].depth > item.depth; ++j) {
            if (items[j].depth != item.depth + 1 || items[j].id == 0)
                continue;
            const std::vector<QAction*> found = itemsOf(items[j].id);
            if (found.empty())
                continue;
            SetText(tree.menuOf.at(found.front())->menuAction(), ItemText(item.text));
            break;
        }
    }
}

}  // namespace analyzer
