/*
 * Property page with one flag, no confirmation when deleting messages. OnInitDialog loads it from
 * the targets' document flags, and OnOK writes it back to them and to the "Settings" profile
 * section.
 */
#include "analyzer/ui/dialogs/messages_property_page.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace analyzer {

CMessagesPropertyPage::CMessagesPropertyPage(OptionTargets targets, QWidget* parent)
    : CPropertyPage(parent), targets_(std::move(targets))
{
    setWindowTitle("Messages");
    auto* layout = new QVBoxLayout(this);
    noConfirmation_ = new QCheckBox("No confirmation when deleting.", this);
    layout->addWidget(noConfirmation_);
    layout->addStretch(1);
}

void CMessagesPropertyPage::OnInitDialog()
{
    noConfirmation_->setChecked(targets_.documentFlags.noDeleteConfirmation);
}

void CMessagesPropertyPage::OnOK()
{
    targets_.documentFlags.noDeleteConfirmation = noConfirmation_->isChecked();
    WriteYesNo(targets_.profile, "Settings", "No delete messages confirmation", noConfirmation_->isChecked());
}

}  // namespace analyzer
