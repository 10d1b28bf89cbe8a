#include "analyzer/ui/views/trz_rec_view.h"

#include "analyzer/document/trz_doc.h"
#include "analyzer/ui/views/data_view_context_menu.h"
#include "analyzer/ui/views/data_view_host.h"
#include "platform/text/cp1252.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

namespace analyzer {

CTrzRecView::CTrzRecView(QWidget* parent, CTrzDoc& document, DataViewShared& shared,
                         platform::mfc::TimerHost* timers)
    : CTrzView(parent, shared, timers), empty_(std::make_unique<CCommData>(false, shared.GetStoreOptions()))
{
    document.AddView(this);
    dropTarget_.RegisterView(*this, [this] { return Shared().host && Shared().host->Flags().editAllowed; });
}

CCommData& CTrzRecView::GetData()
{
    CTrzDoc* document = GetDocument();
    return document ? document->GetData() : *empty_;
}

bool CTrzRecView::TerminalMode() const
{
    return Shared().host && Shared().host->TerminalMode();
}

bool CTrzRecView::TypeToLine(std::uint8_t byte)
{
    if (!TerminalMode())
        return false;
    const CaptureEngine::TypedEcho echo = Shared().host->SendTypedByte(byte);
    if (echo == CaptureEngine::TypedEcho::Filter || echo == CaptureEngine::TypedEcho::NotSent)
        return true;
    // A full capture still sent the byte; it only does not show it.
    if (echo == CaptureEngine::TypedEcho::View && !GetData().AddByte(byte, ATTR_SENT, 0, 0))
        return true;
    if (CTrzDoc* document = GetDocument(); document && echo == CaptureEngine::TypedEcho::View)
        document->SetModifiedFlag();
    UpdateScrollSizes();
    // Caret, anchor and active end behind the last byte, following what
    // comes next, as Ctrl+End does.
    KeyDown(Qt::Key_End, Qt::ControlModifier);
    viewport()->update();
    return true;
}

void CTrzRecView::keyPressEvent(QKeyEvent* event)
{
    if (TerminalMode()) {
        // Delete sends no character and, in terminal mode, edits nothing.
        if (event->key() == Qt::Key_Delete)
            return;
        // Keys that type a character send it, Backspace and Enter too; the
        // movement keys, which type none, still move the caret.
        const std::string typed = platform::text::Utf8ToCp1252(event->text().toStdString());
        if (typed.size() == 1) {
            if (event->key() == Qt::Key_Tab)
                KeyDown(Qt::Key_Tab, event->modifiers());
            TypeToLine(static_cast<std::uint8_t>(typed[0]));
            return;
        }
    }
    CTrzView::keyPressEvent(event);
}

void CTrzRecView::contextMenuEvent(QContextMenuEvent* event)
{
    ShowDataViewContextMenu(*this, *event, Shared().host, false);
}

}  // namespace analyzer
