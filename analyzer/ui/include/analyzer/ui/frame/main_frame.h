#pragma once
// CMainFrame: the analyzer's main window. A multiple-document frame whose
// children are the capture documents' child frames; it owns every bar (the
// toolbar "Standard", the serial status bar, the information bar, the
// workspace bar and the status bar), keeps its placement and the bars' in
// the settings, and runs timer 2, the 370 ms tick that brings new data to
// the views and polls the line. It shows what the capture engine reports;
// the program creates the engine and attaches it.
#include "analyzer/capture/capture_frame.h"
#include "analyzer/ui/properties/line_control.h"
#include "analyzer/ui/properties/property_list_host.h"
#include "analyzer/plugins/decoder_progress.h"
#include "analyzer/plugins/decoder_store_run.h"
#include "analyzer/ui/docking/toolbar_frame_wnd.h"
#include "analyzer/ui/frame/command_rules.h"
#include "analyzer/ui/frame/x_status_bar.h"
#include "analyzer/ui/frame/window_placement.h"
#include "analyzer/ui/painting/cool_menu_manager.h"
#include "platform/mfc/command.h"
#include "platform/mfc/doc_template.h"
#include "platform/mfc/qt/qt_messages.h"
#include "platform/mfc/qt/win_app.h"
#include "platform/serial/wake_event.h"

#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trz::plugins {
class Progress;
}

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QToolBar;

