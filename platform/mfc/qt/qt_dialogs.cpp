#include "platform/mfc/qt/qt_dialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QMessageBox>

namespace platform::mfc {

namespace {

// A window menu, minimise, maximise and close, and a gap on either side.
constexpr int kTitleBarButtons = 6;

// The window manager draws the title above the box, beside its buttons: a
// box as narrow as a short text ("Max value is 255!") left the title cut to
// "T...". The row of buttons is held that wide, so that a longer text still
// sets the box's width and is wrapped or shown whole as the box decides.
void MakeRoomForTheTitle(QMessageBox& box)
{
    auto* buttons = box.findChild<QDialogButtonBox*>(QStringLiteral("qt_msgbox_buttonbox"));
    if (!buttons)
        return;
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    buttons->setMinimumWidth(metrics.horizontalAdvance(box.windowTitle()) + kTitleBarButtons * (metrics.height() + 8));
}

}  // namespace

std::string QtFilterText(const std::string& filter)
{
    // Pairs of description and pattern; the dialog shows the description,
    // which carries its pattern in brackets.
    std::string out;
    std::string::size_type start = 0;
    bool description = true;
    while (start < filter.size()) {
        auto end = filter.find('|', start);
        if (end == std::string::npos)
            end = filter.size();
        if (description && end > start) {
            if (!out.empty())
                out += ";;";
            out += filter.substr(start, end - start);
        }
        description = !description;
        start = end + 1;
    }
    return out;
}

int QtDialogs::MessageBox(const std::string& text, const std::string& caption, unsigned type)
{
    QMessageBox box(parent());
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (type & 0xF) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    MakeRoomForTheTitle(box);
    if ((type & MB_DEFBUTTON2) != 0 && (type & 0xF) != MB_OK)
        box.setDefaultButton((type & 0xF) == MB_OKCANCEL ? QMessageBox::Cancel : QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return IDOK;
    }
}

std::optional<std::string> QtDialogs::OpenFile(const FileDialogRequest& request)
{
    QFileDialog dialog(parent(), QString::fromStdString(request.title), QString::fromStdString(request.initialName),
                       QString::fromStdString(QtFilterText(request.filter)));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> QtDialogs::SaveFile(const FileDialogRequest& request)
{
    QFileDialog dialog(parent(), QString::fromStdString(request.title), QString::fromStdString(request.initialName),
                       QString::fromStdString(QtFilterText(request.filter)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace platform::mfc
