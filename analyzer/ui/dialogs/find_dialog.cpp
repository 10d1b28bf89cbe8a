/*
 * Modal search dialog with an editable history combo box and radio groups for format (hex or
 * ASCII), direction and data direction. DoModal runs OnInitDialog, which reloads the history and
 * directions from the "Find List" profile section and turns any previous pattern into field text;
 * ShowMembers then pushes the members into the controls. On accept, OnOK reads the controls back,
 * parses hex text into bytes, and refuses empty or malformed input. It then stores the pattern,
 * the history and the radio choices. Text crosses between Qt strings and the views' byte code page
 * through ToBytes and FromBytes.
 */
#include "analyzer/ui/dialogs/find_dialog.h"

#include "platform/text/cp1252.h"

#include "analyzer/common/string_table.h"
#include "analyzer/common/text_functions.h"
#include "platform/mfc/dialogs.h"
#include "platform/mfc/qt/win_app.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace analyzer {
namespace {

// Resource string ids for the two warnings OnOK can show.
constexpr int kStrNotHexString = 228;
constexpr int kStrEmptySearch = 229;

// Profile section and entry names; history entries use their index as the entry name.
const char kSection[] = "Find List";
const char kDirection[] = "Direction";
const char kDataDirection[] = "Data direction";

QString IdName(int id)
{
    return QString::number(id);
}

// One group of radio buttons; the group's ids are the radio indexes.
QButtonGroup* AddRadios(QWidget* owner, QLayout* into, const QString& title,
                        std::initializer_list<std::pair<int, const char*>> buttons)
{
    auto* box = new QGroupBox(title, owner);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(owner);
    int index = 0;
    for (const auto& [id, text] : buttons) {
        auto* radio = new QRadioButton(QString::fromLatin1(text), box);
        radio->setObjectName(IdName(id));
        layout->addWidget(radio);
        // Ids count from 0 in list order, so checkedId gives 0 for the first button, or -1 when
        // none is checked.
        group->addButton(radio, index++);
    }
    into->addWidget(box);
    return group;
}

// Checks the radio with this index. An index with no button, such as -1, clears the whole group.
void Check(QButtonGroup* group, int index)
{
    if (QAbstractButton* button = group->button(index)) {
        button->setChecked(true);
        return;
    }
    // No radio of the group is chosen.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

// The ASCII form in the views' code page, both ways: "€" is the byte 0x80.
std::string ToBytes(const QString& text)
{
    return platform::text::Utf8ToCp1252(text.toStdString());
}

QString FromBytes(const std::string& bytes)
{
    return QString::fromStdString(platform::text::Cp1252ToUtf8(bytes));
}

}  // namespace

CFind::CFind(QWidget* parent, platform::mfc::CWinApp& app) : QDialog(parent), app_(app)
{
    setWindowTitle(QStringLiteral("Find"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    history_ = new QComboBox(this);
    history_->setObjectName(IdName(IDC_HISTORY));
    history_->setEditable(true);
    // The list is ours: the combo box adds nothing by itself.
    history_->setInsertPolicy(QComboBox::NoInsert);
    history_->setMinimumContentsLength(24);
    history_->lineEdit()->setMaxLength(kMaxTextLength);
    label->setBuddy(history_);
    top->addWidget(label);
    top->addWidget(history_, 1);
    layout->addLayout(top);

    auto* groups = new QHBoxLayout;
    formatGroup_ = AddRadios(this, groups, QStringLiteral("Format"), {{IDC_FORMAT_HEX, "&Hex"}, {IDC_FORMAT_ASCII, "&ASCII"}});
    directionGroup_ = AddRadios(this, groups, QStringLiteral("Direction"), {{IDC_UP, "&Up"}, {IDC_DOWN, "&Down"}});
    dataDirectionGroup_ = AddRadios(this, groups, QStringLiteral("Data direction"),
                                    {{IDC_OUT, "&Out"}, {IDC_IN, "&In"}, {IDC_BOTH, "&Both"}});
    layout->addLayout(groups);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* find = buttons->addButton(QStringLiteral("&Find next"), QDialogButtonBox::AcceptRole);
    find->setObjectName(IdName(1));
    find->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(IdName(2));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Returns the platform's IDOK or IDCANCEL. Initialization runs on every call, so the history is
// reloaded each time.
int CFind::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::mfc::IDOK : platform::mfc::IDCANCEL;
}

void CFind::OnInitDialog()
{
    history_->clear();
    // Reading stops at the first empty or missing entry, so a gap ends the list; case-insensitive
    // duplicates are dropped.
    for (int i = 0; i < kHistoryLength; ++i) {
        const std::string entry = app_.GetProfileString(kSection, std::to_string(i), "");
        if (entry.empty())
            break;
        const QString text = FromBytes(entry);
        // The list's exact search ignores case.
        if (history_->findText(text, Qt::MatchFixedString) < 0)
            history_->addItem(text);
    }
    // The field holds what fits of a long selection.
    if (!pattern_.empty()) {
        constexpr auto limit = static_cast<std::size_t>(kMaxTextLength);
        // Format 0 writes two hex digits and a space per byte while three more characters fit. If
        // kMaxTextLength were 10, the bytes 0x12 0x34 0x56 0x78 would give "12 34 56 " (9
        // characters), and the fourth byte would need 12.
        if (format_ == 0) {
            text_.clear();
            for (std::size_t i = 0; i < pattern_.size() && text_.size() + 3 <= limit; ++i) {
                char pair[2];
                ByteToHexText(pair, static_cast<std::uint8_t>(pattern_[i]));
                text_.append(pair, 2);
                text_.push_back(' ');
            }
        } else {
            // Any other format copies the raw bytes, cut to the limit.
            text_ = pattern_.substr(0, limit);
        }
    }
    // Direction defaults to index 1 and data direction to DATA_BOTH. The text and format keep
    // whatever the members already hold.
    direction_ = app_.GetProfileInt(kSection, kDirection, 1);
    dataDirection_ = app_.GetProfileInt(kSection, kDataDirection, DATA_BOTH);
    ShowMembers();
}

void CFind::ShowMembers()
{
    history_->setEditText(FromBytes(text_));
    Check(formatGroup_, format_);
    Check(directionGroup_, direction_);
    Check(dataDirectionGroup_, dataDirection_);
}

// checkedId is -1 for a group with nothing checked, and OnOK treats any format other than 1 as
// hex.
void CFind::ReadControls()
{
    text_ = ToBytes(history_->currentText());
    format_ = formatGroup_->checkedId();
    direction_ = directionGroup_->checkedId();
    dataDirection_ = dataDirectionGroup_->checkedId();
}

// Expects groups of two hex digits at 3k, each followed by a space at 3k+2 unless it ends the
// text. For example, "4A 0B" (5 characters) gives (5+1)/3 = 2 groups, bytes 0x4A and 0x0B. With a
// trailing space, "4A " gives (3+1)/3 = 1 group. Empty text gives no bytes and returns true.
bool CFind::ParseHexText(const std::string& text, std::string& bytes)
{
    bytes.clear();
    const std::size_t groups = (text.size() + 1) / 3;
    for (std::size_t k = 0; k < groups; ++k) {
        std::uint8_t byte = 0;
        if (!HexPairToByte(&text[3 * k], byte))
            return false;
        if (3 * k + 2 < text.size() && text[3 * k + 2] != ' ')
            return false;
        bytes.push_back(static_cast<char>(byte));
    }
    return true;
}

bool CFind::OnOK()
{
    ReadControls();
    std::string pattern;
    // Format 1 searches the text's bytes as they are; any other value, including -1, is parsed as
    // hex.
    if (format_ == 1) {
        pattern = text_;
    } else if (!ParseHexText(text_, pattern)) {
        platform::mfc::AfxMessageBox(LoadResString(kStrNotHexString), platform::mfc::MB_ICONWARNING);
        return false;
    }
    // An empty result, from empty text in either format, gets its own warning.
    if (pattern.empty()) {
        platform::mfc::AfxMessageBox(LoadResString(kStrEmptySearch), platform::mfc::MB_ICONWARNING);
        return false;
    }
    pattern_ = std::move(pattern);

    // The history keeps the text as typed, not the parsed bytes. New text goes to the top, and
    // only the first kHistoryLength items are written back. Text already in the list, in any case,
    // leaves the history and its order unchanged.
    const QString text = FromBytes(text_);
    if (history_->findText(text, Qt::MatchFixedString) < 0) {
        history_->insertItem(0, text);
        history_->setEditText(text);
        const int saved = std::min(history_->count(), kHistoryLength);
        for (int i = 0; i < saved; ++i)
            app_.WriteProfileString(kSection, std::to_string(i), ToBytes(history_->itemText(i)));
    }
    // The directions are stored on every accepted search, even when the history is unchanged.
    app_.WriteProfileInt(kSection, kDirection, direction_);
    app_.WriteProfileInt(kSection, kDataDirection, dataDirection_);
    return true;
}

// Overriding accept means Find next and Enter close the dialog only when OnOK accepts the input.
void CFind::accept()
{
    if (OnOK())
        QDialog::accept();
}

QStringList CFind::HistoryTexts() const
{
    QStringList texts;
    for (int i = 0; i < history_->count(); ++i)
        texts.append(history_->itemText(i));
    return texts;
}

}  // namespace analyzer
