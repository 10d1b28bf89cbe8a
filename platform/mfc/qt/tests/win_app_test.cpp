/*
 * Runs CWinApp through its start and end paths, its message loop with the idle call, and its
 * settings and recent-file list, with TRZ_CONFIG_DIR pointed at a temporary directory for each
 * settings test.
 */
#include "platform/mfc/qt/win_app.h"

#include "testing/scoped_env.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace platform::mfc {
namespace {

class StartOnly : public CWinApp {
public:
    explicit StartOnly(int endCode) : CWinApp("TRZ"), endCode_(endCode) {}
    bool InitInstance() override
    {
        // A negative code stands for a start that fails without ending itself.
        if (endCode_ >= 0)
            EndProcess(endCode_);
        return false;
    }
    int ExitInstance() override
    {
        exited = true;
        return 0;
    }
    bool exited = false;

private:
    int endCode_;
};

TEST(WinApp, AStartThatEndsItselfGivesItsCodeWithoutTheEndStep)
{
    StartOnly app(0);
    // EndProcess(0) gives 0 and skips ExitInstance, even though InitInstance returned false.
    EXPECT_EQ(app.Run({"TRZ"}), 0);
    EXPECT_FALSE(app.exited);
}

TEST(WinApp, AFailedStartRunsTheEndStepAndReportsFailure)
{
    StartOnly app(-1);
    // No end code set: the failed start gives 1, and ExitInstance still runs.
    EXPECT_EQ(app.Run({"TRZ"}), 1);
    EXPECT_TRUE(app.exited);
}

// In the running loop the idle call comes when the start is done, and again
// after a message posted from it, and not before that message is handled.
class IdleAfterMessage : public CWinApp {
public:
    IdleAfterMessage() : CWinApp("TRZ") {}
    bool InitInstance() override
    {
        SetIdleHandler([this] {
            // Records whether the queued message had run by the time of each idle call: the first
            // comes before it, the second after it.
            idleSawMessage.push_back(messageHandled);
            if (idleSawMessage.size() == 1)
                QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { messageHandled = true; },
                                          Qt::QueuedConnection);
            else
                QCoreApplication::quit();
        });
        // Only a loop that never calls again gets this far.
        guard_.callOnTimeout([] { QCoreApplication::quit(); });
        guard_.start(std::chrono::seconds(30));
        return true;
    }
    std::vector<bool> idleSawMessage;
    bool messageHandled = false;

private:
    QTimer guard_;
};

TEST(WinApp, TheIdleCallFollowsEachMessageInTheRunningLoop)
{
    IdleAfterMessage app;
    app.Run({"TRZ"});
    // Exactly two calls: the first posts the message, the second quits the loop.
    EXPECT_EQ(app.idleSawMessage, (std::vector<bool>{false, true}));
}

TEST(WinApp, ProfileValuesLiveUnderTheCompanyAndApplicationKeys)
{
    testing_support::TempDir dir;
    testing_support::ScopedEnv env("TRZ_CONFIG_DIR", dir.path());
    CWinApp app("TRZ");
    app.SetRegistryKey("TRZ");
    EXPECT_EQ(app.GetProfileInt("Settings", "First run", 1), 1);
    EXPECT_TRUE(app.WriteProfileInt("Settings", "First run", 0));
    EXPECT_TRUE(app.WriteProfileString("Settings", "Max document size", "25"));
    EXPECT_EQ(app.GetProfileInt("Settings", "First run", 1), 0);
    EXPECT_EQ(app.GetProfileString("Settings", "Max document size", ""), "25");
    EXPECT_EQ(app.GetProfileInt("Settings", "Max document size", 7), 7) << "a text is no number";
    EXPECT_EQ(app.GetProfileString("Settings", "First run", "none"), "none") << "a number is no text";

    // Reads the raw store to show the layout Software\<company>\<application>\<section> under the
    // current user, the int kept as a DWORD.
    auto key = settings::Store::Default().Open(settings::Hive::CurrentUser, "Software\\TRZ\\TRZ\\Settings");
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(key->QueryDword("First run").value_or(9), 0u);
}

TEST(WinApp, RecentFilesKeepTheNewestFirstWithoutRepeats)
{
    testing_support::TempDir dir;
    testing_support::ScopedEnv env("TRZ_CONFIG_DIR", dir.path());
    CWinApp app("TRZ");
    app.SetRegistryKey("TRZ");
    app.LoadStdProfileSettings(2);
    // With a limit of two: a; b, a; a, b; then c, a, b trimmed to c, a, so the repeated /a.hex
    // moves to the front and /b.hex falls off.
    for (const char* p : {"/a.hex", "/b.hex", "/a.hex", "/c.hex"})
        app.AddToRecentFileList(p);
    EXPECT_EQ(app.RecentFiles(), (std::vector<std::string>{"/c.hex", "/a.hex"}));

    // A second application object, made while the first still lives, sees the same list, so each
    // add has already reached the settings.
    CWinApp again("TRZ");
    again.SetRegistryKey("TRZ");
    again.LoadStdProfileSettings(2);
    EXPECT_EQ(again.RecentFiles(), app.RecentFiles());
}

}  // namespace
}  // namespace platform::mfc
