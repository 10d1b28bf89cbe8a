#include "analyzer/ui/frame/child_frame.h"

#include "analyzer/document/trz_doc.h"
#include "platform/mfc/qt/win_app.h"

#include <QCloseEvent>

namespace analyzer {

CChildFrame::CChildFrame(const platform::mfc::CWinApp& app, CTrzDoc& document, DataViewShared& views,
                         std::function<void()> disconnect, std::function<void(CTrzDoc&)> closeDocument)
    : document_(&document),
      disconnect_(std::move(disconnect)),
      closeDocument_(std::move(closeDocument)),
      openMaximised_(app.GetProfileInt("Settings", "Document maximized", 0) != 0)
{
    view_ = MakeCaptureView(document, views, this);
    // The document tells its views when its title or connected state changes.
    view_->SetTitleListener([this] { OnUpdateFrameTitle(); });
    setWidget(view_.get());
    resize(640, 400);
    OnUpdateFrameTitle();
    caption_.Hook(this);
    // A document has this one window: closing the document is closing it.
    OnCommand(platform::mfc::ID_FILE_CLOSE, [this] { close(); });
}

CChildFrame::~CChildFrame()
{
    Detach();
    // The subwindow would delete the view it holds; the frame owns it.
    if (view_ && widget() == view_.get())
        setWidget(nullptr);
}

void CChildFrame::Detach()
{
    if (!document_)
        return;
    if (view_)
        document_->RemoveView(view_.get());
    document_ = nullptr;
}

void CChildFrame::ActivateFrame(bool firstChild)
{
    if (firstChild && openMaximised_)
        showMaximized();
    else
        show();
}

void CChildFrame::OnUpdateFrameTitle()
{
    if (!document_)
        return;
    QString title = QString::fromStdString(document_->GetTitle());
    if (document_->IsModified())
        title += " *";
    if (document_->IsConnected())
        title += " (Connected)";
    if (windowTitle() != title)
        setWindowTitle(title);
}

void CChildFrame::OnIdleUpdateCmdUI()
{
    if (!document_)
        return;
    const int modified = document_->IsModified() ? 1 : 0;
    if (modified != lastModified_) {
        lastModified_ = modified;
        OnUpdateFrameTitle();
    }
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // The window goes when its document has closed; the document may stay
    // when the user keeps it.
    event->ignore();
    if (!document_)
        return;
    if (document_->IsConnected() && disconnect_)
        disconnect_();
    if (closeDocument_)
        closeDocument_(*document_);
}

}  // namespace analyzer
