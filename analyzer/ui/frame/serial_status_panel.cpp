#include "analyzer/ui/frame/serial_status_panel.h"

#include "analyzer/ui/controls/button_ex.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace analyzer {

namespace {

constexpr const char* kLampTexts[] = {"CTS",       "DSR",       "RING",      "RLSD(CD)",  "CTS hold",
                                      "DSR hold",  "RLSD hold", "XOFF hold", "XOFF sent", "EOF sent"};
// The first four are line signals, the rest the port's holds.
constexpr std::size_t kSignals = 4;

}  // namespace

SerialStatusPanel::SerialStatusPanel(std::function<bool()> connected, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    QGridLayout* grid = nullptr;
    for (std::size_t i = 0; i < kLampIds.size(); ++i) {
        if (i == 0 || i == kSignals) {
            auto* group = new QGroupBox(i == 0 ? "Lines" : "Holds");
            grid = new QGridLayout(group);
            grid->setVerticalSpacing(2);
            grid->setColumnStretch(1, 1);
            layout->addWidget(group);
        }
        lamps_[i] = new CButtonEx(connected);
        labels_[i] = new QLabel(kLampTexts[i]);
        const int row = static_cast<int>(i < kSignals ? i : i - kSignals);
        grid->addWidget(lamps_[i], row, 0);
        grid->addWidget(labels_[i], row, 1);
    }
    layout->addStretch(1);
}

CButtonEx* SerialStatusPanel::Lamp(int controlId) const
{
    for (std::size_t i = 0; i < kLampIds.size(); ++i)
        if (kLampIds[i] == controlId)
            return lamps_[i];
    return nullptr;
}

void SerialStatusPanel::EnableLabels(bool enabled)
{
    for (QLabel* label : labels_)
        label->setEnabled(enabled);
}

}  // namespace analyzer
