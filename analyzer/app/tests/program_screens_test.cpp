// The real program on a real window system (run under Xvfb by CTest): its
// first run, a restart that takes the saved placement back, and a capture
// with events and both directions in each data format. Leaves a screenshot
// of each in the build folder (screenshots/) for a person to look at.
#include "analyzer/app/capture_connection.h"
#include "analyzer/app/trz_app.h"
#include "analyzer/common/data_attr.h"
#include "analyzer/common/event_code.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/options/settings_options_storage.h"
#include "analyzer/ui/docking/bar_sides.h"
#include "analyzer/ui/docking/dialog_bar.h"
#include "analyzer/ui/frame/child_frame.h"
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/frame/x_status_bar.h"
#include "analyzer/ui/controls/trz_combo_box.h"
#include "analyzer/ui/properties/combo_item.h"
#include "analyzer/ui/properties/list_ctrl_display_setting.h"
#include "analyzer/options/option_ids.h"
#include "analyzer/ui/dialogs/about_dlg.h"
#include "analyzer/ui/dialogs/dlg_language.h"
#include "analyzer/common/resource_ids.h"
#include "analyzer/ui/views/trz_rec_view.h"
#include "analyzer/ui/views/data_view_layout.h"
#include "analyzer/ui/workspace/tree_bar.h"
#include "analyzer/ui/workspace/tree_view_ex.h"
#include "platform/mfc/qt/answered_boxes.h"
#include "platform/mfc/scripted_dialogs.h"
#include "platform/mfc/qt/qt_dialogs.h"
#include "platform/mfc/dialogs.h"
#include "platform/settings/store.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"
#include "testing/served_queue.h"
#include "started_launchers.h"
#include "x_keyboard.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTimer>
#include <QTest>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <QAbstractNativeEventFilter>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace analyzer {
namespace {

// Serves events until cond holds or a generous limit has passed.
template <class Cond>
bool ServeUntil(Cond cond)
{
    QElapsedTimer waited;
    waited.start();
    while (!cond() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return cond();
}

// Runs what is queued now and what that queues in turn: the frame's work
// after a resize and the new layout that work asks for.
void Settle()
{
    testing_support::ServeQueued();
}

xcb_connection_t* Display()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Everything the window system and the program have to do so far is done:
// the display answers a request after every event it sent before it, and
// then what those events and the program queued runs.
bool ServeWhatIsPending()
{
    std::free(xcb_get_input_focus_reply(Display(), xcb_get_input_focus(Display()), nullptr));
    return testing_support::ServeQueued();
}

// The frame the window manager has put around a window, as it says in the
// window's _NET_FRAME_EXTENTS: none before it has framed it. Read from the
// display each time: the toolkit keeps the margins it read first, which
// were none when it read them a moment before the frame came, until the
// window is configured again.
QMargins FrameExtents(const QWindow& window)
{
    static const xcb_atom_t extents = [] {
        const char name[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(Display(), xcb_intern_atom(Display(), 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        Display(), xcb_get_property(Display(), 0, static_cast<xcb_window_t>(window.winId()), extents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    QMargins margins;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        margins = QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]), static_cast<int>(values[1]),
                           static_cast<int>(values[3]));
    }
    std::free(reply);
    return margins;
}

// No window manager hands out the focus under Xvfb: the window is made the
// active one and the widget given the keys, as the user's click does.
void GiveKeysTo(QWidget& window, QWidget& widget)
{
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(ServeUntil([&] { return QApplication::activeWindow() == &window; }));
    widget.setFocus();
    ASSERT_TRUE(ServeUntil([&] { return QApplication::focusWidget() == &widget; }));
}

// A line as the analyzer records it: the port opens, the master polls and
// the slave answers, a modem line changes now and then.
std::string CaptureOfAPolledLine()
{
    std::string bytes;
    const auto add = [&bytes](DataAttr attribute, const std::string& data) {
        for (char c : data)
            bytes += std::string(1, static_cast<char>(attribute)) + c;
    };
    add(ATTR_EVENT_BYTE, std::string(1, static_cast<char>(EVT_PORT_OPENED)));
    add(ATTR_INFO, "COM1 9600,8,N,1");
    const std::string request("\x01\x03\x00\x10\x00\x02\xc5\xce", 8);
    const std::string reply("\x01\x03\x04\x00\x2a\x01\x00\xfa\x33\r\n", 11);
    for (int i = 0; i < 12; ++i) {
        add(ATTR_SENT, request);
        add(0, reply);
        if (i % 4 == 1)
            add(ATTR_EVENT_BYTE, std::string(1, static_cast<char>(i % 8 == 1 ? EVT_DTR_SET : EVT_DTR_RESET)));
    }
    return bytes;
}

QString ScreenshotFile(const char* name)
{
    const char* binary = std::getenv("TRZ_BINARY_DIR");
    const QString folder = QString(binary ? binary : ".") + "/screenshots";
    QDir().mkpath(folder);
    return folder + "/" + name;
}

// A view that notes that new data was announced.
// Remembers how many bytes the document held when the views were last told
// of new data, so that a test waits for the notice of the bytes it sent
// whether it came in the same tick as the bytes or a later one.
struct NewDataWatch : platform::mfc::CView {
    explicit NewDataWatch(const CTrzDoc& doc) : doc_(doc) {}
    void OnUpdate(platform::mfc::CView*, int hint) override
    {
        if (hint == CTrzDoc::HINT_NEW_DATA)
            toldOf = doc_.GetData().GetCount();
    }
    const CTrzDoc& doc_;
    std::int32_t toldOf = -1;
};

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
    void RunProgram(const std::function<void(CMainFrame&)>& step, bool withCapture = true,
                    StartupServices* services = nullptr)
    {
        StartupServices plain;
        CTrzApp app(services ? *services : plain);
        app_ = &app;
        // The step starts in the program's own loop, once its window is on
        // the screen and no box of the start is left: a box before the
        // window shows (a file that cannot be read) runs a loop of its own.
        QTimer starting;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&starting, &QTimer::timeout, [&] {
            CMainFrame* frame = app.GetMainFrame();
            const bool ready = frame && frame->isVisible() && frame->windowHandle() &&
                               frame->windowHandle()->isExposed() && !QApplication::activeModalWidget();
            if (!ready && waited.elapsed() < 60000)
                return;
            starting.stop();
            if (!ready) {
                ADD_FAILURE() << "the program's window did not come, or a box of its start stayed";
                if (QApplication::activeModalWidget())
                    QApplication::activeModalWidget()->close();
                if (frame)
                    frame->close();
                return;
            }
            step(*frame);
            frame->close();
        });
        starting.start(10);
        std::vector<std::string> arguments = {"TRZ"};
        if (withCapture)
            arguments.push_back(capture_);
        EXPECT_EQ(app.Run(arguments), 0);
        app_ = nullptr;
    }

    // Runs the program without a capture file, "COM1" being one end of a
    // pseudo-terminal pair; step gets the frame, the program's first
    // document and its view, and the path of the pair's other end.
    void RunOnALine(const std::function<void(CMainFrame&, CTrzDoc&, CTrzRecView&, const std::string&)>& step)
    {
        testing_support::PtyPair line;
        ASSERT_TRUE(line.ok());
        testing_support::ScopedEnv com1("TRZ_COM1", line.a());
        RunProgram(
            [&](CMainFrame& frame) {
                CTrzDoc* doc = frame.GetActiveCaptureDoc();
                ASSERT_NE(doc, nullptr);
                step(frame, *doc, *frame.ChildFrameOf(*doc)->GetActiveView(), line.b());
            },
            false);
    }

    // A new message in the send tree, its name being edited and name typed
    // in place of the proposed one, not yet ended; editor is the edit.
    void NameANewMessage(CMainFrame& frame, const char* name, QLineEdit*& editor)
    {
        frame.WorkspaceBar()->ShowMessagesTab();
        CTreeViewEx* tree = frame.WorkspaceBar()->SendTree();
        ASSERT_NE(tree, nullptr);
        frame.activateWindow();
        QApplication::setActiveWindow(&frame);
        ASSERT_TRUE(ServeUntil([&] {
            return QApplication::activeWindow() == &frame && QGuiApplication::focusWindow() == frame.windowHandle();
        }));
        tree->setFocus();
        ASSERT_TRUE(app_->RouteCommand(ID_TREE_NEW_MESSAGE));
        ASSERT_TRUE(ServeUntil([&] {
            editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            return editor != nullptr;
        }));
        editor->selectAll();
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString::fromUtf8(name), Qt::NoModifier);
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
    // The program while RunProgram runs it.
    CTrzApp* app_ = nullptr;
};

TEST_F(ProgramScreens, FirstRunThenARestartInTheSavedPlacement)
{
    testing_support::writeFile(capture_, CaptureOfAPolledLine());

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

TEST_F(ProgramScreens, ACaptureInEachDataFormatFromTheSettings)
{
    testing_support::writeFile(capture_, CaptureOfAPolledLine());
    const struct {
        int format;
        const char* screenshot;
    } formats[] = {
        {0, "TRZ-capture-hex.png"},
        {1, "TRZ-capture-ascii.png"},
        {2, "TRZ-capture-hex-ascii.png"},
    };
    for (const auto& f : formats) {
        SettingsOptionsStorage(platform::settings::Store::Default()).WriteInt("Data format", f.format);
        RunProgram([&](CMainFrame& frame) {
            CTrzDoc* doc = frame.GetActiveCaptureDoc();
            ASSERT_NE(doc, nullptr);
            CTrzRecView* view = frame.ChildFrameOf(*doc)->GetActiveView();
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->CaretInAsciiHalf(), f.format == 1) << f.format;
            EXPECT_EQ(view->Caret(), (CTrzView::Position{0, 0})) << "a capture opens at its start";
            // A selection over both directions and an event, made with the keys.
            view->setFocus();
            view->KeyDown(Qt::Key_Down, Qt::NoModifier);
            for (int i = 0; i < 3; ++i)
                view->KeyDown(Qt::Key_Down, Qt::ShiftModifier);
            std::int32_t first = 0, end = 0;
            view->GetSelection(first, end);
            EXPECT_LT(first, end) << f.format;
            Screenshot(f.screenshot);
        });
    }
}

TEST_F(ProgramScreens, LineDataStaysInSightWhileTheCaretIsOnTheLastRow)
{
    RunOnALine([&](CMainFrame& frame, CTrzDoc& doc, CTrzRecView& view, const std::string& farEnd) {
        frame.ChildFrameOf(doc)->showMaximized();
        NewDataWatch newData(doc);
        doc.AddView(&newData);
        ASSERT_TRUE(app_->RouteCommand(ID_CONNECT)) << testing::PrintToString(frame.StatusLines());
        const int peer = ::open(farEnd.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(peer, 0);
        std::int32_t expected = 0;
        // Sends lines from the peer and serves the program until all have come.
        const auto send = [&](int lines) {
            for (int i = 0; i < lines; ++i) {
                const std::string text = "reading " + std::to_string(expected) + " = 42.0\r\n";
                ASSERT_EQ(::write(peer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
                expected += static_cast<std::int32_t>(text.size());
            }
            // The views hear of it at the frame's tick that takes the bytes
            // in, or a later one.
            ASSERT_TRUE(ServeUntil([&] { return newData.toldOf == expected; }))
                << doc.GetData().GetCount() << " of " << expected << ", views told of " << newData.toldOf;
        };
        const auto lastRowInSight = [&] {
            return view.Caret().row == doc.GetData().GetRowCount() - 1 &&
                   view.viewport()->rect().contains(view.CaretRect());
        };

        send(60);
        EXPECT_TRUE(lastRowInSight()) << "Autoscroll follows the line";
        frame.resize(700, 500);
        send(20);
        EXPECT_TRUE(lastRowInSight()) << "and still after a resize";
        Screenshot("TRZ-connected.png");

        // A click above the last row stops the following.
        view.setFocus();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
        const CTrzView::Position clicked = view.Caret();
        EXPECT_LT(clicked.row, doc.GetData().GetRowCount() - 1);
        send(10);
        EXPECT_EQ(view.Caret(), clicked) << "the caret stays where the user put it";
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        send(10);
        EXPECT_TRUE(lastRowInSight()) << "Ctrl+End follows again";
        ::close(peer);
        // The capture is not kept.
        dialogs_.answerNextMessage(platform::mfc::IDNO);
    });
}

TEST_F(ProgramScreens, TheKeysDriveTheLineAndThePanesFollow)
{
    RunOnALine([&](CMainFrame& frame, CTrzDoc& doc, CTrzRecView& view, const std::string& farEnd) {
        ASSERT_NO_FATAL_FAILURE(GiveKeysTo(frame, view));
        XStatusBar* status = frame.StatusBar();
        // The loop here never waits, so the program's idle update is
        // made by hand, as the waiting loop makes it.
        const auto pane = [&](int index) {
            frame.OnIdle();
            return status->ShownText(index).toStdString();
        };
        ASSERT_TRUE(ServeUntil([&] { return pane(CMainFrame::PANE_STATE) == "Disconnected"; }));
        EXPECT_EQ(pane(CMainFrame::PANE_TYPE), "Serial, Send/Recieve");

        QTest::keyClick(&view, Qt::Key_F4);
        ASSERT_TRUE(ServeUntil([&] { return pane(CMainFrame::PANE_STATE) == "Listening..."; }))
            << testing::PrintToString(frame.StatusLines()) << " connected "
            << app_->GetConnection()->Engine().IsConnected() << " pane " << pane(CMainFrame::PANE_STATE);
        const int peer = ::open(farEnd.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(peer, 0);
        ASSERT_EQ(::write(peer, "hello", 5), 5);
        ASSERT_TRUE(ServeUntil([&] { return doc.GetData().GetCount() == 5; }));
        ASSERT_TRUE(ServeUntil([&] { return pane(CMainFrame::PANE_CARET) == "Byte 5 / 5"; }))
            << pane(CMainFrame::PANE_CARET);

        QTest::keyClick(&view, Qt::Key_F7);
        EXPECT_TRUE(*app_->UpdateCommand(ID_TERMINAL_MODE).checked());
        QTest::keyClick(&view, Qt::Key_F7);
        QTest::keyClick(&view, Qt::Key_3, Qt::AltModifier);
        EXPECT_FALSE(frame.WorkspaceBar()->isHidden());
        frame.OnIdle();
        QTest::keyClick(&view, Qt::Key_F8);
        EXPECT_EQ(doc.GetData().GetCount(), 0) << "F8 clears the capture";
        Screenshot("TRZ-keys.png");

        QTest::keyClick(&view, Qt::Key_F4);
        EXPECT_TRUE(ServeUntil([&] { return pane(CMainFrame::PANE_STATE) == "Disconnected"; }));
        ::close(peer);
        dialogs_.answerNextMessage(platform::mfc::IDNO);
    });
}

// Ctrl+F4 closes the document window under a window system whose keys give
// document windows Ctrl+W only: on the document the line fills it ends the
// connection, which lets the port go, before it asks about saving.
TEST_F(ProgramScreens, CtrlF4ClosesTheCapturingDocumentAndEndsItsConnection)
{
    RunOnALine([&](CMainFrame& frame, CTrzDoc& doc, CTrzRecView& view, const std::string& farEnd) {
        ASSERT_NO_FATAL_FAILURE(GiveKeysTo(frame, view));
        QTest::keyClick(&view, Qt::Key_F4);
        const CaptureEngine& engine = app_->GetConnection()->Engine();
        ASSERT_TRUE(engine.IsConnected());
        const int peer = ::open(farEnd.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(peer, 0);
        ASSERT_EQ(::write(peer, "hello", 5), 5);
        ASSERT_TRUE(ServeUntil([&] { return doc.GetData().GetCount() == 5; }));
        const std::string question = "Save changes to " + doc.GetTitle() + "?";
        const std::size_t asked = dialogs_.messages().size();

        dialogs_.answerNextMessage(platform::mfc::IDNO);
        QTest::keyClick(&view, Qt::Key_F4, Qt::ControlModifier);
        ::close(peer);
        EXPECT_FALSE(engine.IsConnected());
        ASSERT_EQ(dialogs_.messages().size(), asked + 1);
        EXPECT_EQ(dialogs_.messages().back(), question);
        EXPECT_TRUE(app_->GetDocTemplate()->GetDocuments().empty());
    });
}

// The rows a capture view paints, noted at its first paint: where each row
// of its document starts, and the bytes a full row holds.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(CTrzRecView& view) : view_(view) { view.viewport()->installEventFilter(this); }
    bool painted = false;
    std::vector<std::int32_t> rowStarts;
    int bytesPerRow = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            bytesPerRow = view_.BytesPerRow();
            const CCommData& data = view_.GetDocument()->GetData();
            for (std::int32_t row = 0, start = 0; row < data.GetRowCount() && data.GetRowStart(row, start); ++row)
                rowStarts.push_back(start);
        }
        return false;
    }

private:
    CTrzRecView& view_;
};

// Calls back with each widget as it is being shown, before it paints.
class WhenShown : public QObject {
public:
    explicit WhenShown(std::function<void(QWidget&)> shown) : shown_(std::move(shown)) { qApp->installEventFilter(this); }
    ~WhenShown() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            shown_(static_cast<QWidget&>(*watched));
        return false;
    }

private:
    std::function<void(QWidget&)> shown_;
};

// The rows of a text or RTF export: the address each row starts with, the
// only run of eight digits or more in a row (decimal addresses, as the
// settings have them).
std::vector<std::int32_t> ExportedRowStarts(const std::string& exported)
{
    std::vector<std::int32_t> starts;
    for (std::size_t at = 0; at < exported.size();) {
        if (!std::isdigit(static_cast<unsigned char>(exported[at])) ||
            (at > 0 && std::isalnum(static_cast<unsigned char>(exported[at - 1])))) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < exported.size() && std::isdigit(static_cast<unsigned char>(exported[end])))
            ++end;
        if (end - at >= 8)
            starts.push_back(static_cast<std::int32_t>(std::stol(exported.substr(at, end - at))));
        at = end;
    }
    return starts;
}

// A capture file named on the command line, "Display width" Automatic and
// Fixed with a few "Number of bytes/row": from the first paint the rows the
// view shows are the rows the text and RTF exports write, at the width the
// text export names, and in Automatic the last ASCII character of a full
// row is in sight, not under the vertical scroll bar.
TEST_F(ProgramScreens, TheViewAndTheExportsShowTheSameRowsFromTheFirstPaint)
{
    // Sent and received in turn, 16 bytes at a time: rows break at the
    // width and at each change of direction, and there are more than the
    // window holds.
    std::string records;
    for (int i = 0; i < 4000; ++i)
        records += {static_cast<char>((i / 16) % 2 ? 0 : ATTR_SENT), static_cast<char>('a' + i % 26)};
    testing_support::writeFile(capture_, records);
    const struct {
        int displayWidth;
        const char* bytesPerRow;
    } settings[] = {{0, "10"}, {0, "40"}, {1, "10"}, {1, "40"}};
    for (const auto& setting : settings) {
        SCOPED_TRACE(std::string(setting.displayWidth == 0 ? "Automatic, " : "Fixed, ") + setting.bytesPerRow);
        SettingsOptionsStorage storage(platform::settings::Store::Default());
        storage.WriteInt("Display width", setting.displayWidth);
        storage.WriteString("Number of bytes/row", setting.bytesPerRow);
        // The view is watched from the moment the frame is first shown,
        // before anything of it is painted.
        std::optional<FirstPaint> firstPaint;
        WhenShown shown([&](QWidget& widget) {
            auto* frame = dynamic_cast<CMainFrame*>(&widget);
            CTrzDoc* doc = frame ? frame->GetActiveCaptureDoc() : nullptr;
            if (doc && !firstPaint && frame->ChildFrameOf(*doc))
                firstPaint.emplace(*frame->ChildFrameOf(*doc)->GetActiveView());
        });
        RunProgram([&](CMainFrame& frame) {
            CTrzDoc* doc = frame.GetActiveCaptureDoc();
            ASSERT_NE(doc, nullptr);
            CTrzRecView& view = *frame.ChildFrameOf(*doc)->GetActiveView();
            ASSERT_TRUE(firstPaint && ServeUntil([&] { return firstPaint->painted; }));
            const std::vector<std::int32_t>& painted = firstPaint->rowStarts;
            ASSERT_GT(painted.size(), 2u);
            if (setting.displayWidth == 1) {
                EXPECT_EQ(firstPaint->bytesPerRow, std::stoi(setting.bytesPerRow));
            }
            for (const char* extension : {".txt", ".rtf"}) {
                SCOPED_TRACE(extension);
                const std::string exported = config_.file(std::string("exported") + extension);
                ASSERT_TRUE(frame.ExportActiveDocument(exported));
                const std::string text = testing_support::readFile(exported);
                const std::vector<std::int32_t> rows = ExportedRowStarts(text);
                const auto first = [](const std::vector<std::int32_t>& starts) {
                    return std::vector<std::int32_t>(starts.begin(), starts.begin() + std::min<std::ptrdiff_t>(4, std::ssize(starts)));
                };
                EXPECT_EQ(rows, painted) << "the view's first rows " << ::testing::PrintToString(first(painted))
                                         << ", the export's " << ::testing::PrintToString(first(rows));
                if (std::string(extension) == ".txt") {
                    EXPECT_NE(text.find("[" + std::to_string(firstPaint->bytesPerRow) + "]\n"), std::string::npos)
                        << "the text export names another width than the view's " << firstPaint->bytesPerRow;
                }
            }
            if (setting.displayWidth == 0) {
                // The right edge of a full row's last ASCII character, at
                // the first paint and at other widths of the window.
                for (int width = 0; width <= 240; width += 17) {
                    if (width > 0) {
                        frame.ChildFrameOf(*doc)->resize(400 + width, 300);
                        Settle();
                    }
                    const std::int64_t right =
                        (AsciiCell(FORMAT_HEX_ASCII, view.BytesPerRow(), view.BytesPerRow() - 1) + 1) * view.Cells().width -
                        view.ScrollX();
                    EXPECT_LE(right, view.viewport()->width()) << "the last ASCII character of a full row is hidden ("
                                                               << view.BytesPerRow() << " bytes a row)";
                    EXPECT_TRUE(view.verticalScrollBar()->isVisible());
                }
            }
        });
        firstPaint.reset();
    }
}

// Send-tree names the workspace file cannot keep, given as the user gives
// them with the real message box: a new message named at once, an existing
// one renamed with F2, each ended with Enter or by a click elsewhere. Each
// refusal is said once, and the program goes on with its capture.
TEST_F(ProgramScreens, RefusedSendTreeNamesAreSaidOnceAndTheProgramGoesOn)
{
    testing_support::writeFile(capture_, CaptureOfAPolledLine());
    RunProgram([&](CMainFrame& frame) {
        CTrzDoc* doc = frame.GetActiveCaptureDoc();
        ASSERT_NE(doc, nullptr);
        const std::int32_t captured = doc->GetData().GetCount();
        ASSERT_GT(captured, 0);
        frame.WorkspaceBar()->ShowMessagesTab();
        CTreeViewEx* tree = frame.WorkspaceBar()->SendTree();
        ASSERT_NE(tree, nullptr);
        // No window manager hands the focus back once a box has gone: the
        // user's click on the tree does.
        const auto focusTree = [&] {
            QApplication::setActiveWindow(&frame);
            ASSERT_TRUE(ServeUntil([&] { return QApplication::activeWindow() == &frame; }));
            tree->setFocus();
            ASSERT_TRUE(ServeUntil([&] { return QApplication::focusWidget() == tree; }));
        };
        const auto editor = [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); };
        const auto typeRefusedName = [&] {
            ASSERT_TRUE(ServeUntil([&] { return editor() != nullptr; }));
            editor()->selectAll();
            QTest::sendKeyEvent(QTest::Click, editor(), Qt::Key_unknown, QString::fromUtf8("Ω"), Qt::NoModifier);
            QTest::keyClicks(editor(), "x");
            ASSERT_EQ(editor()->text(), QString::fromUtf8("Ωx"));
        };
        // The edit has ended and its refusal has been said, once: the boxes
        // so far come to shown.
        const auto refusedOnce = [&](const platform::mfc::AnsweredBoxes& boxes, std::size_t shown) {
            // The refusal has been said and answered (one more ends the
            // wait too: the refusal comes again and again); the editor had
            // closed before it.
            ASSERT_TRUE(ServeUntil([&] {
                return boxes.texts().size() > shown ||
                       (boxes.texts().size() == shown && !QApplication::activeModalWidget());
            }));
            // Anything more the ended edit had to say has been posted by
            // now, or comes with the window system's events so far.
            ASSERT_TRUE(ServeWhatIsPending());
            ASSERT_EQ(boxes.texts().size(), shown) << testing::PrintToString(boxes.texts());
            ASSERT_FALSE(tree->IsEditingLabel()) << "the edit goes on after its refusal";
        };
        for (const bool byClick : {false, true}) {
            SCOPED_TRACE(byClick ? "ended by a click elsewhere" : "ended with Enter");
            platform::mfc::AnsweredBoxes boxes;
            ASSERT_NO_FATAL_FAILURE(focusTree());
            // A new message: its name is edited at once.
            ASSERT_TRUE(app_->RouteCommand(ID_TREE_NEW_MESSAGE));
            ASSERT_NO_FATAL_FAILURE(typeRefusedName());
            SendTreeItem* message = tree->SelectedItem();
            ASSERT_NE(message, nullptr);
            const std::string firstName = message->name;
            QTest::keyClick(editor(), Qt::Key_Return);
            ASSERT_NO_FATAL_FAILURE(refusedOnce(boxes, 1));
            // Then the same message again, with F2.
            ASSERT_NO_FATAL_FAILURE(focusTree());
            QTest::keyClick(tree, Qt::Key_F2);
            ASSERT_NO_FATAL_FAILURE(typeRefusedName());
            if (byClick)
                QTest::mouseClick(frame.ChildFrameOf(*doc)->GetActiveView()->viewport(), Qt::LeftButton, {},
                                  QPoint(20, 5));
            else
                QTest::keyClick(editor(), Qt::Key_Return);
            ASSERT_NO_FATAL_FAILURE(refusedOnce(boxes, 2));
            EXPECT_NE(boxes.texts().back().find("\"Ωx\""), std::string::npos) << boxes.texts().back();
            EXPECT_EQ(message->name, firstName);
            EXPECT_FALSE(tree->IsEditingLabel());
        }
        EXPECT_EQ(doc->GetData().GetCount(), captured) << "the capture is intact";
        Screenshot("TRZ-refused-name.png");
    });
}

