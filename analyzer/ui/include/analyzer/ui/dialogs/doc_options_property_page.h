#pragma once
// The "Document" tab: the most bytes a capture document holds, and whether
// documents may be edited, have bytes deleted, and be closed without the
// question to save them. Editing implies deleting.
#include "analyzer/ui/dialogs/option_targets.h"
#include "analyzer/ui/dialogs/property_page.h"

class QCheckBox;
class QLineEdit;

namespace analyzer {

class CDocOptionsPropertyPage : public CPropertyPage {
public:
    static constexpr std::int32_t kMinDocumentSize = 1000;
    static constexpr std::int32_t kMaxDocumentSize = 100000000;

    explicit CDocOptionsPropertyPage(OptionTargets targets, QWidget* parent = nullptr);

    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnOK() override;

    QLineEdit* MaxDocumentSize() const { return size_; }
    QCheckBox* NoQuestionSave() const { return noQuestionSave_; }
    QCheckBox* AllowDelete() const { return allowDelete_; }
    QCheckBox* AllowEdit() const { return allowEdit_; }

private:
    // "Allow edit of data." checks and greys "Allow delete of data.".
    void ApplyEditDeleteRule();

    OptionTargets targets_;
    QLineEdit* size_;
    QCheckBox* noQuestionSave_;
    QCheckBox* allowDelete_;
    QCheckBox* allowEdit_;
};

}  // namespace analyzer
