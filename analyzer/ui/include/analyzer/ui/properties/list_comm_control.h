#pragma once
// CListCommControl: the "Control" page. Check boxes drive RTS, DTR and a
// simulated XOFF/XON of an open serial send/receive connection and send a
// break of an adjustable length, kept in "CommControl"/"Break lenght". The
// boxes show the line states the capture engine keeps; the pane is grey
// and changes nothing while no such connection is up.
#include "analyzer/ui/properties/end_edit.h"

#include <QTreeWidget>

#include <optional>
#include <string>

class QSpinBox;

namespace platform::mfc {
class CWinApp;
}

namespace analyzer {

class CEditItem;
class LineControl;

// The stored break length when it is a number from 100 to 900, else 300.
int BreakLengthFromText(const std::string& text);

class CListCommControl : public QTreeWidget {
public:
    static constexpr int kRowRts = 0;
    static constexpr int kRowDtr = 1;
    static constexpr int kRowXoff = 2;
    static constexpr int kRowBreak = 3;
    static constexpr int kMinBreak = 100;
    static constexpr int kMaxBreak = 900;

    // Both must outlive the pane; app keeps the break length.
    CListCommControl(LineControl& lines, platform::mfc::CWinApp& app, QWidget* parent = nullptr);
    ~CListCommControl() override;

    // Colours, boxes and the spin button from the line states.
    void Refresh();
    bool IsActive() const;
    CEditItem* ShowEdit(int row, int column, QChar first);

    int BreakLength() const { return breakLength_; }
    QSpinBox* Spin() const { return spin_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void OnItemChanged(QTreeWidgetItem* item);
    void OnEndEdit(const EndEdit& edit);
    void SetBreakLength(int length);
    void ToggleCheck(int row);
    void PlaceSpin();
    bool IsChecked(int row) const;
    int CurrentRow() const;

    LineControl& lines_;
    platform::mfc::CWinApp& app_;
    QSpinBox* spin_;
    int breakLength_ = 300;
    // Set while the boxes follow the line states, which is no user change.
    bool refreshing_ = false;
};

}  // namespace analyzer
