#pragma once
// CAboutDlg: the About box. The program's file description and version
// come from the program file's version record; the download page and the
// support address are links the desktop opens.
#include <QDialog>

#include <string>

class QLabel;

namespace analyzer {

class CAboutDlg : public QDialog {
public:
    static constexpr int IDD = 100;
    static constexpr int IDC_VERSION = 1024;
    static constexpr int IDC_DESCRIPTION = 1025;
    static constexpr int IDC_WEB_PAGE = 1070;
    static constexpr int IDC_SUPPORT_MAIL = 1071;

    static constexpr const char* kDownloadPage = "https://example.org/trz/";
    static constexpr const char* kSupportAddress = "support@example.org";

    // programFile: the file whose version record is shown.
    explicit CAboutDlg(QWidget* parent = nullptr, const std::string& programFile = {});

    const std::string& VersionText() const { return version_; }
    const std::string& Description() const { return description_; }

private:
    void OpenLink(int control);

    std::string version_;
    std::string description_;
};

}  // namespace analyzer
