// The workspace bar in the main frame, offscreen: its tabs and the keys
// that choose them, the Status/Errors tab's blinking, the split kept
// between runs, an option edit reaching every document, the Control pane
// driving a port, and a picture of each tab.
#include "analyzer/app/options_store_options.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/options/option_ids.h"
#include "analyzer/ui/frame/child_frame.h"
#include "analyzer/ui/controls/button_ex.h"
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/frame/serial_status_panel.h"
#include "analyzer/ui/properties/edit_item.h"
#include "analyzer/ui/properties/list_comm_control.h"
#include "analyzer/ui/properties/list_ctrl_comm_setting.h"
#include "analyzer/ui/properties/list_ctrl_display_setting.h"
#include "analyzer/ui/properties/list_ctrl_filter_setting.h"
#include "analyzer/ui/properties/list_ctrl_info_setting.h"
#include "analyzer/ui/views/data_view_shared.h"
#include "analyzer/ui/views/trz_send_view.h"
#include "analyzer/ui/workspace/splitter_wnd_ex.h"
#include "analyzer/ui/workspace/tree_bar.h"
#include "analyzer/ui/workspace/tree_view_ex.h"
#include "analyzer/workspace/workspace_file.h"
#include "platform/mfc/scripted_dialogs.h"
#include "platform/mfc/timers.h"
#include "testing/scoped_env.h"
#include "testing/served_queue.h"

#include "engine_fixture.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitterHandle>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace analyzer {
namespace {

using namespace std::chrono_literals;
using platform::mfc::CWinApp;
using platform::serial::FakePort;
using Change = FakePort::LineChange;

// A view that notes every hint its document gives.
struct HintWatch : platform::mfc::CView {
    // Records each hint in order, so tests can compare the whole sequence.
    void OnUpdate(platform::mfc::CView*, int hint) override { hints.push_back(hint); }
    std::vector<int> hints;
};

// A pane that notes the hints it is given, in place of the send-data view.
struct HintWatchPane : QWidget, HintWatch {};

// Fixture with a temporary config directory, scripted dialogs and timers fired by hand. Members
// are built in declaration order and later ones use earlier ones (configDir_ uses config_, rows_
// uses options_ and appState_, views_ uses rows_), so their order must stay.
class Workspace : public ::testing::Test {
protected:
    // The profile values the tests read and write, such as the split and the break length, live
    // under this key.
    Workspace() { app_.SetRegistryKey("TRZ"); }

    // Builds a frame without creating it. The template's frame factory and close listener hold a
    // raw pointer to this frame, so EndFrame must clear them before the frame goes.
    std::unique_ptr<CMainFrame> MakeFrame()
    {
        MainFrameSetup setup;
        setup.timers = &timers_;
        setup.workspaceTimers = &barTimers_;
        setup.inlineFilterProperties = [this] { ++inlineProperties_; };
        auto frame = std::make_unique<CMainFrame>(app_, documents_, &options_, views_, setup);
        CMainFrame* f = frame.get();
        documents_.SetFrameFactory([f](platform::mfc::CDocument& d) { return f->CreateDocumentView(d); });
        documents_.SetCloseListener([f](platform::mfc::CDocument& d) { f->RemoveDocumentView(d); });
        return frame;
    }

    // Creates, shows and activates the frame, then runs pending events so that layout and focus
    // have settled before a test looks.
    std::unique_ptr<CMainFrame> ShownFrame()
    {
        auto frame = MakeFrame();
        EXPECT_TRUE(frame->Create());
        frame->show();
        QApplication::setActiveWindow(frame.get());
        QApplication::processEvents();
        return frame;
    }

    // The callbacks are cleared first so that removing the views does not call back into the
    // frame; then every document's view is removed and the frame destroyed.
    void EndFrame(std::unique_ptr<CMainFrame>& frame)
    {
        documents_.SetFrameFactory({});
        documents_.SetCloseListener({});
        for (platform::mfc::CDocument* d : documents_.GetDocuments())
            frame->RemoveDocumentView(*d);
        frame.reset();
    }

    // The template's factory makes CTrzDoc objects, which is what lets the cast hold.
    CTrzDoc* NewDocument() { return static_cast<CTrzDoc*>(documents_.OpenNewDocument()); }

    testing_support::TempDir config_;
    testing_support::ScopedEnv configDir_{"TRZ_CONFIG_DIR", config_.path()};
    platform::mfc::ScriptedDialogs dialogs_;
    CWinApp app_{"TRZ"};
    COptions options_{OptionsEnvironment{}};
    SharedAppState appState_;
    AppColours colours_;
    COptionsStoreOptions rows_{options_, appState_};
    DataViewShared views_{options_, appState_, colours_, rows_};
    DocumentFlags flags_;
    trz::plugins::NoProgress progress_;
    platform::mfc::CDocTemplate documents_{"\nUntitled\nTRZ\nHex file (*.hex)\n.hex\nTRZ.Document\nTRZ Document",
                                           [this] { return std::make_unique<CTrzDoc>(rows_, flags_, progress_); }};
    // Two sets of timers, timers_ for the frame and barTimers_ for the workspace bar, so tests can
    // check periods and fire ticks by hand.
    platform::mfc::ManualTimers timers_;
    platform::mfc::ManualTimers barTimers_;
    int inlineProperties_ = 0;
};

// Checks the seven tabs, their order, texts, position and pages, that each tab's icon differs from
// every other, and that the Status/Errors list's placeholder line gives way to the first numbered
// report.
TEST_F(Workspace, SevenTabsAtTheBottomWithTheirPages)
{
    auto frame = ShownFrame();
    CTreeBar* bar = frame->WorkspaceBar();
    QTabWidget* tabs = bar->Tabs();
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::South);
    EXPECT_EQ(tabs->focusPolicy(), Qt::NoFocus);
    const char* texts[] = {"Messages", "Status/Errors", "Options", "Control", "Display", "Plugins", "Info"};
    ASSERT_EQ(tabs->count(), CTreeBar::TAB_COUNT);
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_EQ(tabs->tabText(i).toStdString(), texts[i]);
    // Each tab shows a picture of its own beside its text.
    std::set<qint64> pictures;
    for (int i = 0; i < tabs->count(); ++i) {
        // Each icon is drawn at 16x16 with a device pixel ratio of 2 and its pixel bytes hashed;
        // seven distinct hashes mean seven distinct pictures.
        const QImage picture = tabs->tabIcon(i).pixmap(QSize(16, 16), 2.0).toImage();
        ASSERT_FALSE(picture.isNull()) << texts[i];
        pictures.insert(static_cast<qint64>(qHash(QByteArray(reinterpret_cast<const char*>(picture.constBits()),
                                                             picture.sizeInBytes()))));
    }
    EXPECT_EQ(pictures.size(), 7u);
    EXPECT_EQ(tabs->iconSize(), QSize(16, 16));
    EXPECT_EQ(bar->Page(CTreeBar::TAB_MESSAGES), bar->Splitter());
    EXPECT_EQ(bar->Page(CTreeBar::TAB_OPTIONS), bar->PortList());
    EXPECT_EQ(bar->Page(CTreeBar::TAB_CONTROL), bar->ControlList());
    EXPECT_EQ(bar->Page(CTreeBar::TAB_DISPLAY), bar->DisplayList());
    EXPECT_EQ(bar->Page(CTreeBar::TAB_FILTER), bar->FilterList());
    EXPECT_EQ(bar->Page(CTreeBar::TAB_INFO), bar->InfoList());
    EXPECT_EQ(bar->CurrentTab(), CTreeBar::TAB_MESSAGES);
    EXPECT_NE(bar->Splitter()->GetPane(0, 1), nullptr) << "the send-data view";

