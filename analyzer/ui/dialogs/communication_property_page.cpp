/*
 * Property page for the repeat interval and the port-listing choice. The constructor builds the
 * widgets, and OnInitDialog fills them from the shared option targets. OnKillActive checks the
 * interval against kMinRepeatTime..kMaxRepeatTime, and OnOK writes both values back to the targets
 * and to the "CommControl" profile section.
 */
#include "analyzer/ui/dialogs/communication_property_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include <string>

namespace analyzer {

CCommunicationPropertyPage::CCommunicationPropertyPage(OptionTargets targets, QWidget* parent)
    : CPropertyPage(parent), targets_(std::move(targets))
{
    setWindowTitle("Communication");
    auto* layout = new QGridLayout(this);
    repeatTime_ = new QSpinBox(this);
    layout->addWidget(new QLabel("Interval, repeated sending:", this), 0, 0);
    layout->addWidget(repeatTime_, 0, 1);
    layout->addWidget(new QLabel("ms", this), 0, 2);
    listAllPorts_ = new QCheckBox("List all ports instead of scan for available ports.", this);
    layout->addWidget(listAllPorts_, 1, 0, 1, 3);
    layout->setRowStretch(2, 1);
}

void CCommunicationPropertyPage::OnInitDialog()
{
    // The range is set here rather than in the constructor, so it can be widened around the stored
    // value. For example, a stored value one below the minimum becomes the new lower bound.
    repeatTime_->setRange(kMinRepeatTime, kMaxRepeatTime);
    // A stored value outside the range shows as it is, so that validation
    // tells the user instead of the box quietly changing it.
    if (targets_.repeatTime < kMinRepeatTime || targets_.repeatTime > kMaxRepeatTime)
        repeatTime_->setRange(std::min(targets_.repeatTime, kMinRepeatTime),
                              std::max(targets_.repeatTime, kMaxRepeatTime));
    repeatTime_->setValue(targets_.repeatTime);
    listAllPorts_->setChecked(targets_.app.listAllPorts);
}

bool CCommunicationPropertyPage::OnKillActive()
{
    // The spin box value goes through the same text check as a typed field. An out-of-range value
    // kept by OnInitDialog therefore brings up the warning and holds the page in front.
    return ValidateInteger(QString::number(repeatTime_->value()), kMinRepeatTime, kMaxRepeatTime).has_value();
}

void CCommunicationPropertyPage::OnOK()
{
    targets_.repeatTime = repeatTime_->value();
    // The profile holds the interval as decimal text and the flag as "1" or "0".
    targets_.profile.WriteProfileString("CommControl", "Repeat time", std::to_string(repeatTime_->value()));
    targets_.app.listAllPorts = listAllPorts_->isChecked();
    targets_.profile.WriteProfileString("CommControl", "List all ports", listAllPorts_->isChecked() ? "1" : "0");
}

}  // namespace analyzer
