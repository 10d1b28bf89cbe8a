#pragma once
// The "Device Drivers" page: the state of the two monitor drivers, with
// buttons that install and remove them, and the choice of the load thread
// that keeps timestamps right. It shows what its model answers and asks the
// model to act; the model does the work.
#include "analyzer/ui/dialogs/property_page.h"
#include "platform/mfc/timers.h"

#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

namespace analyzer {

enum class DriverStatus {
    NotInstalled,
    InstalledAndRunning,
    InstalledNotRunning,
    InstalledRestartNeeded,
    UninstalledStillRunning,
};

class DeviceDriversModel {
public:
    virtual ~DeviceDriversModel() = default;
    // The replacement serial driver can be installed on this system.
    virtual bool ReplacementPlatform() const = 0;
    virtual bool IsConnected() const = 0;
    virtual DriverStatus MonitorDriverStatus() = 0;
    virtual DriverStatus ReplacementDriverStatus() = 0;
    // Each answers the string id of its message, 0 for none.
    virtual int InstallMonitorDriver() = 0;
    virtual int RemoveMonitorDriver() = 0;
    virtual int InstallReplacementDriver() = 0;
    virtual int RemoveReplacementDriver() = 0;
    // Why the last of those failed, as the system said it (which file, and
    // what is wrong with it); shown under its message. Empty for nothing.
    virtual std::string FailureReason() const { return {}; }
    // The Settings value "Use hog": 2 run the load thread, 1 the user said no.
    virtual int UseHog() const = 0;
    virtual void SetUseHog(int value) = 0;
};

class CDeviceDriversPropertyPage : public CPropertyPage {
public:
    static constexpr unsigned kRefreshTimer = 1;
    static constexpr std::chrono::milliseconds kRefreshPeriod{600};

    CDeviceDriversPropertyPage(DeviceDriversModel& model, platform::mfc::TimerHost& timers,
                               QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnTimer(unsigned id);
    void OnOK() override;
    // As OK, with the status still refreshed.
    void OnApply() override;
    void OnCancel() override;

    void OnInstallMonitor();
    void OnRemoveMonitor();
    void OnInstallReplacement();
    void OnRemoveReplacement();

    QString MonitorStatusText() const;
    QString ReplacementStatusText() const;

private:
    void RefreshMonitorStatus();
    void RefreshReplacementStatus();
    // False, with the notice, while connected.
    bool Disconnected();
    void ShowMessage(int id);

    DeviceDriversModel& model_;
    platform::mfc::TimerHost& timers_;
    QLabel* trzStatus_;
    QPushButton* trzInstall_;
    QPushButton* trzRemove_;
    QLabel* trqStatus_;
    QPushButton* trqInstall_;
    QPushButton* trqRemove_;
    QCheckBox* useHog_;
};

}  // namespace analyzer