    auto* status = static_cast<QListWidget*>(bar->Page(CTreeBar::TAB_STATUS));
    ASSERT_EQ(status->count(), 1);
    EXPECT_EQ(status->item(0)->text(), "No Errors");
    frame->ReportError("Error    -   Setting RTS.", false);
    ASSERT_EQ(status->count(), 1) << "the first line takes the place of \"No Errors\"";
    EXPECT_EQ(status->item(0)->text(), "1   Error    -   Setting RTS.");
    EndFrame(frame);
}

// Alt with a digit from 1 to 8 picks a tab and puts the focus in its page; 1 and 2 both show the
// messages tab, focusing the tree pane and the send-data pane. The command chain routes the keys
// through the frame's targets as in the program.
TEST_F(Workspace, AltAndADigitShowsItsTab)
{
    auto frame = ShownFrame();
    app_.SetCommandChain([&frame] { return frame->CommandTargets(); });
    CTreeBar* bar = frame->WorkspaceBar();
    auto* tree = new QListWidget;
    // The list becomes the tree pane; with no second pane given, column 1 still holds the
    // send-data view, as the Alt+2 case expects.
    bar->SetMessagePanes(tree, nullptr);
    const struct {
        Qt::Key key;
        int tab;
        QWidget* focus;
    } cases[] = {
        {Qt::Key_4, CTreeBar::TAB_OPTIONS, bar->PortList()},
        {Qt::Key_3, CTreeBar::TAB_STATUS, bar->Page(CTreeBar::TAB_STATUS)},
        {Qt::Key_5, CTreeBar::TAB_CONTROL, bar->ControlList()},
        {Qt::Key_6, CTreeBar::TAB_DISPLAY, bar->DisplayList()},
        {Qt::Key_7, CTreeBar::TAB_FILTER, bar->FilterList()},
        {Qt::Key_8, CTreeBar::TAB_INFO, bar->InfoList()},
        {Qt::Key_1, CTreeBar::TAB_MESSAGES, tree},
        {Qt::Key_2, CTreeBar::TAB_MESSAGES, bar->Splitter()->GetPane(0, 1)},
    };
    for (const auto& c : cases) {
        QTest::keyClick(frame.get(), c.key, Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_EQ(bar->CurrentTab(), c.tab) << "Alt+" << char(c.key);
        EXPECT_EQ(QApplication::focusWidget(), c.focus) << "Alt+" << char(c.key);
    }
    // After the last case, Alt+2, the send-data pane in column 1 is the active one.
    int row = -1;
    int column = -1;
    EXPECT_EQ(bar->Splitter()->GetActivePane(&row, &column), bar->Splitter()->GetPane(0, 1));
    EXPECT_EQ(column, 1);

    // Alt+6 on a hidden bar must show it again and select Display.
    bar->hide();
    QTest::keyClick(frame.get(), Qt::Key_6, Qt::AltModifier);
    EXPECT_TRUE(bar->isVisible()) << "a hidden bar is shown again";
    EXPECT_EQ(bar->CurrentTab(), CTreeBar::TAB_DISPLAY);
    app_.SetCommandChain({});
    EndFrame(frame);
}

// Ctrl+PageDown and Ctrl+PageUp move one tab at a time and stop at the first and last tabs;
// PageDown without Ctrl leaves the tab alone. Each key goes to the widget holding the page.
TEST_F(Workspace, CtrlPageDownAndUpStepThroughTheTabsAndStopAtTheEnds)
{
    auto frame = ShownFrame();
    CTreeBar* bar = frame->WorkspaceBar();
    bar->ShowInfoTab();
    QTest::keyClick(bar->InfoList(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(bar->CurrentTab(), CTreeBar::TAB_INFO) << "the last tab stays";
    QTest::keyClick(bar->InfoList(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(bar->CurrentTab(), CTreeBar::TAB_FILTER);
    bar->ShowDisplayTab();
    QTest::keyClick(bar->DisplayList(), Qt::Key_PageDown);
    EXPECT_EQ(bar->CurrentTab(), CTreeBar::TAB_DISPLAY) << "without Ctrl nothing happens";
    bar->ShowStatusTab();
    QTest::keyClick(bar->Page(CTreeBar::TAB_STATUS), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(bar->CurrentTab(), CTreeBar::TAB_MESSAGES);
    QTest::keyClick(bar->Splitter()->GetPane(0, 1), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(bar->CurrentTab(), CTreeBar::TAB_MESSAGES) << "the first tab stays";
    EndFrame(frame);
}

// A highlighted report while another tab shows starts a 500 ms blink in which each tick toggles
// the highlight. Showing the tab stops both, and later reports while it shows, or without a
// highlight, start no blinking. Every report is still numbered in order in the status lines.
TEST_F(Workspace, AnErrorMakesTheStatusTabBlinkUntilItIsShown)
{
    auto frame = ShownFrame();
    CTreeBar* bar = frame->WorkspaceBar();
    bar->ShowOptionsTab();
    frame->ReportError("Program error   -   5", true);
    EXPECT_TRUE(bar->IsStatusTabHighlighted());
    EXPECT_EQ(barTimers_.period(CTreeBar::kBlinkTimer), 500ms);
    // The blink timer is fired by hand through the bar's handler.
    bar->OnTimer(CTreeBar::kBlinkTimer);
    EXPECT_FALSE(bar->IsStatusTabHighlighted());
    bar->OnTimer(CTreeBar::kBlinkTimer);
    EXPECT_TRUE(bar->IsStatusTabHighlighted());

    bar->ShowStatusTab();
    EXPECT_FALSE(bar->IsStatusTabHighlighted());
    EXPECT_FALSE(barTimers_.isRunning(CTreeBar::kBlinkTimer));

    frame->ReportError("Program error   -   6", true);
    EXPECT_FALSE(bar->IsStatusTabHighlighted()) << "shown already: no blinking";
    EXPECT_FALSE(barTimers_.isRunning(CTreeBar::kBlinkTimer));
    bar->ShowInfoTab();
    frame->ReportError("Info - a note", false);
    EXPECT_FALSE(bar->IsStatusTabHighlighted()) << "a line without a highlight";
    EXPECT_EQ(frame->StatusLines(),
              (std::vector<std::string>{"1   Program error   -   5", "2   Program error   -   6", "3   Info - a note"}));
    EndFrame(frame);
}

// The tree's width set by the user is written to the profile when the frame goes and taken up
// again by the next frame; a fresh frame starts at 150 with minimum 0.
TEST_F(Workspace, TheSplitSurvivesARestart)
{
    {
        auto frame = ShownFrame();
        CSplitterWndEx* splitter = frame->WorkspaceBar()->Splitter();
        int width = 0;
        int minimum = -1;
        splitter->GetColumnInfo(0, width, minimum);
        EXPECT_EQ(width, 150);
        EXPECT_EQ(minimum, 0);
        // The two sizes add up to the full width minus the handle, so column 0 gets exactly 230.
        splitter->setSizes({230, splitter->width() - 230 - splitter->handleWidth()});
        QApplication::processEvents();
        EndFrame(frame);
    }
    // Both values are stored under TreeBar when the frame ends.
    EXPECT_EQ(app_.GetProfileInt("TreeBar", "Split value", -1), 230);
    EXPECT_EQ(app_.GetProfileInt("TreeBar", "Split min value", -1), 0);

    auto frame = ShownFrame();
    // The stored width is applied only once the splitter has a width, so a resize and its events
    // come before the check.
    frame->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(frame->WorkspaceBar()->Splitter()->sizes().at(0), 230);
    EndFrame(frame);
}

// Covers dragging the handle, the active pane following the focus, and command routing from a
// splitter to its parent target.
TEST_F(Workspace, TheSplitBarMovesAndCommandsFromThePanesReachTheBar)
{
    auto frame = ShownFrame();
    CTreeBar* bar = frame->WorkspaceBar();
    CSplitterWndEx* splitter = bar->Splitter();
    auto* tree = new QListWidget;
    bar->SetMessagePanes(tree, nullptr);
    QApplication::processEvents();

    // Dragged with the mouse, with no frame around the splitter.
    const int before = splitter->sizes().at(0);
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // QTest's mouse move carries no held button, so a move event with the left button down is sent
    // by hand.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(60, 0)), handle->mapToGlobal(QPointF(grip + QPoint(60, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(60, 0));
    EXPECT_EQ(splitter->sizes().at(0), before + 60);

    // The active pane is the one with the focus.
    tree->setFocus();
    int row = -1;
    int column = -1;
    EXPECT_EQ(splitter->GetActivePane(&row, &column), tree);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    bar->ShowOptionsTab();
    // With the focus on the Options page, no pane of the splitter holds it.
    EXPECT_EQ(splitter->GetActivePane(), nullptr) << "the focus left the splitter";

    // What the splitter does not handle goes to the bar.
    struct CommandsOfTheBar : platform::mfc::CCmdTarget {
        CommandsOfTheBar() { OnCommand(4711, [this] { ++handled; }); }
        int handled = 0;
    } holder;
    // A splitter of its own, with no parent widget and holder as its parent target.
    CSplitterWndEx own(nullptr, &holder);
    EXPECT_TRUE(own.OnCmdMsg(4711));
    EXPECT_EQ(holder.handled, 1);
    // Neither the splitter nor holder handles 4712.
    EXPECT_FALSE(own.OnCmdMsg(4712));
    platform::mfc::CCmdUI ui(4711);
    // holder registers only a command for 4711, and its update is still reported as handled
    // through the parent target.
    EXPECT_TRUE(own.OnUpdateCmdUI(ui));
    EndFrame(frame);
}

// Four documents, the last maximised, the focus in the send tree: clicking
// another tab of the bar, or its key, leaves the last document active.
TEST_F(Workspace, SwitchingTabsLeavesTheActiveDocumentActive)
{
    auto frame = ShownFrame();
    CTrzDoc* last = nullptr;
    for (int n = 0; n < 4; ++n)
        last = NewDocument();
    const std::uint8_t byte = 0x41;
    last->AddData(&byte, 0, 0, 0, 1);
    frame->ChildFrameOf(*last)->showMaximized();
    QApplication::processEvents();
    ASSERT_EQ(frame->GetActiveCaptureDoc(), last);

    CTreeBar* bar = frame->WorkspaceBar();
    QTabBar* tabs = bar->Tabs()->tabBar();
    // For each tab in turn, the focus first goes to a visible click-focusable child of the
    // messages page, as a mouse click would put it, before the tab itself is clicked.
    for (int tab : {int(CTreeBar::TAB_STATUS), int(CTreeBar::TAB_DISPLAY)}) {
        bar->ShowMessagesTab();
        QWidget* page = bar->Page(CTreeBar::TAB_MESSAGES);
        // The page's own focus widget, or the page, is the fallback when no visible child takes
        // click focus.
        QWidget* inTree = page->focusWidget() ? page->focusWidget() : page;
        for (QWidget* child : page->findChildren<QWidget*>())
            if (child->isVisible() && (child->focusPolicy() & Qt::ClickFocus)) {
                inTree = child;
                break;
            }
        inTree->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        QApplication::processEvents();
        EXPECT_EQ(bar->Tabs()->currentIndex(), tab);
        EXPECT_EQ(frame->GetActiveCaptureDoc(), last) << "clicking tab " << tab;
        EXPECT_EQ(frame->windowTitle().toStdString().find("Untitled1"), std::string::npos) << frame->windowTitle().toStdString();
    }
    // Last, showing Status/Errors directly, as its key does, is checked the same way.
    bar->ShowMessagesTab();
    bar->Page(CTreeBar::TAB_MESSAGES)->setFocus(Qt::MouseFocusReason);
    bar->ShowStatusTab();
    QApplication::processEvents();
    EXPECT_EQ(frame->GetActiveCaptureDoc(), last) << "the Status/Errors key";
    EndFrame(frame);
}

// Two documents of 40 bytes each, with display width option 1 and break option 0, start at ten
// bytes a row, four rows. A bytes-per-row edit of 8 rebreaks both to five rows and sends each
// view, and the send-data pane, one format hint; a data format edit sends another; autoscroll
// sends none; a font chosen through the stubbed chooser sends one font hint.
TEST_F(Workspace, ADisplayEditRepaintsEveryViewAndRebreaksRowsWhereTheLayoutChanged)
{
    options_.SetValue(OPTION_DISPLAY_WIDTH, 1);
    options_.SetValue(OPTION_BREAK, 0);
    auto frame = ShownFrame();
    CTrzDoc* first = NewDocument();
    CTrzDoc* second = NewDocument();
    std::vector<std::uint8_t> bytes(40, 0x41);
    for (CTrzDoc* doc : {first, second})
        doc->AddData(bytes.data(), 0, 0, 0, static_cast<std::int32_t>(bytes.size()));
    HintWatch firstWatch, secondWatch;
    first->AddView(&firstWatch);
    second->AddView(&secondWatch);
    EXPECT_EQ(first->GetData().GetRowCount(), 4) << "ten bytes a row";

    CListCtrlDisplaySetting* list = frame->WorkspaceBar()->DisplayList();
    // The list row showing the option with this id, or -1 if none does.
    const auto rowOf = [list](int id) {
        for (int row = 0; row < list->RowCount(); ++row)
            if (list->OptionIdOfRow(row) == id)
                return row;
        return -1;
    };
    auto* sendData = new HintWatchPane;
    frame->WorkspaceBar()->SetMessagePanes(nullptr, sendData);
    // An ended edit of column 1 of that row with the given text, as the in-place editor would
    // report it.
    list->NotifyEndEdit({rowOf(OPTION_NUMBER_OF_BYTES_ROW), 1, std::string("8")});
    for (CTrzDoc* doc : {first, second})
        EXPECT_EQ(doc->GetData().GetRowCount(), 5) << "eight bytes a row";
    EXPECT_EQ(firstWatch.hints, std::vector<int>{CTrzDoc::HINT_FORMAT});
    EXPECT_EQ(secondWatch.hints, std::vector<int>{CTrzDoc::HINT_FORMAT});
    EXPECT_EQ(sendData->hints, std::vector<int>{CTrzDoc::HINT_FORMAT}) << "the send-data view is told too";
    sendData->hints.clear();

    list->NotifyEndEdit({rowOf(OPTION_DATA_FORMAT), 1, std::string("Hex")});
    EXPECT_EQ(firstWatch.hints, (std::vector<int>{CTrzDoc::HINT_FORMAT, CTrzDoc::HINT_FORMAT}));
    // The text Hex is stored as option value 0.
    EXPECT_EQ(options_.GetValue(OPTION_DATA_FORMAT), 0);

    list->NotifyEndEdit({rowOf(OPTION_AUTOSCROLL), 1, std::string("False")});
    EXPECT_EQ(firstWatch.hints.size(), 2u) << "scrolling is no format";

    sendData->hints.clear();
    // The chooser returns a fixed font instead of opening a dialog, so starting the edit applies
    // it at once.
    list->SetFontChooser([](const QFont&) { return QFont("DejaVu Sans Mono", 10); });
    ASSERT_TRUE(list->StartEdit(rowOf(OPTION_FONT)));
    EXPECT_EQ(firstWatch.hints, (std::vector<int>{CTrzDoc::HINT_FORMAT, CTrzDoc::HINT_FORMAT, CTrzDoc::HINT_FONT}));
    EXPECT_EQ(secondWatch.hints.back(), CTrzDoc::HINT_FONT);
    EXPECT_EQ(sendData->hints, std::vector<int>{CTrzDoc::HINT_FONT}) << "the send-data view too, once";
    // The watches live on the stack, so they leave their documents before they are destroyed.
    first->RemoveView(&firstWatch);
    second->RemoveView(&secondWatch);
    EndFrame(frame);
}

// The visible editor of the pane, by its own type: a Qt search by class
// would take the spin button's line edit for one.
CEditItem* OpenEditor(const QWidget& pane)
{
    // Searches every child and returns the last visible CEditItem, or null when no editor is open.
    CEditItem* found = nullptr;
    for (QWidget* child : pane.findChildren<QWidget*>())
        if (auto* edit = dynamic_cast<CEditItem*>(child); edit && edit->isVisible())
            found = edit;
    return found;
}

// The centre of a row's check box.
QPoint CheckBox(QTreeWidget& list, int row)
{
    // Builds the style option the way an item view paints a checkable first-column item and asks
    // the style for the check indicator's rectangle; its centre is where a click toggles the box.
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.rect = list.visualItemRect(list.topLevelItem(row));
    option.rect.setWidth(list.header()->sectionSize(0));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = list.topLevelItem(row)->text(0);
    option.showDecorationSelected = true;
    return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
}

// A fake port on its own clock and an engine fixture whose port factory always hands back that
// same port; port must come after portClock and before engine.
struct FakeLine {
    platform::ManualClock portClock;
    std::shared_ptr<FakePort> port = std::make_shared<FakePort>(portClock);
    testing::EngineFixture engine{[this] { return port; }};
};

// The line changes recorded after the first from; a from past the end gives an empty list.
std::vector<Change> ChangesSince(const FakePort& port, std::size_t from)
{
    const auto all = port.lineChanges();
    return std::vector<Change>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
}

// A serial line whose engine reports to the program's own frame.
struct FakeLineOnFrame {
    // An engine wired to the frame, with a device lookup that always answers /dev/null and
    // succeeds, and 5000 ms for both durations it is given.
    explicit FakeLineOnFrame(CMainFrame& frame)
        : engine({state, frame, options, messages, timers, [this] { return port; },
                  [](const std::string&, std::string& device) {
                      device = "/dev/null";
                      return true;
                  },
                  clock, std::chrono::milliseconds(5000), nullptr, std::chrono::milliseconds(5000), {}})
    {
    }
    platform::ManualClock portClock;
    std::shared_ptr<FakePort> port = std::make_shared<FakePort>(portClock);
    CaptureState state;
    testing::FakeOptions options;
    platform::mfc::ManualTimers timers;
    platform::ManualClock clock;
    CaptureEngine* self = nullptr;
    // Posted messages reach the engine through self, which is set only once engine is built.
    platform::mfc::PostedMessages messages{[this](const platform::mfc::Message& m) { self->OnMessage(m); }};
    CaptureEngine engine;
    // Initialised last of the members, it points self at engine, so messages delivered later reach
    // it.
    bool attached = (self = &engine, true);
};

// With CTS output flow control and CTS low, the lamps show CTS unlit, DSR lit and output held for
// CTS, while holds the fake port does not report stay disabled; the counters show the output
// queue. Raising CTS and emptying the queue turns the hold lamp off. Every lamp has tips, and
// resting on the hold lamp puts its text in the status bar. Disconnecting disables the hold lamp
// again.
TEST_F(Workspace, TheSerialStatusBarShowsTheQueuesAndTheHoldsOfAnOpenPort)
{
    auto frame = ShownFrame();
    FakeLineOnFrame line(*frame);
    line.options.serial.ctsOutput = true;
    frame->AttachEngine(&line.engine);
    SerialStatusPanel* panel = frame->SerialPanel();
    ASSERT_NE(panel, nullptr);
    const auto groups = panel->findChildren<QGroupBox*>();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0]->title(), "Hardware status");
    EXPECT_EQ(groups[1]->title(), "Software status");

    line.port->setModemLines({false, true, false, true});
    line.engine.OnConnect();
    ASSERT_TRUE(line.engine.IsConnected());
    line.port->setOutputQueued(37);
    // The frame's poll timer is fired by hand to read the port.
    frame->OnTimer(TIMER_POLL);
    EXPECT_EQ(panel->QueueCountText(0), "37") << "TX chars";
    EXPECT_EQ(panel->QueueCountText(1), "0") << "RX chars";
    EXPECT_EQ(frame->StatusLamp(0)->CurrentLook(), CButtonEx::Look::Unlit) << "CTS";
    EXPECT_EQ(frame->StatusLamp(1)->CurrentLook(), CButtonEx::Look::Lit) << "DSR";
    EXPECT_EQ(frame->StatusLamp(4)->CurrentLook(), CButtonEx::Look::Lit) << "output held for CTS";
    for (std::size_t lamp = 5; lamp < 10; ++lamp)
        EXPECT_EQ(frame->StatusLamp(lamp)->CurrentLook(), CButtonEx::Look::Disabled)
            << "a hold the port does not report: lamp " << lamp;

    // The peer raises CTS and the queue drains.
    line.port->setModemLines({true, true, false, true});
    line.port->setOutputQueued(0);
    frame->OnTimer(TIMER_POLL);
    EXPECT_EQ(panel->QueueCountText(0), "0");
    EXPECT_EQ(frame->StatusLamp(0)->CurrentLook(), CButtonEx::Look::Lit);
    EXPECT_EQ(frame->StatusLamp(4)->CurrentLook(), CButtonEx::Look::Unlit);

    // Every lamp and counter names itself where the pointer rests.
    for (std::size_t lamp = 0; lamp < 10; ++lamp) {
        EXPECT_FALSE(frame->StatusLamp(lamp)->toolTip().isEmpty()) << lamp;
        EXPECT_FALSE(frame->StatusLamp(lamp)->statusTip().isEmpty()) << lamp;
    }
    QTest::mouseMove(frame->StatusLamp(4));
    // The status tip arrives through events, so the test waits up to ten seconds for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->statusBar()->currentMessage() == "Indicates waiting for CTS"; }, 10000))
        << frame->statusBar()->currentMessage().toStdString();

    line.engine.Disconnect();
    EXPECT_EQ(frame->StatusLamp(4)->CurrentLook(), CButtonEx::Look::Disabled);
    frame->AttachEngine(nullptr);
}

// While disconnected the pane is inactive and a click on a box is undone. Once connected, clicks
// and Space toggle DTR, RTS and XOFF, and each change reaches the port in order. A break runs for
// the stored length; while it runs, an RTS click and Space on the break row change nothing, and
// the break box clears itself when the timer ends it. With another connection type the pane is
// inactive and keys reach no line.
TEST_F(Workspace, TheControlPaneDrivesTheLinesOfAnOpenSerialPort)
{
    FakeLine line;
    auto frame = ShownFrame();
    frame->AttachEngine(&line.engine.engine);
    CListCommControl* pane = frame->WorkspaceBar()->ControlList();
    frame->WorkspaceBar()->ShowControlTab();
    QApplication::processEvents();

    // Disconnected: grey, and a click is undone at once.
    EXPECT_FALSE(pane->IsActive());
    EXPECT_FALSE(pane->Spin()->isEnabled());
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, CheckBox(*pane, CListCommControl::kRowRts));
    EXPECT_EQ(pane->topLevelItem(CListCommControl::kRowRts)->checkState(0), Qt::Unchecked);

    line.engine.engine.OnConnect();
    ASSERT_TRUE(line.engine.engine.IsConnected());
    frame->RefreshConnectionViews();
    EXPECT_TRUE(pane->IsActive());
    EXPECT_TRUE(pane->Spin()->isEnabled());
    // Changes from here on are the ones the pane caused.
    const std::size_t start = line.port->lineChanges().size();

    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, CheckBox(*pane, CListCommControl::kRowDtr));
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, CheckBox(*pane, CListCommControl::kRowRts));
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, CheckBox(*pane, CListCommControl::kRowXoff));
    pane->setCurrentItem(pane->topLevelItem(CListCommControl::kRowDtr));
    QTest::keyClick(pane, Qt::Key_Space);
    EXPECT_EQ(ChangesSince(*line.port, start),
              (std::vector<Change>{{Change::Dtr, true}, {Change::Rts, true}, {Change::Xoff, true},
                                   {Change::Dtr, false}}));

    // A break of the stored length; the lines stay as they are meanwhile.
    pane->setCurrentItem(pane->topLevelItem(CListCommControl::kRowBreak));
    QTest::keyClick(pane, Qt::Key_Space);
    // The length used when nothing valid is stored, 300 ms.
    EXPECT_EQ(line.engine.timers.period(TIMER_BREAK), 300ms);
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, CheckBox(*pane, CListCommControl::kRowRts));
    QTest::keyClick(pane, Qt::Key_Space);  // clearing the box ends no break
    // The break timer, fired by hand, ends the break; the poll then brings the boxes up to date
    // with the lines.
    frame->OnTimer(TIMER_BREAK);
    frame->OnTimer(TIMER_POLL);
    EXPECT_EQ(ChangesSince(*line.port, start),
              (std::vector<Change>{{Change::Dtr, true}, {Change::Rts, true}, {Change::Xoff, true},
                                   {Change::Dtr, false}, {Change::Break, true}, {Change::Break, false}}));
    EXPECT_EQ(pane->topLevelItem(CListCommControl::kRowBreak)->checkState(0), Qt::Unchecked)
        << "the box clears itself when the break ends";
    EXPECT_EQ(pane->topLevelItem(CListCommControl::kRowRts)->checkState(0), Qt::Checked)
        << "the box follows the line";

    options_.SetValue(OPTION_TYPE, 1);
    frame->RefreshControlPane();
    EXPECT_FALSE(pane->IsActive()) << "lines belong to a serial connection only";
    pane->setCurrentItem(pane->topLevelItem(CListCommControl::kRowRts));
    QTest::keyClick(pane, Qt::Key_Space);
    // Six changes in all: nothing was added after the type changed.
    EXPECT_EQ(line.port->lineChanges().size(), start + 6);
    // Restored, since options_ belongs to the fixture for the rest of the test.
    options_.SetValue(OPTION_TYPE, 0);
    line.engine.engine.Disconnect();
    frame->AttachEngine(nullptr);
    EndFrame(frame);
}