// The menus, the title, a property list's open drop-down and the status
// pane chooser as the user meets them, each left as a picture.
TEST_F(ProgramScreens, MenusTitleListsAndPanesAsTheUserMeetsThem)
{
    testing_support::writeFile(capture_, CaptureOfAPolledLine());
    RunProgram([&](CMainFrame& frame) {
        CTrzDoc* capture = frame.GetActiveCaptureDoc();
        ASSERT_NE(capture, nullptr);
        ASSERT_NE(app_->OnFileNew(), nullptr);
        frame.ChildFrameOf(*capture)->showMaximized();
        QApplication::setActiveWindow(&frame);
        ASSERT_TRUE(ServeUntil([&] { return QApplication::activeWindow() == &frame; }));
        CTrzRecView* view = frame.ChildFrameOf(*capture)->GetActiveView();
        view->setFocus();
        ASSERT_TRUE(ServeUntil([&] { return QApplication::focusWidget() == view; }));
        frame.OnIdle();
        EXPECT_EQ(frame.windowTitle(), "TRZ - [line.hex]");
        Screenshot("TRZ-maximised.png");

        const auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
        const auto texts = [](const QMenu& menu) {
            QStringList shown;
            for (const QAction* action : menu.actions())
                shown << action->text();
            return shown;
        };
        const struct {
            Qt::Key key;
            const char* picture;
        } menus[] = {{Qt::Key_F, "TRZ-menu-file.png"}, {Qt::Key_V, "TRZ-menu-view.png"},
                     {Qt::Key_W, "TRZ-menu-window.png"}};
        for (const auto& m : menus) {
            QTest::keyClick(view, m.key, Qt::AltModifier);
            ASSERT_TRUE(ServeUntil([&] { return openMenu() != nullptr; })) << m.picture;
            if (m.key == Qt::Key_F)
                EXPECT_TRUE(texts(*openMenu()).filter("line.hex").size() == 1) << "the recent capture";
            if (m.key == Qt::Key_W)
                EXPECT_TRUE(texts(*openMenu()).contains("&1 line.hex") || texts(*openMenu()).contains("&2 line.hex"))
                    << texts(*openMenu()).join('|').toStdString();
            Screenshot(m.picture);
            openMenu()->close();
            ServeUntil([&] { return openMenu() == nullptr; });
        }
        // Tools > Checksum type: its widest item shown whole.
        QTest::keyClick(view, Qt::Key_T, Qt::AltModifier);
        ASSERT_TRUE(ServeUntil([&] { return openMenu() != nullptr; }));
        QMenu* tools = openMenu();
        for (QAction* action : tools->actions())
            if (action->menu())
                tools->setActiveAction(action);
        QTest::keyClick(tools, Qt::Key_Right);
        ServeUntil([&] { return openMenu() != tools; });
        Screenshot("TRZ-menu-checksum.png");
        while (openMenu() != nullptr) {
            openMenu()->close();
            QCoreApplication::processEvents();
        }

        // The Display tab's "Data Format" with its list open.
        frame.WorkspaceBar()->ShowDisplayTab();
        CListCtrlDisplaySetting* display = frame.WorkspaceBar()->DisplayList();
        for (int row = 0; row < display->RowCount(); ++row)
            if (display->OptionIdOfRow(row) == OPTION_DATA_FORMAT)
                display->setCurrentItem(display->topLevelItem(row));
        display->setFocus();
        QTest::keyClick(display, Qt::Key_Return);
        CComboItem* combo = nullptr;
        ASSERT_TRUE(ServeUntil([&] {
            for (QWidget* child : display->findChildren<QWidget*>())
                if (auto* found = dynamic_cast<CComboItem*>(child); found && found->isVisible())
                    combo = found;
            return combo != nullptr;
        }));
        combo->showPopup();
        ASSERT_TRUE(ServeUntil([&] { return combo->view()->isVisible(); }));
        Screenshot("TRZ-open-list.png");
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        QTest::keyClick(display, Qt::Key_Escape);

        // The port pane's chooser on the speed, and the Options tab after it.
        frame.ChildFrameOf(*capture)->showNormal();
        XStatusBar* status = frame.StatusBar();
        const QFontMetrics metrics(status->GetPane(CMainFrame::PANE_PORT).font);
        const int speedX = status->ItemRect(CMainFrame::PANE_PORT).left() + metrics.horizontalAdvance("COM1:") + 2;
        frame.OnStatusPaneClick(CMainFrame::PANE_PORT, QPoint(speedX, 5));
        auto* chooser = status->findChild<CTrzComboBox*>();
        ASSERT_NE(chooser, nullptr);
        chooser->setCurrentIndex(chooser->findText("19200"));
        Screenshot("TRZ-pane-chooser.png");
        QTest::keyClick(chooser, Qt::Key_Return);
        frame.WorkspaceBar()->ShowOptionsTab();
        frame.OnIdle();
        Screenshot("TRZ-pane-chosen.png");
        EXPECT_EQ(status->ShownText(CMainFrame::PANE_PORT).toStdString(), "COM1:19200:N:8:1");
    });
}

