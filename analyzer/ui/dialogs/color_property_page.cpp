/*
 * Colour settings page with three kinds of text, each shown on the normal background and on the
 * active and inactive selection backgrounds. Colours are packed as 0x00BBGGRR integers and
 * converted to and from QColor. The constructor reads the five colours from the profile's Colors
 * section, the buttons change them through a pluggable chooser, and Reset restores defaults.
 * Nothing is stored or sent to the documents until OnOK.
 */
#include "analyzer/ui/dialogs/color_property_page.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

namespace analyzer {

namespace {

// Red sits in the low byte, so 0x0000FF gives pure red and 0xFF0000 gives pure blue. The top byte
// is ignored.
QColor ToColor(std::uint32_t ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

std::uint32_t ToRef(const QColor& colour)
{
    return std::uint32_t(colour.red()) | std::uint32_t(colour.green()) << 8 | std::uint32_t(colour.blue()) << 16;
}

constexpr std::uint32_t kWhite = 0xFFFFFF;

}  // namespace

// The 16 custom colours are loaded into the dialog's shared custom palette and copied back
// afterwards, even when the user cancels. An invalid result means cancel, which returns nullopt.
std::optional<std::uint32_t> ChooseColourWithDialog(std::uint32_t current, std::array<std::uint32_t, 16>& custom)
{
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, ToColor(custom[static_cast<std::size_t>(i)]));
    const QColor chosen = QColorDialog::getColor(ToColor(current));
    for (int i = 0; i < 16; ++i)
        custom[static_cast<std::size_t>(i)] = ToRef(QColorDialog::customColor(i));
    if (!chosen.isValid())
        return std::nullopt;
    return ToRef(chosen);
}

CColorPropertyPage::CColorPropertyPage(OptionTargets targets, ColourChooser chooser, QWidget* parent)
    : CPropertyPage(parent), targets_(std::move(targets)), chooser_(std::move(chooser))
{
    setWindowTitle("Colors");
    // Profile entries are stored as int, so the cast round-trips all 32 bits.
    const auto read = [this](const char* name, std::uint32_t fallback) {
        return static_cast<std::uint32_t>(targets_.profile.GetProfileInt("Colors", name, static_cast<int>(fallback)));
    };
    const AppColours defaults;
    colours_.backgroundSelectedActive = read("BackgroundSelectedActive", defaults.backgroundSelectedActive);
    colours_.backgroundSelectedInactive = read("BackgroundSelectedInactive", defaults.backgroundSelectedInactive);
    colours_.textSent = read("TextSent", defaults.textSent);
    colours_.textRecived = read("TextRecived", defaults.textRecived);
    colours_.textInfo = read("TextInfo", defaults.textInfo);

    // Rows 0 and 1 hold the column headings. Rows 2 to 4 each hold a text kind with samples in
    // columns 1 to 3 and its button in column 4. Row 5 holds the two background buttons under the
    // selected columns.
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Selected", this), 0, 2);
    layout->addWidget(new QLabel("Selected", this), 0, 3);
    layout->addWidget(new QLabel("active", this), 1, 2);
    layout->addWidget(new QLabel("inactive", this), 1, 3);
    const char* rows[] = {"Data sent:", "Data received:", "Info text:"};
    for (int row = 0; row < 3; ++row) {
        layout->addWidget(new QLabel(rows[row], this), row + 2, 0);
        for (int column = 0; column < 3; ++column) {
            auto* sample = new QLineEdit(this);
            sample->setReadOnly(true);
            sample->setFocusPolicy(Qt::NoFocus);
            // samples_ is laid out row by row: three text kinds times three backgrounds.
            samples_[static_cast<std::size_t>(row * 3 + column)] = sample;
            layout->addWidget(sample, row + 2, column + 1);
        }
        // Here buttons_ is indexed by row, while the connect loop below indexes it by Button
        // value.
        buttons_[static_cast<std::size_t>(row)] = new QPushButton("...", this);
        layout->addWidget(buttons_[static_cast<std::size_t>(row)], row + 2, 4);
    }
    buttons_[BACKGROUND_ACTIVE] = new QPushButton("...", this);
    buttons_[BACKGROUND_INACTIVE] = new QPushButton("...", this);
    layout->addWidget(buttons_[BACKGROUND_ACTIVE], 5, 2);
    layout->addWidget(buttons_[BACKGROUND_INACTIVE], 5, 3);
    auto* reset = new QPushButton("&Reset", this);
    layout->addWidget(reset, 6, 4);
    layout->setRowStretch(7, 1);
    for (int b = TEXT_SENT; b <= BACKGROUND_INACTIVE; ++b)
        connect(buttons_[static_cast<std::size_t>(b)], &QPushButton::clicked, this,
                [this, b] { OnChooseColour(static_cast<Button>(b)); });
    connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
}

void CColorPropertyPage::OnInitDialog()
{
    for (QLineEdit* sample : samples_)
        sample->setText("Text");
    PaintSamples();
}

// A reference is returned so OnChooseColour can assign through it. BACKGROUND_INACTIVE falls
// through to the last return.
std::uint32_t& CColorPropertyPage::ColourOf(Button button)
{
    switch (button) {
    case TEXT_SENT: return colours_.textSent;
    case TEXT_RECEIVED: return colours_.textRecived;
    case TEXT_INFO: return colours_.textInfo;
    case BACKGROUND_ACTIVE: return colours_.backgroundSelectedActive;
    case BACKGROUND_INACTIVE: break;
    }
    return colours_.backgroundSelectedInactive;
}

void CColorPropertyPage::OnChooseColour(Button button)
{
    // Custom colours that were never stored default to white.
    std::array<std::uint32_t, 16> custom{};
    for (unsigned i = 0; i < custom.size(); ++i)
        custom[i] = static_cast<std::uint32_t>(targets_.profile.GetProfileInt(
            "Colors", "CustomColor" + std::to_string(i), static_cast<int>(kWhite)));
    const std::optional<std::uint32_t> chosen = chooser_(ColourOf(button), custom);
    // When the chooser is cancelled, any custom colours changed in it are not saved.
    if (!chosen)
        return;
    ColourOf(button) = *chosen;
    // The user may have changed the custom colours too.
    for (unsigned i = 0; i < custom.size(); ++i)
        targets_.profile.WriteProfileInt("Colors", "CustomColor" + std::to_string(i), static_cast<int>(custom[i]));
    PaintSamples();
}

void CColorPropertyPage::OnReset()
{
    // Only the page's copy is reset, so the profile keeps its values until OnOK.
    colours_ = AppColours();
    PaintSamples();
}

void CColorPropertyPage::PaintSamples()
{
    const std::uint32_t texts[] = {colours_.textSent, colours_.textRecived, colours_.textInfo};
    // Column 0 uses the page's own Base colour for the unselected sample, and columns 1 and 2 use
    // the two selection colours.
    const QColor backgrounds[] = {palette().color(QPalette::Base), ToColor(colours_.backgroundSelectedActive),
                                  ToColor(colours_.backgroundSelectedInactive)};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            QLineEdit* sample = Sample(row, column);
            QPalette colours = sample->palette();
            colours.setColor(QPalette::Text, ToColor(texts[row]));
            colours.setColor(QPalette::Base, backgrounds[column]);
            sample->setPalette(colours);
            sample->update();
        }
}

void CColorPropertyPage::OnOK()
{
    // The colours are handed over before they are written, and the documents are told last so they
    // reformat with the new values.
    targets_.colours = colours_;
    const auto write = [this](const char* name, std::uint32_t value) {
        targets_.profile.WriteProfileInt("Colors", name, static_cast<int>(value));
    };
    write("BackgroundSelectedActive", colours_.backgroundSelectedActive);
    write("BackgroundSelectedInactive", colours_.backgroundSelectedInactive);
    write("TextSent", colours_.textSent);
    write("TextRecived", colours_.textRecived);
    write("TextInfo", colours_.textInfo);
    if (targets_.updateAllDocuments)
        targets_.updateAllDocuments(CTrzDoc::HINT_FORMAT);
}

}  // namespace analyzer
