/*
 * Property page that shows and changes the state of two device drivers, each with a status label
 * and Install/Uninstall buttons, plus a flag for a faked CPU load. All driver state comes from
 * DeviceDriversModel: the Refresh methods read a status, turn it into resource text and enable the
 * matching buttons. Each button handler first requires the model to be disconnected, then runs the
 * model's action, reports a non-zero result id and refreshes. OnInitDialog starts a periodic timer
 * that refreshes only the first driver's status, and it runs until OnOK or OnCancel kills it.
 */
#include "analyzer/ui/dialogs/device_drivers_property_page.h"

#include "analyzer/common/string_table.h"
#include "platform/mfc/dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace analyzer {

namespace {

// Maps a driver status to its resource string. NotInstalled, and any value the switch does not
// name, falls through to string 349.
QString StatusText(DriverStatus status)
{
    switch (status) {
    case DriverStatus::InstalledAndRunning: return QString::fromStdString(LoadResString(350));
    case DriverStatus::InstalledNotRunning: return QString::fromStdString(LoadResString(351));
    case DriverStatus::InstalledRestartNeeded: return QString::fromStdString(LoadResString(352));
    case DriverStatus::UninstalledStillRunning: return QString::fromStdString(LoadResString(353));
    case DriverStatus::NotInstalled: break;
    }
    return QString::fromStdString(LoadResString(349));
}

// Label for explanatory text; word wrap lets long sentences fill the group's width instead of
// widening it.
QLabel* WrappedLabel(const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

CDeviceDriversPropertyPage::CDeviceDriversPropertyPage(DeviceDriversModel& model, platform::mfc::TimerHost& timers,
                                                       QWidget* parent)
    : CPropertyPage(parent), model_(model), timers_(timers)
{
    setWindowTitle("Device Drivers");
    auto* layout = new QVBoxLayout(this);

    auto* trz = new QGroupBox("TRZMON", this);
    // Row 0 holds the caption, the status and both buttons, and each explanation below spans all
    // four columns.
    auto* trzGrid = new QGridLayout(trz);
    trzStatus_ = new QLabel("Unknown", trz);
    trzInstall_ = new QPushButton("Install", trz);
    trzRemove_ = new QPushButton("Uninstall", trz);
    trzGrid->addWidget(new QLabel("Status:", trz), 0, 0);
    trzGrid->addWidget(trzStatus_, 0, 1);
    trzGrid->addWidget(trzInstall_, 0, 2);
    trzGrid->addWidget(trzRemove_, 0, 3);
    trzGrid->addWidget(WrappedLabel("Installing TRZMON will enable mode \"Serial monitor\" which can monitor COM1 - "
                                    "COM32 for outgoing events and Tx/Rx data.",
                                    trz),
                       1, 0, 1, 4);
    layout->addWidget(trz);

    auto* trq = new QGroupBox("TRQMON", this);
    auto* trqGrid = new QGridLayout(trq);
    trqStatus_ = new QLabel("Unknown", trq);
    trqInstall_ = new QPushButton("Install", trq);
    trqRemove_ = new QPushButton("Uninstall", trq);
    useHog_ = new QCheckBox("Fake a CPU load of 100% to get correct timestamps.", trq);
    trqGrid->addWidget(new QLabel("Status:", trq), 0, 0);
    trqGrid->addWidget(trqStatus_, 0, 1);
    trqGrid->addWidget(trqInstall_, 0, 2);
    trqGrid->addWidget(trqRemove_, 0, 3);
    trqGrid->addWidget(WrappedLabel("Installing TRQMON will enable mode \"Serial internal monitor\" and \"Serial "
                                    "external moitor\". Mode \"Serial internal monitor\" can monitor all serial "
                                    "ports for events and data",
                                    trq),
                       1, 0, 1, 4);
    trqGrid->addWidget(WrappedLabel("with timestamps, mode \"Serial external monitor\" needs a special cable and "
                                    "two COM-ports and can monitor two external units.",
                                    trq),
                       2, 0, 1, 4);
    trqGrid->addWidget(useHog_, 3, 0, 1, 4);
    trqGrid->addWidget(WrappedLabel("If you have a processor that steps down in frequency.", trq), 4, 0, 1, 4);
    layout->addWidget(trq);
    layout->addStretch(1);

    // Without the replacement driver's platform its whole group stays
    // disabled.
    trq->setEnabled(model_.ReplacementPlatform());

    // Each button runs its handler, which checks the connection state before it acts.
    connect(trzInstall_, &QPushButton::clicked, this, [this] { OnInstallMonitor(); });
    connect(trzRemove_, &QPushButton::clicked, this, [this] { OnRemoveMonitor(); });
    connect(trqInstall_, &QPushButton::clicked, this, [this] { OnInstallReplacement(); });
    connect(trqRemove_, &QPushButton::clicked, this, [this] { OnRemoveReplacement(); });
}

void CDeviceDriversPropertyPage::OnInitDialog()
{
    RefreshMonitorStatus();
    RefreshReplacementStatus();
    timers_.SetTimer(kRefreshTimer, kRefreshPeriod);
    // Model value 2 means checked. OnApply stores 2 or 1, so any other stored value shows
    // unchecked.
    useHog_->setChecked(model_.UseHog() == 2);
}

void CDeviceDriversPropertyPage::OnTimer(unsigned id)
{
    if (id == kRefreshTimer)
        RefreshMonitorStatus();
}

void CDeviceDriversPropertyPage::OnOK()
{
    // The refresh timer is stopped before the flag is stored through OnApply.
    timers_.KillTimer(kRefreshTimer);
    OnApply();
}

// Only the CPU-load flag is stored here; driver changes take effect at once through the buttons.
void CDeviceDriversPropertyPage::OnApply()
{
    model_.SetUseHog(useHog_->isChecked() ? 2 : 1);
}

void CDeviceDriversPropertyPage::OnCancel()
{
    timers_.KillTimer(kRefreshTimer);
}

// Returns the text the status label shows, as last set by a refresh or by the constructor's
// "Unknown".
QString CDeviceDriversPropertyPage::MonitorStatusText() const
{
    return trzStatus_->text();
}

QString CDeviceDriversPropertyPage::ReplacementStatusText() const
{
    return trqStatus_->text();
}

void CDeviceDriversPropertyPage::RefreshMonitorStatus()
{
    const DriverStatus status = model_.MonitorDriverStatus();
    trzStatus_->setText(StatusText(status));
    // Any status other than NotInstalled counts as installed, so UninstalledStillRunning still
    // enables Uninstall.
    const bool installed = status != DriverStatus::NotInstalled;
    // Installing an installed driver that does not run starts it.
    trzInstall_->setEnabled(!installed || status == DriverStatus::InstalledNotRunning);
    trzRemove_->setEnabled(installed);
}

void CDeviceDriversPropertyPage::RefreshReplacementStatus()
{
    // Without the platform the label keeps "Unknown" and the buttons keep their state inside the
    // group the constructor disabled.
    const bool platform = model_.ReplacementPlatform();
    if (!platform)
        return;
    const DriverStatus status = model_.ReplacementDriverStatus();
    trqStatus_->setText(StatusText(status));
    // Here only running or restart-pending counts as installed, so InstalledNotRunning and
    // UninstalledStillRunning enable Install and disable Uninstall.
    const bool installed =
        status == DriverStatus::InstalledAndRunning || status == DriverStatus::InstalledRestartNeeded;
    trqInstall_->setEnabled(!installed);
    trqRemove_->setEnabled(installed);
}

// Returns true when the model is not connected. Otherwise it tells the user and returns false, so
// the calling handler leaves the drivers untouched.
bool CDeviceDriversPropertyPage::Disconnected()
{
    if (!model_.IsConnected())
        return true;
    platform::mfc::AfxMessageBox("You must be disconnected to change status of device drivers.");
    return false;
}

// Model actions return a resource string id, with 0 meaning nothing to report. A non-empty failure
// reason from the model goes on a second line.
void CDeviceDriversPropertyPage::ShowMessage(int id)
{
    if (id == 0)
        return;
    const std::string reason = model_.FailureReason();
    platform::mfc::AfxMessageBox(LoadResString(id) + (reason.empty() ? std::string() : "\n" + reason));
}

void CDeviceDriversPropertyPage::OnInstallMonitor()
{
    if (!Disconnected())
        return;
    ShowMessage(model_.InstallMonitorDriver());
    // Handlers for the first driver refresh only its status; the replacement handlers below
    // refresh only theirs.
    RefreshMonitorStatus();
}

void CDeviceDriversPropertyPage::OnRemoveMonitor()
{
    if (!Disconnected())
        return;
    ShowMessage(model_.RemoveMonitorDriver());
    RefreshMonitorStatus();
}

void CDeviceDriversPropertyPage::OnInstallReplacement()
{
    if (!Disconnected())
        return;
    ShowMessage(model_.InstallReplacementDriver());
    RefreshReplacementStatus();
}

void CDeviceDriversPropertyPage::OnRemoveReplacement()
{
    if (!Disconnected())
        return;
    ShowMessage(model_.RemoveReplacementDriver());
    RefreshReplacementStatus();
}

}  // namespace analyzer