// What a test saw of a window that got no frame: for the failure message.
std::string FramingSeen(const QWidget& widget)
{
    const QWindow* window = widget.windowHandle();
    if (!window)
        return "no window";
    const QMargins extents = FrameExtents(*window);
    const QMargins kept = window->frameMargins();
    return std::string(window->isExposed() ? "exposed" : "not exposed") + ", " + std::to_string(widget.width()) + "x" +
           std::to_string(widget.height()) + ", frame extents " + std::to_string(extents.top()) + " (the toolkit's " +
           std::to_string(kept.top()) + ")";
}

// A window manager on the test's display, started for one test and ended
// with it: it decorates, places and maximises the frame as a desktop does.
class WindowManager {
public:
    WindowManager()
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty())
            return;
        process_.setProgram(openbox);
        process_.setArguments({QStringLiteral("--sm-disable")});
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        // It ends with the test, however the test ends.
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process_.start();
        if (!process_.waitForStarted(60000))
            return;
        // openbox takes the display a moment after it has started, longer on
        // a busy machine; a window shown before then goes undecorated for a
        // while. A probe that gets its frame shows the manager at work.
        QWidget probe;
        probe.resize(80, 40);
        probe.show();
        managing_ = ServeUntil([&] { return probe.windowHandle() && FrameExtents(*probe.windowHandle()).top() > 0; });
    }
    ~WindowManager()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(60000))
            process_.kill();
    }
    bool Running() const { return managing_ && process_.state() == QProcess::Running; }

