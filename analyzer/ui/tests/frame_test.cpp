// The main frame and its child frames, offscreen: the bars it makes and
// where, what it keeps in the settings between runs, the children's titles
// and their closing.
#include "analyzer/capture/capture_engine.h"
#include "analyzer/common/resource_ids.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/ui/controls/button_ex.h"
#include "analyzer/ui/docking/bar_sides.h"
#include "analyzer/ui/docking/dialog_bar.h"
#include "analyzer/ui/frame/child_frame.h"
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/views/clipboard_formats.h"
#include "analyzer/ui/frame/language_chooser.h"
#include "analyzer/common/resource_ids.h"
#include "analyzer/common/string_table.h"
#include "analyzer/ui/views/data_view_shared.h"
#include "analyzer/ui/views/trz_rec_view.h"
#include "analyzer/ui/workspace/tree_bar.h"
#include "frame_fixture.h"
#include "platform/mfc/scripted_dialogs.h"
#include "platform/mfc/timers.h"
#include "testing/scoped_env.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace analyzer {
namespace {

using platform::mfc::CWinApp;

// Adds manual timers and a few helpers to the shared fixture, so that one test can make, close and
// remake frames that all use the same settings folder and document template.
class Frame : public frame_testing::FrameFixture {
protected:
    // Whatever timers the caller's setup holds, the frame gets the fixture's manual timers, so
    // tests can read the poll timer's period and whether it runs. Create is left to the caller, so
    // a test can check what happens when it fails.
    std::unique_ptr<CMainFrame> MakeFrame(MainFrameSetup setup = {})
    {
        setup.timers = &timers_;
        auto frame = std::make_unique<CMainFrame>(app_, documents_, nullptr, views_, std::move(setup));
        // Done before returning, so that NewDocument in a test puts its view in this frame. The
        // template's callbacks hold the frame by reference, and CloseAndEndRun clears them through
        // ReleaseDocumentsFrom.
        ShowDocumentsIn(*frame);
        return frame;
    }

    // Closes the frame as the user does, then lets the program end as a
    // later start would find it.
    void CloseAndEndRun(CMainFrame& frame)
    {
        // The frame must accept the close. The later checks in the tests find the bar places, the
        // placement and the document window state written at this point.
        ASSERT_TRUE(frame.close());
        // With "First run" set to zero, the next MakeFrame in the same test reads the stored
        // places the way a later start would, instead of laying out the defaults again.
        app_.WriteProfileInt("Settings", "First run", 0);
        // Comes after the close, so documents still open have their views taken out of this frame
        // and no later document gets a view in it.
        ReleaseDocumentsFrom(frame);
    }

    // A missing entry reads as "<absent>", so tests can tell missing from empty. An entry written
    // as an integer also reads as "<absent>" here, which the Floating width check relies on.
    std::string Setting(const char* section, const char* entry)
    {
        return app_.GetProfileString(section, entry, "<absent>");
    }

