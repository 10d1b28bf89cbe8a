#pragma once
// What the Options dialog's Device Drivers tab shows and does, on this
// system: the monitor driver's service, the serial service's image for the
// replacement driver, and the load-thread choice in the settings.
#include "analyzer/app/monitor_driver_control.h"
#include "analyzer/ui/dialogs/device_drivers_property_page.h"

#include <functional>

namespace analyzer {

class AppDeviceDriversModel final : public DeviceDriversModel {
public:
    struct Hooks {
        bool replacementPlatform = false;
        std::function<bool()> connected;
        // Whether the replacement driver's control device was opened.
        std::function<bool()> replacementRunning;
        std::function<int()> useHog;
        std::function<void(int)> setUseHog;
        // Around an install or removal of the monitor driver the control
        // devices are closed, and opened again after it: a driver installed
        // here is offered at once, one removed is no longer.
        std::function<void()> closeDevices;
        std::function<void()> reopenDevices;
    };

    AppDeviceDriversModel(MonitorDriverControl& control, Hooks hooks) : control_(control), hooks_(std::move(hooks)) {}

    bool ReplacementPlatform() const override { return hooks_.replacementPlatform; }
    bool IsConnected() const override { return hooks_.connected && hooks_.connected(); }
    DriverStatus MonitorDriverStatus() override;
    DriverStatus ReplacementDriverStatus() override;
    int InstallMonitorDriver() override
    {
        return WithDevicesClosed([this] { return control_.InstallMonitorDriver(); });
    }
    int RemoveMonitorDriver() override
    {
        return WithDevicesClosed([this] { return control_.RemoveMonitorDriver(); });
    }
    int InstallReplacementDriver() override
    {
        reason_.clear();
        return control_.InstallSerialReplacementDriver();
    }
    int RemoveReplacementDriver() override
    {
        reason_.clear();
        return control_.RemoveSerialReplacementDriver();
    }
    std::string FailureReason() const override { return reason_; }
    int UseHog() const override { return hooks_.useHog ? hooks_.useHog() : 0; }
    void SetUseHog(int value) override
    {
        if (hooks_.setUseHog)
            hooks_.setUseHog(value);
    }

private:
    template <class Operation>
    int WithDevicesClosed(Operation operation)
    {
        if (hooks_.closeDevices)
            hooks_.closeDevices();
        const int message = operation();
        reason_ = control_.LastFailureReason();
        if (hooks_.reopenDevices)
            hooks_.reopenDevices();
        return message;
    }

    MonitorDriverControl& control_;
    Hooks hooks_;
    std::string reason_;
};

}  // namespace analyzer
