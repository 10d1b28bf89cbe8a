#pragma once
// CTrzComboBox: the in-place chooser of a status pane. It lists an option's
// choices, and when its list closes or it loses the focus it gives the
// option the shown entry, tells its owner and closes itself.
#include <QComboBox>

#include <functional>
#include <string>
#include <vector>

namespace analyzer {

class COption;

class CTrzComboBox : public QComboBox {
public:
    // option may be none: then the chooser closes without changing anything.
    CTrzComboBox(const std::vector<std::string>& choices, COption* option, std::function<void()> applied,
                 QWidget* parent);

    // Applies the shown entry once and closes.
    void Finish();
    bool Finished() const { return finished_; }

    void hidePopup() override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    COption* option_;
    std::function<void()> applied_;
    bool finished_ = false;
};

}  // namespace analyzer
