/*
 * Property page for the document buffer size and three document flags. OnInitDialog loads the
 * targets into the widgets, and OnKillActive checks the size text against
 * kMinDocumentSize..kMaxDocumentSize. OnOK writes the values to the targets and to the "Settings"
 * profile section. ApplyEditDeleteRule ties deleting to editing, both on load and on each click.
 */
#include "analyzer/ui/dialogs/doc_options_property_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <string>

namespace analyzer {

CDocOptionsPropertyPage::CDocOptionsPropertyPage(OptionTargets targets, QWidget* parent)
    : CPropertyPage(parent), targets_(std::move(targets))
{
    setWindowTitle("Document");
    auto* layout = new QGridLayout(this);
    size_ = new QLineEdit(this);
    layout->addWidget(new QLabel("Max document buffer size:", this), 0, 0);
    layout->addWidget(size_, 0, 1);
    layout->addWidget(new QLabel("bytes", this), 0, 2);
    noQuestionSave_ = new QCheckBox("No question to save a changed document.", this);
    allowDelete_ = new QCheckBox("Allow delete of data.", this);
    allowEdit_ = new QCheckBox("Allow edit of data.", this);
    layout->addWidget(noQuestionSave_, 1, 0, 1, 3);
    layout->addWidget(allowDelete_, 2, 0, 1, 3);
    layout->addWidget(allowEdit_, 3, 0, 1, 3);
    layout->setRowStretch(4, 1);
    // clicked fires for user clicks only, not for setChecked, so OnInitDialog has to apply the
    // rule itself after loading.
    connect(allowDelete_, &QCheckBox::clicked, this, [this] { ApplyEditDeleteRule(); });
    connect(allowEdit_, &QCheckBox::clicked, this, [this] { ApplyEditDeleteRule(); });
}

void CDocOptionsPropertyPage::OnInitDialog()
{
    size_->setText(QString::number(targets_.app.maxDocumentSize));
    noQuestionSave_->setChecked(targets_.documentFlags.noQuestionSaveDocument);
    allowDelete_->setChecked(targets_.documentFlags.deleteAllowed);
    allowEdit_->setChecked(targets_.documentFlags.editAllowed);
    ApplyEditDeleteRule();
}

// Allowing edit forces delete on and locks it. Clearing edit unlocks delete but leaves it checked,
// so the user must clear it separately.
void CDocOptionsPropertyPage::ApplyEditDeleteRule()
{
    if (allowEdit_->isChecked()) {
        allowDelete_->setChecked(true);
        allowDelete_->setEnabled(false);
    } else {
        allowDelete_->setEnabled(true);
    }
}

bool CDocOptionsPropertyPage::OnKillActive()
{
    return ValidateInteger(size_->text(), kMinDocumentSize, kMaxDocumentSize).has_value();
}

void CDocOptionsPropertyPage::OnOK()
{
    // The sheet validated the page before OK reached it.
    const auto size = size_->text().trimmed().toLongLong();
    // The targets hold 32 bits, while the profile text is made from the 64-bit parsed value.
    targets_.app.maxDocumentSize = static_cast<std::int32_t>(size);
    targets_.documentFlags.noQuestionSaveDocument = noQuestionSave_->isChecked();
    targets_.documentFlags.deleteAllowed = allowDelete_->isChecked();
    targets_.documentFlags.editAllowed = allowEdit_->isChecked();
    platform::mfc::CWinApp& profile = targets_.profile;
    profile.WriteProfileString("Settings", "Max document size", std::to_string(size));
    // The flags go through WriteYesNo, the same helper the messages page uses.
    WriteYesNo(profile, "Settings", "No question save document", noQuestionSave_->isChecked());
    WriteYesNo(profile, "Settings", "Delete allowed in document", allowDelete_->isChecked());
    WriteYesNo(profile, "Settings", "Edit allowed in document", allowEdit_->isChecked());
}

}  // namespace analyzer
