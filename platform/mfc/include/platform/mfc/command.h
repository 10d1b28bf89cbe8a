#pragma once
// Commands by numeric id, as menus, toolbars and accelerators send them. A
// command target keeps a map from id to handler; the router offers a command
// to a chain of targets (active view, its document, the frame, the
// application) until one handles it. Enabling, checking and menu texts are
// asked of the same chain when the program is idle.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::mfc {

// The framework's standard command ids.
inline constexpr unsigned ID_FILE_NEW = 57600;
inline constexpr unsigned ID_FILE_OPEN = 57601;
inline constexpr unsigned ID_FILE_CLOSE = 57602;
inline constexpr unsigned ID_FILE_SAVE = 57603;
inline constexpr unsigned ID_FILE_SAVE_AS = 57604;
inline constexpr unsigned ID_FILE_PRINT_SETUP = 57606;
inline constexpr unsigned ID_FILE_PRINT = 57607;
inline constexpr unsigned ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr unsigned ID_FILE_MRU_FILE1 = 57616;
inline constexpr unsigned ID_EDIT_CLEAR_ALL = 57632;
inline constexpr unsigned ID_EDIT_COPY = 57634;
inline constexpr unsigned ID_EDIT_CUT = 57635;
inline constexpr unsigned ID_EDIT_FIND = 57636;
inline constexpr unsigned ID_EDIT_PASTE = 57637;
inline constexpr unsigned ID_EDIT_UNDO = 57643;
inline constexpr unsigned ID_WINDOW_NEW = 57648;
inline constexpr unsigned ID_WINDOW_ARRANGE = 57649;
inline constexpr unsigned ID_VIEW_TOOLBAR = 59392;
inline constexpr unsigned ID_VIEW_STATUS_BAR = 59393;
inline constexpr unsigned ID_WINDOW_CASCADE = 57650;
inline constexpr unsigned ID_WINDOW_TILE_HORZ = 57651;
inline constexpr unsigned ID_APP_EXIT = 57665;
inline constexpr unsigned ID_APP_ABOUT = 57664;

// What the idle update decides for one command's menu items and buttons.
class CCmdUI {
public:
    explicit CCmdUI(unsigned id) : id_(id) {}
    unsigned id() const { return id_; }

    void Enable(bool on = true) { enabled_ = on; }
    void SetCheck(bool on = true) { checked_ = on; }
    void SetText(std::string text) { text_ = std::move(text); }

    // Unset means no handler said anything about it.
    std::optional<bool> enabled() const { return enabled_; }
    std::optional<bool> checked() const { return checked_; }
    const std::optional<std::string>& text() const { return text_; }
    bool handled() const { return handled_; }
    void markHandled() { handled_ = true; }

private:
    unsigned id_;
    std::optional<bool> enabled_;
    std::optional<bool> checked_;
    std::optional<std::string> text_;
    bool handled_ = false;
};

class CCmdTarget {
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI&)>;

    virtual ~CCmdTarget() = default;

    // True when this target has a handler for the id and ran it.
    virtual bool OnCmdMsg(unsigned id);
    // True when this target has an update handler for the id and ran it.
    virtual bool OnUpdateCmdUI(CCmdUI& ui);

protected:
    void OnCommand(unsigned id, Handler handler) { handlers_[id] = std::move(handler); }
    void OnUpdateCommand(unsigned id, UpdateHandler handler) { updates_[id] = std::move(handler); }

private:
    std::map<unsigned, Handler> handlers_;
    std::map<unsigned, UpdateHandler> updates_;
};

// The targets a command is offered to, first to last. Targets that are not
// there at the moment (no active view) are left out by the provider.
class CommandRouter {
public:
    using Chain = std::function<std::vector<CCmdTarget*>()>;

    explicit CommandRouter(Chain chain) : chain_(std::move(chain)) {}

    // True when a target handled the command.
    bool Route(unsigned id) const;
    // The first target with an update handler decides. A command that
    // nobody handles and nobody updates is disabled, as menus show
    // commands without a handler.
    CCmdUI Update(unsigned id) const;

private:
    Chain chain_;
};

}  // namespace platform::mfc
