// The main frame's tools: printing the capture view, the checksum copy, the
// ASCII table and the Options dialog.
#include "analyzer/common/resource_ids.h"
#include "analyzer/common/string_table.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/ui/dialogs/ascii_table_dlg.h"
#include "analyzer/ui/dialogs/option_property_sheet.h"
#include "analyzer/ui/frame/child_frame.h"
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/print/view_printer.h"
#include "analyzer/ui/views/data_view_shared.h"
#include "analyzer/ui/views/trz_rec_view.h"
#include "analyzer/ui/views/trz_send_view.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace analyzer {

namespace mfc = platform::mfc;

namespace {

// String 112, the Options dialog's caption.
constexpr int kStrOptions = 112;

// A child frame without an active document gives no view, and neither does a null child.
CTrzView* ActiveCaptureView(const CChildFrame* child)
{
    return child && child->GetActiveDocument() ? child->GetActiveView() : nullptr;
}

}  // namespace

void CMainFrame::RegisterToolCommands()
{
    // Print and Preview are enabled only while such a view exists; Print Setup gets no update
    // handler.
    const auto whenPrintable = [this](mfc::CCmdUI& ui) { ui.Enable(ActiveCaptureView(ActiveChildFrame()) != nullptr); };
    OnCommand(mfc::ID_FILE_PRINT, [this] { OnFilePrint(); });
    OnUpdateCommand(mfc::ID_FILE_PRINT, whenPrintable);
    OnCommand(mfc::ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    OnUpdateCommand(mfc::ID_FILE_PRINT_PREVIEW, whenPrintable);
    OnCommand(mfc::ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });

    OnCommand(ID_COPY_CHECKSUM, [this] { OnCopyChecksum(); });
    OnUpdateCommand(ID_COPY_CHECKSUM, [this](mfc::CCmdUI& ui) {
        std::int32_t first = 0;
        std::int32_t end = 0;
        const CTrzView* view = FocusedDataView();
        // At least one byte must be selected: first 4 and end 4 leave the command disabled.
        ui.Enable(view && view->GetSelection(first, end) && end > first);
    });
    OnCommand(ID_ASCII_TABLE, [this] { OnAsciiTable(); });
    OnCommand(ID_OPTIONS, [this] { OnOptions(); });
    OnUpdateCommand(ID_OPTIONS, [this](mfc::CCmdUI& ui) {
        // The same test OnOptions repeats before it dereferences all three targets.
        ui.Enable(toolTargets_.documentFlags && toolTargets_.repeatTime && toolTargets_.colours);
    });
}

QPrinter& CMainFrame::Printer()
{
    // Created once and kept, so the choices made in Print Setup carry over to Print and Preview.
    if (!printer_)
        printer_ = std::make_shared<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void CMainFrame::OnFilePrint()
{
    CTrzView* view = ActiveCaptureView(ActiveChildFrame());
    if (!view)
        return;
    QPrinter& printer = Printer();
    CViewPrinter job(view->GetPrintSource());
    // The dialog offers the pages the job will have.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The job is paginated once, only to learn the page count the dialog should offer, and is then
    // ended; Print runs the real job after acceptance.
    const int pages = job.BeginPrinting(printer.logicalDpiY(), page.width(), page.height());
    job.EndPrinting();
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, pages);
    // Cancelling prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    job.Print(printer);
}

void CMainFrame::OnFilePrintPreview()
{
    CTrzView* view = ActiveCaptureView(ActiveChildFrame());
    if (!view)
        return;
    QPrintPreviewDialog preview(&Printer(), this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [view](QPrinter* printer) { CViewPrinter(view->GetPrintSource()).Print(*printer); });
    preview.exec();
}

void CMainFrame::OnFilePrintSetup()
{
    QPageSetupDialog dialog(&Printer(), this);
    dialog.exec();
}

void CMainFrame::OnCopyChecksum()
{
    const CTrzView* view = FocusedDataView();
    if (!view)
        return;
    // Two zeroed bytes; as many bytes as ComputeChecksum reports in length are copied.
    std::uint8_t result[2] = {};
    int length = 0;
    view->ComputeChecksum(checksumType_, result, length);
    CopyBytesToClipboard(result, static_cast<std::size_t>(length));
}

void CMainFrame::OnAsciiTable()
{
    CTrzView* view = FocusedDataView();
    // The dialog opens even without a view; only the insertion depends on the view.
    const bool insertAllowed = view && view->AsciiTableInsertAllowed();
    CAsciiTableDlg dialog(insertAllowed, app_, this);
    if (dialog.exec() != QDialog::Accepted || !view || !insertAllowed)
        return;
    const int chosen = dialog.GetSelectedChar();
    // Any value outside 0 to 255 is ignored.
    if (chosen >= 0 && chosen <= 255)
        view->InsertFromAsciiTable(static_cast<std::uint8_t>(chosen));
}

void CMainFrame::OnOptions()
{
    if (!toolTargets_.documentFlags || !toolTargets_.repeatTime || !toolTargets_.colours)
        return;
    OptionTargets targets{app_,
                          *toolTargets_.documentFlags,
                          views_.App(),
                          *toolTargets_.repeatTime,
                          *toolTargets_.colours,
                          [this](int hint) { UpdateAllDocuments(hint); }};
    // The caption comes from string 112.
    COptionPropertySheet sheet(QString::fromStdString(LoadResString(kStrOptions)), targets, toolTargets_.drivers,
                               nullptr);
    sheet.exec();
}

}  // namespace analyzer