private:
    QProcess process_;
    bool managing_ = false;
};

// openbox on the display when managed, for as long as manager lives.
void ManagedWhen(bool managed, std::optional<WindowManager>& manager)
{
    if (!managed)
        return;
    manager.emplace();
    ASSERT_TRUE(manager->Running()) << "openbox is missing (scripts/setup.sh installs it) or did not take the display";
}

// The frame as the window manager left it: decorated, and maximised when
// it was asked to be.
bool ManagedByTheWindowManager(CMainFrame& frame, bool maximised)
{
    const QWindow* window = frame.windowHandle();
    if (!window || !window->isExposed())
        return false;
    const QMargins extents = FrameExtents(*window);
    return extents.top() > 0 && (!maximised || (frame.isMaximized() && frame.width() + extents.left() + extents.right() ==
                                                                           window->screen()->availableGeometry().width()));
}

// "Docked height" is the workspace bar's height however the window manager
// places the frame, and only the user's drag of the bar's edge changes it:
// the window manager's later sizes give the bar the dragged height again.
TEST_F(ProgramScreens, TheWorkspaceBarKeepsItsDockedHeightUnderAWindowManager)
{
    WindowManager manager;
    ASSERT_TRUE(manager.Running()) << "openbox is missing (scripts/setup.sh installs it) or did not take the display";
    platform::settings::Key treeBar = platform::settings::Store::Default()
                                          .Create(platform::settings::Hive::CurrentUser, "Software\\TRZ\\TRZ\\TreeBar")
                                          .value();
    platform::settings::Key settings = platform::settings::Store::Default()
                                           .Create(platform::settings::Hive::CurrentUser, "Software\\TRZ\\TRZ\\Settings")
                                           .value();
    // A first run with fresh settings, then maximised ones that have the
    // saved bar places too.
    const struct {
        bool maximised;
        std::uint32_t height;
    } runs[] = {{false, 170}, {true, 300}, {true, 170}};
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.maximised ? "maximised, " : "fresh, ") + std::to_string(run.height));
        ASSERT_TRUE(treeBar.SetDword("Docked height", run.height).ok());
        if (run.maximised)
            ASSERT_TRUE(settings.SetString("WindowPos", "2,3,-1,-1,-1,-1,40,50,940,690").ok());
        RunProgram(
            [&](CMainFrame& frame) {
                CTreeBar& bar = *frame.WorkspaceBar();
                EXPECT_TRUE(ServeUntil([&] {
                    return ManagedByTheWindowManager(frame, run.maximised) &&
                           bar.Client()->height() == static_cast<int>(run.height);
                })) << "the bar is " << bar.Client()->height() << " high";
            },
            false);
        EXPECT_EQ(treeBar.QueryDword("Docked height").value_or(0), run.height);
    }

    // The user drags the edge above the bar 60 pixels up.
    RunProgram(
        [&](CMainFrame& frame) {
            CTreeBar& bar = *frame.WorkspaceBar();
            ASSERT_TRUE(ServeUntil([&] { return ManagedByTheWindowManager(frame, true) && bar.Client()->height() == 170; }));
            const int x = bar.geometry().center().x();
            int y = bar.geometry().top() - 1;
            while (y > bar.geometry().top() - 10 && !frame.isSeparator(QPoint(x, y)))
                --y;
            ASSERT_TRUE(frame.isSeparator(QPoint(x, y))) << "no edge above the bar";
            // The edge is the frame's own, no child's: its mouse events
            // go to the frame.
            const auto send = [&](QEvent::Type type, int at, Qt::MouseButton button, Qt::MouseButtons buttons) {
                QMouseEvent event(type, QPointF(x, at), frame.mapToGlobal(QPointF(x, at)), button, buttons, {});
                QCoreApplication::sendEvent(&frame, &event);
            };
            send(QEvent::MouseButtonPress, y, Qt::LeftButton, Qt::LeftButton);
            // The frame moves the edge from its event loop, as a hand's
            // moves come.
            for (int step = 1; step <= 6; ++step) {
                send(QEvent::MouseMove, y - 10 * step, Qt::NoButton, Qt::LeftButton);
                QCoreApplication::processEvents();
            }
            send(QEvent::MouseButtonRelease, y - 60, Qt::LeftButton, Qt::NoButton);
            EXPECT_TRUE(ServeUntil([&] { return bar.Client()->height() == 230; }))
                << "the bar is " << bar.Client()->height() << " high";
            EXPECT_EQ(bar.dockedHeight, 230);
            Screenshot("TRZ-window-manager.png");

            // Later the window manager gives the frame other sizes: the bar
            // is dragged's height again each time the frame has its size.
            const auto placed = [&](const char* what, const auto& done) {
                ASSERT_TRUE(ServeUntil(done)) << what << ": the frame is " << frame.width() << "x" << frame.height();
                Settle();
            };
            frame.showNormal();
            ASSERT_NO_FATAL_FAILURE(placed("restored", [&] { return !frame.isMaximized(); }));
            frame.resize(940, 690);
            ASSERT_NO_FATAL_FAILURE(placed("resized", [&] { return frame.size() == QSize(940, 690); }));
            EXPECT_EQ(bar.Client()->height(), 230) << "resized";
            // Too low for the bar, which gives way; a click that is no drag
            // of the edge keeps the height the user dragged.
            const int lowest = frame.minimumSizeHint().height();
            frame.resize(940, lowest);
            ASSERT_NO_FATAL_FAILURE(placed("made low", [&] { return frame.height() == lowest; }));
            EXPECT_LT(bar.Client()->height(), 230);
            const int clicked = bar.geometry().center().y();
            ASSERT_FALSE(frame.isSeparator(QPoint(x, clicked)));
            send(QEvent::MouseButtonPress, clicked, Qt::LeftButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, clicked, Qt::LeftButton, Qt::NoButton);
            EXPECT_EQ(bar.dockedHeight, 230) << "a click stored the height the frame left the bar";
            // The window as wide as the screen (the side borders the frame
            // had are gone, whatever Qt read of them before).
            frame.showMaximized();
            ASSERT_NO_FATAL_FAILURE(placed("maximised", [&] {
                return frame.isMaximized() &&
                       frame.width() == frame.windowHandle()->screen()->availableGeometry().width();
            }));
            EXPECT_EQ(bar.Client()->height(), 230) << "maximised";
        },
        false);
    EXPECT_EQ(treeBar.QueryDword("Docked height").value_or(0), 230u);
}

