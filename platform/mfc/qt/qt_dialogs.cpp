#include "platform/mfc/qt/qt_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

namespace platform::mfc {

namespace {

// A window menu, minimise, maximise and close, and a gap on either side.
constexpr int kTitleBarButtons = 6;

// A key held down repeats into the box: Esc held to cancel a long run, Enter
// held to end an edit. The X server sends each repeat as a release and a
// press of the same moment, and the toolkit marks only some of them as
// repeats. A repeat is never the user's answer: the box waits for a press
// of its own.
class RepeatsIgnored final : public QObject {
public:
    explicit RepeatsIgnored(const QWidget& box) : box_(box) { qApp->installEventFilter(this); }
    ~RepeatsIgnored() override { qApp->removeEventFilter(this); }
    RepeatsIgnored(const RepeatsIgnored&) = delete;
    RepeatsIgnored& operator=(const RepeatsIgnored&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (!widget || (widget != &box_ && !box_.isAncestorOf(widget)))
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (event->type() == QEvent::KeyRelease) {
            released_ = Release{key->nativeScanCode(), key->timestamp()};
            return false;
        }
        // Keys made by a program carry no key code and no moment of their
        // own, and are taken as they come.
        return key->isAutoRepeat() || (released_ && released_->code != 0 && released_->code == key->nativeScanCode() &&
                                       released_->time == key->timestamp());
    }

private:
    struct Release {
        quint32 code;
        quint64 time;
    };
    const QWidget& box_;
    std::optional<Release> released_;
};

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

// The box wraps its text between words only: a name with no break in it
// wider than the box (a path of a thousand pixels without a space, slash
// or hyphen) was cut at the box's edge. Each run of the text wider than the
// box's wrapping width gets a zero-width space after each of its characters,
// where its line may then break; every other run wraps as before.
constexpr QChar kAnywhereBreak(0x200B);

QString BreakableAnywhere(const QString& text, const QFontMetrics& metrics, int width)
{
    QString out;
    out.reserve(text.size());
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    for (qsizetype end = lines.toNextBoundary(); end != -1; end = lines.toNextBoundary()) {
        const QString run = text.mid(start, end - start);
        start = end;
        if (metrics.horizontalAdvance(run) <= width) {
            out += run;
            continue;
        }
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, run);
        qsizetype from = 0;
        for (qsizetype to = characters.toNextBoundary(); to != -1; to = characters.toNextBoundary()) {
            out += QStringView(run).mid(from, to - from);
            if (to < run.size())
                out += kAnywhereBreak;
            from = to;
        }
    }
    return out;
}

// What the user copies from a box whose text got such breaks (its Ctrl+C, a
// selection in its text) is the text as given: a path pasted elsewhere must
// name the file.
class BreaksLeftOutOfCopies final : public QObject {
public:
    BreaksLeftOutOfCopies()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        connect(clipboard, &QClipboard::changed, this, [clipboard](QClipboard::Mode mode) {
            const bool ours = mode == QClipboard::Clipboard   ? clipboard->ownsClipboard()
                              : mode == QClipboard::Selection ? clipboard->ownsSelection()
                                                              : false;
            QString text = ours ? clipboard->text(mode) : QString();
            if (text.contains(kAnywhereBreak))
                clipboard->setText(text.remove(kAnywhereBreak), mode);
        });
    }
};

// The text as the box shows it: wrapped at the width the box wraps at (half
// the screen, at most 500 pixels, as the toolkit's box decides).
void SetWrappedText(QMessageBox& box, const QString& text, std::optional<BreaksLeftOutOfCopies>& copies)
{
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (!label || !screen || text.contains(kAnywhereBreak)) {
        box.setText(text);
        return;
    }
    const int width = std::min(screen->availableGeometry().width() / 2, 500);
    const QString shown = BreakableAnywhere(text, label->fontMetrics(), width);
    box.setText(shown);
    if (shown != text)
        copies.emplace();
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
    std::optional<BreaksLeftOutOfCopies> copies;
    SetWrappedText(box, QString::fromStdString(text), copies);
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
    const RepeatsIgnored repeats(box);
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
