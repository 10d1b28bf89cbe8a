#pragma once
// The "Communication" tab: the period of repeated sending and whether the
// port lists offer every port instead of the ones a scan finds.
#include "analyzer/ui/dialogs/option_targets.h"
#include "analyzer/ui/dialogs/property_page.h"

class QCheckBox;
class QSpinBox;

namespace analyzer {

class CCommunicationPropertyPage : public CPropertyPage {
public:
    static constexpr int kMinRepeatTime = 100;
    static constexpr int kMaxRepeatTime = 10000;

    explicit CCommunicationPropertyPage(OptionTargets targets, QWidget* parent = nullptr);

    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnOK() override;

    // The edit with its up-down buttons.
    QSpinBox* RepeatTime() const { return repeatTime_; }
    QCheckBox* ListAllPorts() const { return listAllPorts_; }

private:
    OptionTargets targets_;
    QSpinBox* repeatTime_;
    QCheckBox* listAllPorts_;
};

}  // namespace analyzer