namespace analyzer {

namespace docking {
class CDialogBar;
}
class CaptureEngine;
class CButtonEx;
class CChildFrame;
class CCommData;
class COptions;
class CTreeBar;
class CTrzView;
class DataViewShared;
class DeviceDriversModel;
struct AppColours;
struct DocumentFlags;
class LanguageChooser;
class InfoBarPanel;
class SerialStatusPanel;

// "Type" after the monitor drivers were looked for: a monitor type whose
// driver is not open becomes serial send/receive (0).
int RepairConnectionType(int type, bool trzmonOpen, bool trqmonOpen);

struct MainFrameSetup {
    // Which monitor drivers the program could open at the start.
    bool trzmonOpen = false;
    bool trqmonOpen = false;
    // The toolbar's pictures: one strip of sixteen images side by side.
    QString toolbarImages = QStringLiteral(":/trz/toolbar_standard.png");
    // The frame's timers; none for its own window timers.
    platform::mfc::TimerHost* timers = nullptr;
    // The workspace bar's blink timer; none for its own window timer.
    platform::mfc::TimerHost* workspaceTimers = nullptr;
    // Opens the chosen inline filter's settings; none: nothing to open.
    std::function<void()> inlineFilterProperties;
    // "No delete messages confirmation": the send tree deletes without
    // asking. Empty: it asks.
    std::function<bool()> deleteWithoutQuestion;
};

class CMainFrame : public docking::CToolbarMDIFrameWnd,
                   public platform::mfc::CCmdTarget,
                   public CaptureFrame,
                   public PropertyListHost,
                   public LineControl {
public:
    static constexpr int kToolbarButtons = 17;
    static constexpr int kToolbarImages = 16;
    // The status bar's panes, after the message pane 0.
    enum Pane { PANE_MESSAGE = 0, PANE_TYPE = 1, PANE_CARET = 2, PANE_STATE = 3, PANE_PORT = 4 };

    // The checksum of bytes [first, end) of a store by the checksum type
    // (menu order): one or two bytes, none when it computes nothing.
    using ChecksumComputer =
        std::function<std::vector<std::uint8_t>(const CCommData& store, std::int32_t first, std::int32_t end, int type)>;
    // The run of a store's bytes [start, end) through the decoder slots
    // into target (all of them when start == end).
    using FilterRunner = std::function<trz::plugins::StoreRunResult(const CCommData& source, CCommData& target,
                                                                    std::int32_t start, std::int32_t end,
                                                                    std::string caption)>;

    // app: settings, command routing and idle update; documents: the
    // documents the children show; options: "Type", repaired at creation
    // (may be none); views: what the children's data views share. All must
    // outlive the frame.
    CMainFrame(platform::mfc::CWinApp& app, platform::mfc::CDocTemplate& documents, COptions* options,
               DataViewShared& views, MainFrameSetup setup = {});
    ~CMainFrame() override;

    // Makes the bars and starts timer 2; false when the frame cannot be
    // used (no toolbar, no toolbar pictures), and then nothing is made.
    // What failed while the frame was constructed goes to the Status/Error
    // list as soon as the list exists.
    bool Create();
    // The engine the frame's timer drives and whose connection it shows.
    void AttachEngine(CaptureEngine* engine) { engine_ = engine; }

    // The child frame of a new document; false when none could be made.
    bool CreateDocumentView(platform::mfc::CDocument& document);
    // Takes the child frame of a closing document away.
    void RemoveDocumentView(platform::mfc::CDocument& document);
    void ActivateDocument(platform::mfc::CDocument& document);
    CChildFrame* ChildFrameOf(const platform::mfc::CDocument& document) const;
    CChildFrame* ActiveChildFrame() const;

    // The edit commands' router for the focused window, the active
    // document's window, its view and the document, then the frame.
    std::vector<platform::mfc::CCmdTarget*> CommandTargets();
    // Menu items' and buttons' enabled, checked and text states.
    void UpdateCommands();
    // A command as an accelerator gives it: ignored while disabled.
    void RunCommand(unsigned id);
    // What the command rules look at now.
    CommandState GatherCommandState() const;
    // The menus of an open document (129), else those without one (128).
    bool ShowsDocumentMenus() const { return documentMenus_; }
    // The window that has the keyboard focus, as a command target: a data
    // view or the send tree; none for any other window.
    platform::mfc::CCmdTarget* FocusedCommandTarget() const;
    // The program is idle: commands and the children's titles.
    void OnIdle();
    // Asked when the frame is about to close; false keeps it open.
    void SetCloseQuery(std::function<bool()> query) { closeQuery_ = std::move(query); }

    // The lines of the Status/Error list, oldest first.
    std::vector<std::string> StatusLines() const;

    // The active document is loaded from path (a ".hex" file) and shown
    // from its first byte; returns that document, none when there is none.
    // A file that did not fit whole is reported as a decoder run's output
    // that did not fit.
    CTrzDoc* LoadCaptureDocument(const std::string& path);
    // What a document limit cut off, in the Status/Errors list and in a
    // message box (under the heading, when there is one).
    void ReportDocumentCut(const std::string& text, const std::string& heading = {});
    // Every view of every document gets the hint, and the send-data view.
    void UpdateAllDocuments(int hint) override;
    void UpdateSendDataView(int hint);
    // Every document's rows are broken again.
    void RebuildAllRows() override;
    // Enables the serial status bar while a serial send/receive connection
    // is up; greys it otherwise.
    void EnableSerialStatusBar() override;
    bool IsConnected() const override;
    bool IsTrqmonOpen() const override { return setup_.trqmonOpen; }
    void ShowInlineFilterProperties() override;

    // The control lines, through the capture engine (main_frame_lines.cpp).
    bool IsSerialConnectionUp() const override;
    LineStates GetLineStates() const override;
    void SetRts(bool on) override;
    void SetDtr(bool on) override;
    void SetXoff(bool on) override;
    void StartBreak(std::chrono::milliseconds period) override;
    // Ends the connection.
    void Disconnect();
    // "Settings"/"WindowPos"; false when absent or not ten numbers.
    bool LoadWindowPlacement(WindowPlacement& placement) const;
    void SaveWindowPlacement(const WindowPlacement& placement);

    void OnTimer(unsigned id);

    // Command "&Export...": the active document as RTF or text, by the
    // chosen name's extension (main_frame_export.cpp).
    void OnExport();
    // The chosen path, or empty when the dialog was cancelled.
    std::string AskExportFileName(const std::string& proposed);
    // ".txt" exports text, ".rtf" RTF; any other name gets ".rtf" added.
    // False when nothing was exported.
    bool ExportActiveDocument(std::string path);
    // The Language command, with what it needs of the program (kept by the
    // caller).
    void SetLanguageChooser(LanguageChooser* chooser);
    // The menus' texts from the resource module in use.
    void ReloadMenuTexts();
    // Commands.
    void OnSendRepeatedly();
    void OnTerminalMode();
    void OnRunThroughFilter();
    void OnClearDocument();
    void SelectChecksumType(int type);
    // Shows the workspace bar on one of its tabs (Alt+1 to Alt+8).
    void ShowWorkspaceTab(unsigned command);
    // A popup of the twelve checksum types, the selected one marked.
    void BuildChecksumMenu(QMenu* menu);
    // "CF_TRZ_HEX_DATA" (the count and the bytes) and the bytes as text.
    void CopyBytesToClipboard(const std::uint8_t* bytes, std::size_t count);
    void SetChecksumComputer(ChecksumComputer computer) { checksum_ = std::move(computer); }
    void SetFilterRunner(FilterRunner runner) { filterRunner_ = std::move(runner); }

    // Status panes and the information bar, at every idle update.
    void UpdateStatusPanes();
    void UpdateInfoBar();
    void OnStatusPaneClick(int pane, QPoint point);

    // The progress display in the message pane; Esc held asks to cancel.
    void StartProgress(std::uint32_t total);
    bool StepProgress(std::uint32_t position);
    void EndProgress();
    // Progress for the long operations: shown in the message pane.
    trz::plugins::Progress& DocumentProgress() { return progress_; }
    // Whether the Esc key is held, looked at while a progress display runs;
    // replaceable for tests.
    void SetEscapeTest(std::function<bool()> test) { escapeTest_ = std::move(test); }

    // The bars, for the windows that show things in them.
    QToolBar* ToolBar() const { return toolbar_; }
    docking::CDialogBar* SerialStatusBar() const { return serialBar_; }
    docking::CDialogBar* InfoBar() const { return infoBar_; }
    CTreeBar* WorkspaceBar() const { return treeBar_; }
    CButtonEx* StatusLamp(std::size_t index) const { return lamps_.at(index); }
    SerialStatusPanel* SerialPanel() const { return serialPanel_; }
    // The status bar: the message pane, then 108, 103, 102, 101.
    XStatusBar* StatusBar() const { return statusBar_; }
    InfoBarPanel* InfoPanel() const { return infoPanel_; }
    int SelectedChecksumType() const { return checksumType_; }
    bool ShowsSerialStatusBar() const { return showSerialStatusBar_; }

    // The send tree's workspace (main_frame_workspace.cpp). At the start:
    // an empty tree under path marked as never saved, or the file read.
    void StartWorkspace(const std::string& path, bool isNew);
    // Reads the file in the form its header names; true when the whole tree
    // was read and shown. Otherwise says why (unless the file's header had
    // nothing to say) and keeps the tree shown.
    bool OpenWorkspace(const std::string& path);
    // Writes the tree to path unless no workspace was read and force is
    // false; a failed write says so and leaves the file that was there.
    // True when the tree was written.
    bool WriteWorkspaceFile(const std::string& path, bool force);
    void NewWorkspace();
    void BrowseOpenWorkspace();
    void SaveWorkspace();
    // False when the dialog was cancelled or the tree could not be written.
    bool SaveWorkspaceAs();
    // Closing: a never-saved tree asks for a name, a read one is written.
    void SaveWorkspaceOnClose();
    const std::string& WorkspacePath() const { return workspacePath_; }
    bool IsWorkspaceLoaded() const { return workspaceLoaded_; }
    bool IsWorkspaceUntitled() const { return workspaceUntitled_; }
    // Reports the workspace file's reading and writing; none: nothing shown.
    void SetWorkspaceProgress(trz::plugins::Progress* progress) { workspaceProgress_ = progress; }
    // The selected message goes out while a connection is up.
    void SendIfConnected();

    // CaptureFrame
    void ReportError(const std::string& text, bool highlight) override;
    CTrzDoc* GetActiveCaptureDoc() override;
    CTrzDoc* NewCaptureDoc() override;
    void UpdateCaptureViews(CTrzDoc& document, int hint) override;
    std::vector<std::uint8_t> SelectedSendData() override;
    void RefreshConnectionViews() override;
    void RefreshControlPane() override;
    void ShowModemStatus(const platform::serial::ModemLines& lines) override;
    void ShowQueueCounts(const platform::serial::QueueCounts& counts) override;

    // What the Options dialog and the ASCII table work on, owned by the
    // program; a command whose target is missing stays disabled.
    struct ToolTargets {
        DocumentFlags* documentFlags = nullptr;
        std::int32_t* repeatTime = nullptr;
        AppColours* colours = nullptr;
        const bool* terminalMode = nullptr;
        // None leaves the Device Drivers tab out.
        DeviceDriversModel* drivers = nullptr;
    };
    void SetToolTargets(const ToolTargets& targets) { toolTargets_ = targets; }
    // Printing the active capture view, its preview and the printer setup.
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnFilePrintSetup();
    // The checksum of the focused data view's selection to the clipboard.
    void OnCopyChecksum();
    // The ASCII table, inserting into the focused data view where it may.
    void OnAsciiTable();
    void OnOptions();
    // The data view that has the keyboard focus, or none.
    CTrzView* FocusedDataView() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The document area writes its own title over the frame's while a
    // document is maximised; the frame's own comes back.
    void changeEvent(QEvent* event) override;
    // The byte count of the message selected in the send tree, -1 for none.
    virtual std::int32_t SelectedMessageLength() const;

private:
    class FocusedCommands;
    class StatusBarProgress;
    void BuildMenus();
    // The File menu's recent files, up to ten, in place of "Recent File"
    // (greyed while there are none), made anew each time the menu opens.
    void FillRecentFiles(QMenu& menu);
    void RegisterExportCommand();
    void AddAccelerators();
    // A bar that floats in its own window takes the frame's keys there.
    void AcceleratorsForBar(QWidget* bar);
    void RegisterCommands();
    void ShowDocumentMenus(bool document);
    // Shows the set of menus that documentMenus_ names and hides the other.
    void ShowMenuSet();
    // Every title as it is shown, for a change of their texts.
    void ShowAllMenuTitles();
    // The open document windows at the end of the Window menu.
    void FillWindowList(QMenu& menu);
    QAction* AddMenuCommand(QMenu* menu, const QString& text, unsigned id);
    void UpdateToolbarImages();
    bool CreateToolBar();
    bool CreateStatusBar();
    void CreateSerialStatusBar();
    void SubclassStatusLamps();
    void CreateInfoBar(bool firstRun);
    void FloatInfoBar();
    void CreateWorkspaceBar();
    // The send tree and the workspace file's commands (main_frame_workspace.cpp).
    void CreateSendTree();
    void RegisterWorkspaceCommands();
    trz::plugins::Progress& WorkspaceProgress();
    void AttachMenuImages();
    void UpdateFrameTitle();
    // A connection is up or being made.
    bool LineUp() const;
    void StopPollingWhileDisconnected();
    void RegisterToolCommands();
    // The printer that print, preview and setup share, made when first used.
    QPrinter& Printer();
    void OnLanguage();
    void RecreateSerialStatusBar();

    platform::mfc::CWinApp& app_;
    platform::mfc::CDocTemplate& documents_;
    COptions* options_;
    DataViewShared& views_;
    MainFrameSetup setup_;
    std::unique_ptr<platform::mfc::QtTimers> ownTimers_;
    platform::mfc::TimerHost& timers_;
    CaptureEngine* engine_ = nullptr;
    // Tells the CPU-load thread to end.
    platform::serial::WakeEvent cpuLoadStop_;
    // Failures from before the Status/Error list existed.
    std::vector<std::string> constructionErrors_;

    int checksumType_ = 0;
    bool showSerialStatusBar_ = true;
    // Timer 2 runs: from the frame's creation, and again from each
    // connection's start, until the program is idle with no line up.
    bool polling_ = false;
    std::array<CButtonEx*, 10> lamps_{};
    XStatusBar* statusBar_ = nullptr;
    InfoBarPanel* infoPanel_ = nullptr;
    // Menus 128 and 129, of which one shows.
    std::vector<QAction*> menus128_, menus129_;
    std::vector<QAction*> accelerators_;
    bool documentMenus_ = false;
    // The data view the caret pane shows.
    QPointer<CTrzView> caretPaneView_;
    std::unique_ptr<FocusedCommands> focusedCommands_;
    // The Terminal mode button's availability last shown; none at first.
    std::optional<bool> terminalImageAvailable_;
    ChecksumComputer checksum_;
    FilterRunner filterRunner_;
    std::function<bool()> escapeTest_;
    std::unique_ptr<StatusBarProgress> progressDisplay_;
    trz::plugins::DisplayedProgress progress_;
    QToolBar* toolbar_ = nullptr;
    std::array<QIcon, kToolbarImages> images_;
    docking::CDialogBar* serialBar_ = nullptr;
    SerialStatusPanel* serialPanel_ = nullptr;
    docking::CDialogBar* infoBar_ = nullptr;
    CTreeBar* treeBar_ = nullptr;
    // The workspace file of the send tree: its path, whether a workspace
    // was read (or written) so that closing writes it back, and whether the
    // tree was started new and never saved.
    std::string workspacePath_;
    bool workspaceLoaded_ = false;
    bool workspaceUntitled_ = false;
    trz::plugins::Progress* workspaceProgress_ = nullptr;
    // Menu items and toolbar buttons by command.
    std::multimap<unsigned, QAction*> actions_;
    std::map<const platform::mfc::CDocument*, QPointer<CChildFrame>> children_;
    std::function<bool()> closeQuery_;
    // Gives the menus the toolbar's pictures.
    CCoolMenuManager coolMenu_;
    ToolTargets toolTargets_;
    std::shared_ptr<QPrinter> printer_;
    LanguageChooser* languages_ = nullptr;
};

}  // namespace analyzer