// A message with a short text under a window manager: the box is wide
// enough for its title beside the title bar's buttons, which were shown as
// "T..." over a box as narrow as "Max value is 255!".
TEST_F(ProgramScreens, AShortMessageShowsItsWholeTitle)
{
    WindowManager manager;
    ASSERT_TRUE(manager.Running()) << "openbox is missing (scripts/setup.sh installs it) or did not take the display";
    platform::mfc::QtDialogs dialogs([] { return QApplication::activeWindow(); });
    platform::mfc::SetDialogs(&dialogs);
    platform::mfc::SetMessageBoxCaption("TRZ");
    // The refusals of a number typed on the workspace bar's lists.
    for (const char* text : {"Max value is 255!", "Min value is 1!"}) {
        SCOPED_TRACE(text);
        QTimer::singleShot(0, [&] {
            QWidget* box = nullptr;
            // Framed and shown.
            const bool framed = ServeUntil([&] {
                box = QApplication::activeModalWidget();
                return box && box->windowHandle() && box->windowHandle()->isExposed() &&
                       FrameExtents(*box->windowHandle()).top() > 0 && box->width() > 1;
            });
            if (!framed) {
                // The box is closed all the same, or the test would wait for
                // it to the end of its time.
                ADD_FAILURE() << "the box got no frame from the window manager: "
                              << (box ? FramingSeen(*box) : std::string("no box"));
                if (box)
                    box->close();
                return;
            }
            Screenshot("TRZ-short-message.png");
            // The window manager's title bar: a bold title between an icon
            // and three buttons with their gaps and margins, which take
            // about seven times the bar's height (openbox: 107 pixels of a
            // bar 19 high).
            QFont bold = box->font();
            bold.setBold(true);
            const QMargins extents = FrameExtents(*box->windowHandle());
            const int framedWidth = box->width() + extents.left() + extents.right();
            EXPECT_EQ(box->windowTitle(), "TRZ");
            EXPECT_GE(framedWidth, QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + 7 * extents.top())
                << "the box is " << framedWidth << " wide";
            box->close();
        });
        platform::mfc::AfxMessageBox(text);
    }
    platform::mfc::SetDialogs(nullptr);
    platform::mfc::SetMessageBoxCaption("");
}

