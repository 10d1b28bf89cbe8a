#pragma once
// The Options dialog: the application-wide settings that are not options of
// the workspace's property lists, one tab each: Messages, Document,
// Communication, Colors and, where the program can control the monitor
// drivers, Device Drivers. A tab reads its values when it is first shown;
// OK and Apply store the tabs that were shown, Cancel stores nothing.
#include "analyzer/ui/dialogs/color_property_page.h"
#include "analyzer/ui/dialogs/option_targets.h"
#include "analyzer/ui/dialogs/property_page.h"
#include "platform/mfc/timers.h"

#include <QDialog>

#include <memory>
#include <vector>

class QTabWidget;

namespace analyzer {

class DeviceDriversModel;

class COptionPropertySheet : public QDialog {
public:
    enum Page { PAGE_MESSAGES = 0, PAGE_DOCUMENT, PAGE_COMMUNICATION, PAGE_COLORS, PAGE_DEVICE_DRIVERS };

    // drivers: the monitor drivers' model, none to leave their tab out;
    // driverTimers: where the drivers tab's refresh waits, none for the
    // real clock.
    COptionPropertySheet(const QString& caption, OptionTargets targets, DeviceDriversModel* drivers,
                         QWidget* parent = nullptr, int firstPage = PAGE_MESSAGES,
                         platform::mfc::TimerHost* driverTimers = nullptr,
                         ColourChooser chooser = ChooseColourWithDialog);
    ~COptionPropertySheet() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    CPropertyPage* GetPage(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
    int GetActiveIndex() const;
    // Brings a tab to the front; false when the tab in front does not
    // validate and stays.
    bool SetActivePage(int index);
    bool WasShown(int index) const { return shown_.at(static_cast<std::size_t>(index)); }

    // The buttons. OK and Apply answer false when the tab in front does
    // not validate; OK then leaves the dialog open.
    bool OnOK();
    bool OnApply();
    void OnCancel();

    void accept() override;
    void reject() override;

private:
    void AddPage(CPropertyPage* page);
    void Show(int index);
    bool StoreShownPages(bool closing);

    std::unique_ptr<platform::mfc::TimerHost> ownTimers_;
    QTabWidget* tabs_;
    std::vector<CPropertyPage*> pages_;
    std::vector<bool> shown_;
    int current_ = -1;
    bool switching_ = false;
};

}  // namespace analyzer