    // Every frame a test makes through MakeFrame shares these timers. Tests read only a timer's
    // period and whether it is running.
    platform::mfc::ManualTimers timers_;
};

// An empty settings folder counts as a first run, so each bar must come up in its default place,
// title and allowed areas.
TEST_F(Frame, TheFirstRunMakesEveryBarInItsPlace)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->Create());
    // The frame's top right corner when it was made.
    const QPoint corner = frame->mapToGlobal(QPoint(frame->rect().right() - 190, frame->rect().top()));
    // Showing the frame and running the event loop lets docked and floating geometry settle before
    // positions and sizes are compared.
    frame->show();
    QApplication::processEvents();

    EXPECT_EQ(timers_.period(TIMER_POLL), std::chrono::milliseconds(370));

    QToolBar* toolbar = frame->ToolBar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->windowTitle(), "Standard");
    EXPECT_EQ(frame->toolBarArea(toolbar), Qt::TopToolBarArea);
    const QList<QAction*> buttons = toolbar->actions();
    // The count includes separators, because the loop below walks every toolbar action and expects
    // a separator at exactly the listed indices.
    ASSERT_EQ(buttons.size(), CMainFrame::kToolbarButtons);
    // Every index not listed here must be a button with a picture. Index 10, between the
    // separators at 9 and 15, is the Connect button.
    const std::vector<int> separators = {3, 7, 9, 15};
    for (int i = 0; i < buttons.size(); ++i) {
        const bool separator = std::find(separators.begin(), separators.end(), i) != separators.end();
        EXPECT_EQ(buttons[i]->isSeparator(), separator) << "button " << i;
        if (!separator) {
            EXPECT_FALSE(buttons[i]->icon().isNull()) << "button " << i;
        }
    }
    EXPECT_EQ(buttons[10]->text(), "Connect");
    const QList<QAction*> fileMenu = frame->menuBar()->actions().at(0)->menu()->actions();
    ASSERT_FALSE(fileMenu.isEmpty());
    EXPECT_EQ(fileMenu[0]->text(), "&New\tCtrl+N");
    // Equal cache keys mean the menu entry and the toolbar button share one icon, not two icons
    // that merely look alike.
    EXPECT_EQ(fileMenu[0]->icon().cacheKey(), buttons[0]->icon().cacheKey()) << "menus show the toolbar's pictures";

    EXPECT_EQ(frame->dockWidgetArea(frame->SerialStatusBar()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame->SerialStatusBar()->windowTitle(), "Status serial port");
    EXPECT_EQ(frame->SerialStatusBar()->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // There are ten lamps, indices 0 to 9. With no connection each one must show the Disabled
    // look.
    for (std::size_t i = 0; i < 10; ++i) {
        ASSERT_NE(frame->StatusLamp(i), nullptr);
        EXPECT_EQ(frame->StatusLamp(i)->CurrentLook(), CButtonEx::Look::Disabled) << "no connection: lamp " << i;
    }

    // On a first run the info bar floats, with its top left at the point captured before show: 190
    // pixels in from the frame's right edge, level with its top.
    EXPECT_TRUE(frame->InfoBar()->isFloating());
    EXPECT_EQ(frame->InfoBar()->windowTitle(), "Info");
    EXPECT_EQ(frame->InfoBar()->pos(), corner);

    // The workspace bar may dock only at the bottom. It starts docked and 150 pixels high, and
    // keeps 400 by 150 ready as its floating size.
    CTreeBar* tree = frame->WorkspaceBar();
    EXPECT_EQ(tree->windowTitle(), "Tools");
    EXPECT_EQ(frame->dockWidgetArea(tree), Qt::BottomDockWidgetArea);
    EXPECT_EQ(tree->allowedAreas(), Qt::BottomDockWidgetArea);
    EXPECT_FALSE(tree->IsProbablyFloating());
    EXPECT_EQ(tree->widget()->height(), 150);
    EXPECT_EQ(tree->floatingWidth, 400);
    EXPECT_EQ(tree->floatingHeight, 150);

    EXPECT_EQ(frame->SelectedChecksumType(), 0);
    EXPECT_TRUE(frame->ShowsSerialStatusBar());
    XStatusBar* status = frame->StatusBar();
    ASSERT_NE(status, nullptr);
    // Five panes. The port pane must come out wider than the state pane because it is sized for
    // the longest text it can show.
    ASSERT_EQ(status->PaneCount(), 5);
    EXPECT_GT(status->ItemRect(CMainFrame::PANE_PORT).width(), status->ItemRect(CMainFrame::PANE_STATE).width())
        << "\"TCP/IP 255.255.255.255:999999\" is wider than \"Disconnected\"";
}

// The first run changes the placement and the bar places, and the second frame in the same
// settings folder must find them again.
TEST_F(Frame, ALaterRunTakesBarsAndPlacementFromTheSettings)
{
    {
        auto frame = MakeFrame();
        ASSERT_TRUE(frame->Create());
        frame->setGeometry(40, 50, 900, 640);
        frame->show();
        // Docking the info bar on the right means the next run must show it docked there, not
        // floating as on a first run.
        frame->DockControlBar(frame->InfoBar(), docking::CBRS_ALIGN_RIGHT);
        // Set while the bar is docked, the floating width must still be saved on close.
        frame->WorkspaceBar()->floatingWidth = 520;
        QApplication::processEvents();
        CloseAndEndRun(*frame);
    }
    // The last four numbers are left, top, right and bottom: 40+900 gives 940 and 50+640 gives
    // 690.
    EXPECT_EQ(Setting("Settings", "WindowPos"), "0,1,-1,-1,-1,-1,40,50,940,690");
    // The docked height is written even though the user never changed it.
    EXPECT_EQ(app_.GetProfileInt("TreeBar", "Docked height", 0), 150) << "the same size, run after run";
    EXPECT_EQ(Setting("TreeBar", "Floating width"), "<absent>") << "a number, not a text";
    EXPECT_EQ(app_.GetProfileInt("TreeBar", "Floating width", 0), 520);

    auto frame = MakeFrame();
    ASSERT_TRUE(frame->Create());
    frame->show();
    QApplication::processEvents();
    EXPECT_FALSE(frame->InfoBar()->isFloating());
    EXPECT_EQ(frame->dockWidgetArea(frame->InfoBar()), Qt::RightDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->WorkspaceBar()), Qt::BottomDockWidgetArea);
    // The stored placement gives back the exact geometry set in the first run.
    EXPECT_EQ(frame->geometry(), QRect(40, 50, 900, 640));
    EXPECT_EQ(frame->WorkspaceBar()->floatingWidth, 520);
}

