#include "analyzer/app/trz_app.h"
#include "started_launchers.h"
#include "analyzer/app/capture_connection.h"
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/common/resource_ids.h"
#include "platform/mfc/clipboard_formats.h"
#include "platform/mfc/qt/answered_boxes.h"
#include "platform/mfc/qt/shell_open.h"
#include "analyzer/common/string_table.h"
#include "platform/mfc/scripted_dialogs.h"
#include "platform/paths/program_dir.h"
#include "platform/settings/store.h"
#include "analyzer/options/option_ids.h"
#include "analyzer/ui/controls/button_ex.h"
#include "analyzer/ui/frame/child_frame.h"
#include "analyzer/ui/views/trz_rec_view.h"
#include "analyzer/ui/properties/list_ctrl_info_setting.h"
#include "analyzer/ui/workspace/tree_bar.h"
#include "platform/devices/device.h"
#include "testing/child_process.h"
#include "testing/pty_pair.h"
#include "testing/runtime_sweep.h"
#include "testing/scoped_env.h"
#include "testing/source_tree.h"

#include <QApplication>
#include <spawn.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <QCoreApplication>
#include <QKeyEvent>
#include <termios.h>
#include <QTest>
#include <QTimer>
#include <QScopeGuard>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

extern char** environ;

namespace analyzer {
namespace {

// A published port holds a program's first bytes until the monitor host has
// woken for its open: a program that writes at once without blocking is told
// EAGAIN meanwhile and writes again, as these writers do (the window keeps
// being served while they wait).
ssize_t WriteWhenLetIn(int fd, const char* data, std::size_t length)
{
    ssize_t written = -1;
    testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        written = ::write(fd, data, length);
        return !(written < 0 && errno == EAGAIN);
    }, std::chrono::seconds(60));
    return written;
}

using platform::mfc::ScriptedDialogs;

class RecordingServices : public StartupServices {
public:
    std::optional<SystemVersion> GetSystemVersion() override { return version; }
    bool InstallMonitorDriver() override
    {
        calls += "install trzmon;";
        return driverWorkSucceeds;
    }
    bool InstallReplacementDriver() override
    {
        calls += "install trqmon;";
        return driverWorkSucceeds;
    }
    bool UninstallDrivers() override
    {
        calls += "uninstall;";
        return driverWorkSucceeds;
    }
    MonitorDevices OpenMonitorDevices() override { return devices; }
    std::optional<std::vector<AdapterInfoText>> ReadNetworkAdapters() override { return adapters; }
    // The guide of each test in its own folder: the folder beside the test
    // program is shared by every copy of it that runs.
    std::string HelpFile() const override { return helpFile; }
    trz::plugins::FilterCatalog ScanFilterPlugins() override
    {
        trz::plugins::FilterCatalog catalog =
            filtersDir.empty() ? StartupServices::ScanFilterPlugins() : trz::plugins::ScanFilterPlugins(filtersDir);
        catalog.rejected.insert(catalog.rejected.end(), rejected.begin(), rejected.end());
        return catalog;
    }

    std::optional<SystemVersion> version = SystemVersion{true, 10, 0};
    MonitorDevices devices;
    std::string calls;
    bool driverWorkSucceeds = true;
    std::string DriverWordFailure() const override { return driverWorkSucceeds ? "" : "Service was not started"; }
    std::vector<trz::plugins::RejectedFilter> rejected;
    // Where the plug-ins are looked for instead of beside the test program.
    std::string filtersDir;
    std::optional<std::vector<AdapterInfoText>> adapters;
    testing_support::TempDir helpDir;
    std::string helpFile = helpDir.file("help/index.html");
};

class AppStart : public ::testing::Test {
protected:
    // Starts the program and lets its message loop end at once.
    int Start(CTrzApp& app, std::vector<std::string> arguments = {"TRZ"})
    {
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        return app.Run(arguments);
    }

    // Connects the started program's active capture document to its line
    // and hands that document back.
    void ConnectActiveDocument(CTrzApp& app, CTrzDoc*& document)
    {
        CMainFrame& frame = *app.GetMainFrame();
        document = frame.GetActiveCaptureDoc();
        ASSERT_NE(document, nullptr);
        ASSERT_TRUE(app.RouteCommand(ID_CONNECT));
        ASSERT_TRUE(app.GetConnection()->Engine().IsConnected()) << testing::PrintToString(frame.StatusLines());
    }

    // Starts the program in app_ with one end of a new pseudo-terminal pair
    // as COM1; the test talks to it on line_->b().
    void StartOnALine()
    {
        line_.emplace();
        ASSERT_TRUE(line_->ok());
        com1_.emplace("TRZ_COM1", line_->a());
        app_.emplace(services_);
        Start(*app_);
    }

    // The same, and its active capture document connected.
    void StartConnected(CTrzDoc*& document)
    {
        ASSERT_NO_FATAL_FAILURE(StartOnALine());
        ConnectActiveDocument(*app_, document);
    }

    // The same with the shipped plug-ins and the inline filter of that name
    // chosen, one of its settings stored before the start; not connected.
    void StartWithInlineFilter(const std::string& filter, const std::string& setting, const std::string& value)
    {
        services_.filtersDir = TRZ_PROGRAM_DIR;
        Settings("InlineFilters\\" + filter).SetString(setting, value);
        ASSERT_NO_FATAL_FAILURE(StartOnALine());
        CTrzApp::Options()->SetValueText(OPTION_INLINE_FILTER, filter);
    }

    // What the chosen decoders make of records (attribute and byte) when
    // they are read from a capture file that holds just them: the run's
    // output as text.
    void DecodedFromAFile(const std::vector<std::uint8_t>& bytes, const std::vector<DataAttr>& attrs,
                          std::string& decoded)
    {
        std::string file;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            file += {static_cast<char>(attrs[i]), static_cast<char>(bytes[i])};
        const std::string path = config_.file("stored.hex");
        testing_support::writeFile(path, file);
        CMainFrame& frame = *app_->GetMainFrame();
        dialogs_.answerNextFile(path);
        ASSERT_TRUE(app_->RouteCommand(platform::mfc::ID_FILE_OPEN));
        CTrzDoc* stored = frame.GetActiveCaptureDoc();
        ASSERT_NE(stored, nullptr);
        ASSERT_EQ(stored->GetData().GetCount(), static_cast<std::int32_t>(bytes.size()));
        ASSERT_TRUE(app_->RouteCommand(ID_RUN_THROUGH_FILTER));
        CTrzDoc* output = frame.GetActiveCaptureDoc();
        ASSERT_NE(output, stored);
        decoded = BytesOf(*output);
    }

    static std::string BytesOf(const CTrzDoc& doc)
    {
        std::string all(static_cast<std::size_t>(doc.GetData().GetCount()), '\0');
        doc.GetData().CopyData(0, reinterpret_cast<std::uint8_t*>(all.data()), doc.GetData().GetCount());
        return all;
    }

    platform::settings::Key Settings(const std::string& section)
    {
        return platform::settings::Store::Default()
            .Create(platform::settings::Hive::CurrentUser, "Software\\TRZ\\TRZ\\" + section)
            .value();
    }

    testing_support::TempDir config_;
    testing_support::ScopedEnv configDir_{"TRZ_CONFIG_DIR", config_.path()};
    ScriptedDialogs dialogs_;
    RecordingServices services_;
    // Made by StartConnected, in this order and taken down the other way.
    std::optional<testing_support::PtyPair> line_;
    std::optional<testing_support::ScopedEnv> com1_;
    std::optional<CTrzApp> app_;
};

TEST_F(AppStart, ADriverWordDoesItsWorkAndEndsWithCodeZeroWithoutAWindow)
{
    const struct {
        const char* word;
        const char* calls;
    } cases[] = {
        {"/INSTALLDRIVERTRZMON", "install trzmon;"},
        {"-installdrivertrqmon", "install trqmon;"},
        {"uninstalldrivers", "uninstall;"},
    };
    for (const auto& c : cases) {
        for (bool succeeds : {true, false}) {
            RecordingServices services;
            services.driverWorkSucceeds = succeeds;
            CTrzApp app(services);
            ::testing::internal::CaptureStderr();
            const int code = app.Run({"TRZ", c.word, "installdrivertrzmon"});
            const std::string said = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(code == 0, succeeds) << c.word << " exit code " << code;
            EXPECT_EQ(said.find("TRZ: Service was not started") != std::string::npos, !succeeds)
                << c.word << ": a word that fails says why";
            EXPECT_EQ(services.calls, c.calls) << c.word;
            EXPECT_EQ(app.GetMainFrame(), nullptr) << c.word;
        }
    }
}

TEST_F(AppStart, AnythingButTheNtFamilyIsRefused)
{
    for (auto version : {std::optional<SystemVersion>(), std::optional(SystemVersion{false, 4, 10})}) {
        ScriptedDialogs dialogs;
        services_.version = version;
        CTrzApp app(services_);
        EXPECT_NE(app.Run({"TRZ", "installdrivertrzmon"}), 0);
        EXPECT_EQ(services_.calls, "") << "the platform is checked before the command line";
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"This program can be run only on Windows NT platform"});
    }
}

