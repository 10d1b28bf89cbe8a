#pragma once
// CTrzApp: the analyzer's application object. Its start checks the
// platform, acts on the driver words of the command line, reads the
// application-wide settings, creates the options, the document template,
// the main window and the capture connection, and wires them together; it
// holds what the capture engine, the views and the option pages share.
#include "analyzer/app/language_setting.h"
#include "analyzer/app/options_store_options.h"
#include "analyzer/app/startup_services.h"
#include "analyzer/capture/capture_state.h"
#include "analyzer/common/app_colours.h"
#include "analyzer/common/app_state.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/options/options.h"
#include "analyzer/plugins/decoder_progress.h"
#include "analyzer/plugins/decoder_store_run.h"
#include "analyzer/plugins/filter_catalog.h"
#include "analyzer/sysinfo/network_adapters.h"
#include "analyzer/sysinfo/processor_info.h"
#include "platform/mfc/doc_template.h"
#include "platform/mfc/qt/win_app.h"

#include <cstdint>
#include <memory>
#include <string>

namespace analyzer {

class AppDeviceDriversModel;
class CaptureConnection;
class DriverPortProbe;
class CFind;
class CListCtrlInfoSetting;
class CMainFrame;
class DataViewHost;
class DataViewShared;

struct ClipboardFormats {
    std::uint32_t hexData = 0;    // "CF_TRZ_HEX_DATA"
    std::uint32_t dataItem = 0;   // "CF_TRZ_DATA_ITEM"
    std::uint32_t groupItem = 0;  // "CF_TRZ_GROUP_ITEM"
};

// The send tree's workspace at the start: the setting "Workspace file",
// else "Test.trz" in the program's folder when it is there (it is read from
// there, so it is looked for there), else empty: a new tree.
std::string StartWorkspacePath(const std::string& setting, const std::string& programDir);

class CTrzApp : public platform::mfc::CWinApp {
public:
    // services: the start and end steps of other components; kept by the caller.
    explicit CTrzApp(StartupServices& services);
    ~CTrzApp() override;

    bool InitInstance() override;
    int ExitInstance() override;

    // The document showing that file, loading it into a new document when
    // none does; none for an empty path or a file that could not be read.
    CTrzDoc* OpenCaptureFile(const std::string& path);
    CTrzDoc* OpenDocumentFile(const std::string& path) { return OpenCaptureFile(path); }
    void OnFileOpen();
    CTrzDoc* OnFileNew();
    void OnAppAbout();
    void OnHelpIndex();

    // The adapter table of the computer, read once at the start; true when
    // the adapters could be read.
    bool ReadNetworkAdapters();
    // The information page shows the processor, its measured speed and the
    // adapters read at the start.
    void ShowSystemInfo(CListCtrlInfoSetting& page, const CProcessorInfo& processor) const;
    LanguageSetting* Language() const { return language_.get(); }
    // The decoder slots' run of source's bytes [start, end) (all of them
    // when start == end) into target, with the wait cursor and the frame's
    // progress display.
    trz::plugins::StoreRunResult RunFilters(const CCommData& source, CCommData& target, std::int32_t start,
                                            std::int32_t end, std::string caption);

    platform::mfc::CDocTemplate* GetDocTemplate() const { return template_.get(); }
    CMainFrame* GetMainFrame() const { return frame_.get(); }
    CaptureConnection* GetConnection() const { return connection_.get(); }
    // The one Find dialog, made on first use, so that its last pattern
    // serves every data view's Find next and Find previous.
    CFind& GetFindDialog();

    // Shared state.
    CaptureState capture;
    SharedAppState shared;
    DocumentFlags documentFlags;
    AppColours colours;
    ClipboardFormats clipboardFormats;
    std::uint64_t processorClockRate = 0;
    bool replacementDriverPlatform = false;
    MonitorDevices monitorDevices;
    // The decoder and inline filters found at the start.
    trz::plugins::FilterCatalog filters;
    std::vector<AdapterInfoText> networkAdapters;

    // The one options object, from the start to the end of the program.
    static COptions* Options() { return options_; }

private:
    bool CheckPlatform();
    bool ExecuteDriverWord();
    bool CreateMainFrame();
    void ReleaseMainFrame();
    // Whether every document agreed to close; then the line is released.
    bool QueryClose();
    void DocumentClosing(platform::mfc::CDocument& document);
    void ReportRejectedFilters();
    void ReadAppSettings();
    void ChooseWorkspace();
    void ReadColours();
    void RegisterClipboardFormats();
    void ShowFirstRunNotice();

    StartupServices& services_;
    static COptions* options_;
    std::unique_ptr<LanguageSetting> language_;
    std::unique_ptr<OptionsStorage> optionsStorage_;
    std::unique_ptr<PortProbe> portProbe_;
    // The same probe, for reopening its devices.
    DriverPortProbe* driverProbe_ = nullptr;
    std::unique_ptr<FilterChoices> filterChoices_;
    std::unique_ptr<COptions> ownedOptions_;
    std::unique_ptr<COptionsStoreOptions> storeOptions_;
    // The display font, metrics and published row width of every data view.
    std::unique_ptr<DataViewShared> views_;
    // Capture files load and save with the main frame's progress display,
    // once there is a frame.
    class FrameProgress final : public trz::plugins::Progress {
    public:
        explicit FrameProgress(CTrzApp& app) : app_(app) {}
        void Start(uint32_t total) override;
        bool Step(uint32_t position) override;
        void End() override;

    private:
        CTrzApp& app_;
    };
    FrameProgress documentProgress_{*this};
    std::unique_ptr<platform::mfc::CDocTemplate> template_;
    // The Options dialog's Device Drivers tab; outlives the frame.
    std::unique_ptr<AppDeviceDriversModel> driversModel_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<CaptureConnection> connection_;
    // What the data views ask of the program; lives with the main frame.
    std::unique_ptr<DataViewHost> viewHost_;
    std::unique_ptr<CFind> findDialog_;
};

}  // namespace analyzer