// Bar state is saved by the first run. A docked height written into the settings afterwards must
// still win over that saved layout, and must survive the next close.
TEST_F(Frame, TheDockedHeightOfTheSettingsHoldsOverTheSavedBarPlaces)
{
    {
        auto frame = MakeFrame();
        ASSERT_TRUE(frame->Create());
        frame->setGeometry(40, 50, 900, 640);
        frame->show();
        QApplication::processEvents();
        CloseAndEndRun(*frame);
    }
    ASSERT_NE(Setting("General", "Bar state"), "<absent>");
    app_.WriteProfileInt("TreeBar", "Docked height", 170);

    auto frame = MakeFrame();
    ASSERT_TRUE(frame->Create());
    frame->show();
    QApplication::processEvents();
    EXPECT_EQ(frame->WorkspaceBar()->widget()->height(), 170);
    CloseAndEndRun(*frame);
    EXPECT_EQ(app_.GetProfileInt("TreeBar", "Docked height", 0), 170);
}

// The floating size comes from the settings. A resize while floating updates only the floating
// size, never the docked one.
TEST_F(Frame, TheWorkspaceBarFloatsInItsFloatingSizeAndKeepsTheUsersSize)
{
    app_.WriteProfileInt("TreeBar", "Floating width", 420);
    app_.WriteProfileInt("TreeBar", "Floating height", 230);
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->Create());
    frame->show();
    QApplication::processEvents();
    CTreeBar* tree = frame->WorkspaceBar();
    // IsProbablyFloating and the size are read only after the event loop has run, so the float has
    // taken effect.
    tree->setFloating(true);
    QApplication::processEvents();
    EXPECT_TRUE(tree->IsProbablyFloating());
    EXPECT_EQ(tree->size(), QSize(420, 230));
    tree->resize(500, 260);
    QApplication::processEvents();
    EXPECT_EQ(tree->floatingWidth, 500);
    EXPECT_EQ(tree->floatingHeight, 260);
    EXPECT_EQ(tree->dockedHeight, 150) << "floating leaves the docked height alone";
}

// A value with nine numbers, a tenth that is not a number, or no numbers at all is rejected. The
// frame keeps its default 1000 by 700 size and does not move to 40,50.
TEST_F(Frame, APlacementThatIsNotTenNumbersLeavesTheDefault)
{
    for (const char* text : {"0,1,-1,-1,-1,-1,40,50,940", "0,1,-1,-1,-1,-1,40,50,940,x9", "garbage"}) {
        app_.WriteProfileString("Settings", "WindowPos", text);
        auto frame = MakeFrame();
        ASSERT_TRUE(frame->Create());
        EXPECT_EQ(frame->size(), QSize(1000, 700)) << text;
        EXPECT_NE(frame->pos(), QPoint(40, 50)) << text;
    }
}