TEST_F(AppStart, TheReplacementDriverBelongsTo2000AndXpOnly)
{
    const struct {
        unsigned major, minor;
        bool flag;
    } cases[] = {{5, 0, true}, {5, 1, true}, {5, 2, false}, {6, 0, false}, {4, 0, false}, {10, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsWindows2000OrXp({true, c.major, c.minor}), c.flag) << c.major << "." << c.minor;
}

TEST_F(AppStart, WithoutAMonitorDeviceTheFirstRunTellsOnce)
{
    {
        CTrzApp app(services_);
        EXPECT_EQ(Start(app), 0);
        ASSERT_NE(app.GetMainFrame(), nullptr);
        EXPECT_EQ(app.GetMainFrame()->StatusLines(),
                  std::vector<std::string>{"1   Info - Can not find any device driver."});
        EXPECT_EQ(app.GetDocTemplate()->GetDocuments().size(), 1u) << "a new empty document";
    }
    EXPECT_EQ(dialogs_.messages(),
              std::vector<std::string>{"No device drivers found. Install from Tools/Options, Device Drivers tab."});
    EXPECT_EQ(Settings("Settings").QueryDword("First run").value_or(7), 0u);

    CTrzApp again(services_);
    Start(again);
    EXPECT_EQ(dialogs_.messages().size(), 1u) << "not on later runs";
}

TEST_F(AppStart, WithMonitorDevicesTheStatusListNamesThem)
{
    services_.devices = {true, true};
    CTrzApp app(services_);
    Start(app);
    EXPECT_EQ(app.GetMainFrame()->StatusLines(),
              (std::vector<std::string>{"1   Info - Connected to device driver TRZMON",
                                        "2   Info - Connected to device driver TRQMON"}));
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(Settings("Settings").QueryDword("First run").value_or(7), 0u);
}

TEST_F(AppStart, PlugInsLeftOutAreToldInTheStatusListAndOnStandardError)
{
    services_.rejected = {{"filters/old.so", "interface version 0x00000003, not 4"},
                          {"filters/bad.so", "/opt/TRZ/filters/bad.so: invalid ELF header"}};
    const std::vector<std::string> lines = {
        "Error    -   Filter filters/old.so not loaded: interface version 0x00000003, not 4",
        "Error    -   Filter filters/bad.so not loaded: /opt/TRZ/filters/bad.so: invalid ELF header"};
    CTrzApp app(services_);
    ::testing::internal::CaptureStderr();
    Start(app);
    const std::string standardError = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(app.GetMainFrame()->StatusLines(),
              (std::vector<std::string>{"1   Info - Can not find any device driver.", "2   " + lines[0], "3   " + lines[1]}));
    EXPECT_NE(standardError.find(lines[0] + "\n" + lines[1] + "\n"), std::string::npos) << standardError;
}

TEST_F(AppStart, SettingsAreReadAsTheirTextsSay)
{
    Settings("CommControl").SetString("List all ports", "00");
    Settings("CommControl").SetString("Repeat time", "250");
    Settings("Settings").SetString("No question save document", "no");
    Settings("Settings").SetString("Edit allowed in document", "No");
    Settings("Settings").SetString("Max document size", "lots");
    Settings("Colors").SetDword("TextInfo", 0x00FF00);
    CTrzApp app(services_);
    Start(app);
    EXPECT_TRUE(app.shared.listAllPorts) << "anything but \"0\"";
    EXPECT_EQ(app.capture.repeatTime, 250);
    EXPECT_TRUE(app.documentFlags.noQuestionSaveDocument) << "anything but \"No\"";
    EXPECT_FALSE(app.documentFlags.editAllowed);
    EXPECT_FALSE(app.documentFlags.deleteAllowed);
    EXPECT_EQ(app.shared.maxDocumentSize, 0);
    EXPECT_EQ(app.colours.textInfo, 0x00FF00u);
    EXPECT_EQ(app.colours.textRecived, 0x0000FFu);
    EXPECT_EQ(app.GetMainFrame()->WorkspacePath(), "untitled.trz");
    EXPECT_TRUE(app.GetMainFrame()->IsWorkspaceUntitled());

    CTrzDoc* doc = app.OnFileNew();
    const std::uint8_t byte = 'A';
    EXPECT_FALSE(doc->AddData(&byte, 0, 0, 0, 1)) << "a limit of 0 refuses every byte";
}

TEST_F(AppStart, TheClipboardFormatsAreRegisteredByName)
{
    CTrzApp app(services_);
    Start(app);
    EXPECT_EQ(platform::mfc::ClipboardFormatName(app.clipboardFormats.hexData), "CF_TRZ_HEX_DATA");
    EXPECT_EQ(platform::mfc::ClipboardFormatName(app.clipboardFormats.dataItem), "CF_TRZ_DATA_ITEM");
    EXPECT_EQ(platform::mfc::ClipboardFormatName(app.clipboardFormats.groupItem), "CF_TRZ_GROUP_ITEM");
}

TEST_F(AppStart, ACaptureFileThatIsOpenIsActivatedNotLoadedAgain)
{
    const std::string path = config_.file("capture.hex");
    testing_support::writeFile(path, std::string("\x00\x41\x01\x42", 4));
    CTrzApp app(services_);
    Start(app, {"TRZ", path});
    CTrzDoc* first = app.GetMainFrame()->GetActiveCaptureDoc();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPathName(), path);
    EXPECT_EQ(first->GetData().GetCount(), 2);

    app.OnFileNew();
    EXPECT_NE(app.GetMainFrame()->GetActiveCaptureDoc(), first);
    EXPECT_EQ(app.OpenCaptureFile(path), first);
    EXPECT_EQ(app.GetMainFrame()->GetActiveCaptureDoc(), first);
    EXPECT_EQ(first->GetData().GetCount(), 2);
    EXPECT_EQ(app.GetDocTemplate()->GetDocuments().size(), 2u);
    EXPECT_EQ(app.OpenCaptureFile(""), nullptr);
}

// A capture file named on the command line is read under the user's "Max
// document size", as a file opened later is: a smaller limit cuts it and
// says so, a larger one keeps what the default limit would have cut.
TEST_F(AppStart, ACaptureFileOnTheCommandLineIsReadUnderTheUsersDocumentSize)
{
    const struct {
        const char* limit;
        std::int32_t bytes;
        std::int32_t kept;
    } cases[] = {
        {"1000", 1500, 1000},
        {"3000000", 2000100, 2000100},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        Settings("Settings").SetString("Max document size", c.limit);
        std::string file(2 * static_cast<std::size_t>(c.bytes), '\0');
        for (std::size_t i = 1; i < file.size(); i += 2)
            file[i] = static_cast<char>('A' + i / 2 % 26);
        const std::string path = config_.file("line.hex");
        testing_support::writeFile(path, file);
        CTrzApp app(services_);
        Start(app, {"TRZ", path});
        const CTrzDoc* doc = app.GetMainFrame()->GetActiveCaptureDoc();
        ASSERT_NE(doc, nullptr) << c.limit;
        EXPECT_EQ(doc->GetData().GetCount(), c.kept) << c.limit;
        const std::vector<std::string> told = dialogs.messages();
        EXPECT_EQ(std::count_if(told.begin(), told.end(),
                                [](const std::string& text) { return text.starts_with("Document buffer is full."); }),
                  c.kept < c.bytes ? 1 : 0)
            << c.limit << ": " << testing::PrintToString(told);
    }
}

TEST_F(AppStart, FileOpenAsksForAnExistingHexFileAndOpensIt)
{
    const std::string path = config_.file("picked.hex");
    testing_support::writeFile(path, std::string("\x00\x41\x01\x42", 4));
    CTrzApp app(services_);
    Start(app);
    // Ending the message loop closed the frame, which asked where the new
    // send tree should go.
    const std::size_t before = dialogs_.fileRequests().size();
    dialogs_.answerNextFile(path);
    EXPECT_TRUE(app.RouteCommand(platform::mfc::ID_FILE_OPEN));
    ASSERT_EQ(dialogs_.fileRequests().size(), before + 1);
    const platform::mfc::FileDialogRequest request = dialogs_.fileRequests()[before];
    EXPECT_EQ(request.defaultExtension, "hex");
    EXPECT_EQ(request.initialName, "*.hex");
    EXPECT_TRUE(request.mustExist);
    EXPECT_EQ(request.filter, "Hex file (*.hex)||");
    CTrzDoc* doc = app.GetMainFrame()->GetActiveCaptureDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetData().GetCount(), 2);
}

TEST_F(AppStart, TheWorkspaceIsTheSettingElseTheTestFileBesideTheProgramElseANewOne)
{
    testing_support::TempDir programDir;
    testing_support::TempDir emptyDir;
    testing_support::writeFile(programDir.file("Test.trz"), "[TRZ]\n[2.00]\n");
    EXPECT_EQ(StartWorkspacePath("/srv/line.trz", programDir.path()), "/srv/line.trz");
    EXPECT_EQ(StartWorkspacePath("", programDir.path()), programDir.file("Test.trz"));
    EXPECT_EQ(StartWorkspacePath("", emptyDir.path()), "");
    EXPECT_EQ(StartWorkspacePath("", ""), "");

    // The program itself, with no Test.trz beside it.
    const struct {
        const char* name;
        const char* setting;
        bool testFileHere;
        std::string path;
        bool isNew;
        bool loaded;
    } cases[] = {
        {"nothing", nullptr, false, "untitled.trz", true, false},
        // Read from beside the program, so looked for there, not here.
        {"Test.trz in the current folder only", nullptr, true, "untitled.trz", true, false},
        {"the setting", "line.trz", true, "line.trz", false, true},
    };
    const auto previousFolder = std::filesystem::current_path();
    for (const auto& c : cases) {
        testing_support::TempDir here;
        std::filesystem::current_path(here.path());
        if (c.testFileHere) {
            testing_support::writeFile(here.file("Test.trz"), "[TRZ]\n[2.00]\n");
            testing_support::writeFile(here.file("line.trz"), "[TRZ]\n[2.00]\n");
        }
        if (c.setting)
            Settings("Settings").SetString("Workspace file", c.setting);
        RecordingServices services;
        {
            CTrzApp app(services);
            Start(app);
            EXPECT_EQ(app.GetMainFrame()->WorkspacePath(), c.path) << c.name;
            EXPECT_EQ(app.GetMainFrame()->IsWorkspaceUntitled(), c.isNew) << c.name;
            EXPECT_EQ(app.GetMainFrame()->IsWorkspaceLoaded(), c.loaded) << c.name;
        }
        std::filesystem::current_path(previousFolder);
    }
}

TEST_F(AppStart, ConnectIsOfferedThroughTheCommandChain)
{
    CTrzApp app(services_);
    Start(app);
    const platform::mfc::CCmdUI connect = app.UpdateCommand(ID_CONNECT);
    ASSERT_TRUE(connect.text().has_value());
    EXPECT_EQ(*connect.text(), "&Connect\tF4");
    EXPECT_EQ(connect.checked(), std::optional<bool>(false));
    EXPECT_EQ(connect.enabled(), std::optional<bool>(true));
}

