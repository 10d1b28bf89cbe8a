#pragma once
// The application object: start (InitInstance), the message loop, and end
// (ExitInstance), with the program's settings under
// HKEY_CURRENT_USER\Software\<company>\<application> and command routing
// with the idle-time update of commands.
#include "platform/mfc/command.h"
#include "platform/settings/store.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::mfc {

class IdleCaller;

class CWinApp : public CCmdTarget {
public:
    // Needs a QApplication to exist.
    explicit CWinApp(std::string appName);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // True to run the message loop, false to end the program.
    virtual bool InitInstance() { return true; }
    // The program's exit code.
    virtual int ExitInstance() { return 0; }

    // InitInstance, the message loop, ExitInstance. A start that fails ends
    // with the code set by EndProcess, else 1.
    int Run(const std::vector<std::string>& arguments);

    const std::vector<std::string>& Arguments() const { return arguments_; }
    const std::string& AppName() const { return appName_; }

    // Settings.
    void SetRegistryKey(const std::string& company);
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultValue) const;
    // A value of the other type reads as the default.
    int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const;
    bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
    // The key of the application, created when missing.
    platform::Result<settings::Key> AppKey() const;
    // The value of entry in the program's section, or nothing when absent.
    std::optional<settings::Value> ProfileValue(const std::string& section, const std::string& entry) const;

    // The recent-file list, newest first, kept in "Recent File List".
    void LoadStdProfileSettings(unsigned maxRecentFiles);
    void AddToRecentFileList(const std::string& path);
    const std::vector<std::string>& RecentFiles() const { return recent_; }

    // Ends start-up with this exit code: InitInstance then returns false,
    // and Run returns the code without ExitInstance, as a process that ends
    // itself does.
    void EndProcess(int code);

    void SetMainWindow(QWidget* window) { mainWindow_ = window; }
    QWidget* GetMainWindow() const { return mainWindow_; }

    // Commands: the chain of targets that commands are offered to.
    void SetCommandChain(CommandRouter::Chain chain);
    bool RouteCommand(unsigned id);
    CCmdUI UpdateCommand(unsigned id);
    // Called when the message loop runs out of messages after it handled
    // one, once until the next; an empty function removes it.
    void SetIdleHandler(std::function<void()> idle) { idle_ = std::move(idle); }

private:
    void RunIdle();

    std::string appName_;
    std::string company_;
    std::vector<std::string> arguments_;
    std::vector<std::string> recent_;
    unsigned maxRecent_ = 0;
    std::optional<int> endCode_;
    QPointer<QWidget> mainWindow_;
    CommandRouter router_;
    std::function<void()> idle_;
    std::unique_ptr<IdleCaller> idleCaller_;
};

}  // namespace platform::mfc