// A frame closed maximised must save its normal rectangle along with the maximised flags, and the
// next frame must come up maximised from them.
TEST_F(Frame, AFrameClosedMaximisedOpensMaximised)
{
    {
        auto frame = MakeFrame();
        ASSERT_TRUE(frame->Create());
        frame->setGeometry(40, 50, 900, 640);
        frame->showMaximized();
        QApplication::processEvents();
        CloseAndEndRun(*frame);
    }
    const auto saved = ParseWindowPlacement(Setting("Settings", "WindowPos"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->flags, WPF_RESTORETOMAXIMIZED);
    EXPECT_EQ(saved->showCmd, SW_SHOWMAXIMIZED);
    EXPECT_EQ(QRect(saved->left, saved->top, saved->right - saved->left, saved->bottom - saved->top),
              QRect(40, 50, 900, 640))
        << "the rectangle it returns to";

    auto frame = MakeFrame();
    ASSERT_TRUE(frame->Create());
    // This is checked right after Create and before any show, so the maximised state comes from
    // the stored placement alone.
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
}

// The picture file named here does not exist in the settings folder. Create must fail before it
// makes the toolbar, the workspace bar or the status bar, or starts the poll timer.
TEST_F(Frame, WithoutToolbarPicturesTheFrameIsNotCreated)
{
    MainFrameSetup setup;
    setup.toolbarImages = QString::fromStdString(config_.file("absent.png"));
    auto frame = MakeFrame(setup);
    EXPECT_FALSE(frame->Create());
    EXPECT_EQ(frame->ToolBar(), nullptr);
    EXPECT_EQ(frame->WorkspaceBar(), nullptr);
    EXPECT_EQ(frame->findChild<QStatusBar*>(), nullptr);
    EXPECT_FALSE(timers_.isRunning(TIMER_POLL));
}

// The frame is constructed while no new file descriptor can be opened. The failure it meets must
// then show up as a status line once Create has made the list.
TEST_F(Frame, AnEventThatCannotBeMadeIsReportedOnceTheListExists)
{
    // The returned frame is dropped at once. Making it only loads whatever a first window needs,
    // so that loading does not run under the lowered limit.
    MakeFrame();  // fonts and the rest that a first window loads
    // Holds the original limits so they can be put back straight after the constructor.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // dup returns the lowest free descriptor. If 0 to 11 are open it returns 12, and a soft limit
    // of 12 then makes every further open fail while 0 to 11 stay in use.
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit exhausted = limit;
    exhausted.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &exhausted), 0);
    auto frame = MakeFrame();
    // The limit is restored at once, so only the constructor runs under it and Create runs with
    // the full limit.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);

    ASSERT_TRUE(frame->Create());
    // Exactly one line must be reported, even though the failure happened before the list existed.
    EXPECT_EQ(frame->StatusLines(), std::vector<std::string>{"1   Program error   -   7"});
}

// Values read from the settings at start must be written back unchanged on close. The document
// window's state must be saved only when such a window is open.
TEST_F(Frame, ClosingKeepsTheSettingsOfTheBarsAndOfTheDocumentWindow)
{
    app_.WriteProfileInt("Settings", "Selected checksum type", 7);
    app_.WriteProfileInt("Settings", "Show Comm status bar", 0);
    app_.WriteProfileInt("TreeBar", "Docked height", 180);
    {
        auto frame = MakeFrame();
        ASSERT_TRUE(frame->Create());
        EXPECT_EQ(frame->SelectedChecksumType(), 7);
        EXPECT_FALSE(frame->ShowsSerialStatusBar());
        EXPECT_EQ(frame->WorkspaceBar()->dockedHeight, 180);
        frame->show();
        CloseAndEndRun(*frame);
    }
    EXPECT_EQ(Setting("Settings", "Document maximized"), "<absent>") << "no document window was open";
    EXPECT_EQ(app_.GetProfileInt("Settings", "Selected checksum type", -1), 7);
    EXPECT_EQ(app_.GetProfileInt("Settings", "Show Comm status bar", -1), 0);
    EXPECT_EQ(app_.GetProfileInt("TreeBar", "Docked height", -1), 180);

    // For each state of the active document window at close, the saved value must be 1 or 0.
    for (const bool maximised : {true, false}) {
        auto frame = MakeFrame();
        ASSERT_TRUE(frame->Create());
        frame->show();
        // The view lands in this frame because MakeFrame called ShowDocumentsIn.
        NewDocument();
        CChildFrame* child = frame->ActiveChildFrame();
        ASSERT_NE(child, nullptr);
        if (maximised)
            child->showMaximized();
        else
            child->showNormal();
        CloseAndEndRun(*frame);
        EXPECT_EQ(app_.GetProfileInt("Settings", "Document maximized", -1), maximised ? 1 : 0);
    }
}

// -1, 12 and 1000 all fall back to type 0, so only 0 to 11 are taken as stored.
TEST_F(Frame, AStoredChecksumTypeOutsideTheTwelveIsTheFirst)
{
    for (const int stored : {-1, 12, 1000}) {
        app_.WriteProfileInt("Settings", "Selected checksum type", stored);
        auto frame = MakeFrame();
        ASSERT_TRUE(frame->Create());
        EXPECT_EQ(frame->SelectedChecksumType(), 0) << stored;
    }
}

