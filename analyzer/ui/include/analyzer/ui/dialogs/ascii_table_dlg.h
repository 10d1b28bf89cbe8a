#pragma once
// The ASCII table: the 256 byte values with their decimal and hexadecimal
// forms, their glyph in the data views' font and the names of the control
// characters. A reference, and a picker when the focused data view may
// insert: "&Insert" (or Enter) closes it with the chosen byte. Its place
// on screen is kept in the settings.
#include "platform/mfc/qt/win_app.h"

#include <QDialog>

#include <cstdint>

class QPushButton;
class QTreeWidget;

namespace analyzer {

// Short name and comment of a byte value; empty texts for the values that
// have none.
struct AsciiName {
    const char* shortName;
    const char* comment;
};
AsciiName AsciiControlName(std::uint8_t byte);

class CAsciiTableDlg : public QDialog {
public:
    static constexpr const char* kPlacementEntry = "Ascii Table WindowPos";

    // profile: where the placement is kept.
    CAsciiTableDlg(bool insertAllowed, platform::mfc::CWinApp& profile, QWidget* parent = nullptr);

    // The chosen byte, -1 until the user accepts one.
    int GetSelectedChar() const { return chosen_; }
    QTreeWidget* List() const { return list_; }
    QPushButton* InsertButton() const { return insert_; }

    // "&Insert" or Enter: the selected row becomes the chosen byte; the
    // dialog closes only when it may insert.
    void accept() override;
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillList();
    void LoadPlacement();
    void SavePlacement();
    void LayoutControls();

    platform::mfc::CWinApp& profile_;
    bool insertAllowed_;
    int chosen_ = -1;
    QTreeWidget* list_;
    QPushButton* insert_;
    QPushButton* cancel_;
};

}  // namespace analyzer
