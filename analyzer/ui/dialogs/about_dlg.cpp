#include "analyzer/ui/dialogs/about_dlg.h"

#include "analyzer/common/resource_module.h"
#include "analyzer/resources/version_info.h"
#include "platform/mfc/qt/shell_open.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace analyzer {

namespace {

QLabel* Static(QWidget* parent, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::number(id));
    return label;
}

// A static text that acts as a link: underlined, with the hand cursor.
QLabel* Link(QWidget* parent, int id, const QString& text)
{
    QLabel* label = Static(parent, id, QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent, const std::string& programFile) : QDialog(parent)
{
    const std::string file = programFile.empty() ? ProgramFile() : programFile;
    FileVersion version;
    if (GetFileVersion(file, version)) {
        GetVersionString(file, "FileDescription", description_);
        version_ = "Version " + FormatVersionText(version, true, false);
    }

    setWindowTitle(QString::fromStdString(LoadDialogString(IDD, 0, "About TRZ")));
    auto* icon = new QLabel(this);
    const QIcon programIcon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                                  : QApplication::windowIcon();
    icon->setPixmap(programIcon.pixmap(32, 32));
    auto* texts = new QVBoxLayout;
    texts->addWidget(Static(this, IDC_DESCRIPTION, QString::fromStdString(description_)));
    texts->addWidget(Static(this, IDC_VERSION, QString::fromStdString(version_)));
    for (int id : {IDC_WEB_PAGE, IDC_SUPPORT_MAIL}) {
        QLabel* link = Link(this, id, id == IDC_WEB_PAGE ? kDownloadPage : kSupportAddress);
        connect(link, &QLabel::linkActivated, this, [this, id] { OpenLink(id); });
        texts->addWidget(link);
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
    const QUrl url = control == IDC_WEB_PAGE ? QUrl(kDownloadPage)
                                             : QUrl(QStringLiteral("mailto:%1").arg(kSupportAddress));
    platform::mfc::ShellOpen(url);
}

}  // namespace analyzer