// The real message boxes, each measured once it is on the screen as the
// user sees it, left as a picture and then answered (OK, else Cancel, else
// No): its whole text within its label, the label within the box, the box
// within the screen and, under a window manager, the whole title beside the
// title bar's buttons.
class MeasuredBoxes {
public:
    MeasuredBoxes(bool managed, std::function<void(const std::string&)> picture)
        : managed_(managed), picture_(std::move(picture)), boxes_([this](const QMessageBox& box) { return Measure(box); })
    {
    }
    const std::vector<std::string>& texts() const { return boxes_.texts(); }
    // Whether count boxes have come and every one has been answered and is
    // gone, so that the loop that runs is the program's own again.
    bool Gone(std::size_t count) const
    {
        return texts().size() >= count && !QApplication::activeModalWidget() &&
               std::all_of(measured_.begin(), measured_.end(), [](const auto& box) { return box.isNull(); });
    }
    bool WaitFor(std::size_t count)
    {
        return ServeUntil([&] { return Gone(count); });
    }

private:
    std::optional<QMessageBox::StandardButton> Measure(const QMessageBox& box)
    {
        // The picture serves the loop, which looks at the box again.
        if (measuring_)
            return std::nullopt;
        const QWindow* window = box.windowHandle();
        if (!window || !window->isExposed() || box.width() <= 1)
            return std::nullopt;
        const QMargins extents = managed_ ? FrameExtents(*window) : QMargins();
        if (managed_ && extents.top() <= 0) {
            // A box the window manager never frames is answered after a
            // generous while, so that the test fails with what it saw
            // instead of waiting to the end of its time.
            if (!unframed_.isValid() || unframed_.elapsed() < 45000) {
                if (!unframed_.isValid())
                    unframed_.start();
                return std::nullopt;
            }
            ADD_FAILURE() << "the box got no frame from the window manager: " << FramingSeen(box);
            unframed_.invalidate();
            return box.button(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Cancel;
        }
        unframed_.invalidate();
        measuring_ = true;
        measured_.push_back(const_cast<QMessageBox*>(&box));
        picture_("TRZ-box-" + std::string(managed_ ? "managed-" : "bare-") + std::to_string(measured_.size()) + ".png");
        SCOPED_TRACE(box.text().toStdString());
        const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        EXPECT_NE(label, nullptr);
        if (label) {
            // What the label needs for its text at the width it was given,
            // wrapped or on lines of their own.
            const bool whole = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                                 : label->sizeHint().width() <= label->width() &&
                                                       label->sizeHint().height() <= label->height();
            EXPECT_TRUE(whole) << "a label of " << label->width() << "x" << label->height() << " for "
                               << label->sizeHint().width() << "x" << label->sizeHint().height()
                               << (label->wordWrap() ? ", wrapped" : "");
            // And no line wider than the label: a word longer than the
            // label is wide runs past its edge.
            const QRect lines = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1 << 20),
                                                                  Qt::TextWordWrap, label->text());
            EXPECT_LE(lines.width(), label->width()) << "a line runs past the label's edge";
            EXPECT_TRUE(box.rect().contains(label->geometry()));
        }
        EXPECT_TRUE(box.screen()->geometry().contains(box.geometry().marginsAdded(extents)));
        if (managed_) {
            // The window manager's title bar: a bold title between an icon
            // and three buttons with their gaps and margins, which take
            // about seven times the bar's height (openbox: 107 pixels of a
            // bar 19 high).
            QFont bold = box.font();
            bold.setBold(true);
            const int framedWidth = box.width() + extents.left() + extents.right();
            EXPECT_GE(framedWidth, QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + 7 * extents.top())
                << "the box is " << framedWidth << " wide for the title " << box.windowTitle().toStdString();
        }
        measuring_ = false;
        for (const QMessageBox::StandardButton answer : {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::No})
            if (box.button(answer))
                return answer;
        return QMessageBox::Yes;
    }

    bool managed_;
    std::function<void(const std::string&)> picture_;
    bool measuring_ = false;
    QList<QPointer<QMessageBox>> measured_;
    // Since when the box on the screen has gone without a frame.
    QElapsedTimer unframed_;
    platform::mfc::AnsweredBoxes boxes_;
};

// The guide beside the program: the tests' own folder has none.
class ServicesWithTheGuide : public StartupServices {
public:
    std::string HelpFile() const override { return TRZ_PROGRAM_DIR "/help/index.html"; }
};

// Every message box the user meets shows its whole text, however short,
// long or many-lined, and under a window manager its whole title too: the
// first start without a monitor driver, a refused send-tree name, F1 and an
// About box link with a launcher that finds no browser, a capture file cut
// at "Max document size" and one cut short, and the shapes the program's
// other boxes take.
TEST_F(ProgramScreens, EveryMessageBoxShowsItsWholeTextAndTitle)
{
    platform::settings::Key settings = platform::settings::Store::Default()
                                           .Create(platform::settings::Hive::CurrentUser, "Software\\TRZ\\TRZ\\Settings")
                                           .value();
    ASSERT_TRUE(settings.SetString("Max document size", "1000").ok());
    // Files where captures are kept, with a path as long as such paths are.
    const std::string folder = config_.file("captures-of-the-north-station/pump-7-polled-every-second");
    std::filesystem::create_directories(folder);
    const std::string tooLong = folder + "/line-of-the-whole-afternoon.hex";
    testing_support::writeFile(tooLong, std::string(4080, 'A'));
    const std::string cutShort = folder + "/line-cut-short.hex";
    testing_support::writeFile(cutShort, std::string(7, 'A'));
    // A launcher that finds no browser, as on a machine without one.
    const std::string launcher = config_.file("xdg-open");
    testing_support::writeFile(launcher, "#!/bin/sh\nexit 3\n");
    ASSERT_EQ(::chmod(launcher.c_str(), 0755), 0);
    testing_support::ScopedEnv path("PATH", config_.path() + ":/usr/bin:/bin");

    const struct {
        const char* text;
        const char* caption;
        unsigned type;
    } shapes[] = {
        {"Max value is 255!", "TRZ", platform::mfc::MB_OK},
        {"Cancel Operation ?", "Question",
         platform::mfc::MB_YESNO | platform::mfc::MB_ICONINFORMATION | platform::mfc::MB_DEFBUTTON2},
        {"Save changes to Untitled1?", "TRZ", platform::mfc::MB_YESNOCANCEL | platform::mfc::MB_ICONQUESTION},
        {"The name \"Ωmega\" holds characters that a workspace file cannot keep (it is written in Windows-1252); "
         "the message keeps its name \"New Message\". A long sentence of this kind goes on and on and is wrapped "
         "over several lines of the box, which are all shown.",
         "TRZ", platform::mfc::MB_ICONWARNING},
        {"Couldn't access device driver.\nThe monitor host ended.\nStart it again from Tools > Options.", "TRZ",
         platform::mfc::MB_ICONERROR},
        {"Could not read file\n/home/engineer/captures/north-station/pump-7/line-of-the-whole-afternoon-polled-"
         "every-second-by-the-controller.hex",
         "TRZ", platform::mfc::MB_ICONERROR},
    };
    const std::vector<std::string> met = {
        "No device drivers found. Install from Tools/Options, Device Drivers tab.",
        "The name \"Ωmega\" holds characters",
        "Cannot show the help file " TRZ_PROGRAM_DIR "/help/index.html: the launcher xdg-open found no web browser",
        "Cannot open https://",
        "Document buffer is full.\nThe capture file " + tooLong + " did not fit",
        "Could not read file\n" + cutShort,
    };

    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under openbox" : "without a window manager");
        std::optional<WindowManager> manager;
        ASSERT_NO_FATAL_FAILURE(ManagedWhen(managed, manager));
        ASSERT_TRUE(settings.SetDword("First run", 1).ok());
        MeasuredBoxes boxes(managed, [this](const std::string& name) { Screenshot(name.c_str()); });

        // The first start tells before the program's loop runs; the window
        // is closed once that box is answered and gone.
        {
            StartupServices services;
            CTrzApp app(services);
            QTimer closing;
            QElapsedTimer waited;
            waited.start();
            QObject::connect(&closing, &QTimer::timeout, [&] {
                // A box that never got measured is closed after a generous
                // while, so that the test fails instead of waiting for ever.
                const bool late = waited.elapsed() > 60000;
                if (late && QApplication::activeModalWidget())
                    QApplication::activeModalWidget()->close();
                if (app.GetMainFrame() && (boxes.Gone(1) || (late && !QApplication::activeModalWidget()))) {
                    closing.stop();
                    app.GetMainFrame()->close();
                }
            });
            closing.start(20);
            EXPECT_EQ(app.Run({"TRZ"}), 0);
        }

        ServicesWithTheGuide services;
        RunProgram(
            [&](CMainFrame& frame) {
                std::size_t shown = boxes.texts().size();
                const auto told = [&] { ASSERT_TRUE(boxes.WaitFor(++shown)) << testing::PrintToString(boxes.texts()); };

                // A send-tree name the workspace file cannot keep.
                QLineEdit* editor = nullptr;
                ASSERT_NO_FATAL_FAILURE(NameANewMessage(frame, "Ωmega", editor));
                QTest::keyClick(editor, Qt::Key_Return);
                ASSERT_NO_FATAL_FAILURE(told());

                // F1, and the About box's link to the download page: the
                // launcher says after a moment that it found no browser,
                // and the box has come once the launcher has ended.
                const auto toldOfTheLauncher = [&](const std::function<void()>& command) {
                    StartedLaunchers launcher;
                    command();
                    launcher.Take();
                    ASSERT_EQ(launcher.Count(), 1);
                    ++shown;
                    ASSERT_TRUE(ServeUntil([&] {
                        return boxes.Gone(shown) || (launcher.Ended() && !QApplication::activeModalWidget());
                    }));
                    ASSERT_TRUE(boxes.Gone(shown)) << "the launcher ended and nothing was said, or the box stays: "
                                                   << testing::PrintToString(boxes.texts());
                };
                const auto helpKey = [&] { EXPECT_TRUE(app_->RouteCommand(ID_HELP_INDEX)); };
                ASSERT_NO_FATAL_FAILURE(toldOfTheLauncher(helpKey));
                CAboutDlg about(&frame);
                about.show();
                ASSERT_TRUE(ServeUntil([&] { return about.isVisible(); }));
                auto* link = about.findChild<QLabel*>(QString::number(CAboutDlg::IDC_WEB_PAGE));
                ASSERT_NE(link, nullptr);
                const auto linkClick = [&] { QTest::mouseClick(link, Qt::LeftButton); };
                ASSERT_NO_FATAL_FAILURE(toldOfTheLauncher(linkClick));
                about.close();

                // Capture files that do not fit the document, or were cut.
                for (const std::string& file : {tooLong, cutShort}) {
                    app_->OpenCaptureFile(file);
                    ASSERT_NO_FATAL_FAILURE(told());
                }

                for (const auto& shape : shapes) {
                    platform::mfc::CurrentDialogs().MessageBox(shape.text, shape.caption, shape.type);
                    ASSERT_NO_FATAL_FAILURE(told());
                }
            },
            false, &services);

        const std::vector<std::string>& texts = boxes.texts();
        ASSERT_EQ(texts.size(), met.size() + std::size(shapes)) << testing::PrintToString(texts);
        for (std::size_t i = 0; i < met.size(); ++i)
            EXPECT_EQ(texts[i].rfind(met[i], 0), 0u) << texts[i];
        for (std::size_t i = 0; i < std::size(shapes); ++i)
            EXPECT_EQ(texts[met.size() + i], shapes[i].text);
    }
}