TEST_F(AppStart, ClosingTheWindowAsksForChangesFirstAndCancelKeepsItOpen)
{
    CTrzApp app(services_);
    Start(app);
    // The end of the message loop closed the window; it shows again.
    app.GetMainFrame()->show();
    const std::size_t before = dialogs_.messages().size();
    const std::uint8_t byte = 'A';
    app.GetMainFrame()->GetActiveCaptureDoc()->AddData(&byte, 0, 0, 0, 1);
    dialogs_.answerNextMessage(platform::mfc::IDCANCEL);
    EXPECT_FALSE(app.GetMainFrame()->close());
    EXPECT_TRUE(app.GetMainFrame()->isVisible());
    dialogs_.answerNextMessage(platform::mfc::IDNO);
    EXPECT_TRUE(app.GetMainFrame()->close());
    const std::vector<std::string> messages = dialogs_.messages();
    const std::vector<std::string> asked(messages.begin() + static_cast<std::ptrdiff_t>(before), messages.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"Save changes to Untitled1?", "Save changes to Untitled1?"}));
}

// A capture file named on the command line that is missing, or a folder
// (whatever its name ends in), is said in a box, and the start fails.
TEST_F(AppStart, AShellFileThatCannotBeReadFailsTheStart)
{
    const std::string folder = config_.file("captures");
    const std::string hexFolder = config_.file("north.hex");
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(hexFolder);
    const struct {
        std::string path;
        std::string said;
    } cases[] = {
        {config_.file("absent.hex"), "No such file or directory\n" + config_.file("absent.hex")},
        {folder, "Is a directory, not a capture file\n" + folder},
        {folder + "/", "Is a directory, not a capture file\n" + folder + "/"},
        {hexFolder, "Is a directory, not a capture file\n" + hexFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::size_t before = dialogs_.messages().size();
        CTrzApp app(services_);
        EXPECT_NE(Start(app, {"TRZ", c.path}), 0);
        EXPECT_TRUE(app.GetDocTemplate()->GetDocuments().empty());
        const std::vector<std::string> messages = dialogs_.messages();
        EXPECT_EQ(std::vector<std::string>(messages.begin() + static_cast<std::ptrdiff_t>(before), messages.end()),
                  std::vector<std::string>{c.said});
    }
}

TEST_F(AppStart, AMonitorTypeWhoseDriverIsMissingIsSerialOnceTheWindowExists)
{
    const struct {
        std::uint32_t stored;
        MonitorDevices devices;
        int type;
    } cases[] = {
        {2, {false, true}, 0}, {2, {true, false}, 2}, {3, {true, false}, 0},
        {3, {false, true}, 3}, {4, {true, false}, 0}, {1, {false, false}, 1},
    };
    for (const auto& c : cases) {
        Settings("Settings").SetDword("Type", c.stored);
        services_.devices = c.devices;
        CTrzApp app(services_);
        Start(app);
        EXPECT_EQ(CTrzApp::Options()->GetValue(OPTION_TYPE), c.type) << "stored " << c.stored;
    }
}

// A view that only notes the hints it is given.
struct HintLog : platform::mfc::CView {
    void OnUpdate(platform::mfc::CView*, int hint) override { hints.push_back(hint); }
    std::vector<int> hints;
};

TEST_F(AppStart, ClosingTheConnectedDocumentsWindowDisconnectsAndLeavesTheOthers)
{
    CTrzDoc* connected = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartConnected(connected));
    CMainFrame& frame = *app_->GetMainFrame();
    EXPECT_EQ(frame.ChildFrameOf(*connected)->windowTitle().toStdString(), "Untitled1 (Connected)");
    EXPECT_EQ(frame.StatusLamp(0)->CurrentLook(), CButtonEx::Look::Unlit) << "lamps work while a serial line is up";

    // What the line brings reaches the views at the frame's 370 ms tick.
    HintLog views;
    connected->AddView(&views);
    const int peer = ::open(line_->b().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::write(peer, "AB", 2), 2);
    EXPECT_TRUE(testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        return std::count(views.hints.begin(), views.hints.end(), int(CTrzDoc::HINT_NEW_DATA)) > 0;
    }));
    EXPECT_EQ(connected->GetData().GetCount(), 2);
    EXPECT_EQ(frame.ChildFrameOf(*connected)->GetActiveView()->Caret(), (CTrzView::Position{0, 2}))
        << "the view follows the new data";
    ::close(peer);

    CTrzDoc* other = app_->OnFileNew();
    ASSERT_NE(other, nullptr);

    dialogs_.answerNextMessage(platform::mfc::IDNO);
    frame.ChildFrameOf(*connected)->close();
    EXPECT_FALSE(app_->GetConnection()->Engine().IsConnected());
    EXPECT_EQ(app_->GetDocTemplate()->GetDocuments(), std::vector<platform::mfc::CDocument*>{other});
    EXPECT_EQ(frame.GetActiveCaptureDoc(), other);
    EXPECT_EQ(frame.StatusLamp(0)->CurrentLook(), CButtonEx::Look::Disabled);
}

// Starts the monitor driver's host with the environment as it stands and
// waits until it publishes COM<com> under runtime and takes requests.
void StartMonitorHost(testing_support::ChildProcess& host, const std::string& runtime, int com)
{
    const std::string program = testing_support::BinaryDir() + "/bin/drivers/trzmon";
    const char* argv[] = {program.c_str(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    host = pid;
    ASSERT_TRUE(testing_support::waitFor([&] {
        return std::filesystem::is_symlink(runtime + "/trz/COM" + std::to_string(com)) &&
               platform::devices::Device::Open("TrzMon").valid();
    }));
}

// A loopback port of the kind that was free a moment ago.
std::uint16_t FreePort(int type)
{
    const int probe = ::socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(probe);
    return ntohs(address.sin_port);
}

sockaddr_in Loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Whether a program may take the serial device now, as TRZ takes it.
bool SerialDeviceFree(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// The command of the File menu that shows now, found by its text.
QAction* FileMenuCommand(CMainFrame& frame, const QString& text)
{
    frame.OnIdle();
    for (QAction* top : frame.menuBar()->actions())
        if (top->isVisible() && top->menu()) {
            for (QAction* action : top->menu()->actions())
                if (action->text() == text)
                    return action;
            return nullptr;
        }
    return nullptr;
}

// The document the line fills is closed, as the user closes it, while the
// far end sends: whichever way it is closed and whatever the line, its
// capture ends and the line is let go (the serial port free for another
// program, a server port that refuses, a client link closed at the far end,
// a UDP port free, the monitor stopped); the state pane and Communication
// say so. Nothing goes on being read into no document.
TEST_F(AppStart, ClosingTheCapturingDocumentEndsItsCaptureAndLetsTheLineGo)
{
    line_.emplace();
    testing_support::PtyPair monitored;
    ASSERT_TRUE(line_->ok() && monitored.ok());
    testing_support::TempDir runtime;
    testing_support::RuntimeSweep sweep(runtime.path());
    std::vector<std::unique_ptr<testing_support::ScopedEnv>> env;
    env.push_back(std::make_unique<testing_support::ScopedEnv>("XDG_RUNTIME_DIR", runtime.path()));
    testing_support::MapOnlyPorts(env, {{1, line_->a()}, {2, monitored.a()}});
    testing_support::ChildProcess host;
    ASSERT_NO_FATAL_FAILURE(StartMonitorHost(host, runtime.path(), 2));
    services_.devices = {true, false};
    app_.emplace(services_);
    Start(*app_);
    CMainFrame& frame = *app_->GetMainFrame();
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, 10000));
    CaptureEngine& engine = app_->GetConnection()->Engine();
    COptions& options = *CTrzApp::Options();
    const auto closeAll = [&] {
        for (platform::mfc::CDocument* left : app_->GetDocTemplate()->GetDocuments())
            app_->GetDocTemplate()->CloseDocument(left);
    };
    closeAll();

    // The far end of each kind of line: its socket or device, kept here.
    int far = -1;
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in listening = Loopback(FreePort(SOCK_STREAM));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&listening), sizeof listening), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    const std::uint16_t serverPort = FreePort(SOCK_STREAM);
    const std::uint16_t udpPort = FreePort(SOCK_DGRAM);
    const auto ethernet = [&](const char* protocol, const char* side, std::uint16_t local) {
        options.SetValue(OPTION_TYPE, TYPE_ETHERNET);
        options.SetValueText(OPTION_PROTOCOL, protocol);
        options.SetValueText(OPTION_SERVER_CLIENT, side);
        options.SetValueText(OPTION_IP_ADDRESS, "127.0.0.1");
        options.SetValueText(OPTION_LOCAL_PORT_NUMBER, std::to_string(local));
        options.SetValueText(OPTION_REMOTE_PORT_NUMBER, std::to_string(ntohs(listening.sin_port)));
    };
    const auto serveUntil = [](const std::function<bool()>& cond) {
        return testing_support::waitFor([&] {
            QCoreApplication::processEvents();
            return cond();
        });
    };
    struct Line {
        const char* name;
        std::function<void()> choose;
        // The far end takes its part once the analyzer is connected.
        std::function<void()> join;
        std::function<bool()> letGo;
        const char* stateAfter;
    };
    const Line lines[] = {
        {"serial",
         [&] {
             options.SetValue(OPTION_TYPE, TYPE_SERIAL);
             options.SetValueText(OPTION_PORT, "COM1");
         },
         [&] {
             EXPECT_FALSE(SerialDeviceFree(line_->a())) << "held while the capture runs";
             far = testing_support::OpenRawPeer(line_->b());
         },
         [&] { return SerialDeviceFree(line_->a()); }, "Disconnected"},
        {"TCP server", [&] { ethernet("TCP", "Server", serverPort); },
         [&] {
             far = ::socket(AF_INET, SOCK_STREAM, 0);
             const sockaddr_in server = Loopback(serverPort);
             ASSERT_EQ(::connect(far, reinterpret_cast<const sockaddr*>(&server), sizeof server), 0);
             ASSERT_TRUE(serveUntil([&] { return engine.ClientCount() == 1; }));
         },
         [&] {
             const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
             const sockaddr_in server = Loopback(serverPort);
             const bool refused = ::connect(probe, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0 &&
                                  errno == ECONNREFUSED;
             ::close(probe);
             return refused;
         },
         "Disconnected"},
        {"TCP client", [&] { ethernet("TCP", "Client", 0); },
         [&] {
             ASSERT_TRUE(serveUntil([&] { return (far = ::accept(listener, nullptr, nullptr)) >= 0; }));
         },
         [&] {
             char byte = 0;
             return ::recv(far, &byte, 1, MSG_DONTWAIT) == 0;
         },
         "Disconnected"},
        {"UDP", [&] { ethernet("UDP", "Server", udpPort); },
         [&] {
             far = ::socket(AF_INET, SOCK_DGRAM, 0);
             const sockaddr_in local = Loopback(udpPort);
             ASSERT_EQ(::connect(far, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
         },
         [&] {
             const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
             const sockaddr_in local = Loopback(udpPort);
             const bool bound = ::bind(probe, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
             ::close(probe);
             return bound;
         },
         "Closed"},
        {"serial monitor",
         [&] {
             options.SetValue(OPTION_TYPE, TYPE_MONITOR);
             options.SetValueText(OPTION_PORT, "COM2");
         },
         [&] { far = ::open((runtime.path() + "/trz/COM2").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK); },
         [&] { return !engine.IsMonitoring(); }, "Disconnected"},
    };
    const struct {
        const char* name;
        std::function<void(CChildFrame&)> close;
    } ways[] = {
        {"File > Close", [&](CChildFrame&) { FileMenuCommand(frame, "&Close")->trigger(); }},
        {"its close button", [](CChildFrame& child) { child.close(); }},
        {"Ctrl+F4",
         [](CChildFrame& child) { QTest::keyClick(child.GetActiveView(), Qt::Key_F4, Qt::ControlModifier); }},
    };
    for (const Line& line : lines) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(line.name) + ", closed by " + way.name);
            line.choose();
            // A second view of the document beside its window's.
            HintLog secondView;
            CTrzDoc* document = app_->OnFileNew();
            ASSERT_NE(document, nullptr);
            document->AddView(&secondView);
            ASSERT_TRUE(app_->RouteCommand(ID_CONNECT));
            ASSERT_TRUE(engine.IsConnected()) << testing::PrintToString(frame.StatusLines());
            ASSERT_NO_FATAL_FAILURE(line.join());
            ASSERT_GE(far, 0);
            ASSERT_EQ(WriteWhenLetIn(far, "ABC", 3), 3);
            ASSERT_TRUE(serveUntil([&] { return document->GetData().GetCount() >= 3; }));
            CChildFrame* child = frame.ChildFrameOf(*document);
            child->GetActiveView()->setFocus();

            const std::string title = document->GetTitle();
            const std::size_t asked = dialogs_.messages().size();
            dialogs_.answerNextMessage(platform::mfc::IDNO);
            way.close(*child);
            QCoreApplication::processEvents();
            ASSERT_EQ(dialogs_.messages().size(), asked + 1);
            EXPECT_EQ(dialogs_.messages().back(), "Save changes to " + title + "?");
            EXPECT_TRUE(app_->GetDocTemplate()->GetDocuments().empty()) << "the document is closed";
            EXPECT_FALSE(engine.IsConnected());
            frame.OnIdle();
            EXPECT_EQ(frame.StatusBar()->ShownText(CMainFrame::PANE_STATE).toStdString(), line.stateAfter);
            EXPECT_EQ(app_->UpdateCommand(ID_CONNECT).text().value_or(""), "&Connect\tF4");
            EXPECT_TRUE(serveUntil(line.letGo)) << "the line is let go";
            ::close(far);
            far = -1;
            // A capture that went on regardless ends here, so that the next
            // case starts from no connection.
            if (engine.IsConnected())
                app_->RouteCommand(ID_CONNECT);
            closeAll();
        }
    }
    ::close(listener);

    // Closing another document leaves the capture as it is; Cancel to the
    // question on closing the capturing one keeps that document, whose
    // capture ended before it was asked, with every byte the line brought.
    lines[0].choose();
    CTrzDoc* capture = app_->OnFileNew();
    ASSERT_TRUE(app_->RouteCommand(ID_CONNECT));
    far = testing_support::OpenRawPeer(line_->b());
    ASSERT_GE(far, 0);
    app_->OnFileNew();
    FileMenuCommand(frame, "&Close")->trigger();
    EXPECT_EQ(app_->GetDocTemplate()->GetDocuments(), std::vector<platform::mfc::CDocument*>{capture});
    ASSERT_TRUE(engine.IsConnected());
    ASSERT_EQ(::write(far, "DEF", 3), 3);
    EXPECT_TRUE(serveUntil([&] { return capture->GetData().GetCount() == 3; }));

    dialogs_.answerNextMessage(platform::mfc::IDCANCEL);
    FileMenuCommand(frame, "&Close")->trigger();
    EXPECT_EQ(app_->GetDocTemplate()->GetDocuments(), std::vector<platform::mfc::CDocument*>{capture});
    EXPECT_FALSE(engine.IsConnected());
    EXPECT_EQ(frame.ChildFrameOf(*capture)->windowTitle().toStdString(), capture->GetTitle() + " *");
    EXPECT_EQ(capture->GetData().GetCount(), 3);
    ::close(far);
    app_.reset();
}