// A break length of 450 read from the profile shows in the pane and its spin button. Typed values
// outside 100 to 900, and text that is no number, bring a message and the editor opens again on
// the old value; values in range are taken and written back to the profile. The arrow keys stop at
// 100 and 900.
TEST_F(Workspace, TheBreakLengthIsTakenOnlyFrom100To900)
{
    FakeLine line;
    // The engine's fixture answers the message boxes from here on.
    platform::mfc::ScriptedDialogs& dialogs = line.engine.dialogs;
    app_.WriteProfileString("CommControl", "Break lenght", "450");
    auto frame = ShownFrame();
    frame->AttachEngine(&line.engine.engine);
    line.engine.engine.OnConnect();
    frame->RefreshConnectionViews();
    CListCommControl* pane = frame->WorkspaceBar()->ControlList();
    frame->WorkspaceBar()->ShowControlTab();
    EXPECT_EQ(pane->BreakLength(), 450);
    EXPECT_EQ(pane->Spin()->value(), 450);

    const struct {
        const char* typed;
        const char* message;  // none: taken
        int length;
    } cases[] = {
        {"99", "Min value is 100!", 450},
        {"901", "Max value is 900!", 450},
        {"abc", "Error in input!", 450},
        {"", "Error in input!", 450},
        {"100", nullptr, 100},
        {"900", nullptr, 900},
        {"250", nullptr, 250},
    };
    for (const auto& c : cases) {
        const std::size_t shown = dialogs.messages().size();
        // Opens the editor on column 1 of the break row with no first character.
        pane->ShowEdit(CListCommControl::kRowBreak, 1, QChar());
        QApplication::processEvents();
        CEditItem* edit = OpenEditor(*pane);
        ASSERT_NE(edit, nullptr) << c.typed;
        edit->setText(c.typed);
        // Commits what was typed.
        edit->End();
        QApplication::processEvents();
        EXPECT_EQ(pane->BreakLength(), c.length) << c.typed;
        EXPECT_EQ(pane->topLevelItem(CListCommControl::kRowBreak)->text(1).toInt(), c.length) << c.typed;
        if (c.message) {
            ASSERT_EQ(dialogs.messages().size(), shown + 1) << c.typed;
            EXPECT_EQ(dialogs.messages().back(), c.message);
            CEditItem* again = OpenEditor(*pane);
            ASSERT_NE(again, nullptr) << "the editor opens again: " << c.typed;
            EXPECT_EQ(again->text().toInt(), c.length) << "on the old value";
            // The reopened editor is dropped without committing and deleted, so the next case's
            // search finds only its own editor.
            again->Abandon();
            delete again;
        } else {
            EXPECT_EQ(dialogs.messages().size(), shown);
            EXPECT_EQ(app_.GetProfileString("CommControl", "Break lenght", ""), std::to_string(c.length));
        }
    }

    // The arrows stop at the ends of the range; the spin button follows.
    pane->setCurrentItem(pane->topLevelItem(CListCommControl::kRowBreak));
    // Enough Left presses to reach the lower end from 250.
    for (int i = 0; i < 160; ++i)
        QTest::keyClick(pane, Qt::Key_Left);
    EXPECT_EQ(pane->BreakLength(), 100);
    EXPECT_EQ(pane->Spin()->value(), 100);
    // One step below the top, so two Right presses must stop at 900.
    pane->Spin()->setValue(899);
    QTest::keyClick(pane, Qt::Key_Right);
    QTest::keyClick(pane, Qt::Key_Right);
    EXPECT_EQ(pane->BreakLength(), 900);
    EXPECT_EQ(app_.GetProfileString("CommControl", "Break lenght", ""), "900");
    line.engine.engine.Disconnect();
    frame->AttachEngine(nullptr);
    EndFrame(frame);
}

