/*
 * Runs the application's lifetime and keeps its per-user settings, its recent-file list and its
 * command routing. Run stores the arguments and calls InitInstance. Only when that succeeds does
 * it start an idle caller and the Qt event loop, and ExitInstance gives the exit code afterwards.
 * Profile reads and writes go through AppKey, which rebuilds the path Software\<company>\<appName>
 * under the current-user hive on every call, so SetRegistryKey must come before them. recent_ is
 * mirrored to entries File1..FileN of the recent section, with N set by LoadStdProfileSettings.
 */
#include "platform/mfc/qt/win_app.h"

#include "platform/mfc/dialogs.h"
#include "platform/mfc/qt/idle_caller.h"

#include <QCoreApplication>

#include <algorithm>

namespace platform::mfc {

namespace {
constexpr const char* kRecentSection = "Recent File List";
}

// The router starts with a chain that yields no targets until SetCommandChain replaces it.
CWinApp::CWinApp(std::string appName)
    : appName_(std::move(appName)), router_([] { return std::vector<CCmdTarget*>(); })
{
    SetMessageBoxCaption(appName_);
}

CWinApp::~CWinApp() = default;

int CWinApp::Run(const std::vector<std::string>& arguments)
{
    arguments_ = arguments;
    // When InitInstance fails, a code set by EndProcess is returned and ExitInstance is skipped.
    // Otherwise ExitInstance runs and 1 is returned, whatever ExitInstance gives.
    if (!InitInstance()) {
        if (endCode_)
            return *endCode_;
        ExitInstance();
        return 1;
    }
    // The idle caller holds a callback that calls RunIdle and exists only while exec runs.
    // Resetting it after exec stops idle calls before ExitInstance.
    idleCaller_ = std::make_unique<IdleCaller>([this] { RunIdle(); });
    QCoreApplication::exec();
    idleCaller_.reset();
    return ExitInstance();
}

void CWinApp::RunIdle()
{
    if (idle_)
        idle_();
}

void CWinApp::EndProcess(int code)
{
    endCode_ = code;
}

void CWinApp::SetRegistryKey(const std::string& company)
{
    company_ = company;
}

platform::Result<settings::Key> CWinApp::AppKey() const
{
    // With company "Co" and app "Viewer" the path is Software\Co\Viewer. With no company it is
    // Software\Viewer.
    std::string path = "Software\\";
    if (!company_.empty())
        path += company_ + "\\";
    path += appName_;
    return settings::Store::Default().Create(settings::Hive::CurrentUser, path);
}

// Each step uses Open, so a read never creates a section. A failure at the app key, the section or
// the entry gives nullopt, and callers then fall back to their default.
std::optional<settings::Value> CWinApp::ProfileValue(const std::string& section, const std::string& entry) const
{
    auto app = AppKey();
    if (!app.ok())
        return std::nullopt;
    auto key = app->Open(section);
    if (!key.ok())
        return std::nullopt;
    auto value = key->Query(entry);
    if (!value.ok())
        return std::nullopt;
    return *value;
}

std::string CWinApp::GetProfileString(const std::string& section, const std::string& entry,
                                      const std::string& defaultValue) const
{
    const auto value = ProfileValue(section, entry);
    // A value stored with another type, such as a number, counts as missing and gives the default.
    const auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
    return text ? *text : defaultValue;
}

int CWinApp::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const
{
    const auto value = ProfileValue(section, entry);
    const auto* number = value ? std::get_if<std::uint32_t>(&*value) : nullptr;
    // WriteProfileInt stores ints through the matching unsigned cast, and this cast turns them
    // back.
    return number ? static_cast<int>(*number) : defaultValue;
}

bool CWinApp::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    auto app = AppKey();
    if (!app.ok())
        return false;
    // Writes use Create, so a missing section is made on the first write.
    auto key = app->Create(section);
    return key.ok() && key->SetString(entry, value).ok();
}

bool CWinApp::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    auto app = AppKey();
    if (!app.ok())
        return false;
    auto key = app->Create(section);
    return key.ok() && key->SetDword(entry, static_cast<std::uint32_t>(value)).ok();
}

void CWinApp::LoadStdProfileSettings(unsigned maxRecentFiles)
{
    maxRecent_ = maxRecentFiles;
    recent_.clear();
    // Entries are numbered from 1, and empty or missing ones are skipped. With File1 empty and
    // File2 "a", the list is just ["a"].
    for (unsigned i = 1; i <= maxRecent_; ++i) {
        std::string path = GetProfileString(kRecentSection, "File" + std::to_string(i), "");
        if (!path.empty())
            recent_.push_back(path);
    }
}

void CWinApp::AddToRecentFileList(const std::string& path)
{
    // Nothing is recorded until LoadStdProfileSettings has set a non-zero size.
    if (maxRecent_ == 0 || path.empty())
        return;
    // Removing any earlier copy and then inserting at the front moves a reopened file to the top.
    // For example, [a,b,c] plus b gives [b,a,c].
    recent_.erase(std::remove(recent_.begin(), recent_.end(), path), recent_.end());
    recent_.insert(recent_.begin(), path);
    if (recent_.size() > maxRecent_)
        recent_.resize(maxRecent_);
    // Every slot up to maxRecent_ is rewritten, and slots past the list's end get "". This blanks
    // stale entries left by a longer list. Write failures are ignored.
    for (unsigned i = 0; i < maxRecent_; ++i)
        WriteProfileString(kRecentSection, "File" + std::to_string(i + 1), i < recent_.size() ? recent_[i] : "");
}

void CWinApp::SetCommandChain(CommandRouter::Chain chain)
{
    // The chain is a callable, so it can return a different target list on each route, for example
    // with or without an active view.
    router_ = CommandRouter(std::move(chain));
}

bool CWinApp::RouteCommand(unsigned id)
{
    return router_.Route(id);
}

CCmdUI CWinApp::UpdateCommand(unsigned id)
{
    return router_.Update(id);
}

}  // namespace platform::mfc
