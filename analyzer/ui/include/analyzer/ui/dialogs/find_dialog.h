#pragma once
// CFind: the "Find" dialog in which the user types the byte pattern the data
// views search for, as hexadecimal pairs or as text, with the search
// direction and which bytes (sent, received or both) may match. The last 16
// search texts, the direction and the data direction are kept in the
// settings section "Find List". The program keeps one, so that the last
// pattern serves Find next and Find previous.
#include <QDialog>

#include <string>

class QButtonGroup;
class QComboBox;

namespace platform::mfc {
class CWinApp;
}

namespace analyzer {

class CFind : public QDialog {
public:
    static constexpr int kHistoryLength = 16;
    static constexpr int kMaxTextLength = 255;
    // Control ids, kept as the controls' object names.
    static constexpr int IDC_HISTORY = 1009;
    static constexpr int IDC_FORMAT_HEX = 1008;
    static constexpr int IDC_FORMAT_ASCII = 1013;
    static constexpr int IDC_UP = 1010;
    static constexpr int IDC_DOWN = 1011;
    static constexpr int IDC_OUT = 1012;
    static constexpr int IDC_IN = 1014;
    static constexpr int IDC_BOTH = 1015;

    // Data directions that may match.
    enum DataDirection { DATA_OUT = 0, DATA_IN = 1, DATA_BOTH = 2 };

    // app: where the history and the radio settings are kept; it must
    // outlive the dialog.
    CFind(QWidget* parent, platform::mfc::CWinApp& app);

    // Before opening: the bytes shown as the text (the view's selection).
    void SetPatternBytes(const std::string& bytes) { pattern_ = bytes; }
    void SetAsciiFormat(bool ascii) { format_ = ascii ? 1 : 0; }

    // The bytes of the last accepted search.
    const std::string& GetPatternBytes() const { return pattern_; }
    const std::string& GetText() const { return text_; }
    bool IsDirectionDown() const { return direction_ == 1; }
    bool IsAsciiFormat() const { return format_ == 1; }
    int GetDataDirection() const { return dataDirection_; }

    // Opens modally; IDOK when the user accepted a valid pattern, IDCANCEL
    // otherwise.
    int DoModal();

    // The steps of an opening, for those who drive the dialog themselves:
    // the history and settings into the controls.
    void OnInitDialog();
    // "Find next": checks the text, keeps the history and the settings;
    // false (a message shown, the dialog stays open) for a text that gives
    // no pattern.
    bool OnOK();
    // The texts of the history list, first to last.
    QStringList HistoryTexts() const;

    // Hexadecimal pairs separated by single spaces into bytes, as the
    // dialog reads them: a lone last digit is not read. False for a group
    // that is not two hexadecimal digits or not followed by a space.
    static bool ParseHexText(const std::string& text, std::string& bytes);

protected:
    void accept() override;

private:
    void ReadControls();
    void ShowMembers();

    platform::mfc::CWinApp& app_;
    QComboBox* history_;
    QButtonGroup* formatGroup_;
    QButtonGroup* directionGroup_;
    QButtonGroup* dataDirectionGroup_;

    std::string text_;
    int direction_ = 1;
    int format_ = 0;
    int dataDirection_ = -1;
    std::string pattern_;
};

}  // namespace analyzer