// The stored state decides the first document window. A second window copies the state of the
// window active when it opens.
TEST_F(Frame, TheFirstDocumentWindowOpensMaximisedWhenTheLastWasLeftSo)
{
    for (const bool maximised : {true, false}) {
        app_.WriteProfileInt("Settings", "Document maximized", maximised ? 1 : 0);
        auto frame = MakeFrame();
        ASSERT_TRUE(frame->Create());
        frame->show();
        CTrzDoc* first = NewDocument();
        EXPECT_EQ(frame->ChildFrameOf(*first)->isMaximized(), maximised);
        CTrzDoc* second = NewDocument();
        EXPECT_EQ(frame->ChildFrameOf(*second)->isMaximized(), maximised)
            << "a later window follows the active one";
        CloseAndEndRun(*frame);
    }
}

// The child title is the document name, then " *" when modified, then " (Connected)" when
// connected. The frame's own title shows the name with neither mark.
TEST_F(Frame, TheChildTitleTellsModifiedAndConnected)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->Create());
    CTrzDoc* doc = NewDocument();
    CChildFrame* child = frame->ChildFrameOf(*doc);
    ASSERT_NE(child, nullptr);
    const struct {
        bool modified, connected;
        const char* title;
    } cases[] = {
        {false, false, "Untitled1"},
        {true, false, "Untitled1 *"},
        {false, true, "Untitled1 (Connected)"},
        {true, true, "Untitled1 * (Connected)"},
    };
    for (const auto& c : cases) {
        doc->SetModifiedFlag(c.modified);
        doc->SetConnected(c.connected);
        EXPECT_EQ(child->windowTitle().toStdString(), c.title);
    }
    doc->SetConnected(false);
    // The modified flag is still set from the last case here, yet the frame title carries no star.
    EXPECT_EQ(frame->windowTitle().toStdString(), "TRZ - Untitled1");

    // Maximised, the document window's title stands in brackets, once.
    doc->SetModifiedFlag(false);
    // An idle pass brings the titles up to date with the cleared flag before the maximised checks.
    frame->OnIdle();
    frame->show();
    child->showMaximized();
    QApplication::processEvents();
    // When the child is maximised, its name appears once in brackets. Going back to normal removes
    // the brackets.
    EXPECT_EQ(frame->windowTitle().toStdString(), "TRZ - [Untitled1]");
    child->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(frame->windowTitle().toStdString(), "TRZ - Untitled1");
}

// A modification that comes through new data reaches the child title only at the next idle pass,
// and the same holds when the mark is cleared.
TEST_F(Frame, TheModifiedMarkFollowsAtIdleTime)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->Create());
    CTrzDoc* doc = NewDocument();
    CChildFrame* child = frame->ChildFrameOf(*doc);
    const std::uint8_t byte = 0x41;
    // Appending one byte marks the document modified, but the title has no star until OnIdle runs.
    doc->AddData(&byte, 0, 0, 0, 1);
    frame->OnIdle();
    EXPECT_EQ(child->windowTitle().toStdString(), "Untitled1 *");
    doc->SetModifiedFlag(false);
    frame->OnIdle();
    EXPECT_EQ(child->windowTitle().toStdString(), "Untitled1");
}

// Closing one document window closes only its document. A modified document asks first, and Cancel
// keeps it open.
TEST_F(Frame, ClosingADocumentWindowClosesThatDocumentAlone)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->Create());
    CTrzDoc* first = NewDocument();
    CTrzDoc* second = NewDocument();
    const std::uint8_t byte = 0x41;
    second->AddData(&byte, 0, 0, 0, 1);

    // Closing the modified document raises a message box, and the script answers it with Cancel.
    dialogs_.answerNextMessage(platform::mfc::IDCANCEL);
    frame->ChildFrameOf(*second)->close();
    EXPECT_EQ(documents_.GetDocuments().size(), 2u) << "the user kept the modified document";
    ASSERT_NE(frame->ChildFrameOf(*second), nullptr);

    // The No answer closes the document without saving. The remaining document's window becomes
    // the active child.
    dialogs_.answerNextMessage(platform::mfc::IDNO);
    frame->ChildFrameOf(*second)->close();
    EXPECT_EQ(documents_.GetDocuments(), std::vector<platform::mfc::CDocument*>{first});
    EXPECT_EQ(frame->ChildFrameOf(*first), frame->ActiveChildFrame());
}