// Stored texts inside 100 to 900 are taken; anything else, including negative, non-numeric and
// empty text, gives 300, both from BreakLengthFromText and in a newly created frame's pane.
TEST_F(Workspace, AStoredBreakLengthOutsideTheRangeIsNotTaken)
{
    const struct {
        const char* stored;
        int length;
    } cases[] = {{"700", 700}, {"100", 100}, {"99", 300}, {"901", 300}, {"-5", 300}, {"abc", 300}, {"", 300}};
    for (const auto& c : cases) {
        EXPECT_EQ(BreakLengthFromText(c.stored), c.length) << c.stored;
        app_.WriteProfileString("CommControl", "Break lenght", c.stored);
        auto frame = MakeFrame();
        ASSERT_TRUE(frame->Create());
        EXPECT_EQ(frame->WorkspaceBar()->ControlList()->BreakLength(), c.length) << c.stored;
        EndFrame(frame);
    }
}

// The messages tab of a shown frame with a new tree, its focus in the tree
// on the selected message "m".
struct MessagesTab {
    CTreeBar* bar;
    CTreeViewEx* tree;
    // Null if widget 1 of the splitter is no CTrzSendView.
    CTrzSendView* sendView;
    SendTreeItem* m;
    // The centre of m's row, where clicks on m land.
    QPoint onM;
};