// Notes, at each message box the program shows, whether its line was still
// held then; the dialogs it found give the answers.
class LineHeldAtEachBox final : public platform::mfc::Dialogs {
public:
    explicit LineHeldAtEachBox(std::function<bool()> held)
        : held_(std::move(held)), previous_(&platform::mfc::CurrentDialogs())
    {
        platform::mfc::SetDialogs(this);
    }
    ~LineHeldAtEachBox() override { platform::mfc::SetDialogs(previous_); }
    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override
    {
        heldAtBox.push_back(held_());
        return previous_->MessageBox(text, caption, type);
    }
    std::optional<std::string> OpenFile(const platform::mfc::FileDialogRequest& request) override
    {
        return previous_->OpenFile(request);
    }
    std::optional<std::string> SaveFile(const platform::mfc::FileDialogRequest& request) override
    {
        return previous_->SaveFile(request);
    }
    std::vector<bool> heldAtBox;

private:
    std::function<bool()> held_;
    platform::mfc::Dialogs* previous_;
};

// File > Exit while the line fills a document: its capture ends and the
// port is let go before the program asks whether to save it, as File >
// Close does, and the file saved holds what the line brought.
TEST_F(AppStart, FileExitEndsTheCaptureBeforeAskingToSaveTheDocumentItFills)
{
    CTrzDoc* document = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartConnected(document));
    CMainFrame& frame = *app_->GetMainFrame();
    frame.show();
    const int far = testing_support::OpenRawPeer(line_->b());
    ASSERT_GE(far, 0);
    const auto closeFar = qScopeGuard([far] { ::close(far); });
    ASSERT_EQ(::write(far, "ABC", 3), 3);
    ASSERT_TRUE(testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        return document->GetData().GetCount() == 3;
    })) << document->GetData().GetCount();

    // The new send tree is saved first, then the capture.
    const std::string kept = config_.file("kept.hex");
    dialogs_.answerNextFile(config_.file("messages.trz"));
    dialogs_.answerNextMessage(platform::mfc::IDYES);
    dialogs_.answerNextFile(kept);
    const std::size_t asked = dialogs_.messages().size();
    {
        LineHeldAtEachBox line([&] { return app_->GetConnection()->Engine().IsConnected() || !SerialDeviceFree(line_->a()); });
        QAction* exit = FileMenuCommand(frame, "E&xit");
        ASSERT_NE(exit, nullptr);
        exit->trigger();
        EXPECT_EQ(line.heldAtBox, std::vector<bool>{false}) << "the line was still held when the program asked";
    }
    EXPECT_FALSE(frame.isVisible());
    ASSERT_EQ(dialogs_.messages().size(), asked + 1);
    EXPECT_EQ(dialogs_.messages().back(), "Save changes to Untitled1?");
    EXPECT_EQ(testing_support::readFile(kept), std::string("\0A\0B\0C", 6));
}

// Peak resident memory of the process so far, in kilobytes.
long PeakKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(AppStart, ACaptureWithARowForEveryByteOpensAtItsFirstScreen)
{
    // Directions alternate at every byte, and the rows break at every
    // change of direction.
    constexpr int kBytes = 2000000;
    std::string file(2 * kBytes, '\0');
    for (int i = 0; i < kBytes; ++i) {
        file[2 * i] = static_cast<char>(i % 2);
        file[2 * i + 1] = static_cast<char>(i);
    }
    const std::string path = config_.file("every-byte.hex");
    testing_support::writeFile(path, file);
    file.clear();
    file.shrink_to_fit();
    CTrzApp app(services_);
    Start(app);
    ASSERT_EQ(CTrzApp::Options()->GetValue(OPTION_BREAK), BREAK_DIRECTION_CHANGE);
    CMainFrame& frame = *app.GetMainFrame();
    frame.show();

    const long before = PeakKilobytes();
    dialogs_.answerNextFile(path);
    ASSERT_TRUE(app.RouteCommand(platform::mfc::ID_FILE_OPEN));
    CTrzDoc* doc = frame.GetActiveCaptureDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetData().GetCount(), kBytes);
    EXPECT_EQ(doc->GetData().GetRowCount(), kBytes);
    CTrzRecView* view = frame.ChildFrameOf(*doc)->GetActiveView();
    EXPECT_EQ(view->Caret(), (CTrzView::Position{0, 0}));
    EXPECT_EQ(view->ScrollY(), 0);
    EXPECT_FALSE(view->grab().isNull());
    // The store and its row index; the view adds nothing for each row.
    EXPECT_LT(PeakKilobytes() - before, 400L * 1024);

    EXPECT_TRUE(view->KeyDown(Qt::Key_End, Qt::ControlModifier));
    EXPECT_EQ(view->Caret(), (CTrzView::Position{kBytes - 1, 1}));
    EXPECT_TRUE(view->viewport()->rect().contains(view->CaretRect()))
        << "the last row is in sight";
}

// Modbus RTU's checksum, written out here apart from the plug-in's.
std::vector<std::uint8_t> WithModbusCrc(std::vector<std::uint8_t> frame)
{
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : frame) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? std::uint16_t(crc >> 1 ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    frame.push_back(std::uint8_t(crc));
    frame.push_back(std::uint8_t(crc >> 8));
    return frame;
}

