#pragma once
// One tab of a property sheet. The sheet initialises a page the first time
// it is shown, validates it before another tab or OK takes over, and gives
// OK or Cancel only to the pages that were shown: a page never shown keeps
// its stored values untouched.
#include <QWidget>

#include <cstdint>
#include <optional>

namespace analyzer {

class CPropertyPage : public QWidget {
public:
    using QWidget::QWidget;

    // Fills the controls from the current values.
    virtual void OnInitDialog() {}
    // The dialog data validation: false, after telling the user, keeps
    // the page in front.
    virtual bool OnKillActive() { return true; }
    // Stores the page's values as the dialog closes.
    virtual void OnOK() {}
    // Stores them while the dialog stays open.
    virtual void OnApply() { OnOK(); }
    virtual void OnCancel() {}
};

// The dialog data validation of a whole number in a range: the number, or
// nothing after the standard message.
std::optional<std::int64_t> ValidateInteger(const QString& text, std::int64_t minimum, std::int64_t maximum);

}  // namespace analyzer