// A capture file loads only into an open document and only when its ending is exactly ".hex".
// "line.HEX" returns the document but adds nothing.
TEST_F(Frame, ACaptureFileLoadsIntoTheActiveDocumentOnlyByItsExactEnding)
{
    const std::string hex = config_.file("line.hex");
    const std::string upper = config_.file("line.HEX");
    testing_support::writeFile(hex, std::string("\x00\x41\x01\x42", 4));
    testing_support::writeFile(upper, std::string("\x00\x41\x01\x42", 4));
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->Create());
    // With no document window open there is nothing to load into, so the result is null.
    EXPECT_EQ(frame->LoadCaptureDocument(hex), nullptr) << "no document window";

    CTrzDoc* doc = NewDocument();
    EXPECT_EQ(frame->LoadCaptureDocument(upper), doc);
    EXPECT_EQ(doc->GetData().GetCount(), 0);
    // The four bytes written load as a count of 2. The loaded file also becomes the document's
    // path and the active capture document.
    EXPECT_EQ(frame->LoadCaptureDocument(hex), doc);
    EXPECT_EQ(doc->GetData().GetCount(), 2);
    EXPECT_EQ(doc->GetPathName(), hex);
    EXPECT_EQ(frame->GetActiveCaptureDoc(), doc);
}

// Each document window shows its own document in a view that is the window's widget. An update
// goes only to the named document's views.
TEST_F(Frame, EachDocumentWindowShowsItsDocumentInAFollowingDataView)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->Create());
    frame->show();
    CTrzDoc* first = NewDocument();
    CTrzDoc* second = NewDocument();
    CTrzRecView* firstView = frame->ChildFrameOf(*first)->GetActiveView();
    CTrzRecView* secondView = frame->ChildFrameOf(*second)->GetActiveView();
    ASSERT_NE(firstView, nullptr);
    EXPECT_EQ(firstView->GetDocument(), first);
    EXPECT_EQ(secondView->GetDocument(), second);
    EXPECT_EQ(frame->ChildFrameOf(*second)->widget(), secondView);

    const std::vector<std::uint8_t> bytes(40, 0x55);
    first->AddData(bytes.data(), ATTR_SENT, 0, 0, static_cast<std::int32_t>(bytes.size()));
    frame->UpdateCaptureViews(*first, CTrzDoc::HINT_NEW_DATA);
    // Rows are 16 bytes wide from the fixture. Forty bytes fill rows 0 and 1 and leave 8 in row 2,
    // so the caret sits at row 2, column 8.
    EXPECT_EQ(firstView->Caret(), (CTrzView::Position{2, 8})) << "the caret follows the new data";
    EXPECT_EQ(secondView->Caret(), (CTrzView::Position{0, 0})) << "the other document's view is not told";
}

TEST_F(Frame, ALoadedCaptureShowsItsFirstByte)
{
    const std::string hex = config_.file("line.hex");
    std::string file;
    // Two bytes per record: 0x01, then the loop counter cast to char. That gives 2000 records.
    for (int i = 0; i < 2000; ++i)
        file += std::string("\x01", 1) + static_cast<char>(i);
    testing_support::writeFile(hex, file);
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->Create());
    frame->show();
    CTrzDoc* doc = NewDocument();
    CTrzRecView* view = frame->ChildFrameOf(*doc)->GetActiveView();
    ASSERT_EQ(frame->LoadCaptureDocument(hex), doc);
    EXPECT_EQ(view->GetData().GetCount(), 2000);
    // After the load the caret and the scroll position stay at the start, the view does not follow
    // the end, and the scroll range already covers all the rows.
    EXPECT_EQ(view->Caret(), (CTrzView::Position{0, 0}));
    EXPECT_EQ(view->ScrollY(), 0);
    EXPECT_FALSE(view->FollowsEnd()) << "the start stays in sight while data comes";
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0) << "the scroll range covers the loaded rows at once";
}

