#pragma once
// The analyzer's main window until the full main frame takes its place: one
// tab per capture document showing its rows as hexadecimal bytes, a
// Status/Error list, and the File and Communication menus. It shows what the
// capture engine reports; the program wires the engine, the command chain
// and the idle update to it.
#include "analyzer/capture/capture_frame.h"
#include "platform/mfc/command.h"
#include "platform/mfc/doc_template.h"
#include "platform/mfc/document.h"
#include "platform/mfc/qt/win_app.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QListWidget;
class QTabWidget;

namespace analyzer {

class HexRowsView;

class PlainMainWindow : public QMainWindow, public platform::mfc::CCmdTarget, public CaptureFrame {
public:
    // app: routes and updates the menu commands. documents: makes the
    // documents this window shows. Both must outlive the window.
    PlainMainWindow(platform::mfc::CWinApp& app, platform::mfc::CDocTemplate& documents);
    ~PlainMainWindow() override;

    // Makes the view and tab of a new document.
    bool CreateDocumentView(platform::mfc::CDocument& document);
    // Takes the view and tab of a closing document away.
    void RemoveDocumentView(platform::mfc::CDocument& document);
    void ActivateDocument(platform::mfc::CDocument& document);

    // The active view and its document, then the window: the front of the
    // command chain.
    std::vector<platform::mfc::CCmdTarget*> CommandTargets();
    // Brings the menu items' enabled, checked and text states up to date.
    void UpdateCommands();
    // Asked when the window is about to close; false keeps it open.
    void SetCloseQuery(std::function<bool()> query) { closeQuery_ = std::move(query); }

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

    platform::mfc::CWinApp& app_;
    platform::mfc::CDocTemplate& documents_;
    QTabWidget* tabs_;
    QListWidget* status_;
    std::map<unsigned, QAction*> actions_;
    std::map<platform::mfc::CDocument*, std::unique_ptr<HexRowsView>> views_;
    std::function<bool()> closeQuery_;
};

}  // namespace analyzer
