#pragma once
// CCoolMenuManager: gives the menus of a window the toolbar look. Each
// command that has a toolbar button shows the button's picture left of its
// text in a box of the button's size; a checked command's box is sunken, the
// highlighted command's box raised, a disabled command's picture embossed; a
// command without a picture keeps the box's room, and a checked one of a
// radio group shows a black dot on white. Texts use the system's menu font;
// the part after a tab (the keys) is set flush right.
//
// Hooked on the window that owns the menus; its menus get the look when
// they are found (at attaching, when the window gets new children, or when
// their owner hands them over with TrackMenu).
#include "analyzer/ui/painting/subclass_wnd.h"

#include <QIcon>
#include <QPointer>
#include <QProxyStyle>
#include <QSize>

#include <unordered_map>
#include <utility>
#include <vector>

class QMenu;

namespace analyzer {

// The property of a menu's QAction that holds its command id.
inline constexpr const char* kCommandIdProperty = "trzCommandId";

class CoolMenuStyle;

class CCoolMenuManager : public CSubclassWnd {
public:
    struct ButtonImage {
        unsigned command;
        QIcon image;
    };

    CCoolMenuManager();
    ~CCoolMenuManager() override;

    // Remembers the window and hooks it.
    void AttachToWindow(QWidget* window);
    // The pictures of one toolbar (its resource id, the size of one button,
    // its buttons in order). A toolbar whose buttons differ in size from the
    // first one loaded is refused. A command keeps the first picture it got.
    bool AddToolbarImages(unsigned toolbarId, QSize buttonSize, std::vector<ButtonImage> buttons);
    // A menu the window does not own as a child (a context menu).
    void TrackMenu(QMenu* menu);

    bool WindowProc(QEvent* event) override;
    virtual void Reset();
    virtual void ReloadImages();
    // The menu is about to open: its commands get their pictures.
    virtual void OnInitMenuPopup(QMenu* menu);

    // -1 when the command has no picture.
    int ImageOf(unsigned command) const;
    QSize ButtonSize() const { return button_; }
    // The button's box: the button and 2 pixels round it.
    QSize BoxSize() const { return box_; }
    const std::vector<unsigned>& LoadedToolbars() const { return toolbars_; }
    QStyle* MenuStyle() const;

private:
    struct Toolbar {
        unsigned id;
        QSize button;
        std::vector<ButtonImage> buttons;
    };

    void TrackMenus();

    std::vector<unsigned> toolbars_;
    std::vector<Toolbar> loaded_;
    std::vector<QIcon> images_;
    std::unordered_map<unsigned, int> imageOf_;
    QSize button_;
    QSize box_;
    QPointer<CoolMenuStyle> style_;
    std::vector<QPointer<QMenu>> menus_;
};

// The style the managed menus are drawn with.
class CoolMenuStyle : public QProxyStyle {
public:
    explicit CoolMenuStyle(const CCoolMenuManager& manager);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;

private:
    const CCoolMenuManager& manager_;
};

}  // namespace analyzer