// A long name with no break in it, named on the command line and as the
// name of documents: the boxes that say it ("Could not read file" for the
// file cut short, "Save changes to ...?" on closing a document) wrap it
// where they must, so that all of it shows, with and without a window
// manager. The text selected and copied from such a box names the file as
// it is.
TEST_F(ProgramScreens, ALongNameWithNoBreakShowsWholeInItsBoxes)
{
    ASSERT_TRUE(platform::settings::Store::Default()
                    .Create(platform::settings::Hive::CurrentUser, "Software\\TRZ\\TRZ\\Settings")
                    .value()
                    .SetDword("First run", 0)
                    .ok());
    const auto times = [](const char* part, int count) {
        std::string whole;
        for (int i = 0; i < count; ++i)
            whole += part;
        return whole;
    };
    capture_ = config_.file(times("Zapfsäule_sieben_", 12) + "cut.hex");
    testing_support::writeFile(capture_, std::string("\0A\0", 3));
    const std::vector<std::string> documents = {
        config_.file("Überwachung_der_" + times("Zapfsäule_sieben_", 12) + "capture.hex"),
        config_.file(times("Наблюдение_колонки_семь_", 5) + "захват.hex"),
        config_.file(times("Παρακολούθηση_αντλίας_επτά_", 4) + "λήψη.hex"),
    };
    for (const std::string& document : documents)
        testing_support::writeFile(document, std::string("\0A\0B", 4));
    std::vector<std::string> expected = {"Could not read file\n" + capture_};
    for (const std::string& document : documents)
        expected.push_back("Save changes to " + std::filesystem::path(document).filename().string() + "?");
    // The box's text as the user reads it: the breaks where a line may wrap
    // take no room.
    const auto read = [](const std::string& text) { return QString::fromStdString(text).remove(QChar(0x200B)).toStdString(); };

    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under openbox" : "without a window manager");
        std::optional<WindowManager> manager;
        ASSERT_NO_FATAL_FAILURE(ManagedWhen(managed, manager));
        MeasuredBoxes boxes(managed, [this](const std::string& name) { Screenshot(("long-" + name).c_str()); });
        RunProgram([&](CMainFrame&) {
            ASSERT_TRUE(boxes.WaitFor(1)) << testing::PrintToString(boxes.texts());
            std::size_t shown = 1;
            for (const std::string& path : documents) {
                CTrzDoc* document = app_->OpenCaptureFile(path);
                ASSERT_NE(document, nullptr) << path;
                ASSERT_EQ(document->GetData().GetCount(), 2);
                // Changed, closed, and kept by Cancel; then closed unchanged.
                document->SetModifiedFlag(true);
                ASSERT_TRUE(app_->RouteCommand(platform::mfc::ID_FILE_CLOSE));
                ASSERT_TRUE(boxes.WaitFor(++shown)) << testing::PrintToString(boxes.texts());
                document->SetModifiedFlag(false);
                ASSERT_TRUE(app_->RouteCommand(platform::mfc::ID_FILE_CLOSE));
            }
        });
        std::vector<std::string> said;
        for (const std::string& text : boxes.texts())
            said.push_back(read(text));
        EXPECT_EQ(said, expected);
    }

    // The text selected with the mouse (the window system's selection) and
    // copied with Ctrl+C names the file as it is.
    platform::mfc::Dialogs& before = platform::mfc::CurrentDialogs();
    platform::mfc::QtDialogs dialogs([] { return QApplication::activeWindow(); });
    platform::mfc::SetDialogs(&dialogs);
    const auto restore = qScopeGuard([&] { platform::mfc::SetDialogs(&before); });
    const std::string text = "Could not read file\n" + capture_;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        const bool shown = ServeUntil([&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box && box->isVisible() && box->windowHandle()->isExposed();
        });
        if (!shown) {
            ADD_FAILURE() << "the box did not come";
            return;
        }
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        EXPECT_NE(label, nullptr);
        if (label) {
            // From the first line's start to past the text's end.
            const QPoint end(label->width() - 1, label->height() - 1);
            QTest::mousePress(label, Qt::LeftButton, {}, QPoint(1, 3));
            QTest::mouseMove(label, QPoint(label->width() / 2, label->height() / 2));
            QTest::mouseMove(label, end);
            QTest::mouseRelease(label, Qt::LeftButton, {}, end);
            QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
            for (const QClipboard::Mode mode : {QClipboard::Selection, QClipboard::Clipboard}) {
                const QString copied = QGuiApplication::clipboard()->text(mode);
                EXPECT_EQ(copied.toStdString(), text) << (mode == QClipboard::Selection ? "selected" : "copied");
            }
        }
        box->close();
    });
    platform::mfc::AfxMessageBox(text, platform::mfc::MB_ICONERROR);
}

// A key held down on the display as a hand holds it: pressed once, then
// repeated by the X server at its own pace. The first message box that comes
// while it is held is watched until ten presses of the key have reached it
// (or it is gone); then the key is let go and pressed afresh a moment later,
// the user's own answer. After that answer the key is held on while the
// program goes on (holdOn) or let go once the box is gone. Any other box,
// or a first box that went before its ten presses or never got them, gets
// the key let go and is answered No, else OK, with a click. So is a first
// box that is still there once the user's own press has been delivered, so
// that the program goes on and the test says so at once.
class HeldKey : public QObject, public QAbstractNativeEventFilter {
public:
    HeldKey(XKeyboard::Key key, Qt::Key qtKey, bool holdOn) : key_(key), qtKey_(qtKey), holdOn_(holdOn)
    {
        qApp->installEventFilter(this);
        qApp->installNativeEventFilter(this);
        QObject::connect(&look_, &QTimer::timeout, [this] { Look(); });
    }
    ~HeldKey() override
    {
        qApp->removeNativeEventFilter(this);
        qApp->removeEventFilter(this);
        if (keyboard_.ok())
            keyboard_.Send(key_, false);
    }
    bool ok() const { return keyboard_.ok(); }
    void Hold()
    {
        keyboard_.RepeatHeldKeys();
        keyboard_.Send(key_, true);
        look_.start(10);
    }
    // The answer was given and every box has gone.
    bool Done() const { return answered_ && !QApplication::activeModalWidget(); }