TEST_F(AppStart, ABoundInlineFilterAnswersOnTheLineAndShowsWhatItChooses)
{
    ASSERT_NO_FATAL_FAILURE(StartWithInlineFilter("Modbus RTU Slave", "Station ID", "5"));
    CTrzDoc* document = nullptr;
    ASSERT_NO_FATAL_FAILURE(ConnectActiveDocument(*app_, document));
    EXPECT_EQ(app_->GetConnection()->InlineFilters().BoundName(), "Modbus RTU Slave");

    const int peer = testing_support::OpenRawPeer(line_->b());
    ASSERT_GE(peer, 0);
    const auto request = WithModbusCrc({5, 6, 0, 1, 0x12, 0x34});
    ASSERT_EQ(::write(peer, request.data(), request.size()), ssize_t(request.size()));
    std::vector<std::uint8_t> reply;
    EXPECT_TRUE(testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        std::uint8_t buffer[64];
        const ssize_t n = ::read(peer, buffer, sizeof buffer);
        if (n > 0)
            reply.insert(reply.end(), buffer, buffer + n);
        return reply.size() >= request.size();
    }));
    ::close(peer);
    EXPECT_EQ(reply, request);  // a register write is answered by its echo
    // "Show data" 0: the request as received and the reply as sent.
    EXPECT_EQ(document->GetData().GetCount(), std::int32_t(2 * request.size()));
    ASSERT_TRUE(app_->RouteCommand(ID_CONNECT));
    EXPECT_TRUE(app_->GetConnection()->InlineFilters().IsBound()) << "the filter stays bound after the connection";
}


// Not an independent check: the frames are built by hand from the protocol's
// layout here, and only the analyzer's slave answers them.
TEST_F(AppStart, TheComliSlaveAnswersThroughTheEngine)
{
    ASSERT_NO_FATAL_FAILURE(StartWithInlineFilter("Comli Slave/Decoder/Master", "Show data", "2"));
    ASSERT_TRUE(app_->RouteCommand(ID_CONNECT));
    ASSERT_TRUE(app_->GetConnection()->Engine().IsConnected());
    const int peer = testing_support::OpenRawPeer(line_->b());
    ASSERT_GE(peer, 0);
    const auto exchange = [&](const std::string& body, std::size_t replyLength) {
        std::string frame = "\x02" + body + "\x03";
        std::uint8_t bcc = 0;
        for (std::size_t i = 1; i < frame.size(); ++i)
            bcc ^= std::uint8_t(frame[i]);
        frame += char(bcc);
        EXPECT_EQ(::write(peer, frame.data(), frame.size()), ssize_t(frame.size()));
        std::string reply;
        testing_support::waitFor([&] {
            QCoreApplication::processEvents();
            char buffer[64];
            const ssize_t n = ::read(peer, buffer, sizeof buffer);
            if (n > 0)
                reply.append(buffer, std::size_t(n));
            return reply.size() >= replyLength;
        });
        return reply;
    };
    // Write R1 = 0x8001 (bits reversed on the line: 0x01 0x80), then read it.
    const std::string ack = exchange(std::string("010") + "04010" "02" "\x01\x80", 8);
    EXPECT_EQ(ack.substr(0, 6), "\x02" "000" "1\x06");
    const std::string words = exchange("01124010" "02", 15);
    EXPECT_EQ(words.substr(0, 13), std::string("\x02" "00" "1" "0" "4010" "02" "\x01\x80", 13));
    ::close(peer);
    // "Show data" 2: the document stays empty.
    EXPECT_EQ(app_->GetMainFrame()->GetActiveCaptureDoc()->GetData().GetCount(), 0);
}

TEST_F(AppStart, TerminalTypingPutsTheKeysOnTheLineAndShowsThemOnce)
{
    CTrzDoc* document = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartConnected(document));
    CMainFrame& frame = *app_->GetMainFrame();
    const int peer = testing_support::OpenRawPeer(line_->b());
    ASSERT_GE(peer, 0);

    app_->capture.terminalMode = true;
    CTrzRecView* view = frame.ChildFrameOf(*document)->GetActiveView();
    for (const char key : std::string("AT\r")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(key)));
        QCoreApplication::sendEvent(view, &press);
    }
    std::string received;
    EXPECT_TRUE(testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        char buffer[64];
        const ssize_t n = ::read(peer, buffer, sizeof buffer);
        if (n > 0)
            received.append(buffer, static_cast<std::size_t>(n));
        return received.size() >= 3 && document->GetData().GetCount() >= 3;
    }));
    ::close(peer);
    EXPECT_EQ(received, "AT\r");
    // The writer shows what it put on the line; the view does not add it again.
    EXPECT_EQ(document->GetData().GetCount(), 3);
    std::uint8_t byte = 0;
    DataAttr attribute = 0;
    ASSERT_TRUE(document->GetData().GetByte(0, byte, attribute));
    EXPECT_EQ(byte, 'A');
    EXPECT_EQ(attribute, ATTR_SENT);
    ASSERT_TRUE(app_->RouteCommand(ID_CONNECT));
}

// A TCP server with no client: what is typed in terminal mode goes to
// nobody, so nothing shows as sent and the Status/Error list says so, once;
// a client that connects then gets what is typed, shown as sent. Once that
// client has left, the server is without one again: the same, said again.
TEST_F(AppStart, TypingToATcpServerWithoutAClientSaysSoAndShowsNothingAsSent)
{
    app_.emplace(services_);
    Start(*app_);
    // A port free a moment ago.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
    ::close(probe);
    COptions& options = *CTrzApp::Options();
    options.SetValue(OPTION_TYPE, TYPE_ETHERNET);
    options.SetValueText(OPTION_PROTOCOL, "TCP");
    options.SetValueText(OPTION_SERVER_CLIENT, "Server");
    options.SetValueText(OPTION_LOCAL_PORT_NUMBER, std::to_string(ntohs(address.sin_port)));
    CTrzDoc* document = nullptr;
    ASSERT_NO_FATAL_FAILURE(ConnectActiveDocument(*app_, document));
    CMainFrame& frame = *app_->GetMainFrame();
    app_->capture.terminalMode = true;
    CTrzRecView* view = frame.ChildFrameOf(*document)->GetActiveView();
    const auto type = [&](const std::string& keys) {
        for (const char key : keys) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(key)));
            QCoreApplication::sendEvent(view, &press);
        }
    };
    const std::string noClient = "Error    -   No client is connected: nothing was sent.";
    const auto said = [&] {
        const auto lines = frame.StatusLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.ends_with(noClient); });
    };
    type("NOCLIENT");
    QCoreApplication::processEvents();
    EXPECT_EQ(document->GetData().GetCount(), 0);
    EXPECT_EQ(said(), 1) << testing::PrintToString(frame.StatusLines());

    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        return app_->GetConnection()->Engine().ClientCount() == 1;
    }));
    // What a client is sent, up to the byte typed last.
    const auto receivedBy = [&](int peer, char last) {
        std::string received;
        EXPECT_TRUE(testing_support::waitFor([&] {
            QCoreApplication::processEvents();
            char buffer[64];
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                received.append(buffer, static_cast<std::size_t>(n));
            return received.find(last) != std::string::npos;
        })) << received;
        return received;
    };
    type("X");
    EXPECT_EQ(receivedBy(client, 'X'), "X");
    EXPECT_EQ(document->GetData().GetCount(), 1);

    // The client leaves: the server is without one again, and says so again.
    ::close(client);
    ASSERT_TRUE(testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        return app_->GetConnection()->Engine().ClientCount() == 0;
    }));
    type("LEFT");
    QCoreApplication::processEvents();
    EXPECT_EQ(said(), 2) << testing::PrintToString(frame.StatusLines());
    type("AGAIN");
    QCoreApplication::processEvents();
    EXPECT_EQ(said(), 2) << "once until a client comes";
    EXPECT_EQ(document->GetData().GetCount(), 1) << "nothing shows as sent";

    // What was typed meanwhile went nowhere: the next client gets only what
    // is typed after it came.
    const int next = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(next, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        return app_->GetConnection()->Engine().ClientCount() == 1;
    }));
    type("Y");
    EXPECT_EQ(receivedBy(next, 'Y'), "Y");
    EXPECT_EQ(document->GetData().GetCount(), 2);

    // It leaves too, the keys typed then are said to go nowhere, and the
    // line is disconnected and connected again (F4, F4): the new session
    // says so again for what is typed before its first client comes.
    ::close(next);
    ASSERT_TRUE(testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        return app_->GetConnection()->Engine().ClientCount() == 0;
    }));
    type("GONE");
    EXPECT_EQ(said(), 3) << testing::PrintToString(frame.StatusLines());
    ASSERT_TRUE(app_->RouteCommand(ID_CONNECT));
    ASSERT_FALSE(app_->GetConnection()->Engine().IsConnected());
    ASSERT_TRUE(app_->RouteCommand(ID_CONNECT));
    ASSERT_TRUE(app_->GetConnection()->Engine().IsConnected()) << testing::PrintToString(frame.StatusLines());
    type("NEW");
    QCoreApplication::processEvents();
    EXPECT_EQ(said(), 4) << "the next session dropped what was typed without a word: "
                         << testing::PrintToString(frame.StatusLines());
    const int again = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(again, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        return app_->GetConnection()->Engine().ClientCount() == 1;
    }));
    type("Z");
    EXPECT_EQ(receivedBy(again, 'Z'), "Z");
    EXPECT_EQ(document->GetData().GetCount(), 3);
    ::close(again);
    ASSERT_TRUE(app_->RouteCommand(ID_CONNECT));
}

