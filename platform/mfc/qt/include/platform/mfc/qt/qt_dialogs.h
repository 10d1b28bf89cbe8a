#pragma once
// The real message boxes and file dialogs.
#include "platform/mfc/dialogs.h"

class QWidget;

namespace platform::mfc {

class QtDialogs final : public Dialogs {
public:
    // parent: a function so that dialogs follow the main window once it
    // exists.
    explicit QtDialogs(QWidget* (*parent)() = nullptr) : parent_(parent) {}
    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    std::optional<std::string> OpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFile(const FileDialogRequest& request) override;

private:
    QWidget* parent() const { return parent_ ? parent_() : nullptr; }
    QWidget* (*parent_)();
};

// "Hex file (*.hex)||" to the file dialog's "Hex file (*.hex)".
std::string QtFilterText(const std::string& filter);

}  // namespace platform::mfc
