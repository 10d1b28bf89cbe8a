/*
 * Builds the About dialog: the program icon beside its description, its version, and two link
 * labels. The description and version are read from the program file's version text, falling back
 * to ProgramFile() when no path is given. Each link runs OpenLink with its control ID, which opens
 * either the web page or a mailto URL through the shell and reports any failure in a warning box.
 */
#include "analyzer/ui/dialogs/about_dlg.h"

#include "analyzer/common/resource_module.h"
#include "analyzer/resources/version_info.h"
#include "analyzer/ui/controls/hyperlink.h"
#include "platform/mfc/dialogs.h"
#include "platform/mfc/qt/shell_open.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <functional>

namespace analyzer {

namespace {

QLabel* Static(QWidget* parent, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    // The object name is the control ID as text, so the labels can be found by name.
    label->setObjectName(QString::number(id));
    return label;
}

// A static text that acts as a link: dark blue, underlined under the
// pointer, with the hand cursor.
QLabel* Link(QWidget* parent, int id, const QString& text, std::function<void()> clicked)
{
    QLabel* label = Static(parent, id, text);
    ConvertStaticToHyperlink(label, std::move(clicked));
    return label;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent, const std::string& programFile) : QDialog(parent)
{
    // An empty path means the running program's own file is used.
    const ProgramVersionText program = ProgramVersionTextOf(programFile.empty() ? ProgramFile() : programFile);
    description_ = program.description;
    version_ = program.version;

    // The title and the OK caption come from the dialog's string resources, with the given English
    // text as the fallback.
    setWindowTitle(QString::fromStdString(LoadDialogString(IDD, 0, "About TRZ")));
    auto* icon = new QLabel(this);
    // Without an application icon, the style's standard computer icon is used.
    const QIcon programIcon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                                  : QApplication::windowIcon();
    icon->setPixmap(programIcon.pixmap(32, 32));
    auto* texts = new QVBoxLayout;
    texts->addWidget(Static(this, IDC_DESCRIPTION, QString::fromStdString(description_)));
    texts->addWidget(Static(this, IDC_VERSION, QString::fromStdString(version_)));
    // Both links are built in one loop: the ID decides the text shown and is captured for
    // OpenLink.
    for (int id : {IDC_WEB_PAGE, IDC_SUPPORT_MAIL}) {
        texts->addWidget(Link(this, id, id == IDC_WEB_PAGE ? kDownloadPage : kSupportAddress,
                              [this, id] { OpenLink(id); }));
    }
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromStdString(LoadDialogString(IDD, 1, "OK")));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}

void CAboutDlg::OpenLink(int control)
{
    // Any control other than the web page is treated as the mail link.
    const QUrl url = control == IDC_WEB_PAGE ? QUrl(kDownloadPage)
                                             : QUrl(QStringLiteral("mailto:%1").arg(kSupportAddress));
    // The same warning serves both as the error callback passed to ShellOpen and for the case
    // where ShellOpen returns false.
    const auto cannotOpen = [url](const std::string& why) {
        platform::mfc::AfxMessageBox("Cannot open " + url.toString().toStdString() + ": " + why + ".",
                                     platform::mfc::MB_ICONWARNING);
    };
    if (!platform::mfc::ShellOpen(url, cannotOpen))
        cannotOpen("no launcher is installed (xdg-open, from the package xdg-utils)");
}

}  // namespace analyzer
