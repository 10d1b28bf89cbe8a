/*
 * Builds the serial status panel: a "Hardware status" group of four line-signal lamps, a "Software
 * status" group of the port's holds, and two right-aligned counts of bytes queued out and in. Each
 * lamp is a CButtonEx given the connected callback, sitting beside a label; both carry the same
 * status-bar text and tooltip. Lamps are found by control id through kLampIds, whose order matches
 * kLampTexts and kReported. Callers fill the counts through ShowQueueCounts and grey the labels
 * with EnableLabels.
 */
#include "analyzer/ui/frame/serial_status_panel.h"

#include "analyzer/ui/controls/button_ex.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace analyzer {

namespace {

// Texts of one lamp, shared by the lamp and its label.
struct LampText {
    const char* label;
    const char* flyBy;  // shown on the status bar while the pointer is over it
    const char* tip;
};

// In the order of kLampIds.
constexpr LampText kLampTexts[] = {
    {"CTS", "Indicates that the CTS signal is on", "Clear-to-send"},
    {"DSR", "Indicates that the DSR signal is on", "Data-set-ready"},
    {"RING", "Indicates that the ring indicator signal is on", "Ring indicator"},
    {"RLSD(CD)", "Indicates that the RLSD signal is on", "Receive-line-signal-detect"},
    {"CTS hold", "Indicates waiting for CTS", "Clear-to-send"},
    {"DSR hold", "Indicates waiting for DSR", "Data-set-ready"},
    {"RLSD hold", "Indicates waiting for RLSD", "Receive-line-signal-detect"},
    {"XOFF hold", "Indicates waiting because the XOFF character was received", "XOFF"},
    {"XOFF sent", "Indicates waiting because the XOFF character was transmitted", "XOFF"},
    {"EOF sent", "Indicates EOF character has been received", "End-of-file recieved"},
};
// The first four are line signals, the rest the port's holds.
constexpr std::size_t kSignals = 4;
// The Linux serial driver keeps none of the holds but CTS's: it has no
// DSR or RLSD flow control and no EOF character, and does not tell when
// XON/XOFF stopped or sent. Those lamps stay grey and say so.
constexpr bool kReported[] = {true, true, true, true, true, false, false, false, false, false};
// Added on a new line to the tooltip of each lamp that kReported marks false.
constexpr const char* kNotReported = "Not reported by the Linux serial driver";

// Index 0 is the output queue and 1 the input queue, as in ShowQueueCounts.
constexpr const char* kQueueFlyBy[] = {"Number of bytes in out queue", "Number of bytes in in queue"};

void SetTips(QWidget* widget, const QString& flyBy, const QString& tip)
{
    widget->setStatusTip(flyBy);
    // The status tip goes to the frame's status bar while hovering; the tooltip pops up beside the
    // pointer.
    widget->setToolTip(tip);
}

}  // namespace

SerialStatusPanel::SerialStatusPanel(std::function<bool()> connected, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    QGridLayout* grid = nullptr;
    for (std::size_t i = 0; i < kLampIds.size(); ++i) {
        // A new group starts at lamp 0 and at kSignals, so grid always points at the current
        // group's layout.
        if (i == 0 || i == kSignals) {
            auto* group = new QGroupBox(i == 0 ? "Hardware status" : "Software status");
            grid = new QGridLayout(group);
            grid->setVerticalSpacing(2);
            grid->setColumnStretch(1, 1);
            layout->addWidget(group);
        }
        const LampText& text = kLampTexts[i];
        // Each lamp gets its own copy of the connected callback.
        lamps_[i] = new CButtonEx(connected);
        labels_[i] = new QLabel(text.label);
        QString tip = text.tip;
        if (!kReported[i])
            tip += QStringLiteral("\n") + kNotReported;
        for (QWidget* widget : {static_cast<QWidget*>(lamps_[i]), static_cast<QWidget*>(labels_[i])})
            SetTips(widget, text.flyBy, tip);
        // Rows restart at 0 in the second group: index 5 goes to row 1 of "Software status".
        const int row = static_cast<int>(i < kSignals ? i : i - kSignals);
        grid->addWidget(lamps_[i], row, 0);
        grid->addWidget(labels_[i], row, 1);
    }
    auto* queues = new QGridLayout;
    queues->setColumnStretch(1, 1);
    for (int i = 0; i < 2; ++i) {
        queueLabels_[i] = new QLabel(i == 0 ? "TX chars:" : "RX chars:");
        queueCounts_[i] = new QLabel("0");
        // The counts sit at the right of the stretching column 1.
        queueCounts_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (QLabel* label : {queueLabels_[i], queueCounts_[i]})
            SetTips(label, kQueueFlyBy[i], kQueueFlyBy[i]);
        queues->addWidget(queueLabels_[i], i, 0);
        queues->addWidget(queueCounts_[i], i, 1);
    }
    layout->addLayout(queues);
    layout->addStretch(1);
}

CButtonEx* SerialStatusPanel::Lamp(int controlId) const
{
    // Linear search; an id not in kLampIds gives nullptr.
    for (std::size_t i = 0; i < kLampIds.size(); ++i)
        if (kLampIds[i] == controlId)
            return lamps_[i];
    return nullptr;
}

bool SerialStatusPanel::Reported(std::size_t lamp)
{
    // An index past the table reads as not reported instead of indexing past kReported.
    return lamp < kLampIds.size() && kReported[lamp];
}

void SerialStatusPanel::ShowQueueCounts(std::size_t output, std::size_t input)
{
    queueCounts_[0]->setText(QString::number(output));
    queueCounts_[1]->setText(QString::number(input));
}

QString SerialStatusPanel::QueueCountText(int queue) const
{
    // Any queue other than 0 reads the input count.
    return queueCounts_[queue == 0 ? 0 : 1]->text();
}

void SerialStatusPanel::EnableLabels(bool enabled)
{
    // Only labels and counts change; the lamps keep their own state.
    for (QLabel* label : labels_)
        label->setEnabled(enabled);
    for (std::size_t i = 0; i < 2; ++i) {
        queueLabels_[i]->setEnabled(enabled);
        queueCounts_[i]->setEnabled(enabled);
    }
}

}  // namespace analyzer
