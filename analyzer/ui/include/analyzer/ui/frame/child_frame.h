#pragma once
// CChildFrame: the window of one capture document inside the main frame.
// Its title tells whether the document is modified (" *") and whether it is
// the document of a running connection (" (Connected)"); closing it ends
// that connection before the document is asked about saving. File > Close
// closes the active document through its window, the same way.
#include "analyzer/ui/frame/capture_view_factory.h"
#include "analyzer/ui/painting/caption.h"
#include "platform/mfc/command.h"

#include <QMdiSubWindow>

#include <functional>
#include <memory>

namespace platform::mfc {
class CWinApp;
}

namespace analyzer {

class CTrzDoc;
class DataViewShared;

class CChildFrame : public QMdiSubWindow, public platform::mfc::CCmdTarget {
public:
    // disconnect ends the running connection; closeDocument asks about
    // saving and closes the document (and with it this window).
    // views: what the data views share.
    CChildFrame(const platform::mfc::CWinApp& app, CTrzDoc& document, DataViewShared& views,
                std::function<void()> disconnect, std::function<void(CTrzDoc&)> closeDocument);
    ~CChildFrame() override;

    // None once the document has gone.
    CTrzDoc* GetActiveDocument() const { return document_; }
    CaptureView* GetActiveView() const { return view_.get(); }

    // Shows the frame; the first child window of the main frame opens
    // maximised when the user last left one so.
    void ActivateFrame(bool firstChild);
    bool OpensMaximised() const { return openMaximised_; }

    // The document title, then " *" while modified, then " (Connected)".
    void OnUpdateFrameTitle();
    // The idle-time check: a change of the modified flag renews the title.
    void OnIdleUpdateCmdUI();

    // The document is closing: the views leave it before it goes.
    void Detach();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CTrzDoc* document_;
    std::function<void()> disconnect_;
    std::function<void(CTrzDoc&)> closeDocument_;
    std::unique_ptr<CaptureView> view_;
    int lastModified_ = -1;
    const bool openMaximised_;
    // Paints the title bar; hooked once the frame is made.
    CSingleLineCaption caption_;
};

}  // namespace analyzer