// Starts a new untitled tree, shows the messages tab, adds message m and puts the focus in the
// tree.
MessagesTab OpenMessagesTab(CMainFrame& frame)
{
    frame.StartWorkspace("untitled.trz", true);
    CTreeBar* bar = frame.WorkspaceBar();
    bar->ShowMessagesTab();
    CTreeViewEx* tree = bar->SendTree();
    auto* sendView = dynamic_cast<CTrzSendView*>(bar->Splitter()->widget(1));
    SendTreeItem* m = tree->AddItem(SendTreeKind::Message, "m", nullptr);
    tree->setFocus();
    QApplication::processEvents();
    return {bar, tree, sendView, m, tree->visualRect(tree->Model().IndexOf(*m)).center()};
}

// A click on the selected message renames it once the pause for a double
// click has passed, and only while the user stays in the tree: clicking
// into the send-data view and typing there within the pause leaves the
// name and gives the keys to the message's bytes; a double click renames
// nothing.
TEST_F(Workspace, AClickOnTheSelectedMessageRenamesItOnlyWhileTheTreeKeepsTheFocus)
{
    auto frame = ShownFrame();
    MessagesTab tab = OpenMessagesTab(*frame);
    ASSERT_NE(tab.sendView, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.tree->hasFocus(); }, 10000));
    const auto focused = [] { return QApplication::focusWidget(); };
    // A tick of the pause that comes however late: it only renames while
    // the user stayed.
    const auto pauseEnds = [&] {
        if (barTimers_.isRunning(CTreeViewEx::kRenameTimer))
            tab.tree->OnTimer(CTreeViewEx::kRenameTimer);
    };

    // Clicked, then a click into the send-data view and typing there.
    QTest::mouseClick(tab.tree->viewport(), Qt::LeftButton, {}, tab.onM);
    // This second click moves the focus to the send-data view within the pause.
    QTest::mouseClick(tab.sendView->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == tab.sendView; }, 10000));
    EXPECT_FALSE(barTimers_.isRunning(CTreeViewEx::kRenameTimer)) << "the click elsewhere ends the pause";
    pauseEnds();
    // The item view's own pause for a double click, had it been started at
    // the click, has ended once twice as long a pause started now has (the
    // toolkit lets such a timer come up to a twentieth late).
    QTimer pause;
    pause.setSingleShot(true);
    pause.setTimerType(Qt::PreciseTimer);
    pause.start(2 * QApplication::doubleClickInterval());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pause.isActive(); }, 60000));
    EXPECT_FALSE(tab.tree->IsEditingLabel());
    // The keys go to whatever holds the focus, which must be the send-data view, and end up as the
    // message's bytes.
    QTest::keyClicks(focused(), "41");
    QTest::keyClick(focused(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(tab.tree->IsEditingLabel());
    EXPECT_EQ(tab.m->name, "m");
    EXPECT_FALSE(tab.m->object->Bytes().empty()) << "the keys reached the message's bytes";

    // A double click sends (with no line, nothing) and renames nothing.
    tab.tree->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.tree->hasFocus(); }, 10000));
    // A double click on m must not leave the rename timer running.
    QTest::mouseDClick(tab.tree->viewport(), Qt::LeftButton, {}, tab.onM);
    EXPECT_FALSE(barTimers_.isRunning(CTreeViewEx::kRenameTimer));
    pauseEnds();
    EXPECT_FALSE(tab.tree->IsEditingLabel());

    // Clicked and left alone: the rename starts when the pause ends.
    QTest::mouseClick(tab.tree->viewport(), Qt::LeftButton, {}, tab.onM);
    // A single click arms the rename timer for exactly the platform's double-click interval.
    EXPECT_EQ(barTimers_.period(CTreeViewEx::kRenameTimer).count(), QApplication::doubleClickInterval());
    EXPECT_FALSE(tab.tree->IsEditingLabel()) << "not before the pause ends";
    pauseEnds();
    ASSERT_TRUE(tab.tree->IsEditingLabel());
    auto* editor = qobject_cast<QLineEdit*>(focused());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "ping");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab.m->name == "ping"; }, 10000)) << tab.m->name;
    EndFrame(frame);
}