// When rows are broken again at a new width, the caret, anchor and selection must stay on the same
// bytes, not on the same row and column.
TEST_F(Frame, RowsBrokenAgainKeepTheCaretOnItsByte)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->Create());
    CTrzDoc* doc = NewDocument();
    CTrzRecView* view = frame->ChildFrameOf(*doc)->GetActiveView();
    const std::vector<std::uint8_t> bytes(40, 0x55);
    doc->AddData(bytes.data(), 0, 0, 0, static_cast<std::int32_t>(bytes.size()));
    frame->UpdateCaptureViews(*doc, CTrzDoc::HINT_NEW_DATA);
    // The first move places both anchor and caret at row 1, column 4, which is byte 20 with
    // 16-byte rows. The second extends the selection to column 6, byte 22.
    view->MoveCaret({1, 4}, false);
    view->MoveCaret({1, 6}, true);

    // The document reads the row rules from rows_, so changing the width and rebuilding re-breaks
    // the data already loaded. Forty bytes in rows of 8 give 5 rows, and byte 20 falls on row 2,
    // column 4.
    rows_.width = 8;
    frame->RebuildAllRows();
    EXPECT_EQ(doc->GetData().GetRowCount(), 5);
    EXPECT_EQ(view->Caret(), (CTrzView::Position{2, 6})) << "byte 22";
    EXPECT_EQ(view->Anchor(), (CTrzView::Position{2, 4})) << "byte 20";
    std::int32_t first = 0, end = 0;
    view->GetSelection(first, end);
    // The selection runs from byte 20 up to byte 22, the anchor and caret bytes, whichever way it
    // was made.
    EXPECT_EQ(first, 20);
    EXPECT_EQ(end, 22);
}

// With automatic width, the view must publish its bytes per row into the shared state. A wider
// window must give noticeably more.
TEST_F(Frame, TheDataViewPublishesTheRowWidthOfItsWindow)
{
    // Automatic: the rows follow the window.
    options_.SetValue(OPTION_DISPLAY_WIDTH, 0);
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->Create());
    frame->resize(1000, 700);
    frame->show();
    CTrzDoc* doc = NewDocument();
    CChildFrame* child = frame->ChildFrameOf(*doc);
    child->showNormal();
    std::vector<int> published;
    for (const int width : {400, 800}) {
        child->resize(width, 300);
        QApplication::processEvents();
        // appState_ is the state shared through views_, so whatever the view publishes is readable
        // here.
        published.push_back(appState_.automaticRowWidth);
        EXPECT_EQ(published.back(), child->GetActiveView()->BytesPerRow()) << width;
    }
    EXPECT_GT(published[0], 0);
    EXPECT_GT(published[1], published[0] + 5) << "a wider window takes more bytes per row";
}

TEST_F(Frame, AnIdlePassThatFindsNothingNewChangesNoButton)
{
    // A changed button lays the toolbar out again, which would bring the
    // next idle pass at once: the program would never rest.
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->Create());
    frame->show();
    NewDocument();
    // The first idle pass after a new document may change buttons, so only the passes after it are
    // counted.
    frame->OnIdle();
    int changes = 0;
    // Every toolbar action is watched, because a change to any of them would lay the toolbar out
    // again.
    for (QAction* action : frame->ToolBar()->actions())
        QObject::connect(action, &QAction::changed, [&changes] { ++changes; });
    frame->OnIdle();
    frame->OnIdle();
    EXPECT_EQ(changes, 0);
}


TEST_F(Frame, CopyChecksumPutsTheSelectionsChecksumOnTheClipboard)
{
    app_.WriteProfileInt("Settings", "Selected checksum type", 1);  // SUM16, low byte first
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->Create());
    frame->show();
    // Making the frame active lets the later setFocus reach the view, and the copy command acts on
    // the focused data view.
    QApplication::setActiveWindow(frame.get());
    CTrzDoc* doc = NewDocument();
    CTrzRecView* view = frame->ChildFrameOf(*doc)->GetActiveView();
    const std::uint8_t bytes[] = {0x10, 0xFF, 0xFF, 0x20};
    doc->GetData().AddBytes(bytes, 0, 4, 0, 0);
    view->setFocus();
    ASSERT_EQ(frame->FocusedDataView(), view);

    platform::mfc::CCmdUI empty(ID_COPY_CHECKSUM);
    // Returning true means the frame handled the update for this command. With no selection the
    // command must be disabled.
    ASSERT_TRUE(frame->OnUpdateCmdUI(empty));
    EXPECT_EQ(empty.enabled(), false) << "no selection, nothing to copy";

    // The selection covers columns 1 and 2, the two 0xFF bytes. Their sum is 0x01FE, which written
    // low byte first gives FE 01.
    view->MoveCaret({0, 1}, false);
    view->MoveCaret({0, 3}, true);
    platform::mfc::CCmdUI selected(ID_COPY_CHECKSUM);
    ASSERT_TRUE(frame->OnUpdateCmdUI(selected));
    EXPECT_EQ(selected.enabled(), true);
    // Clearing first means whatever is on the clipboard afterwards came from the command.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(frame->OnCmdMsg(ID_COPY_CHECKSUM));
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(clipboard::kHexData), QByteArray("\x02\x00\x00\x00\xFE\x01", 6));
    EXPECT_EQ(data->text(), "FE 01 \n");
    CloseAndEndRun(*frame);
}

