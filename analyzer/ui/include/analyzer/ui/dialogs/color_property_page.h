#pragma once
// The "Colors" tab: the text colours of sent, received and information
// bytes and the two selection backgrounds, shown on a grid of samples (rows:
// the three text colours; columns: unselected, selected in the active view,
// selected in an inactive one). Colours are 0x00BBGGRR as the settings keep
// them.
#include "analyzer/ui/dialogs/option_targets.h"
#include "analyzer/ui/dialogs/property_page.h"

#include <array>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace analyzer {

// Asks the user for a colour, starting from current, with the sixteen
// custom colours, which it may change; nothing when cancelled.
using ColourChooser =
    std::function<std::optional<std::uint32_t>(std::uint32_t current, std::array<std::uint32_t, 16>& custom)>;
// The system's colour dialog.
std::optional<std::uint32_t> ChooseColourWithDialog(std::uint32_t current, std::array<std::uint32_t, 16>& custom);

class CColorPropertyPage : public CPropertyPage {
public:
    enum Button { TEXT_SENT = 0, TEXT_RECEIVED, TEXT_INFO, BACKGROUND_ACTIVE, BACKGROUND_INACTIVE };

    // Reads the colours from the settings' "Colors" section.
    explicit CColorPropertyPage(OptionTargets targets, ColourChooser chooser = ChooseColourWithDialog,
                                QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

    // A colour button's click.
    void OnChooseColour(Button button);
    // "&Reset": the default colours.
    void OnReset();

    const AppColours& Colours() const { return colours_; }
    // The sample of a text row (0 sent, 1 received, 2 information) in a
    // column (0 unselected, 1 selected active, 2 selected inactive).
    QLineEdit* Sample(int row, int column) const { return samples_[static_cast<std::size_t>(row * 3 + column)]; }
    QPushButton* ColourButton(Button button) const { return buttons_[button]; }

private:
    std::uint32_t& ColourOf(Button button);
    void PaintSamples();

    OptionTargets targets_;
    ColourChooser chooser_;
    AppColours colours_;
    std::array<QLineEdit*, 9> samples_{};
    std::array<QPushButton*, 5> buttons_{};
};

}  // namespace analyzer
