#pragma once
// CListCtrlSetting: the two-column property list (Property, Value) of the
// workspace bar's option pages. Each row shows one option: its caption,
// bold for headings and indented for sub-options, and its value. A click
// on the value, Enter or F2, or typing a digit opens the editor that suits
// the option's kind; the edited text is checked and written to the option.
// Each page says which options it lists, when it is read-only and what
// follows an edit.
#include "analyzer/ui/properties/end_edit.h"
#include "platform/mfc/timers.h"

#include <QTreeWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace analyzer {

class CComboItem;
class CEditItem;
class COptions;
class PropertyListHost;

class CListCtrlSetting : public QTreeWidget {
public:
    // Chooses a fixed-pitch font, starting from the given one; nothing when
    // the user cancels.
    using FontChooser = std::function<std::optional<QFont>(const QFont& initial)>;

    static constexpr unsigned kRefillTimer = 1;
    static constexpr std::chrono::milliseconds kRefillDelay{100};
    // The text shown for settings this system's serial ports cannot carry.
    static constexpr const char* kNotAvailable = "not available on this system";

    // Both must outlive the list.
    CListCtrlSetting(COptions& options, PropertyListHost& host, QWidget* parent = nullptr);
    ~CListCtrlSetting() override;

    // The page's context menu at a point of the list's area.
    virtual void ShowContextMenu(const QPoint& at) = 0;
    // The whole list refuses edits.
    virtual bool IsReadOnly() const = 0;
    // Inserts or refreshes the rows.
    virtual void FillList() = 0;

    void InsertRow(int row, int optionId, const std::string& caption, const std::string& valueText);
    // Every row's value text from the options.
    void RefreshValues();
    CComboItem* ShowCombo(int row, int column);
    CEditItem* ShowEdit(int row, int column, int limit, QChar first);
    // Checks the edited text and hands it to the option; true when taken.
    bool ApplyEdit(const EndEdit& edit);
    // Opens the editor of the row's option; false when the row takes none.
    bool StartEdit(int row);
    // An editor reports its end: the page applies the edit and follows up.
    void NotifyEndEdit(const EndEdit& edit) { OnEndEdit(edit); }

    // The option of a row; -1 for a row that is no option.
    int OptionIdOfRow(int row) const;
    int RowCount() const { return topLevelItemCount(); }
    std::string ValueTextOfRow(int row) const;
    // The option's row is greyed and takes no editor.
    bool IsRowDisabled(int row) const;

    // A refill 100 ms from now, once.
    void RequestRefill();
    void OnTimer(unsigned id);
    // Tests drive the refill timer and answer the font dialog.
    void SetTimerHost(platform::mfc::TimerHost& timers) { timers_ = &timers; }
    void SetFontChooser(FontChooser chooser) { chooseFont_ = std::move(chooser); }

protected:
    COptions& Options() const { return options_; }
    PropertyListHost& Host() const { return host_; }
    // The page's follow-up of an edit; the base applies it.
    virtual void OnEndEdit(const EndEdit& edit) { ApplyEdit(edit); }
    // The text in the value cell; the port page marks what cannot work here.
    virtual std::string ValueTextOf(int optionId) const;
    // The entries of a choice list.
    virtual std::vector<std::string> ChoicesOf(int optionId) const;
    // Settings this system cannot carry are greyed and not edited.
    virtual bool IsCarried(int optionId) const;
    void RemoveAllRows() { clear(); }
    // Selects and shows a row, as the user's click does.
    void SelectRow(int row);

    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class RowDelegate;
    void EditFont(int row);

    COptions& options_;
    PropertyListHost& host_;
    std::unique_ptr<platform::mfc::TimerHost> ownTimers_;
    platform::mfc::TimerHost* timers_;
    FontChooser chooseFont_;
};

}  // namespace analyzer
