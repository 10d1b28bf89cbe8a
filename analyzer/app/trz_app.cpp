/*
 * Starts and ends the analyzer application. InitInstance checks the platform, carries out a driver
 * word from the command line and exits, or goes on. Going on, it opens the monitor devices, builds
 * the options, the shared view state and the document template, then the main frame, and only then
 * the first document. CreateMainFrame wires the frame, the capture connection and the view host
 * together through callbacks that capture this. ReleaseMainFrame clears those callbacks and tears
 * the parts down in the reverse order. The static options_ pointer, monitorDevices, capture and
 * documentFlags are the state that the frame, the connection and the documents all read.
 */
#include "analyzer/app/trz_app.h"

#include "analyzer/document/checksum.h"

#include "analyzer/app/capture_connection.h"
#include "analyzer/app/command_line.h"
#include "analyzer/app/device_drivers_model.h"
#include "analyzer/app/driver_port_probe.h"
#include "analyzer/app/program_view_host.h"
#include "analyzer/common/string_table.h"
#include "analyzer/common/text_functions.h"
#include "analyzer/options/settings_options_storage.h"
#include "analyzer/ui/dialogs/find_dialog.h"
#include "analyzer/resources/version_info.h"
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/properties/list_ctrl_info_setting.h"
#include "analyzer/ui/views/data_view_shared.h"
#include "analyzer/ui/workspace/tree_bar.h"
#include "platform/mfc/clipboard_formats.h"
#include "platform/mfc/dialogs.h"
#include "platform/mfc/qt/wait_cursor.h"
#include "platform/paths/program_dir.h"
#include "platform/text/strict_number.h"

#include <cerrno>
#include <cstdio>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>

namespace analyzer {

namespace {

// Identifiers handed to LoadResString; their texts live in the string table, not here.
constexpr int kStrDocTemplate = 129;
constexpr int kStrHexFilter = 253;
constexpr int kStrNoDriver = 261;
constexpr int kStrFirstRunNoDrivers = 354;
constexpr int kStrTrzmonConnected = 355;
constexpr int kStrTrqmonConnected = 356;
constexpr int kStrAppTitle = 57344;

// A stored number that is not one reads as 0, as a conversion of the text
// would give.
std::int32_t NumberOrZero(const std::string& text)
{
    // Text that fails to parse gives 0, and so does a value outside the 32-bit range: "3000000000"
    // is above INT32_MAX, so it reads as 0.
    const auto value = platform::text::ParseDecimal(text);
    if (!value || *value > INT32_MAX || *value < INT32_MIN)
        return 0;
    return static_cast<std::int32_t>(*value);
}

// The filter options' choices from the plug-ins found at the start; a
// decoder already chosen for another slot is not offered again.
class HostFilterChoices : public FilterChoices {
public:
    // Holds the catalog by reference, so the catalog must outlive this object; the app passes its
    // own filters member, which lives as long as the app.
    explicit HostFilterChoices(const trz::plugins::FilterCatalog& catalog) : catalog_(catalog) {}

