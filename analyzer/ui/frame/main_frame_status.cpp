// What the main frame shows of the connection and of the focused data view:
// the status panes, the information bar, the pane clicks and the progress
// display in the message pane.
#include "analyzer/capture/capture_engine.h"
#include "analyzer/common/resource_ids.h"
#include "analyzer/common/string_table.h"
#include "analyzer/common/text_functions.h"
#include "analyzer/common/timestamp.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/options/options.h"
#include "analyzer/ui/frame/info_bar_panel.h"
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/workspace/tree_bar.h"
#include "main_frame_parts.h"
#include "analyzer/ui/frame/status_pane_texts.h"
#include "analyzer/ui/views/trz_rec_view.h"
#include "platform/mfc/dialogs.h"
#include "platform/mfc/qt/key_state.h"

#include <QProgressBar>

namespace analyzer {

namespace mfc = platform::mfc;

namespace {

// The progress bar's range is 0 to 1000, and setValue clamps into that range.
constexpr int kProgressRange = 1000;

// Converts the UTF-8 std::string texts of the pane helpers for Qt.
QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

// Nothing is done until both the status bar and the options exist.
void CMainFrame::UpdateStatusPanes()
{
    if (!statusBar_ || !options_)
        return;
    const int type = options_->GetValue(OPTION_TYPE);
    // When no text comes back for the type, the pane keeps what it showed.
    if (const auto text = ConnectionTypePaneText(type))
        statusBar_->SetPaneText(PANE_TYPE, Text(*text));

    // With the focus elsewhere (the send tree, a bar) the pane goes on
    // showing the data view it showed last, whose bytes may still grow.
    CTrzView* view = FocusedDataView();
    if (view)
        caretPaneView_ = view;
    else
        view = caretPaneView_.data();
    // With no view now and none remembered, the caret pane keeps its previous text.
    if (view) {
        const CCommData& store = view->GetData();
        CaretPaneInput in;
        in.hexAddresses = options_->GetValue(OPTION_DATA_ADDRESS_FORMAT) == 0;
        in.count = store.GetCount();
        std::int32_t rowStart = 0;
        // If the caret row has no start, only the count and the address format go to
        // CaretPaneText.
        if (store.GetRowStart(view->Caret().row, rowStart)) {
            in.rowStart = rowStart;
            in.caretColumn = view->Caret().column;
            std::int32_t anchor = 0, active = 0;
            view->RowColToIndex(view->Anchor().row, view->Anchor().column, anchor);
            view->RowColToIndex(view->ActiveEnd().row, view->ActiveEnd().column, active);
            in.anchor = anchor;
            in.active = active;
            // A checksum is computed only for a non-empty selection and only when a checksum
            // function is set. The bounds are ordered, so anchor 10 and active end 4 give the
            // range 4 to 10.
            if (anchor != active && checksum_)
                in.checksum = checksum_(store, std::min(anchor, active), std::max(anchor, active), checksumType_);
        }
        statusBar_->SetPaneText(PANE_CARET, Text(CaretPaneText(in)));
    }

    // Without an engine, the client count shown is 0.
    statusBar_->SetPaneText(PANE_STATE, Text(ConnectionStatePaneText(type, options_->GetValue(OPTION_PROTOCOL),
                                                                     IsConnected(),
                                                                     engine_ ? engine_->ClientCount() : 0)));
    statusBar_->SetPaneText(PANE_PORT, Text(PortPaneText(*options_)));
}

// The panel's times, byte and delta fields follow the caret and selection of the focused recording
// view.
void CMainFrame::UpdateInfoBar()
{
    if (!infoPanel_)
        return;
    const int type = options_ ? options_->GetValue(OPTION_TYPE) : 0;
    infoPanel_->EnableTimes(setup_.trqmonOpen && (type == 3 || type == 4));
    // Only a recording view fills the panel; with any other focus only the delta shows "-", and
    // the other fields keep their last text.
    auto* view = dynamic_cast<CTrzRecView*>(FocusedDataView());
    if (!view) {
        infoPanel_->SetText(InfoBarPanel::kDeltaTime, "-");
        return;
    }
    const CCommData& store = view->GetData();
    std::int32_t caret = 0, anchor = 0, active = 0;
    view->RowColToIndex(view->Caret().row, view->Caret().column, caret);
    view->RowColToIndex(view->Anchor().row, view->Anchor().column, anchor);
    view->RowColToIndex(view->ActiveEnd().row, view->ActiveEnd().column, active);

    std::uint8_t byte = 0;
    DataAttr attribute = 0;
    const int addressFormat = options_ ? options_->GetValue(OPTION_DATA_ADDRESS_FORMAT) : 0;
    // The byte field is left empty when no byte is at the caret; the time fields show "-" instead.
    infoPanel_->SetText(InfoBarPanel::kByte,
                        store.GetByte(caret, byte, attribute)
                            ? Text(FormatByteInfo(static_cast<std::uint64_t>(caret), byte, attribute, addressFormat))
                            : QString());
    Timestamp time = 0;
    infoPanel_->SetText(InfoBarPanel::kAbsoluteTime,
                        store.GetTime(caret, time) ? Text(FormatTimestamp(time)) : QStringLiteral("-"));
    infoPanel_->SetText(InfoBarPanel::kRelativeTime,
                        store.GetRelativeTime(caret, time) ? Text(FormatTimestamp(time)) : QStringLiteral("-"));
    // The delta takes the ordered selection bounds plus the caret.
    const auto delta = DeltaTime(store, std::min(anchor, active), std::max(anchor, active), caret);
    infoPanel_->SetText(InfoBarPanel::kDeltaTime, delta ? Text(FormatTimestamp(*delta)) : QStringLiteral("-"));
}

// Clicks open a chooser for an option, or connect, depending on the pane and the connection state.
void CMainFrame::OnStatusPaneClick(int pane, QPoint point)
{
    if (!options_ || !statusBar_)
        return;
    // The chooser opens over the pane's rectangle, and its callback refreshes the serial status
    // bar and the tree bar's option lists.
    const auto choose = [this](int option, int overPane) {
        statusBar_->OpenPaneChooser(options_->Find(option), statusBar_->ItemRect(overPane), [this] {
            EnableSerialStatusBar();
            // The Options tab shows what was chosen here, and the rows the
            // chosen "Type" has.
            if (treeBar_)
                treeBar_->RefillOptionLists();
        });
    };
    const int type = options_->GetValue(OPTION_TYPE);
    switch (pane) {
    case PANE_TYPE:
        // The type can change only while disconnected.
        if (!IsConnected())
            choose(OPTION_TYPE, PANE_TYPE);
        break;
    case PANE_STATE:
        // Routed like the menu's Connect, without RunCommand's enabled check.
        app_.RouteCommand(ID_CONNECT);
        break;
    case PANE_PORT: {
        if (IsConnected())
            break;
        // Monitor types have a single port choice, so the whole pane opens it.
        if (type == TYPE_MONITOR || type == TYPE_INTERNAL_MONITOR) {
            choose(OPTION_PORT, PANE_PORT);
            break;
        }
        if (type != TYPE_SERIAL && type != TYPE_EXTERNAL_MONITOR)
            break;
        // The pieces are measured one after another from the pane's left
        // edge; a click on a ":" between them opens nothing.
        const QFontMetrics metrics(statusBar_->GetPane(PANE_PORT).font);
        const int separator = metrics.horizontalAdvance(':');
        int x = statusBar_->ItemRect(PANE_PORT).left();
        // For example, with the pane's left edge at 100, a first piece 30 wide and a ':' 4 wide,
        // the first piece spans 100 to 130 and the second starts at 134, so a click at 132 opens
        // nothing.
        for (const PortPanePiece& piece : PortPanePieces(*options_)) {
            const int width = metrics.horizontalAdvance(Text(piece.text));
            // Both edges count as hits.
            if (point.x() >= x && point.x() <= x + width) {
                choose(piece.option, PANE_PORT);
                break;
            }
            x += width + separator;
        }
        break;
    }
    default:
        break;
    }
}

void CMainFrame::StartProgress(std::uint32_t total)
{
    progress_.Start(total);
}

// Passes back whatever progress_.Step reports.
bool CMainFrame::StepProgress(std::uint32_t position)
{
    return progress_.Step(position);
}

void CMainFrame::EndProgress()
{
    progress_.End();
}

void CMainFrame::StatusBarProgress::open()
{
    XStatusBar* bar = frame_.statusBar_;
    if (!bar)
        return;
    // The message pane's content is saved so that close can restore it.
    bar->SavePane(PANE_MESSAGE);
    bar->GetPane(PANE_MESSAGE).SetMode(XPaneInfo::kProgressMode, bar);
    if (QProgressBar* progress = bar->GetPane(PANE_MESSAGE).Progress())
        progress->setRange(0, kProgressRange);
    // Painted now, as the loop won't return to the event loop until it ends.
    bar->repaint();
}

void CMainFrame::StatusBarProgress::setValue(int value)
{
    XStatusBar* bar = frame_.statusBar_;
    QProgressBar* progress = bar ? bar->GetPane(PANE_MESSAGE).Progress() : nullptr;
    // Ignored when the bar or the progress widget is missing.
    if (!progress)
        return;
    // Past the total the bar stays at its end.
    progress->setValue(std::clamp(value, 0, kProgressRange));
    progress->repaint();
}

void CMainFrame::StatusBarProgress::close()
{
    // The saved message comes back in place of the bar.
    if (frame_.statusBar_)
        frame_.statusBar_->RestorePane(PANE_MESSAGE);
}

bool CMainFrame::StatusBarProgress::escapeHeld()
{
    // A set escapeTest_ replaces the real key-state read.
    return frame_.escapeTest_ ? frame_.escapeTest_() : mfc::IsEscapeKeyDown();
}

bool CMainFrame::StatusBarProgress::confirmCancel()
{
    // True only for Yes; No is the default button, so pressing Enter keeps the operation running.
    return mfc::CurrentDialogs().MessageBox("Cancel Operation ?", "Question",
                                            mfc::MB_YESNO | mfc::MB_ICONINFORMATION | mfc::MB_DEFBUTTON2) == mfc::IDYES;
}

}  // namespace analyzer
