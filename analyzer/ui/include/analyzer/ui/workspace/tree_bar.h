#pragma once
// CTreeBar: the workspace bar under the documents. A tab control at its
// bottom edge holds seven pages: the send tree with the send-data view
// beside it in a splitter, the Status/Errors list, and the property lists
// for the port, the control lines, the display, the plug-ins and the
// information. The Status/Errors tab blinks after an error until it is
// shown; Ctrl+Page Down and Ctrl+Page Up step through the tabs.
#include "analyzer/ui/docking/toolbar_control_bar.h"
#include "platform/mfc/command.h"
#include "platform/mfc/timers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QTabWidget;

namespace platform::mfc {
class CWinApp;
}

namespace analyzer {

class CListBoxEx;
class COptions;
class CListCommControl;
class CListCtrlCommSetting;
class CListCtrlDisplaySetting;
class CListCtrlFilterSetting;
class CListCtrlInfoSetting;
class CSplitterWndEx;
class CTreeViewEx;
class LineControl;
class PropertyListHost;

struct TreeBarSetup {
    // Where the split and the break length are kept.
    platform::mfc::CWinApp* app = nullptr;
    // The options the lists edit; none: the bar's own defaults.
    COptions* options = nullptr;
    // Answers the lists; none: the lists and the Control pane are not made.
    PropertyListHost* host = nullptr;
    LineControl* lines = nullptr;
    // The blink timer; none: the bar's own window timer.
    platform::mfc::TimerHost* timers = nullptr;
};

class CTreeBar : public docking::CToolbarControlBar, public platform::mfc::CCmdTarget {
public:
    enum Tab { TAB_MESSAGES, TAB_STATUS, TAB_OPTIONS, TAB_CONTROL, TAB_DISPLAY, TAB_FILTER, TAB_INFO, TAB_COUNT };
    static constexpr unsigned kBlinkTimer = 1;
    static constexpr std::chrono::milliseconds kBlinkPeriod{500};

    explicit CTreeBar(TreeBarSetup setup = {});
    ~CTreeBar() override;

    // The two panes of the messages tab: the send tree and the send-data
    // view; the bar takes them over. Either may be none (kept as it is).
    void SetMessagePanes(QWidget* tree, QWidget* sendData);
    // The send tree; none until the frame gave it.
    CTreeViewEx* SendTree() const { return tree_; }
    // The tabs' and the lists' texts again, from the language now in use.
    void ReloadTexts();
    // An empty send tree named after path.
    void NewSendTree(const std::string& path);
    // -1 when no message is selected (nothing, a group or the root); else
    // the selected message's byte count, 0 for an empty one.
    int GetSelectedMessageLength() const;
    // The selected message's bytes; none when no message is selected.
    std::vector<std::uint8_t> SelectedMessageBytes() const;

    // A numbered line at the end of the Status/Errors list; the "No Errors"
    // line goes at the first.
    void AddStatusMessage(const std::string& text);
    // The lines of the Status/Errors list, oldest first, without the
    // "No Errors" line.
    std::vector<std::string> StatusLines() const;
    // Starts the Status/Errors tab's blinking unless it is shown.
    void HighlightStatusTab();
    bool IsStatusTabHighlighted() const;

    void ShowMessagesTab();
    void ActivateTreePane();
    void ActivateDataPane();
    void ShowStatusTab();
    void ShowOptionsTab();
    void ShowControlTab();
    void ShowDisplayTab();
    void ShowFilterTab();
    void ShowInfoTab();

    int CurrentTab() const;
    QWidget* Page(int tab) const;
    QTabWidget* Tabs() const { return tabs_; }
    CSplitterWndEx* Splitter() const { return splitter_; }
    CListCtrlCommSetting* PortList() const { return portList_; }
    CListCommControl* ControlList() const { return controlList_; }
    CListCtrlDisplaySetting* DisplayList() const { return displayList_; }
    CListCtrlFilterSetting* FilterList() const { return filterList_; }
    CListCtrlInfoSetting* InfoList() const { return infoList_; }

    // The send-data view, when the messages tab has one, gets the hint.
    void UpdateSendDataView(int hint);
    // The send-data view breaks its rows again by the display settings.
    void RebuildSendDataRows();
    // An option was changed from outside the lists (a status pane's
    // chooser): every list fills again, its rows and its values.
    void RefillOptionLists();

    // A connection opened or closed: the pages that depend on it follow.
    void RefreshConnectionPages();

    void OnTimer(unsigned id);

protected:
    void RecalcBarLayout(int width, int height, int, int) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Before the pages change: the focus leaves the outgoing page for the
    // tab bar, not for another window.
    void KeepFocusInBar();

private:
    void ShowTab(int tab, bool focus);
    void ShowCurrentPage();
    void SetStatusHighlight(bool on);
    // Ctrl+Page Down and Up reach the bar from every page.
    void WatchKeys(QWidget* widget);

    TreeBarSetup setup_;
    std::unique_ptr<COptions> ownOptions_;
    std::unique_ptr<platform::mfc::TimerHost> ownTimers_;
    platform::mfc::TimerHost* timers_;
    QTabWidget* tabs_;
    CSplitterWndEx* splitter_;
    CTreeViewEx* tree_ = nullptr;
    CListBoxEx* status_;
    CListCtrlCommSetting* portList_ = nullptr;
    CListCommControl* controlList_ = nullptr;
    CListCtrlDisplaySetting* displayList_ = nullptr;
    CListCtrlFilterSetting* filterList_ = nullptr;
    CListCtrlInfoSetting* infoList_ = nullptr;
    bool blinkRequested_ = false;
    bool blinkPhase_ = false;
};

}  // namespace analyzer