    std::vector<std::string> DecoderNames(int slot) override
    {
        // The slot values are read again on every call, so the choices follow the options as they
        // stand now; with no options object, every slot stays an empty string.
        std::array<std::string, trz::plugins::kDecoderSlots> values;
        if (const COptions* options = CTrzApp::Options())
            for (std::size_t i = 0; i < values.size(); ++i)
                values[i] = options->GetValueText(OPTION_FILTER1 + static_cast<int>(i));
        return trz::plugins::FillFilterChoices(catalog_, slot, values);
    }
    std::vector<std::string> InlineNames() override { return trz::plugins::FillInlineFilterChoices(catalog_); }

private:
    const trz::plugins::FilterCatalog& catalog_;
};

}  // namespace

// Set in InitInstance to the options this app owns; the destructor clears it only while it still
// points at them.
COptions* CTrzApp::options_ = nullptr;

CTrzApp::CTrzApp(StartupServices& services) : CWinApp(LoadResString(kStrAppTitle)), services_(services)
{
    OnCommand(platform::mfc::ID_FILE_NEW, [this] { OnFileNew(); });
    OnCommand(platform::mfc::ID_FILE_OPEN, [this] { OnFileOpen(); });
    // File > the recent files: the nth opens again.
    for (unsigned i = 0; i < 10; ++i) {
        // The command ids run on from ID_FILE_MRU_FILE1, one for each of the 10 entries that
        // LoadStdProfileSettings(10) keeps; i is captured by value, so each command holds its own
        // index.
        OnCommand(platform::mfc::ID_FILE_MRU_FILE1 + i, [this, i] {
            // A copy: opening the file moves it to the top of the list.
            if (i < RecentFiles().size())
                OpenCaptureFile(std::string(RecentFiles()[i]));
        });
        // A slot beyond the current length of the list is shown disabled, so a short list never
        // opens an entry that does not exist.
        OnUpdateCommand(platform::mfc::ID_FILE_MRU_FILE1 + i,
                        [this, i](platform::mfc::CCmdUI& ui) { ui.Enable(i < RecentFiles().size()); });
    }
    OnCommand(platform::mfc::ID_APP_ABOUT, [this] { OnAppAbout(); });
    OnCommand(ID_HELP_INDEX, [this] { OnHelpIndex(); });
}

CTrzApp::~CTrzApp()
{
    // The frame and its parts refer to *template_ and clear callbacks on it, so they go before the
    // template does.
    ReleaseMainFrame();
    template_.reset();
    if (options_ == ownedOptions_.get())
        options_ = nullptr;
}

bool CTrzApp::CheckPlatform()
{
    const auto version = services_.GetSystemVersion();
    // A version that could not be read is treated like a platform that is not NT, and startup
    // stops.
    if (!version || !version->ntFamily) {
        platform::mfc::AfxMessageBox("This program can be run only on Windows NT platform",
                                     platform::mfc::MB_ICONERROR);
        return false;
    }
    // Kept for the device drivers model, which CreateMainFrame hands it through its hooks.
    replacementDriverPlatform = services_.TakesReplacementDriver(*version);
    return true;
}

bool CTrzApp::ExecuteDriverWord()
{
    bool done = false;
    // Only a recognised driver word is carried out; None returns false, and startup goes on as
    // usual.
    switch (FindDriverWord(Arguments())) {
    case DriverWord::InstallTrzmon:
        done = services_.InstallMonitorDriver();
        break;
    case DriverWord::InstallTrqmon:
        done = services_.InstallReplacementDriver();
        break;
    case DriverWord::UninstallDrivers:
        done = services_.UninstallDrivers();
        break;
    case DriverWord::None:
        return false;
    }
    // A script that installs the driver learns from the exit code whether
    // it worked, and its user from standard error why not.
    if (!done) {
        const std::string why = services_.DriverWordFailure();
        std::fprintf(stderr, "TRZ: %s\n", why.empty() ? "the driver word was not done" : why.c_str());
    }
    // The process ends with exit code 0 if the word was carried out and 1 if not; returning true
    // makes InitInstance stop too.
    EndProcess(done ? 0 : 1);
    return true;
}

bool CTrzApp::InitInstance()
{
    // Comes before the first GetProfileString or GetProfileInt below, all of which read from under
    // this key.
    SetRegistryKey("TRZ");
    if (!CheckPlatform())
        return false;
    if (ExecuteDriverWord())
        return false;
    services_.BuildSerialPortTable();
    monitorDevices = services_.OpenMonitorDevices();
    // shared sees the same trqmon state; the reopen hook in CreateMainFrame updates both together.
    shared.trqmonOpen = monitorDevices.trqmon;
    const auto programDir = platform::paths::ProgramDir();
    // Without a program folder, the current folder "." is searched for the language files.
    language_ = std::make_unique<LanguageSetting>(*this, programDir.value_or("."), ProgramFile());
    language_->LoadLanguageDll();
    ReadNetworkAdapters();
    filters = services_.ScanFilterPlugins();

    optionsStorage_ = std::make_unique<SettingsOptionsStorage>(platform::settings::Store::Default());
    auto probe = DriverPortProbe::Open(monitorDevices, PortMapOf(services_));
    // connection_ is only made later, in CreateMainFrame; until then, and after ReleaseMainFrame,
    // the probe is told that nothing is capturing.
    probe->SetCapturing([this] { return connection_ && connection_->Engine().IsMonitoring(); });
    // The raw pointer is kept so the reopen hook can call Reopen; ownership passes to portProbe_
    // on the next line.
    driverProbe_ = probe.get();
    portProbe_ = std::move(probe);
    OptionsEnvironment environment;
    environment.storage = optionsStorage_.get();
    environment.app = &shared;
    environment.ports = portProbe_.get();
    filterChoices_ = std::make_unique<HostFilterChoices>(filters);
    environment.filters = filterChoices_.get();
    environment.showMessage = [](const std::string& text) { platform::mfc::AfxMessageBox(text); };
    // The environment is moved in; options_ then points at the owned object, and the store options
    // and views below keep references to it, so they must be made after it.
    ownedOptions_ = std::make_unique<COptions>(std::move(environment));
    options_ = ownedOptions_.get();
    storeOptions_ = std::make_unique<COptionsStoreOptions>(*options_, shared);
    views_ = std::make_unique<DataViewShared>(*options_, shared, colours, *storeOptions_);
    views_->SetFindDialogSource([this] { return &GetFindDialog(); });

    // Keeps 10 recent files, the same number as the MRU commands registered in the constructor.
    LoadStdProfileSettings(10);
    // Every document the template makes is a CTrzDoc sharing the store options, the document flags
    // and the progress reporter, so the static_cast in OnFileNew and OpenCaptureFile holds.
    template_ = std::make_unique<platform::mfc::CDocTemplate>(LoadResString(kStrDocTemplate), [this] {
        return std::make_unique<CTrzDoc>(*storeOptions_, documentFlags, documentProgress_);
    });
    template_->SetRecentFileListener([this](const std::string& path) { AddToRecentFileList(path); });

    // Before any document is made: a capture file named on the command line
    // is read under the user's "Max document size" and shown in the user's
    // colours, as every later one is.
    ReadAppSettings();
    ReadColours();
    // Creates connection_ and the view host as well, which the first document, the clock rate
    // below and QueryClose all rely on.
    if (!CreateMainFrame())
        return false;
    frame_->SetLanguageChooser(language_.get());
    frame_->ReloadMenuTexts();
    const std::string file = ShellFileArgument(Arguments());
    // With no file on the command line a new empty document opens; if either the new document or
    // the named file fails, startup ends.
    if (file.empty() ? !OnFileNew() : !OpenDocumentFile(file))
        return false;
    frame_->show();

    // Each open driver is reported; only when neither one is open is the no-driver message shown.
    if (monitorDevices.trzmon)
        frame_->ReportError(LoadResString(kStrTrzmonConnected), false);
    if (monitorDevices.trqmon)
        frame_->ReportError(LoadResString(kStrTrqmonConnected), false);
    if (!monitorDevices.trzmon && !monitorDevices.trqmon)
        frame_->ReportError(LoadResString(kStrNoDriver), false);
    ReportRejectedFilters();

    ChooseWorkspace();
    RegisterClipboardFormats();
    processorClockRate = services_.MeasureProcessorClock();
    // Hands the measured clock rate to the engine's timestamps; connection_ exists here because
    // CreateMainFrame succeeded.
    connection_->Engine().SetTscRate(processorClockRate);
    // The workspace bar may have no info list, and then no system info is shown.
    if (CListCtrlInfoSetting* info = frame_->WorkspaceBar()->InfoList())
        ShowSystemInfo(*info, CProcessorInfo());
    ShowFirstRunNotice();
    return true;
}

CFind& CTrzApp::GetFindDialog()
{
    // Made on first use and kept, parented to the frame; ReleaseMainFrame destroys it before the
    // frame.
    if (!findDialog_)
        findDialog_ = std::make_unique<CFind>(frame_.get(), *this);
    return *findDialog_;
}

bool CTrzApp::CreateMainFrame()
{
    MainFrameSetup setup;
    setup.trzmonOpen = monitorDevices.trzmon;
    setup.trqmonOpen = monitorDevices.trqmon;
    // The frame may call this before connection_ exists, further down, so the call checks first.
    setup.inlineFilterProperties = [this] {
        if (connection_)
            connection_->ShowInlineFilterProperties();
    };
    setup.deleteWithoutQuestion = [this] { return documentFlags.noDeleteConfirmation; };
    frame_ = std::make_unique<CMainFrame>(*this, *template_, options_, *views_, setup);
    CMainFrame::ToolTargets tools;
    tools.documentFlags = &documentFlags;
    tools.repeatTime = &capture.repeatTime;
    tools.colours = &colours;
    tools.terminalMode = &capture.terminalMode;
    // Without driver control from the services, no drivers model is made and tools.drivers keeps
    // its default.
    if (MonitorDriverControl* control = services_.DriverControl()) {
        AppDeviceDriversModel::Hooks hooks;
        hooks.replacementPlatform = replacementDriverPlatform;
        hooks.connected = [this] { return capture.connected.load(); };
        hooks.replacementRunning = [this] { return monitorDevices.trqmon; };
        // Both the drivers model and the hog thread read and write the same "Use hog" setting each
        // time they are asked, so a change made by one is seen by the other.
        hooks.useHog = [this] { return GetProfileInt("Settings", "Use hog", 0); };
        hooks.setUseHog = [this](int value) { WriteProfileInt("Settings", "Use hog", value); };
        hooks.closeDevices = [this] { services_.CloseMonitorDevices(); };
        // Reopening refreshes monitorDevices, the shared trqmon flag and the port probe together,
        // so the three never disagree.
        hooks.reopenDevices = [this] {
            monitorDevices = services_.OpenMonitorDevices();
            shared.trqmonOpen = monitorDevices.trqmon;
            if (driverProbe_)
                driverProbe_->Reopen(monitorDevices);
        };
        driversModel_ = std::make_unique<AppDeviceDriversModel>(*control, std::move(hooks));
        tools.drivers = driversModel_.get();
    }
    frame_->SetToolTargets(tools);
    // In order: reads the setting, writes it, asks the user to confirm with Yes/No (only Yes
    // counts as consent), and reports errors in the frame's list.
    HogThread::Hooks hogHooks{
        [this] { return GetProfileInt("Settings", "Use hog", 0); },
        [this](int value) { WriteProfileInt("Settings", "Use hog", value); },
        [] {
            return platform::mfc::AfxMessageBox(LoadResString(kStrFakeCpuLoad),
                                                platform::mfc::MB_YESNO | platform::mfc::MB_ICONWARNING) ==
                   platform::mfc::IDYES;
        },
        [this](const std::string& text) { frame_->ReportError(text, true); }};
    connection_ = std::make_unique<CaptureConnection>(
        capture, *frame_, *options_, filters, [this] { return AppKey(); },
        [this](int com) { return services_.ComNumberToIndex(com); }, std::move(hogHooks));
    // The frame keeps a pointer to the engine; ReleaseMainFrame detaches it before the connection
    // that owns the engine is destroyed.
    frame_->AttachEngine(&connection_->Engine());
    viewHost_ = std::make_unique<ProgramViewHost>(*this, connection_->Engine(), capture, *options_, documentFlags,
                                                  monitorDevices.trqmon,
                                                  [this](QMenu& menu) { frame_->BuildChecksumMenu(&menu); });
    views_->host = viewHost_.get();
    frame_->SetFilterRunner([this](const CCommData& source, CCommData& target, std::int32_t start, std::int32_t end,
                                   std::string caption) {
        return RunFilters(source, target, start, end, std::move(caption));
    });
    // The checksum's byte array may be longer than the result, so only its first length bytes are
    // copied.
    frame_->SetChecksumComputer([](const CCommData& store, std::int32_t first, std::int32_t end, int type) {
        const ChecksumResult checksum = ComputeChecksum(type, store, first, end);
        return std::vector<std::uint8_t>(checksum.bytes.begin(), checksum.bytes.begin() + checksum.length);
    });
    frame_->SetWorkspaceProgress(&frame_->DocumentProgress());
    template_->SetFrameFactory([this](platform::mfc::CDocument& d) { return frame_->CreateDocumentView(d); });
    template_->SetCloseListener([this](platform::mfc::CDocument& d) { DocumentClosing(d); });
    frame_->SetCloseQuery([this] { return QueryClose(); });
    // Built anew on every call and listed in this order: the frame's targets, then the connection,
    // then the app.
    SetCommandChain([this] {
        std::vector<platform::mfc::CCmdTarget*> chain = frame_->CommandTargets();
        chain.push_back(connection_.get());
        chain.push_back(this);
        return chain;
    });
    SetIdleHandler([this] {
        frame_->OnIdle();
        connection_->InlineFilters().OnIdle(false);
    });
    SetMainWindow(frame_.get());
    // Returns false if the frame window cannot be created, and InitInstance then stops.
    return frame_->Create();
}

void CTrzApp::ReleaseMainFrame()
{
    // Callbacks that capture this are cleared first, so nothing calls into parts while they are
    // being destroyed.
    SetIdleHandler({});
    SetCommandChain([] { return std::vector<platform::mfc::CCmdTarget*>(); });
    if (template_) {
        template_->SetFrameFactory({});
        template_->SetCloseListener({});
    }
    // The engine reports to the frame until it is gone.
    if (frame_)
        frame_->AttachEngine(nullptr);
    if (views_)
        views_->host = nullptr;
    // The view host holds the engine, so it goes before the connection; the connection holds
    // *frame_, so it goes before the frame.
    viewHost_.reset();
    connection_.reset();
    // The dialog is a child of the frame: it goes first.
    findDialog_.reset();
    frame_.reset();
}

bool CTrzApp::QueryClose()
{
    // Any document that refuses SaveModified cancels the close and leaves every other document
    // open.
    for (platform::mfc::CDocument* document : template_->GetDocuments()) {
        // The document the line fills ends its capture before it is asked
        // about, as File > Close ends it: what the line brought after the
        // save would be dropped at the exit without a word.
        if (auto* capture = dynamic_cast<CTrzDoc*>(document); capture && capture->IsConnected())
            connection_->Engine().Disconnect();
        if (!document->SaveModified())
            return false;
    }
    // All documents agreed to close; any capture still running is ended before the exit.
    connection_->Engine().Disconnect();
    return true;
}

void CTrzApp::DocumentClosing(platform::mfc::CDocument& document)
{
    // Only capture documents concern the engine; every closing document loses its view in the
    // frame.
    if (auto* captureDocument = dynamic_cast<CTrzDoc*>(&document))
        connection_->Engine().DocumentClosing(*captureDocument);
    frame_->RemoveDocumentView(document);
}

// A plug-in that is not offered says why, where the user looks and where
// whoever installed it looks.
void CTrzApp::ReportRejectedFilters()
{
    for (const trz::plugins::RejectedFilter& rejected : filters.rejected) {
        const std::string text = trz::plugins::RejectedFilterText(rejected);
        std::cerr << text << '\n';
        frame_->ReportError(text, false);
    }
}

void CTrzApp::ReadAppSettings()
{
    // A stored value that is not a number gives 0: "abc" makes repeatTime 0.
    capture.repeatTime = NumberOrZero(GetProfileString("CommControl", "Repeat time", "1000"));
    // Any stored value other than "0" switches this on.
    shared.listAllPorts = GetProfileString("CommControl", "List all ports", "0") != "0";
    shared.maxDocumentSize = NumberOrZero(GetProfileString("Settings", "Max document size", "2000000"));
    // Any value other than "No" counts as on, and the comparison is case-sensitive: both "Yes" and
    // "no" turn the flag on.
    const auto flag = [this](const char* name) { return GetProfileString("Settings", name, "No") != "No"; };
    documentFlags.noQuestionSaveDocument = flag("No question save document");
    documentFlags.deleteAllowed = flag("Delete allowed in document");
    documentFlags.editAllowed = flag("Edit allowed in document");
    documentFlags.noDeleteConfirmation = flag("No delete messages confirmation");
}

// A stored setting always wins; otherwise Test.trz in the program folder is used if it exists;
// with neither, or with no program folder, the result is empty.
std::string StartWorkspacePath(const std::string& setting, const std::string& programDir)
{
    if (!setting.empty())
        return setting;
    const std::string test = programDir + "/Test.trz";
    return !programDir.empty() && std::filesystem::exists(test) ? test : std::string();
}

void CTrzApp::ChooseWorkspace()
{
    const auto dir = platform::paths::ProgramDir();
    std::string path =
        StartWorkspacePath(GetProfileString("Settings", "Workspace file", ""), dir.ok() ? dir.value() : "");
    // An empty path starts a new workspace under the untitled name.
    const bool isNew = path.empty();
    if (isNew)
        path = LoadResString(ids::kUntitledWorkspace);
    frame_->StartWorkspace(path, isNew);
}

void CTrzApp::ReadColours()
{
    // GetProfileInt works in int, so each value is cast to int and back: 0xFF0000 is stored and
    // read as 16711680.
    const auto colour = [this](const char* name, std::uint32_t fallback) {
        return static_cast<std::uint32_t>(GetProfileInt("Colors", name, static_cast<int>(fallback)));
    };
    colours.backgroundSelectedActive = colour("BackgroundSelectedActive", 0x808080);
    colours.backgroundSelectedInactive = colour("BackgroundSelectedInactive", 0xC0C0C0);
    colours.textSent = colour("TextSent", 0xFF0000);
    colours.textRecived = colour("TextRecived", 0x0000FF);
    colours.textInfo = colour("TextInfo", 0);
}

void CTrzApp::RegisterClipboardFormats()
{
    clipboardFormats.hexData = platform::mfc::RegisterClipboardFormat("CF_TRZ_HEX_DATA");
    clipboardFormats.dataItem = platform::mfc::RegisterClipboardFormat("CF_TRZ_DATA_ITEM");
    clipboardFormats.groupItem = platform::mfc::RegisterClipboardFormat("CF_TRZ_GROUP_ITEM");
}

void CTrzApp::ShowFirstRunNotice()
{
    // "First run" is written as 0 on every start, so this notice can only appear on the first
    // start, and only if neither driver is open.
    if (GetProfileInt("Settings", "First run", 1) != 0 && !monitorDevices.trzmon && !monitorDevices.trqmon)
        platform::mfc::AfxMessageBox(LoadResString(kStrFirstRunNoDrivers), platform::mfc::MB_ICONINFORMATION);
    WriteProfileInt("Settings", "First run", 0);
}

int CTrzApp::ExitInstance()
{
    // Closes the devices and unloads the language before the base class finishes the exit.
    services_.CloseMonitorDevices();
    language_.reset();
    return CWinApp::ExitInstance();
}

trz::plugins::StoreRunResult CTrzApp::RunFilters(const CCommData& source, CCommData& target, std::int32_t start,
                                                 std::int32_t end, std::string caption)
{
    // The slot names are read fresh for each run, so a change to the filter options takes effect
    // at the next run.
    std::array<std::string, trz::plugins::kDecoderSlots> slotNames;
    for (std::size_t i = 0; i < slotNames.size(); ++i)
        slotNames[i] = options_->GetValueText(OPTION_FILTER1 + static_cast<int>(i));
    // A negative info level is raised to 0 before the cast to unsigned.
    const auto infoLevel = static_cast<std::uint32_t>(std::max(0, options_->GetValue(OPTION_INFO_LEVEL)));
    // The wait cursor stays for the whole filter run and goes when this object goes out of scope.
    const platform::mfc::CWaitCursor wait;
    return trz::plugins::RunFilters(filters, filters.programDir, slotNames, source, target, start, end, infoLevel,
                                    std::move(caption), documentProgress_);
}

void CTrzApp::FrameProgress::Start(uint32_t total)
{
    if (app_.frame_)
        app_.frame_->StartProgress(total);
}

bool CTrzApp::FrameProgress::Step(uint32_t position)
{
    // With no frame the step returns true; otherwise the frame's StepProgress decides.
    return !app_.frame_ || app_.frame_->StepProgress(position);
}

void CTrzApp::FrameProgress::End()
{
    if (app_.frame_)
        app_.frame_->EndProgress();
}

CTrzDoc* CTrzApp::OnFileNew()
{
    return template_ ? static_cast<CTrzDoc*>(template_->OpenNewDocument()) : nullptr;
}

void CTrzApp::OnFileOpen()
{
    platform::mfc::FileDialogRequest request;
    // The dialog defaults to .hex files and accepts only a path that exists; cancelling opens
    // nothing.
    request.defaultExtension = "hex";
    request.initialName = "*.hex";
    request.mustExist = true;
    request.filter = LoadResString(kStrHexFilter);
    if (const auto path = platform::mfc::CurrentDialogs().OpenFile(request))
        OpenCaptureFile(*path);
}

CTrzDoc* CTrzApp::OpenCaptureFile(const std::string& path)
{
    if (!template_)
        return nullptr;
    // A path that is already open only brings its document to the front; an empty path never
    // matches, because of the empty check.
    for (platform::mfc::CDocument* document : template_->GetDocuments()) {
        if (document->GetPathName() == path && !path.empty()) {
            if (frame_)
                frame_->ActivateDocument(*document);
            return static_cast<CTrzDoc*>(document);
        }
    }
    if (path.empty())
        return nullptr;
    // A folder holds no capture: said as a file that cannot be read is,
    // instead of an empty document that looks like one opened.
    if (std::error_code error; std::filesystem::is_directory(path, error)) {
        platform::mfc::AfxMessageBox(SystemErrorText(EISDIR) + ", not a capture file\n" + path,
                                     platform::mfc::MB_ICONERROR);
        return nullptr;
    }
    // Opens a new empty document first, then the frame reads the file into it.
    if (!OnFileNew() || !frame_)
        return nullptr;
    CTrzDoc* document = frame_->LoadCaptureDocument(path);
    if (!document)
        return nullptr;
    // Nothing of a capture file could be read: the empty document goes again.
    const bool captureFile = path.size() >= 4 && path.compare(path.size() - 4, 4, ".hex") == 0;
    // The ".hex" check is case-sensitive, so "log.HEX" is not treated as a capture file; a capture
    // file whose document took no path and no data is closed again, and nothing is returned.
    if (captureFile && document->GetPathName() != path && document->GetData().GetCount() == 0) {
        template_->CloseDocument(document);
        return nullptr;
    }
    frame_->ActivateDocument(*document);
    return document;
}

}  // namespace analyzer
