// The real program on a real window system (run under Xvfb by CTest): its
// first run and a restart that takes the saved placement back. Leaves a
// screenshot of each in the build folder (screenshots/) for a person to
// look at.
#include "analyzer/app/trz_app.h"
#include "analyzer/ui/docking/bar_sides.h"
#include "analyzer/ui/docking/dialog_bar.h"
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/workspace/tree_bar.h"
#include "platform/mfc/scripted_dialogs.h"
#include "testing/scoped_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace analyzer {
namespace {

// Serves events until cond holds or a generous limit has passed.
template <class Cond>
bool ServeUntil(Cond cond)
{
    QElapsedTimer waited;
    waited.start();
    while (!cond() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return cond();
}

QString ScreenshotFile(const char* name)
{
    const char* binary = std::getenv("TRZ_BINARY_DIR");
    const QString folder = QString(binary ? binary : ".") + "/screenshots";
    QDir().mkpath(folder);
    return folder + "/" + name;
}

class ProgramScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs a window system; CTest runs it under Xvfb";
    }

    // Runs the program on the capture file; during its message loop, once
    // its window is on the screen, calls step with the frame and then
    // closes the window as the user does.
    void RunProgram(const std::function<void(CMainFrame&)>& step)
    {
        StartupServices services;
        CTrzApp app(services);
        QTimer::singleShot(0, [&] {
            CMainFrame* frame = app.GetMainFrame();
            ASSERT_NE(frame, nullptr);
            ASSERT_TRUE(ServeUntil([&] { return frame->windowHandle() && frame->windowHandle()->isExposed(); }));
            step(*frame);
            frame->close();
        });
        EXPECT_EQ(app.Run({"TRZ", capture_}), 0);
    }

    void Screenshot(const char* name)
    {
        // Let the bars and the floating windows settle before the picture.
        QTimer settled;
        settled.setSingleShot(true);
        settled.start(300);
        ServeUntil([&] { return !settled.isActive(); });
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(screen.save(ScreenshotFile(name))) << name;
    }

    testing_support::TempDir config_;
    testing_support::ScopedEnv configDir_{"TRZ_CONFIG_DIR", config_.path()};
    platform::mfc::ScriptedDialogs dialogs_;
    std::string capture_ = config_.file("line.hex");
};

TEST_F(ProgramScreens, FirstRunThenARestartInTheSavedPlacement)
{
    std::string bytes;
    const std::string request("\x01\x03\x00\x10\x00\x02\xc5\xce", 8);
    const std::string reply("\x01\x03\x04\x00\x2a\x01\x00\xfa\x33", 9);
    for (int i = 0; i < 12; ++i) {
        for (char c : request)
            bytes += std::string("\x01", 1) + c;
        for (char c : reply)
            bytes += std::string("\x00", 1) + c;
    }
    testing_support::writeFile(capture_, bytes);

    const QRect placed(90, 60, 1040, 700);
    RunProgram([&](CMainFrame& frame) {
        EXPECT_TRUE(frame.InfoBar()->isFloating());
        EXPECT_EQ(frame.dockWidgetArea(frame.WorkspaceBar()), Qt::BottomDockWidgetArea);
        Screenshot("TRZ-first-run.png");
        frame.setGeometry(placed);
        frame.DockControlBar(frame.InfoBar(), docking::CBRS_ALIGN_RIGHT);
        ServeUntil([&] { return frame.geometry() == placed; });
    });

    RunProgram([&](CMainFrame& frame) {
        EXPECT_EQ(frame.geometry(), placed);
        EXPECT_FALSE(frame.InfoBar()->isFloating());
        EXPECT_EQ(frame.dockWidgetArea(frame.InfoBar()), Qt::RightDockWidgetArea);
        Screenshot("TRZ-restart.png");
    });
}

}  // namespace
}  // namespace analyzer