// The program's side of the Language command: the shipped libraries, and a
// switch that only notes what was chosen.
class ShippedLanguages : public LanguageChooser {
public:
    // The list order is the dialog's row order: row 0 is the "EXE" entry and row 1 is the German
    // library.
    std::vector<LanguageChoice> Choices() override { return {{"EXE", "English"}, {"langde.so", "Deutsch"}}; }
    std::string Current() override { return modules.Current(); }
    bool Choose(const std::string& file) override
    {
        // The choice is recorded before the switch is tried, so the test sees every accepted
        // choice. The result is true only when the modules report Ok.
        chosen.push_back(file);
        return modules.Use(file) == LanguageModules::Result::Ok;
    }
    LanguageModules modules{TRZ_PROGRAM_DIR};
    std::vector<std::string> chosen;
};

TEST_F(Frame, TheLanguageCommandSwitchesTheMenusAndBack)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->Create());
    ShippedLanguages languages;
    frame->SetLanguageChooser(&languages);
    // OnCmdMsg runs the modal dialog and does not return until it closes. The zero-delay single
    // shot therefore runs inside the dialog's loop, picks a row in the list named "1055", and
    // accepts or rejects.
    const auto choose = [&](int row, bool accept) {
        QTimer::singleShot(0, [&, row, accept] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A failed assertion here leaves only the lambda. The command still waits for the
            // dialog to close.
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QListWidget*>("1055")->setCurrentRow(row);
            accept ? dialog->accept() : dialog->reject();
        });
        EXPECT_TRUE(frame->OnCmdMsg(ID_LANGUAGE));
    };
    const auto fileMenu = [&] { return frame->menuBar()->actions().at(0); };

    choose(1, false);
    EXPECT_TRUE(languages.chosen.empty()) << "Cancel changes nothing";
    EXPECT_EQ(fileMenu()->text(), "&File");

    // The bar is docked on the right before the switch, so the next checks show that a language
    // change keeps the user's placement.
    frame->DockControlBar(frame->SerialStatusBar(), docking::CBRS_ALIGN_RIGHT);
    choose(1, true);
    EXPECT_EQ(languages.chosen, std::vector<std::string>{"langde.so"});
    EXPECT_EQ(fileMenu()->text(), "&Datei");
    EXPECT_EQ(fileMenu()->menu()->actions().at(0)->text(), "&Neu\tStrg+N");
    EXPECT_EQ(frame->SerialStatusBar()->windowTitle(), "Status serielle Schnittstelle");
    EXPECT_EQ(frame->dockWidgetArea(frame->SerialStatusBar()), Qt::RightDockWidgetArea) << "where the user put it";
    const auto* tabs = frame->WorkspaceBar()->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(CTreeBar::TAB_STATUS), "Status/Fehler");
    // All ten lamps must exist again after the switch.
    for (std::size_t i = 0; i < 10; ++i)
        ASSERT_NE(frame->StatusLamp(i), nullptr) << i;

    // Choosing row 0 brings back the English menus, bar title and tab text, and resource string
    // 107 reads English again.
    choose(0, true);
    EXPECT_EQ(fileMenu()->text(), "&File");
    EXPECT_EQ(fileMenu()->menu()->actions().at(0)->text(), "&New\tCtrl+N");
    EXPECT_EQ(frame->SerialStatusBar()->windowTitle(), "Status serial port");
    EXPECT_EQ(tabs->tabText(CTreeBar::TAB_STATUS), "Status/Errors");
    EXPECT_EQ(LoadResString(107), "English");
}

}  // namespace
}  // namespace analyzer
