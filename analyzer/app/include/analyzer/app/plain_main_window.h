#pragma once
// The analyzer's main window until the full main frame takes its place: one
// tab per capture document showing its rows as hexadecimal bytes, a
// Status/Error list, the File commands and Connect. It hosts the capture
// engine: the engine's messages and timers arrive here.
#include "analyzer/capture/capture_engine.h"
#include "analyzer/capture/options_capture_options.h"
#include "platform/mfc/command.h"
#include "platform/mfc/document.h"
#include "platform/mfc/qt/qt_messages.h"

#include <QMainWindow>

#include <map>
#include <memory>

class QAction;
class QMenu;
class QListWidget;
class QTabWidget;

namespace analyzer {

class CTrzApp;
class HexRowsView;

class PlainMainWindow : public QMainWindow, public platform::mfc::CCmdTarget, public CaptureFrame {
public:
    explicit PlainMainWindow(CTrzApp& app);
    ~PlainMainWindow() override;

    // Makes the view and tab of a new document.
    bool CreateDocumentView(platform::mfc::CDocument& document);
    void ActivateDocument(platform::mfc::CDocument& document);
    // Loads a capture file into the active document; none when nothing of
    // it could be read, and the empty document is closed again.
    CTrzDoc* LoadCaptureDocument(const std::string& path);

    CaptureEngine& Engine() { return *engine_; }
    // The lines of the Status/Error list, oldest first.
    std::vector<std::string> StatusLines() const;

    // CaptureFrame
    void ReportError(const std::string& text, bool highlight) override;
    CTrzDoc* GetActiveCaptureDoc() override;
    CTrzDoc* NewCaptureDoc() override;
    void UpdateCaptureViews(CTrzDoc& document, int hint) override;
    std::vector<std::uint8_t> SelectedSendData() override { return {}; }
    void RefreshConnectionViews() override;
    void RefreshControlPane() override {}
    void ShowModemStatus(const platform::serial::ModemLines&) override {}
    void ShowQueueCounts(const platform::serial::QueueCounts&) override {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* AddCommand(QMenu* menu, const QString& text, unsigned id, const QKeySequence& key = {});
    void UpdateCommands();
    void DocumentClosing(platform::mfc::CDocument& document);

    CTrzApp& app_;
    QTabWidget* tabs_;
    QListWidget* status_;
    std::map<unsigned, QAction*> actions_;
    std::map<platform::mfc::CDocument*, std::unique_ptr<HexRowsView>> views_;
    platform::mfc::QtMessageWindow messages_;
    platform::mfc::QtTimers timers_;
    platform::SystemClock clock_;
    std::unique_ptr<COptionsCaptureOptions> captureOptions_;
    std::unique_ptr<CaptureEngine> engine_;
};

}  // namespace analyzer