// An item of a new tree emptied in its rename keeps its name, said once;
// "Save Messages" and "Save Messages As..." are offered for the new tree
// and keep what it holds.
TEST_F(Workspace, ANewTreeIsOfferedForSavingAndAnEmptiedNameIsRefused)
{
    auto frame = ShownFrame();
    // The menus' commands and their states come from the frame, as in the
    // program.
    app_.SetCommandChain([&frame] { return frame->CommandTargets(); });
    MessagesTab tab = OpenMessagesTab(*frame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.tree->hasFocus(); }, 10000));
    const auto focused = [] { return QApplication::focusWidget(); };
    // The menu currently open as a popup, or null.
    const auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    // Back in the tree after a menu closed.
    const auto toTree = [&] {
        QApplication::setActiveWindow(frame.get());
        tab.tree->setFocus();
        return QTest::qWaitFor([&] { return tab.tree->hasFocus(); }, 10000);
    };
    // Tools > New Message with the keys, named as the rename opens.
    QTest::keyClick(focused(), Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() != nullptr; }, 10000));
    // M picks New Message in the open Tools menu, which opens the rename of the new item.
    QTest::keyClick(openMenu(), Qt::Key_M);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.tree->IsEditingLabel(); }, 10000));
    SendTreeItem* pong = tab.tree->SelectedItem();
    ASSERT_NE(pong, nullptr);
    QTest::keyClicks(focused(), "pong");
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pong->name == "pong" && !tab.tree->IsEditingLabel(); }, 10000))
        << pong->name;

    // F2, the name deleted, Enter.
    ASSERT_TRUE(toTree());
    QTest::keyClick(tab.tree, Qt::Key_F2);
    ASSERT_TRUE(tab.tree->IsEditingLabel());
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = qobject_cast<QLineEdit*>(focused())) != nullptr; }, 10000));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    ASSERT_EQ(editor->text(), "");
    // The count of messages before Enter, to check that exactly one more is shown.
    const std::size_t said = dialogs_.messages().size();
    QTest::keyClick(editor, Qt::Key_Return);
    // The refusal, and anything further the ended edit had to say, has been
    // posted by now, and has come once what is queued has run.
    ASSERT_TRUE(testing_support::ServeQueued());
    EXPECT_FALSE(tab.tree->IsEditingLabel());
    EXPECT_EQ(pong->name, "pong");
    EXPECT_EQ(dialogs_.messages().size(), said + 1) << ::testing::PrintToString(dialogs_.messages());

    // File > Save Messages, as the user finds it.
    frame->OnIdle();
    ASSERT_TRUE(toTree());
    QTest::keyClick(tab.tree, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() != nullptr; }, 10000));
    QAction* save = nullptr;
    QAction* saveAs = nullptr;
    for (QAction* action : openMenu()->actions()) {
        if (action->text() == "Save Messages")
            save = action;
        if (action->text() == "Save Messages As...")
            saveAs = action;
    }
    ASSERT_NE(save, nullptr);
    ASSERT_NE(saveAs, nullptr);
    EXPECT_TRUE(saveAs->isEnabled());
    ASSERT_TRUE(save->isEnabled());
    // The file dialog is answered with a temporary path, and the saved workspace must read back
    // with m and pong in that order.
    testing_support::TempDir dir;
    dialogs_.answerNextFile(dir.file("new.trz"));
    openMenu()->setActiveAction(save);
    QTest::keyClick(openMenu(), Qt::Key_Return);
    QApplication::processEvents();
    trz::plugins::NoProgress progress;
    // Reads the saved file back with the same rows and no progress reporting.
    WorkspaceLoad load = ReadWorkspace(dir.file("new.trz"), rows_, progress);
    ASSERT_TRUE(load.ok());
    std::vector<std::string> names;
    for (const auto& item : load.root->children)
        names.push_back(item->name);
    EXPECT_EQ(names, (std::vector<std::string>{"m", "pong"}));
    app_.SetCommandChain({});
    EndFrame(frame);
}