// The monitor host is restarted while the window monitors a port through it:
// the connection ends as one whose line went away does, with one line in the
// Status/Error list and no message box, and the next Connect works.
TEST_F(AppStart, AMonitorHostRestartedWhileConnectedEndsTheConnectionWithOneLine)
{
    testing_support::PtyPair line;
    ASSERT_TRUE(line.ok());
    testing_support::TempDir runtime;
    testing_support::RuntimeSweep sweep(runtime.path());
    std::vector<std::unique_ptr<testing_support::ScopedEnv>> env;
    env.push_back(std::make_unique<testing_support::ScopedEnv>("XDG_RUNTIME_DIR", runtime.path()));
    testing_support::MapOnlyPorts(env, {{1, line.a()}});
    testing_support::ChildProcess host;
    const auto startHost = [&] { StartMonitorHost(host, runtime.path(), 1); };
    ASSERT_NO_FATAL_FAILURE(startHost());
    services_.devices = {true, false};
    Settings("Settings").SetDword("Type", TYPE_MONITOR);
    app_.emplace(services_);
    Start(*app_);
    CTrzApp::Options()->SetValueText(OPTION_PORT, "COM1");
    CTrzDoc* document = nullptr;
    ASSERT_NO_FATAL_FAILURE(ConnectActiveDocument(*app_, document));
    CMainFrame& frame = *app_->GetMainFrame();
    EXPECT_EQ(frame.ChildFrameOf(*document)->windowTitle().toStdString(), "Untitled1 (Connected)");
    const auto before = frame.StatusLines().size();

    ASSERT_TRUE(host.Stop());
    ASSERT_NO_FATAL_FAILURE(startHost());
    EXPECT_TRUE(testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        return !app_->GetConnection()->Engine().IsConnected();
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.ChildFrameOf(*document)->windowTitle().toStdString(), "Untitled1");
    const auto lines = frame.StatusLines();
    ASSERT_EQ(lines.size(), before + 1) << testing::PrintToString(lines);
    EXPECT_TRUE(lines.back().ends_with("Program error   -   Couldn't access device driver. Broken pipe")) << lines.back();
    EXPECT_TRUE(dialogs_.messages().empty()) << testing::PrintToString(dialogs_.messages());

    ASSERT_TRUE(app_->RouteCommand(ID_CONNECT));
    EXPECT_TRUE(app_->GetConnection()->Engine().IsConnected()) << testing::PrintToString(frame.StatusLines());
    ASSERT_TRUE(app_->RouteCommand(ID_CONNECT));
    EXPECT_FALSE(app_->GetConnection()->Engine().IsConnected());
    EXPECT_EQ(frame.StatusLines().size(), before + 1) << testing::PrintToString(frame.StatusLines());
    EXPECT_TRUE(dialogs_.messages().empty()) << testing::PrintToString(dialogs_.messages());
    app_.reset();
}

// The monitor host stops while a watched program's write waits for a line
// that takes nothing (its output stopped): the window takes the last
// records before the connection ends, and its Status/Error list says that
// the bytes shown as sent did not go out, before it says the driver is gone.
TEST_F(AppStart, AMonitorHostStoppedWhileAWriteWaitsSaysWhatDidNotGoOut)
{
    testing_support::PtyPair line;
    ASSERT_TRUE(line.ok());
    testing_support::TempDir runtime;
    testing_support::RuntimeSweep sweep(runtime.path());
    std::vector<std::unique_ptr<testing_support::ScopedEnv>> env;
    env.push_back(std::make_unique<testing_support::ScopedEnv>("XDG_RUNTIME_DIR", runtime.path()));
    testing_support::MapOnlyPorts(env, {{1, line.a()}});
    // Opened before the host opens it, which then keeps others out.
    const int held = ::open(line.a().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::tcflow(held, TCOOFF), 0);
    const std::string program = testing_support::BinaryDir() + "/bin/drivers/trzmon";
    const char* argv[] = {program.c_str(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    testing_support::ChildProcess host(pid);
    const std::string link = runtime.path() + "/trz/COM1";
    ASSERT_TRUE(testing_support::waitFor(
        [&] { return std::filesystem::is_symlink(link) && platform::devices::Device::Open("TrzMon").valid(); }));
    services_.devices = {true, false};
    Settings("Settings").SetDword("Type", TYPE_MONITOR);
    app_.emplace(services_);
    Start(*app_);
    CTrzApp::Options()->SetValueText(OPTION_PORT, "COM1");
    CTrzDoc* document = nullptr;
    ASSERT_NO_FATAL_FAILURE(ConnectActiveDocument(*app_, document));
    CMainFrame& frame = *app_->GetMainFrame();
    const auto before = frame.StatusLines().size();

    const int watched = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(watched, 0);
    const std::string bytes(3000, 'x');
    ASSERT_EQ(WriteWhenLetIn(watched, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The data bytes shown as sent, among the events.
    const auto shownAsSent = [&] {
        std::size_t sent = 0;
        std::uint8_t byte = 0;
        DataAttr attribute = 0;
        for (std::int32_t i = 0; document->GetData().GetByte(i, byte, attribute); ++i)
            sent += attribute == ATTR_SENT;
        return sent;
    };
    // The host's first write is shown as sent, and waits.
    ASSERT_TRUE(testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        return shownAsSent() > 0;
    }));

    ASSERT_EQ(::kill(host.pid(), SIGTERM), 0);
    std::optional<int> ended;
    EXPECT_TRUE(testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        if (!ended)
            ended = host.Wait(std::chrono::milliseconds(0));
        return ended && !app_->GetConnection()->Engine().IsConnected();
    }, std::chrono::seconds(60)));
    ::close(watched);
    ::close(held);
    const auto lines = frame.StatusLines();
    ASSERT_EQ(lines.size(), before + 2) << testing::PrintToString(lines);
    const std::string shown = std::to_string(shownAsSent());
    EXPECT_TRUE(lines[before].ends_with("Error    -   Port COM1: a write failed (0xC0000120); its last " + shown +
                                        " bytes shown as sent did not go out."))
        << lines[before];
    EXPECT_TRUE(lines[before + 1].ends_with("Program error   -   Couldn't access device driver. Broken pipe"))
        << lines[before + 1];
    app_.reset();
}

TEST_F(AppStart, ALanguageLibraryThatCannotBeLoadedLeavesTheProgramsOwnTexts)
{
    // Neither a file that is gone nor one outside the program's folder.
    for (const char* file : {"langgone.so", "../bin/langde.so"}) {
        ScriptedDialogs dialogs;
        Settings("Settings").SetString("Language_DLL", file);
        CTrzApp app(services_);
        Start(app);
        ASSERT_FALSE(dialogs.messages().empty()) << file;
        EXPECT_EQ(dialogs.messages().front(), "Error loading language DLL") << file;
        EXPECT_EQ(LoadResString(107), "English") << file;
        EXPECT_EQ(Settings("Settings").QueryString("Language_DLL").value_or(""), file) << "the setting stays";
    }
}

// With the guide in place, F1 tells a missing launcher from a missing file.
TEST_F(AppStart, HelpWithoutABrowserLauncherSaysWhatIsMissing)
{
    std::filesystem::create_directories(std::filesystem::path(services_.helpFile).parent_path());
    testing_support::writeFile(services_.helpFile, "<html></html>");
    testing_support::TempDir emptyPath;
    testing_support::ScopedEnv path("PATH", emptyPath.path());

    CTrzApp app(services_);
    Start(app);
    EXPECT_TRUE(app.RouteCommand(ID_HELP_INDEX));
    ASSERT_FALSE(dialogs_.messages().empty());
    EXPECT_EQ(dialogs_.messages().back(), "Cannot show the help file " + services_.helpFile +
                                              ": no web browser launcher is installed (xdg-open, from the package "
                                              "xdg-utils).");
}

// A launcher that is there but finds no browser ends with code 3 after F1
// has returned; the user is told then, and what is missing.
TEST_F(AppStart, HelpWhoseLauncherFindsNoBrowserSaysSo)
{
    std::filesystem::create_directories(std::filesystem::path(services_.helpFile).parent_path());
    testing_support::writeFile(services_.helpFile, "<html></html>");
    testing_support::TempDir launcherDir;
    const std::string launcher = launcherDir.file("xdg-open");
    const std::string opened = launcherDir.file("opened");
    testing_support::writeFile(launcher, "#!/bin/sh\necho \"$1\" > '" + opened + "'\nexit 3\n");
    ASSERT_EQ(::chmod(launcher.c_str(), 0755), 0);
    testing_support::ScopedEnv path("PATH", launcherDir.path() + ":/usr/bin:/bin");

    CTrzApp app(services_);
    Start(app);
    const std::size_t before = dialogs_.messages().size();
    // F1's command, with the desktop's launcher; what the program says of
    // it has come once the launcher has ended.
    StartedLaunchers started;
    EXPECT_TRUE(app.RouteCommand(ID_HELP_INDEX));
    started.Take();
    ASSERT_EQ(started.Count(), 1);
    ASSERT_TRUE(testing_support::waitFor([&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return dialogs_.messages().size() > before || started.Ended();
    }, std::chrono::seconds(60)));
    ASSERT_GT(dialogs_.messages().size(), before) << "the launcher ended and nothing was said";
    EXPECT_EQ(testing_support::readFile(opened), services_.helpFile + "\n") << "the guide went to the launcher";
    EXPECT_EQ(dialogs_.messages().back(),
              "Cannot show the help file " + services_.helpFile +
                  ": the launcher xdg-open found no web browser to show it (it ended with code 3: a required tool "
                  "could not be found); install a web browser or name one in the BROWSER variable.");
}

TEST_F(AppStart, HelpAndAbout)
{
    CTrzApp app(services_);
    Start(app);
    std::vector<QUrl> opened;
    platform::mfc::SetShellOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    const auto dir = platform::paths::ProgramDir();
    ASSERT_TRUE(dir.ok());
    EXPECT_EQ(StartupServices().HelpFile(), dir.value() + "/help/index.html");
    // Without the guide the user is told, nothing opens.
    ASSERT_FALSE(std::filesystem::exists(services_.helpFile));
    EXPECT_TRUE(app.RouteCommand(ID_HELP_INDEX));
    EXPECT_TRUE(opened.empty());
    ASSERT_FALSE(dialogs_.messages().empty());
    EXPECT_EQ(dialogs_.messages().back(), "Cannot open the help file " + services_.helpFile);
    platform::mfc::SetShellOpener({});

    QString shown;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->windowTitle();
            modal->close();
        }
    });
    EXPECT_TRUE(app.RouteCommand(platform::mfc::ID_APP_ABOUT));
    EXPECT_EQ(shown, "About TRZ");
}

