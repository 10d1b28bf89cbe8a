/*
 * Tabbed options dialog that hosts the property pages and drives their hooks. A page's
 * OnInitDialog runs the first time its tab is shown. Leaving a tab first calls that page's
 * OnKillActive, and a failed check brings the tab back. OK and Apply validate the current page and
 * then call OnOK or OnApply on every page shown so far, while Cancel calls OnCancel on those
 * pages. Pages never shown are neither loaded nor stored.
 */
#include "analyzer/ui/dialogs/option_property_sheet.h"

#include "analyzer/ui/dialogs/communication_property_page.h"
#include "analyzer/ui/dialogs/device_drivers_property_page.h"
#include "analyzer/ui/dialogs/doc_options_property_page.h"
#include "analyzer/ui/dialogs/messages_property_page.h"
#include "platform/mfc/qt/qt_messages.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace analyzer {

COptionPropertySheet::COptionPropertySheet(const QString& caption, OptionTargets targets, DeviceDriversModel* drivers,
                                           QWidget* parent, int firstPage, platform::mfc::TimerHost* driverTimers,
                                           ColourChooser chooser)
    : QDialog(parent)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply,
                                         this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { OnApply(); });

    // The adding order sets each page's tab index. The drivers page, added last and only when a
    // model is given, is reached through PAGE_DEVICE_DRIVERS.
    AddPage(new CMessagesPropertyPage(targets, this));
    AddPage(new CDocOptionsPropertyPage(targets, this));
    AddPage(new CCommunicationPropertyPage(targets, this));
    AddPage(new CColorPropertyPage(targets, std::move(chooser), this));
    if (drivers) {
        CDeviceDriversPropertyPage* page = nullptr;
        // Without a timer host from the caller, the sheet owns one whose ticks go to the drivers
        // page. The size check covers a tick that arrives before the page is added.
        if (!driverTimers) {
            ownTimers_ = std::make_unique<platform::mfc::QtTimers>([this](unsigned id) {
                if (pages_.size() > PAGE_DEVICE_DRIVERS)
                    static_cast<CDeviceDriversPropertyPage*>(pages_[PAGE_DEVICE_DRIVERS])->OnTimer(id);
            });
            driverTimers = ownTimers_.get();
        }
        page = new CDeviceDriversPropertyPage(*drivers, *driverTimers, this);
        AddPage(page);
    }

    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // switching_ marks tab changes made by the sheet itself, so they neither validate nor
        // reload a page.
        if (switching_ || index == current_)
            return;
        // The page being left must validate, or it comes back to the front.
        if (current_ >= 0 && !pages_[static_cast<std::size_t>(current_)]->OnKillActive()) {
            switching_ = true;
            tabs_->setCurrentIndex(current_);
            switching_ = false;
            return;
        }
        Show(index);
    });
    // An out-of-range firstPage opens the first tab. The page is loaded directly here, because
    // switching_ blocks the signal handler.
    const int first = firstPage >= 0 && firstPage < PageCount() ? firstPage : 0;
    switching_ = true;
    tabs_->setCurrentIndex(first);
    switching_ = false;
    Show(first);
}

COptionPropertySheet::~COptionPropertySheet()
{
    // The drivers page's timer must not outlive its page.
    tabs_->disconnect(this);
}

void COptionPropertySheet::AddPage(CPropertyPage* page)
{
    pages_.push_back(page);
    shown_.push_back(false);
    tabs_->addTab(page, page->windowTitle());
}

// Records the current tab and calls OnInitDialog only on its first visit, so later visits keep the
// user's unsaved edits.
void COptionPropertySheet::Show(int index)
{
    current_ = index;
    if (index < 0 || shown_[static_cast<std::size_t>(index)])
        return;
    shown_[static_cast<std::size_t>(index)] = true;
    pages_[static_cast<std::size_t>(index)]->OnInitDialog();
}

int COptionPropertySheet::GetActiveIndex() const
{
    return current_;
}

// Returns false for an index out of range, or when validation of the page being left keeps that
// page in front.
bool COptionPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= PageCount())
        return false;
    tabs_->setCurrentIndex(index);
    return current_ == index;
}

// closing picks OnOK over OnApply. Only the current page is validated here, because the others
// were checked when they were left.
bool COptionPropertySheet::StoreShownPages(bool closing)
{
    if (current_ >= 0 && !pages_[static_cast<std::size_t>(current_)]->OnKillActive())
        return false;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (!shown_[i])
            continue;
        if (closing)
            pages_[i]->OnOK();
        else
            pages_[i]->OnApply();
    }
    return true;
}

bool COptionPropertySheet::OnOK()
{
    if (!StoreShownPages(true))
        return false;
    QDialog::accept();
    return true;
}

bool COptionPropertySheet::OnApply()
{
    return StoreShownPages(false);
}

// Cancel, the Esc key and closing the window all reach this through reject.
void COptionPropertySheet::OnCancel()
{
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (shown_[i])
            pages_[i]->OnCancel();
    QDialog::reject();
}

// Routing accept and reject through the handlers keeps the button box and the keyboard from
// bypassing validation.
void COptionPropertySheet::accept()
{
    OnOK();
}

void COptionPropertySheet::reject()
{
    OnCancel();
}

}  // namespace analyzer