// Writes a picture of each tab into a screenshots folder under TRZ_BINARY_DIR, or under the
// current directory when it is unset; only that each grab and save succeeds is checked. The docked
// height, two status reports and a clock rate are set first so the pages show content.
TEST_F(Workspace, APictureOfEachTab)
{
    const char* names[] = {"messages", "status", "options", "control", "display", "plugins", "info"};
    const char* binary = std::getenv("TRZ_BINARY_DIR");
    const QString folder = QString(binary ? binary : ".") + "/screenshots";
    QDir().mkpath(folder);
    app_.WriteProfileInt("TreeBar", "Docked height", 250);
    auto frame = ShownFrame();
    frame->resize(760, 620);
    CTreeBar* bar = frame->WorkspaceBar();
    frame->ReportError("Info - Connected to device driver TRZMON", false);
    frame->ReportError("Error    -   Setting RTS.", true);
    bar->InfoList()->SetClockRate(2400000000);
    for (int tab = 0; tab < CTreeBar::TAB_COUNT; ++tab) {
        bar->Tabs()->setCurrentIndex(tab);
        QApplication::processEvents();
        const QImage picture = bar->grab().toImage();
        ASSERT_FALSE(picture.isNull()) << names[tab];
        EXPECT_TRUE(picture.save(folder + "/workspace-" + names[tab] + ".png")) << names[tab];
    }
    EndFrame(frame);
}

}  // namespace
}  // namespace analyzer