TEST_F(AppStart, TheProcessorAndTheAdaptersReadAtTheStartFillTheInformationPage)
{
    services_.adapters = std::vector<AdapterInfoText>{{"eth0", "192.0.2.1", "255.255.255.0", "02-00-00-00-00-01"}};
    CTrzApp app(services_);
    Start(app);
    ASSERT_EQ(app.networkAdapters.size(), 1u);
    const CListCtrlInfoSetting* page = app.GetMainFrame()->WorkspaceBar()->InfoList();
    ASSERT_NE(page, nullptr);
    const int rows = page->RowCount();
    ASSERT_GE(rows, 6);
    EXPECT_EQ(page->topLevelItem(0)->text(0), "Processor");
    EXPECT_EQ(page->ValueTextOfRow(0), CProcessorInfo().GetName());
    EXPECT_EQ(page->topLevelItem(rows - 4)->text(0), "Adapter 0: Description");
    EXPECT_EQ(page->ValueTextOfRow(rows - 4), "eth0");
    EXPECT_EQ(page->ValueTextOfRow(rows - 1), "02-00-00-00-00-01");
}

TEST_F(AppStart, TheShippedGuideHasEveryFileItNames)
{
    const std::string guide = std::string(TRZ_PROGRAM_DIR) + "/help/index.html";
    const std::string text = testing_support::readFile(guide);
    ASSERT_FALSE(text.empty()) << guide;
    int named = 0;
    for (const char* attribute : {"src=\"", "href=\""}) {
        for (std::size_t at = text.find(attribute); at != std::string::npos; at = text.find(attribute, at + 1)) {
            const std::size_t start = at + std::strlen(attribute);
            const std::string target = text.substr(start, text.find('"', start) - start);
            if (target.empty() || target[0] == '#')
                continue;
            ++named;
            EXPECT_TRUE(std::filesystem::is_regular_file(std::string(TRZ_PROGRAM_DIR) + "/help/" + target)) << target;
        }
    }
    EXPECT_GT(named, 0);
}

TEST_F(AppStart, TheLanguageSettingFollowsWhatWorked)
{
    platform::mfc::CWinApp app("TRZ");
    app.SetRegistryKey("TRZ");
    LanguageSetting language(app, TRZ_PROGRAM_DIR, TRZ_PROGRAM_DIR "/TRZ");
    ASSERT_EQ(language.Choices().size(), 2u);
    EXPECT_EQ(language.Choices().back().languageName, "Deutsch");
    EXPECT_EQ(language.Current(), "EXE");

    // The entry in use chosen again is loaded again and written again.
    for (int i = 0; i < 2; ++i) {
        Settings("Settings").SetString("Language_DLL", "EXE");
        ASSERT_TRUE(language.Choose("langde.so"));
        EXPECT_EQ(language.Current(), "langde.so");
        EXPECT_EQ(LoadResString(107), "Deutsch");
    }
    EXPECT_FALSE(language.Choose("langgone.so"));
    EXPECT_EQ(dialogs_.messages().back(), "Error loading language DLL") << "in the program's own language";
    EXPECT_EQ(LoadResString(107), "English");
    EXPECT_EQ(language.Current(), "langde.so") << "the setting keeps the last choice that worked";

    LanguageSetting nextStart(app, TRZ_PROGRAM_DIR, TRZ_PROGRAM_DIR "/TRZ");
    nextStart.LoadLanguageDll();
    EXPECT_EQ(LoadResString(107), "Deutsch");
    ASSERT_TRUE(nextStart.Choose("EXE"));
    EXPECT_EQ(LoadResString(107), "English");
}

}  // namespace
}  // namespace analyzer

namespace analyzer {
namespace {

// "Max document size" cuts what does not fit: the user is told how much was
// kept of how much, and where the limit is set.
TEST_F(AppStart, RunThroughFilterWithoutAChosenDecoderSaysSo)
{
    services_.filtersDir = TRZ_PROGRAM_DIR;
    const std::string path = config_.file("poll.hex");
    testing_support::writeFile(path, std::string("\0A\0B", 4));
    CTrzApp app(services_);
    Start(app);
    CMainFrame& frame = *app.GetMainFrame();
    dialogs_.answerNextFile(path);
    ASSERT_TRUE(app.RouteCommand(platform::mfc::ID_FILE_OPEN));
    CTrzDoc* capture = frame.GetActiveCaptureDoc();
    ASSERT_NE(capture, nullptr);
    const std::size_t before = dialogs_.messages().size();
    ASSERT_TRUE(app.RouteCommand(ID_RUN_THROUGH_FILTER));
    EXPECT_EQ(frame.GetActiveCaptureDoc(), capture) << "no new document";
    ASSERT_EQ(dialogs_.messages().size(), before + 1);
    EXPECT_EQ(dialogs_.messages().back(),
              "No decoder filter is chosen: choose one as Filter1 to Filter4 on the Plugins tab.");
}

TEST_F(AppStart, ADocumentThatCannotHoldItAllSaysHowMuchItKept)
{
    services_.filtersDir = TRZ_PROGRAM_DIR;
    Settings("Settings").SetString("Max document size", "1000");
    // Polls and answers of a Modbus RTU line, 600 bytes, kept as a capture file.
    std::string file;
    for (int poll = 0; poll < 30; ++poll) {
        for (const auto& frame : {WithModbusCrc({1, 3, 0, 0, 0, 2}), WithModbusCrc({1, 3, 4, 0, 1, 0, 2})})
            for (const std::uint8_t byte : frame)
                file += {'\0', static_cast<char>(byte)};
    }
    const std::string path = config_.file("polls.hex");
    testing_support::writeFile(path, file);
    const std::string tooLong = config_.file("long.hex");
    testing_support::writeFile(tooLong, file + file + file + file);

    CTrzApp app(services_);
    Start(app);
    CMainFrame& frame = *app.GetMainFrame();
    CTrzApp::Options()->SetValueText(OPTION_FILTER1, "Modbus RTU");

    dialogs_.answerNextFile(path);
    ASSERT_TRUE(app.RouteCommand(platform::mfc::ID_FILE_OPEN));
    CTrzDoc* capture = frame.GetActiveCaptureDoc();
    ASSERT_NE(capture, nullptr);
    ASSERT_EQ(capture->GetData().GetCount(), 30 * (8 + 9));
    std::size_t before = dialogs_.messages().size();
    ASSERT_TRUE(app.RouteCommand(ID_RUN_THROUGH_FILTER));
    CTrzDoc* decoded = frame.GetActiveCaptureDoc();
    ASSERT_NE(decoded, capture);
    EXPECT_EQ(decoded->GetData().GetCount(), 1000);
    ASSERT_EQ(dialogs_.messages().size(), before + 1);
    const std::string told = dialogs_.messages().back();
    EXPECT_NE(told.find("The decoded output did not fit: the document holds 1000 of "), std::string::npos) << told;
    EXPECT_NE(told.find("\"Max document buffer size\", Tools > Options, Document tab"), std::string::npos) << told;
    const auto lines = frame.StatusLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("The decoded output did not fit"), std::string::npos) << lines.back();

    before = dialogs_.messages().size();
    dialogs_.answerNextFile(tooLong);
    ASSERT_TRUE(app.RouteCommand(platform::mfc::ID_FILE_OPEN));
    ASSERT_EQ(dialogs_.messages().size(), before + 1);
    const std::string cut = "The capture file " + tooLong +
                            " did not fit: the document holds 1000 of 2040 bytes (49 %). A document holds at most "
                            "1000 bytes (\"Max document buffer size\", Tools > Options, Document tab).";
    EXPECT_EQ(dialogs_.messages().back(), "Document buffer is full.\n" + cut);
    EXPECT_EQ(frame.StatusLines().back(), std::to_string(frame.StatusLines().size()) + "   " + cut)
        << "listed as the decoder run's cut is";
}

// "Run through filter" on the document the line is filling: Esc held brings
// "Cancel Operation ?", and while that box waits the line goes on filling
// the document, whose arrays move as they grow. After "No" the decoder goes
// on with the bytes the run started with, and its output is the one the same
// bytes give from a capture file.
TEST_F(AppStart, RunThroughFilterOnTheCapturingDocumentGoesOnAfterNoWhileTheLineFillsIt)
{
    services_.filtersDir = TRZ_PROGRAM_DIR;
    line_.emplace();
    ASSERT_TRUE(line_->ok());
    com1_.emplace("TRZ_COM1", line_->a());
    app_.emplace(services_);
    // A box waits in an event loop of its own, which runs only while the
    // program's loop does: the steps run inside it, as the user's do.
    const auto steps = [&] {
        CTrzDoc* live = nullptr;
        ASSERT_NO_FATAL_FAILURE(ConnectActiveDocument(*app_, live));
        CMainFrame& frame = *app_->GetMainFrame();
        CTrzApp::Options()->SetValueText(OPTION_FILTER1, "Modbus RTU");
        const int peer = testing_support::OpenRawPeer(line_->b());
        ASSERT_GE(peer, 0);
        std::vector<std::uint8_t> polls;
        for (int poll = 0; poll < 20; ++poll)
            for (const auto& part : {WithModbusCrc({1, 3, 0, 0, 0, 2}), WithModbusCrc({1, 3, 4, 0, 1, 0, 2})})
                polls.insert(polls.end(), part.begin(), part.end());
        std::int64_t sent = 0;
        const auto send = [&] {
            const ssize_t n = ::write(peer, polls.data(), polls.size());
            if (n > 0)
                sent += n;
        };
        while (sent < 3000)
            send();
        ASSERT_TRUE(testing_support::waitFor([&] {
            QCoreApplication::processEvents();
            return live->GetData().GetCount() == sent;
        })) << live->GetData().GetCount() << " of " << sent;
        const std::int32_t atRun = live->GetData().GetCount();
        const std::int32_t capacityAtRun = live->GetData().GetCapacity();
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(atRun));
        std::vector<DataAttr> attrs(bytes.size());
        ASSERT_TRUE(live->GetData().CopyDataAndAttrs(0, bytes.data(), attrs.data(), atRun));

        // The real box, answered "No" once the line has made the document move.
        bool escape = true;
        frame.SetEscapeTest([&] { return escape; });
        std::vector<std::string> asked;
        {
            platform::mfc::AnsweredBoxes boxes([&](const QMessageBox&) -> std::optional<QMessageBox::StandardButton> {
                escape = false;
                if (live->GetData().GetCapacity() > capacityAtRun)
                    return QMessageBox::No;
                return std::nullopt;
            });
            QTimer line;
            QObject::connect(&line, &QTimer::timeout, send);
            line.start(5);
            ASSERT_TRUE(app_->RouteCommand(ID_RUN_THROUGH_FILTER));
            asked = boxes.texts();
        }
        frame.SetEscapeTest({});
        ::close(peer);
        EXPECT_EQ(asked, std::vector<std::string>{"Cancel Operation ?"});
        EXPECT_GT(live->GetData().GetCount(), atRun) << "the line went on meanwhile";
        CTrzDoc* decoded = frame.GetActiveCaptureDoc();
        ASSERT_NE(decoded, live);
        const std::string liveOutput = BytesOf(*decoded);
        EXPECT_EQ(liveOutput.find("Aborted"), std::string::npos);

        // The same bytes from a capture file.
        std::string fromFile;
        ASSERT_NO_FATAL_FAILURE(DecodedFromAFile(bytes, attrs, fromFile));
        EXPECT_EQ(liveOutput, fromFile);
        ASSERT_TRUE(app_->RouteCommand(ID_CONNECT));
    };
    // Its start serves events too, so the steps may end before the
    // program's own loop has begun: that loop is told to end until it has,
    // as the other tests end it, without the questions of a closing window.
    QTimer end;
    QObject::connect(&end, &QTimer::timeout, [] { QCoreApplication::exit(0); });
    QTimer::singleShot(0, [&] {
        steps();
        end.start(20);
    });
    EXPECT_EQ(app_->Run({"TRZ"}), 0);
}

