#pragma once
// The settings and statistics dialog both inline plug-ins show (resource
// 7000): Station ID, what goes into the document, the four counters,
// "&Reset" and "&Close". Each control's object name is its control id, so
// tests and the plug-ins' own additions find it by that id.
#include <QDialog>

#include <cstdint>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace inline_frame {

class InlineFilterApp;

enum ControlId {
    IDC_BYTES_RECEIVED = 7000,
    IDC_BYTES_SENT = 7001,
    IDC_CLOSE = 7002,
    IDC_RESET = 7003,
    IDC_STATION_ID = 7004,
    IDC_SHOW_RAW = 7005,
    IDC_SHOW_DECODED = 7006,
    IDC_SHOW_NOTHING = 7007,
    IDC_REQUESTS = 7008,
    IDC_INVALID_REQUESTS = 7009,
};

class InlineFilterDialog : public QDialog {
public:
    explicit InlineFilterDialog(InlineFilterApp& app);
    // Stores the values, as closing does.
    ~InlineFilterDialog() override;

    // Dialog values into the settings, and the window's placement.
    void StoreValues();
    void RefreshCounters();

    // The control of that id, for the plug-ins' own additions.
    template <class T>
    T* control(int id) const
    {
        return findChild<T*>(QString::number(id));
    }
    // Where the plug-ins add their own groups, below the common ones.
    QGridLayout& extraArea() const { return *extra_; }
    // A numeric edit that stores on every change and on focus loss, and
    // accepts min to max only.
    QLineEdit* AddNumberEdit(int id, uint32_t value, uint32_t min, uint32_t max);
    // Wires a radio button to store the values when clicked.
    void StoreOnClick(QAbstractButton* button);

    // The edit's number when it holds one in its range.
    static std::optional<uint32_t> EditNumber(const QLineEdit* edit);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* AddCounter(QGridLayout& grid, int row, const char* caption, int id);

    InlineFilterApp& app_;
    QLineEdit* station_;
    QButtonGroup* show_;
    QGridLayout* extra_;
    bool storing_ = false;
};

}  // namespace inline_frame