    int boxes = 0;
    // The first box was still open after ten presses of the held key.
    bool firstWaited = false;
    // The first box was still open after the user's own press.
    bool answerIgnored = false;

    // The display's key events as they come in, before the program takes
    // them. The user's own press follows a release of the key at another
    // moment; a repeat still on its way is a press alone or a release and
    // a press of the same moment.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !firstWaited || answerCame_)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (key->detail != keyboard_.Code(key_))
            return false;
        if (kind == XCB_KEY_RELEASE)
            releasedAt_ = key->time;
        else if (releasedAt_ && *releasedAt_ != key->time)
            answerCame_ = true;
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && first_ && watched == first_->windowHandle() &&
            static_cast<QKeyEvent*>(event)->key() == qtKey_)
            ++presses_;
        return false;
    }

private:
    void Look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && !box->isVisible())
            box = nullptr;
        if (box && !seen_.contains(box)) {
            seen_.push_back(box);
            if (++boxes == 1) {
                first_ = box;
                waited_.start();
            }
        }
        if (!answered_ && first_ && presses_ >= 10) {
            firstWaited = answered_ = true;
            // Let go, and a moment later pressed again.
            keyboard_.Send(key_, false);
            keyboard_.Send(key_, true, 50);
            return;
        }
        if (!answered_ && boxes > 0 && (!first_ || waited_.elapsed() > 60000))
            answered_ = true;
        if (!answered_)
            return;
        // The press came in at a tick before the last: the program has had
        // it, and the box should have gone with it.
        if (answerCame_ && ++ticksSinceAnswer_ > 2 && box && box == first_ && !answerIgnored)
            answerIgnored = true;
        const bool other = box && (box != first_ || !firstWaited || answerIgnored);
        if (!released_ && (other || !firstWaited || (!holdOn_ && !first_))) {
            released_ = true;
            keyboard_.Send(key_, false);
        }
        if (other)
            if (QAbstractButton* button = box->button(box->button(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok))
                button->click();
    }

    XKeyboard keyboard_;
    XKeyboard::Key key_;
    Qt::Key qtKey_;
    bool holdOn_;
    QTimer look_;
    QList<QPointer<QMessageBox>> seen_;
    QPointer<QMessageBox> first_;
    QElapsedTimer waited_;
    int presses_ = 0;
    bool answered_ = false;
    bool released_ = false;
    // The last release of the key since the first box waited, and whether
    // the user's own press has come in since.
    std::optional<xcb_timestamp_t> releasedAt_;
    bool answerCame_ = false;
    int ticksSinceAnswer_ = 0;
};

// A key held down is no answer to a message box: Esc held to cancel the
// load of a capture file brings "Cancel Operation ?", which waits through
// the key's repeats; Esc pressed afresh says No, and while it is still down
// the load goes on to its end without asking again. Enter held to end the
// edit of a refused send-tree name brings the refusal, which waits too.
TEST_F(ProgramScreens, AKeyHeldDownIsNoAnswerToABox)
{
    WindowManager manager;
    ASSERT_TRUE(manager.Running()) << "openbox is missing (scripts/setup.sh installs it) or did not take the display";
    // A capture long enough for its load to show progress: 20000 bytes.
    std::string records;
    for (int i = 0; i < 20000; ++i)
        records += {static_cast<char>(i % 3 == 0 ? ATTR_SENT : 0), static_cast<char>('0' + i % 10)};
    const std::string file = config_.file("long.hex");
    testing_support::writeFile(file, records);
    // Not the first start: its notice would come before the program's loop.
    ASSERT_TRUE(platform::settings::Store::Default()
                    .Create(platform::settings::Hive::CurrentUser, "Software\\TRZ\\TRZ\\Settings")
                    .value()
                    .SetDword("First run", 0)
                    .ok());
    // Real boxes; those of a held key are answered by the key.
    bool held = false;
    platform::mfc::AnsweredBoxes real([&](const QMessageBox& box) -> std::optional<QMessageBox::StandardButton> {
        if (held)
            return std::nullopt;
        return box.button(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
    });

    RunProgram(
        [&](CMainFrame& frame) {
            frame.activateWindow();
            ASSERT_TRUE(ServeUntil([&] { return QGuiApplication::focusWindow() == frame.windowHandle(); }));
            held = true;
            const auto answeredAgain = qScopeGuard([&] { held = false; });
            {
                HeldKey escape(XKeyboard::Key::Escape, Qt::Key_Escape, true);
                ASSERT_TRUE(escape.ok());
                escape.Hold();
                CTrzDoc* loaded = app_->OpenCaptureFile(file);
                ASSERT_NE(loaded, nullptr);
                EXPECT_TRUE(escape.Done());
                EXPECT_TRUE(escape.firstWaited) << "the box went with the repeats of the key that brought it";
                EXPECT_FALSE(escape.answerIgnored) << "the box stayed after the press of its own";
                EXPECT_EQ(escape.boxes, 1) << "asked again while the key that said No was still down";
                EXPECT_EQ(loaded->GetData().GetCount(), 20000) << "No lets the load go on to its end";
            }

            QLineEdit* editor = nullptr;
            ASSERT_NO_FATAL_FAILURE(NameANewMessage(frame, "Ωmega", editor));
            CTreeViewEx* tree = frame.WorkspaceBar()->SendTree();
            HeldKey enter(XKeyboard::Key::Return, Qt::Key_Return, false);
            ASSERT_TRUE(enter.ok());
            enter.Hold();
            EXPECT_TRUE(ServeUntil([&] { return enter.Done() && !tree->IsEditingLabel(); }));
            EXPECT_TRUE(enter.firstWaited) << "the refusal went with the repeats of the key that brought it";
            EXPECT_FALSE(enter.answerIgnored) << "the refusal stayed after the press of its own";
            EXPECT_EQ(enter.boxes, 1);
        },
        false);
    const std::vector<std::string> expected = {"Cancel Operation ?", "The name \"Ωmega\""};
    ASSERT_GE(real.texts().size(), 2u) << testing::PrintToString(real.texts());
    EXPECT_EQ(real.texts()[0], expected[0]);
    EXPECT_EQ(real.texts()[1].rfind(expected[1], 0), 0u) << real.texts()[1];
}

// The pictures of the user guide (analyzer/help/images), taken from the
// program as it runs: a capture in hexadecimal and ASCII, the About box,
// the language dialog and the menus in German.
TEST_F(ProgramScreens, PicturesForTheUserGuide)
{
    testing_support::writeFile(capture_, CaptureOfAPolledLine());
    SettingsOptionsStorage(platform::settings::Store::Default()).WriteInt("Data format", 2);
    const auto save = [](QWidget& widget, const char* name) {
        ServeUntil([&] { return widget.isVisible(); });
        QCoreApplication::processEvents();
        EXPECT_TRUE(widget.grab().save(ScreenshotFile(name))) << name;
    };
    RunProgram([&](CMainFrame& frame) {
        frame.resize(900, 640);
        CTrzDoc* doc = frame.GetActiveCaptureDoc();
        ASSERT_NE(doc, nullptr);
        frame.ChildFrameOf(*doc)->showMaximized();
        Screenshot("guide-screen.png");
        save(frame, "guide-main-window.png");

        CAboutDlg about(&frame, TRZ_PROGRAM_DIR "/TRZ");
        about.show();
        save(about, "guide-about.png");
        about.close();

        LanguageModules modules(TRZ_PROGRAM_DIR);
        CDlgLanguage language(&frame, FindLanguageLibraries(TRZ_PROGRAM_DIR, TRZ_PROGRAM_DIR "/TRZ"), "EXE");
        language.show();
        save(language, "guide-language.png");
        language.close();

        ASSERT_EQ(modules.Use("langde.so"), LanguageModules::Result::Ok);
        frame.ReloadMenuTexts();
        save(frame, "guide-german.png");
        ASSERT_EQ(modules.Use(kProgramResources), LanguageModules::Result::Ok);
        frame.ReloadMenuTexts();
    });
}

}  // namespace
}  // namespace analyzer
