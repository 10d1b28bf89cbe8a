#pragma once
// The "Messages" tab: whether the send tree asks before it deletes messages.
#include "analyzer/ui/dialogs/option_targets.h"
#include "analyzer/ui/dialogs/property_page.h"

class QCheckBox;

namespace analyzer {

class CMessagesPropertyPage : public CPropertyPage {
public:
    explicit CMessagesPropertyPage(OptionTargets targets, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

    QCheckBox* NoConfirmation() const { return noConfirmation_; }

private:
    OptionTargets targets_;
    QCheckBox* noConfirmation_;
};

}  // namespace analyzer