// "Run through filter" on the document the line is filling, with a
// selection in its middle: the decoders get exactly the selected bytes, as
// they do from a capture file that holds just those.
TEST_F(AppStart, RunThroughFilterOnTheCapturingDocumentDecodesTheSelectionInItsMiddle)
{
    services_.filtersDir = TRZ_PROGRAM_DIR;
    CTrzDoc* live = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartConnected(live));
    CMainFrame& frame = *app_->GetMainFrame();
    CTrzApp::Options()->SetValueText(OPTION_FILTER1, "Modbus RTU");
    const int peer = testing_support::OpenRawPeer(line_->b());
    ASSERT_GE(peer, 0);
    // Polls of one register after the other, each poll with its answer: a
    // stretch of the line decodes unlike any other.
    std::vector<std::uint8_t> polls;
    std::vector<std::int32_t> pollStarts;
    for (std::uint8_t reg = 0; reg < 20; ++reg) {
        pollStarts.push_back(static_cast<std::int32_t>(polls.size()));
        for (const auto& part : {WithModbusCrc({1, 3, 0, reg, 0, 1}), WithModbusCrc({1, 3, 2, 0, reg})})
            polls.insert(polls.end(), part.begin(), part.end());
    }
    ASSERT_EQ(::write(peer, polls.data(), polls.size()), static_cast<ssize_t>(polls.size()));
    ASSERT_TRUE(testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        return live->GetData().GetCount() == static_cast<std::int32_t>(polls.size());
    })) << live->GetData().GetCount() << " of " << polls.size();

    // Polls 7 to 12 selected with the keys.
    const std::int32_t first = pollStarts[7];
    const std::int32_t end = pollStarts[13];
    CTrzRecView* view = frame.ChildFrameOf(*live)->GetActiveView();
    const auto caret = [&] {
        std::int32_t index = -1;
        view->RowColToIndex(view->Caret().row, view->Caret().column, index);
        return index;
    };
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    for (std::int32_t keys = 0; caret() < first && keys < end; ++keys)
        QTest::keyClick(view, Qt::Key_Right);
    for (std::int32_t keys = 0; caret() < end && keys < end; ++keys)
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    std::int32_t selected = 0, selectedEnd = 0;
    ASSERT_TRUE(view->GetSelection(selected, selectedEnd));
    ASSERT_EQ(selected, first);
    ASSERT_EQ(selectedEnd, end);

    ASSERT_TRUE(app_->RouteCommand(ID_RUN_THROUGH_FILTER));
    ASSERT_TRUE(app_->GetConnection()->Engine().IsConnected()) << "the capture goes on";
    CTrzDoc* decoded = frame.GetActiveCaptureDoc();
    ASSERT_NE(decoded, live);
    const std::string liveOutput = BytesOf(*decoded);
    ::close(peer);

    std::vector<std::uint8_t> bytes(polls.begin() + first, polls.begin() + end);
    std::string fromFile;
    ASSERT_NO_FATAL_FAILURE(DecodedFromAFile(bytes, std::vector<DataAttr>(bytes.size(), 0), fromFile));
    EXPECT_FALSE(fromFile.empty());
    EXPECT_EQ(liveOutput, fromFile);
    ASSERT_TRUE(app_->RouteCommand(ID_CONNECT));
}

// F4 given while a decoder run holds the window is taken when the run ends,
// before the decoded document opens: it connects the document that was
// active when it was given, and the line's bytes go on into that capture,
// not after the decoded text.
TEST_F(AppStart, F4GivenDuringADecoderRunConnectsTheDocumentThatWasActive)
{
    services_.filtersDir = TRZ_PROGRAM_DIR;
    ASSERT_NO_FATAL_FAILURE(StartOnALine());
    CMainFrame& frame = *app_->GetMainFrame();
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, 10000));
    CTrzApp::Options()->SetValueText(OPTION_FILTER1, "Modbus RTU");
    std::string file;
    for (int poll = 0; poll < 200; ++poll)
        for (const auto& part : {WithModbusCrc({1, 3, 0, 0, 0, 2}), WithModbusCrc({1, 3, 4, 0, 1, 0, 2})})
            for (const std::uint8_t byte : part)
                file += {'\0', static_cast<char>(byte)};
    const std::string path = config_.file("polls.hex");
    testing_support::writeFile(path, file);
    dialogs_.answerNextFile(path);
    ASSERT_TRUE(app_->RouteCommand(platform::mfc::ID_FILE_OPEN));
    CTrzDoc* shown = frame.GetActiveCaptureDoc();
    ASSERT_NE(shown, nullptr);
    CTrzRecView* view = frame.ChildFrameOf(*shown)->GetActiveView();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view; }, 10000));

    // The key reaches the busy program as the user's keys do: it waits in
    // the queue until the program next looks at its events.
    bool given = false;
    frame.SetEscapeTest([&] {
        if (!given) {
            given = true;
            QTimer::singleShot(0, view, [view] { QTest::keyClick(view, Qt::Key_F4); });
        }
        return false;
    });
    QTest::keyClick(view, Qt::Key_F6);
    frame.SetEscapeTest({});
    QCoreApplication::processEvents();
    ASSERT_TRUE(given) << "the run showed its progress";
    CTrzDoc* decoded = frame.GetActiveCaptureDoc();
    ASSERT_NE(decoded, shown) << "the decoded document opened";
    CaptureEngine& engine = app_->GetConnection()->Engine();
    ASSERT_TRUE(engine.IsConnected());
    EXPECT_EQ(engine.CaptureDocument(), shown);
    EXPECT_EQ(frame.ChildFrameOf(*shown)->windowTitle().toStdString(), shown->GetTitle() + " (Connected)");

    const std::int32_t decodedBytes = decoded->GetData().GetCount();
    const std::int32_t before = shown->GetData().GetCount();
    const int peer = testing_support::OpenRawPeer(line_->b());
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::write(peer, "XYZ", 3), 3);
    EXPECT_TRUE(testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        return shown->GetData().GetCount() == before + 3;
    }));
    EXPECT_EQ(decoded->GetData().GetCount(), decodedBytes);
    ::close(peer);
    ASSERT_TRUE(app_->RouteCommand(ID_CONNECT));
}

}  // namespace
// File > the recent files: a capture saved is listed when the menu opens,
// and choosing it opens it again.
TEST_F(AppStart, TheFileMenuListsTheRecentCapturesAndOpensThem)
{
    testing_support::TempDir dir;
    CTrzApp app(services_);
    Start(app);
    CMainFrame& frame = *app.GetMainFrame();
    const auto fileMenu = [&]() -> QMenu* {
        for (QAction* top : frame.menuBar()->actions())
            if (top->isVisible() && top->menu())
                return top->menu();
        return nullptr;
    };
    const auto recent = [&](QMenu& menu) {
        // Opened as the user opens it.
        menu.popup(frame.mapToGlobal(QPoint(0, 0)));
        QApplication::processEvents();
        QStringList texts;
        for (QAction* action : menu.actions())
            if (action->text().startsWith("&") && action->text().at(1).isDigit())
                texts << action->text();
            else if (action->text() == "Recent File")
                texts << (action->isEnabled() ? "Recent File (enabled)" : "Recent File");
        menu.hide();
        return texts;
    };
    ASSERT_NE(fileMenu(), nullptr);
    EXPECT_EQ(recent(*fileMenu()), QStringList{"Recent File"}) << "greyed while there are none";

    const std::string first = dir.file("first.hex");
    const std::string second = dir.file("second.hex");
    for (const std::string& path : {first, second}) {
        CTrzDoc* doc = app.OnFileNew();
        const std::uint8_t byte = 'A';
        doc->AddData(&byte, 0, 0, 0, 1);
        ASSERT_TRUE(doc->DoSave(path));
    }
    QApplication::processEvents();
    QMenu* menu = fileMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(recent(*menu), (QStringList{"&1 " + QString::fromStdString(second), "&2 " + QString::fromStdString(first)}));
    for (QAction* action : menu->actions())
        if (action->text() == "&2 " + QString::fromStdString(first))
            action->trigger();
    ASSERT_NE(frame.GetActiveCaptureDoc(), nullptr);
    EXPECT_EQ(frame.GetActiveCaptureDoc()->GetPathName(), first);
}

}  // namespace analyzer
