// The main frame's commands on a real serial line (a socat pair): which
// menu shows, the keys, the edit commands' way to the focused window,
// sending repeatedly on manual timers, terminal mode and its button, the
// status panes and their clicks, the progress display, the decoder run's
// new document, clearing, and the checksum copy's clipboard block.
#include "analyzer/app/options_capture_options.h"
#include "analyzer/capture/capture_engine.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/ui/controls/trz_combo_box.h"
#include "analyzer/ui/docking/dialog_bar.h"
#include "analyzer/ui/frame/child_frame.h"
#include "analyzer/ui/frame/info_bar_panel.h"
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/views/clipboard_formats.h"
#include "analyzer/ui/views/data_view_shared.h"
#include "analyzer/ui/views/trz_rec_view.h"
#include "analyzer/ui/workspace/tree_bar.h"
#include "analyzer/ui/workspace/tree_view_ex.h"
#include "platform/clock/clock.h"
#include "platform/mfc/messages.h"
#include "platform/mfc/scripted_dialogs.h"
#include "frame_fixture.h"
#include "platform/mfc/timers.h"
#include "platform/serial/termios_port.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QTest>
#include <QToolBar>

#include "analyzer/ui/properties/list_ctrl_comm_setting.h"
#include <gtest/gtest.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace analyzer {
namespace {

namespace mfc = platform::mfc;

// A frame whose send tree has a message chosen by the test.
class TestFrame : public CMainFrame {
public:
    using CMainFrame::CMainFrame;
    // Returns the chosen message, or an empty vector when none is chosen. Only
    // SelectedMessageLength tells an empty message apart from no message.
    std::vector<std::uint8_t> SelectedSendData() override { return message.value_or(std::vector<std::uint8_t>{}); }
    // Counts only new-data updates, then runs the frame's own handling so the views still update.
    // The poll test uses the count to see that one last poll happened.
    void UpdateCaptureViews(CTrzDoc& document, int hint) override
    {
        if (onCaptureViews && hint == CTrzDoc::HINT_NEW_DATA)
            onCaptureViews();
        CMainFrame::UpdateCaptureViews(document, hint);
    }
    // nullopt means no message is chosen; an empty vector means an empty message.
    std::optional<std::vector<std::uint8_t>> message;
    std::function<void()> onCaptureViews;

protected:
    // Follows the command rules' convention: -1 when nothing is chosen, otherwise the byte count.
    // So an empty message gives 0 and still enables Send.
    std::int32_t SelectedMessageLength() const override
    {
        return message ? static_cast<std::int32_t>(message->size()) : -1;
    }
};

// A window of the workspace bar that decides the edit commands itself, as
// the send tree does.
class FakeTree : public QWidget, public mfc::CCmdTarget {
public:
    // Registers a copy handler and its enabling only; paste gets no handler here, and the edit
    // test reads it as disabled. StrongFocus lets setFocus give this widget the keyboard focus.
    FakeTree()
    {
        setFocusPolicy(Qt::StrongFocus);
        OnCommand(mfc::ID_EDIT_COPY, [this] { ++copies; });
        OnUpdateCommand(mfc::ID_EDIT_COPY, [](mfc::CCmdUI& ui) { ui.Enable(true); });
    }
    // Counts the copies routed to this tree.
    int copies = 0;
};

class FrameCommands : public frame_testing::FrameFixture {
protected:
    FrameCommands()
    {
        // A serial line on COM5 at 9600, no parity, 8 data bits, 1 stop bit. The pane test expects
        // this as "COM5:9600:N:8:1".
        options_.SetValue(OPTION_TYPE, TYPE_SERIAL);
        options_.SetValueText(OPTION_PORT, "COM5");
        options_.SetValueText(OPTION_SPEED, "9600");
        options_.SetValueText(OPTION_PARITY, "None");
        options_.SetValueText(OPTION_DATA_BITS, "8");
        options_.SetValueText(OPTION_STOP_BITS, "1");
        MainFrameSetup setup;
        // Manual timers never fire by themselves. Tests check whether TIMER_POLL runs and call
        // OnTimer themselves.
        setup.timers = &frameTimers_;
        frame_ = std::make_unique<TestFrame>(app_, documents_, &options_, views_, setup);
        TestFrame* f = frame_.get();
        // Each document the manager opens gets its child frame and view from this test frame.
        documents_.SetFrameFactory([f](mfc::CDocument& d) { return f->CreateDocumentView(d); });
        // On close, the engine hears about a capture document before the frame removes that
        // document's view.
        documents_.SetCloseListener([this](mfc::CDocument& d) {
            if (auto* capture = dynamic_cast<CTrzDoc*>(&d))
                engine_->DocumentClosing(*capture);
            frame_->RemoveDocumentView(d);
        });
        // The engine gets its own manual timers and a ManualClock. Each port it asks for is a new
        // TermiosPort, and the resolver maps any port name to the pty's a side and reports
        // success, whatever the options say.
        engine_ = std::make_unique<CaptureEngine>(CaptureEngine::Environment{
            capture_, *frame_, captureOptions_, messages_, engineTimers_,
            [] { return std::make_shared<platform::serial::TermiosPort>(); },
            [this](const std::string&, std::string& device) {
                device = pty_.a();
                return true;
            },
            clock_});
        frame_->AttachEngine(engine_.get());
        // ID_CONNECT is handled by this extra target, appended after the frame's own targets. That
        // way F4 and the state pane reach OnConnect, which connects when the line is down and
        // disconnects when it is up.
        connection_.OnCommand(ID_CONNECT, [this] { engine_->OnConnect(); });
        app_.SetCommandChain([this] {
            auto chain = frame_->CommandTargets();
            chain.push_back(&connection_);
            return chain;
        });
        // The frame is created and shown so that the window activation and focus waits in the
        // tests can succeed.
        EXPECT_TRUE(frame_->Create());
        frame_->show();
    }

    // Disconnects and detaches the engine first. engine_ is reset before frame_, because *frame_
    // was handed to the engine's Environment.
    ~FrameCommands() override
    {
        engine_->Disconnect();
        frame_->AttachEngine(nullptr);
        ReleaseDocumentsFrom(*frame_);
        engine_.reset();
        frame_.reset();
    }

    // Searches only the visible top-level menus. It matches an item whose data is null by its
    // exact text, mnemonic and tab-separated key included.
    QAction* MenuItem(unsigned id) const
    {
        for (QAction* popup : frame_->menuBar()->actions()) {
            if (!popup->isVisible() || !popup->menu())
                continue;
            for (QAction* item : popup->menu()->actions())
                if (item->data().isNull() && item->text() == ItemText(id))
                    return item;
        }
        return nullptr;
    }
    static QString ItemText(unsigned id)
    {
        switch (id) {
        case ID_SEND_REPEATEDLY: return "S&end Repeatedly";
        case ID_CONNECT: return "&Connect\tF4";
        default: return {};
        }
    }

    // Bytes that reached the far end of the line, waited for with a
    // generous limit.
    std::string ReadFarEnd(std::size_t count)
    {
        // Reads the non-blocking far end again and again, appending whatever has arrived, until at
        // least count bytes are there or the wait ends. More than count bytes may come back.
        std::string got;
        testing_support::waitFor([&] {
            char buffer[256];
            const ssize_t n = ::read(farEnd_, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, static_cast<std::size_t>(n));
            return got.size() >= count;
        });
        return got;
    }

    void OpenFarEnd()
    {
        // Opened non-blocking so ReadFarEnd can poll, and without becoming the controlling
        // terminal. Raw mode then passes the bytes through unchanged, with no echo or line
        // editing.
        farEnd_ = ::open(pty_.b().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(farEnd_, 0);
        termios t{};
        ::tcgetattr(farEnd_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(farEnd_, TCSANOW, &t);
    }

    // The engine opens the a side. The test reads and writes the b side as the far end of the
    // line.
    testing_support::PtyPair pty_;
    int farEnd_ = -1;
    COptionsCaptureOptions captureOptions_{options_};
    // Two separate sets, so the frame's poll timer and the engine's repeat-send timer are checked
    // apart.
    mfc::ManualTimers frameTimers_;
    mfc::ManualTimers engineTimers_;
    platform::ManualClock clock_;
    CaptureState capture_;
    CaptureEngine* self_ = nullptr;
    // Posted messages reach engine_->OnMessage only when Pump runs, so the receiving tests pump
    // while they wait for bytes.
    mfc::PostedMessages messages_{[this](const mfc::Message& m) { engine_->OnMessage(m); }};
    class Connection : public mfc::CCmdTarget {
    public:
        using mfc::CCmdTarget::OnCommand;
    } connection_;
    std::unique_ptr<TestFrame> frame_;
    std::unique_ptr<CaptureEngine> engine_;
};

TEST_F(FrameCommands, TheMenusFollowWhetherADocumentIsOpen)
{
    const auto titles = [this] {
        QStringList shown;
        for (QAction* popup : frame_->menuBar()->actions())
            if (popup->isVisible())
                shown << popup->text();
        return shown.join(' ');
    };
    // OnIdle updates the menu bar, so each change is followed by it before the titles are read.
    frame_->OnIdle();
    EXPECT_EQ(titles(), "&File &View &Communication &Tools &Help");
    CTrzDoc* doc = NewDocument();
    frame_->OnIdle();
    // With a document open, the Edit and Window menus appear between the others.
    EXPECT_EQ(titles(), "&File &Edit &View &Communication &Tools &Window &Help");
    EXPECT_TRUE(frame_->ShowsDocumentMenus());
    documents_.CloseDocument(doc);
    frame_->OnIdle();
    EXPECT_EQ(titles(), "&File &View &Communication &Tools &Help");
}

// The menus as the user opens them: Alt and a title's underlined letter,
// and the Window menu's list of the open documents.
TEST_F(FrameCommands, AltAndALetterOpenAMenuAndTheWindowMenuListsTheDocuments)
{
    CTrzDoc* first = NewDocument();
    CTrzDoc* second = NewDocument();
    frame_->OnIdle();
    QApplication::setActiveWindow(frame_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get(), 5000));
    CTrzRecView* view = frame_->ActiveChildFrame()->GetActiveView();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view; }, 5000));

    const auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    // Alt plus each title's underlined letter opens that menu. Every menu but Window is closed
    // again; Window stays open for the checks below.
    for (const auto& [key, title] : {std::pair{Qt::Key_F, "&File"}, std::pair{Qt::Key_E, "&Edit"},
                                     std::pair{Qt::Key_C, "&Communication"}, std::pair{Qt::Key_W, "&Window"}}) {
        QTest::keyClick(view, key, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() != nullptr; }, 5000)) << title;
        EXPECT_EQ(openMenu()->title(), title);
        if (key != Qt::Key_W)
            openMenu()->close();
    }

    // The open Window menu: its commands, then one item per document, the
    // active one checked.
    QMenu* window = openMenu();
    // Items are collected with a trailing * when checked. The second document, opened last, is the
    // active one.
    QStringList items;
    QAction* firstItem = nullptr;
    for (QAction* action : window->actions()) {
        if (action->isSeparator())
            continue;
        items << action->text() + (action->isChecked() ? "*" : "");
        if (action->text().endsWith(QString::fromStdString(first->GetTitle())))
            firstItem = action;
    }
    EXPECT_EQ(items, (QStringList{"&New Window", "&Cascade", "&Tile", "&Arrange Icons", "&1 Untitled1",
                                  "&2 Untitled2*"}));
    ASSERT_NE(firstItem, nullptr);
    // Highlighting the first document's item and pressing Return picks it.
    window->setActiveAction(firstItem);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(frame_->GetActiveCaptureDoc(), first) << "choosing a document's item activates its window";

    documents_.CloseDocument(second);
    frame_->OnIdle();
    QTest::keyClick(frame_->ActiveChildFrame()->GetActiveView(), Qt::Key_W, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() != nullptr; }, 5000));
    QStringList after;
    for (QAction* action : openMenu()->actions())
        if (!action->isSeparator())
            after << action->text();
    // mid(4) skips the four window commands and leaves the document list.
    EXPECT_EQ(after.mid(4), QStringList{"&1 Untitled1"}) << "a closed document leaves the list";
    openMenu()->close();
}

TEST_F(FrameCommands, TheAcceleratorTableHoldsTheKeys)
{
    QStringList keys;
    // The keys are read from the shortcuts of the frame's actions. Alternative keys such as
    // Ctrl+Ins and Shift+Ins are listed beside Ctrl+C and Ctrl+V.
    for (const QAction* action : frame_->actions())
        keys << action->shortcut().toString();
    for (const char* key : {"Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+P", "Ctrl+Z", "Alt+Backspace", "Ctrl+X", "Shift+Del",
                            "Ctrl+C", "Ctrl+Ins", "Ctrl+V", "Shift+Ins", "Ctrl+A", "F8", "Ctrl+F", "F3", "Shift+F3",
                            "Alt+1", "Alt+2", "Alt+3", "Alt+4", "Alt+5", "Alt+6", "Alt+7", "Alt+8", "Esc", "F2",
                            "F4", "F5", "F6", "F7", "F1"})
        EXPECT_TRUE(keys.contains(key)) << key;
}

TEST_F(FrameCommands, AKeyGivesItsCommandUnlessTheCommandIsDisabled)
{
    CTrzDoc* doc = NewDocument();
    QApplication::setActiveWindow(frame_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get(), 5000));
    // The frame is activated and the view focused before any key is clicked, and the key clicks go
    // to that view.
    CTrzRecView* view = frame_->ActiveChildFrame()->GetActiveView();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view; }, 5000));

    QTest::keyClick(view, Qt::Key_F4);
    EXPECT_TRUE(engine_->IsConnected()) << "F4 connects";
    const std::uint8_t bytes[] = {1, 2, 3};
    doc->AddData(bytes, 0, 0, 0, 3);
    frame_->OnIdle();
    QTest::keyClick(view, Qt::Key_F8);
    EXPECT_EQ(doc->GetData().GetCount(), 0) << "F8 clears";

    int runs = 0;
    // This runner only counts calls. After F8 the document is empty, so F6 must not reach it.
    frame_->SetFilterRunner([&](const CCommData&, CCommData&, std::int32_t, std::int32_t, std::string) {
        ++runs;
        return trz::plugins::StoreRunResult{};
    });
    QTest::keyClick(view, Qt::Key_F6);
    EXPECT_EQ(runs, 0) << "F6 on an empty document: the command is disabled";
    QTest::keyClick(view, Qt::Key_F4);
    EXPECT_FALSE(engine_->IsConnected()) << "F4 again disconnects";
}

TEST_F(FrameCommands, AFloatingBarTakesTheKeysAndADialogKeepsItsOwn)
{
    NewDocument();
    CTreeBar* bar = frame_->WorkspaceBar();
    bar->setFloating(true);
    bar->show();
    QApplication::setActiveWindow(bar);
    ASSERT_TRUE(QTest::qWaitForWindowActive(bar, 5000));
    // Keys go to the bar's focus widget, or to the bar's own widget when nothing inside has the
    // focus. StrongFocus lets it take the focus.
    QWidget* inside = bar->widget()->focusWidget() ? bar->widget()->focusWidget() : bar->widget();
    inside->setFocusPolicy(Qt::StrongFocus);
    inside->setFocus();
    QTest::keyClick(inside, Qt::Key_F4);
    EXPECT_TRUE(engine_->IsConnected()) << "F4 in the floating workspace bar";
    QTest::keyClick(inside, Qt::Key_F4);
    EXPECT_FALSE(engine_->IsConnected());

    // A dialog parented to the frame is still a window of its own, so F4 in its line edit leaves
    // the line disconnected.
    QDialog dialog(frame_.get());
    QLineEdit* edit = new QLineEdit(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 5000));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F4);
    EXPECT_FALSE(engine_->IsConnected()) << "a dialog of its own is no window of the frame";
}

TEST_F(FrameCommands, EditCommandsGoToTheFocusedWindowOrNowhere)
{
    CTrzDoc* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    // Placed inside the workspace bar, where the frame looks for a focused window to handle the
    // edit commands.
    auto* tree = new FakeTree;
    tree->setParent(frame_->WorkspaceBar()->widget());
    tree->show();
    QApplication::setActiveWindow(frame_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get(), 5000));

    tree->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == tree; }, 5000));
    // With the tree focused, its update handler enables copy, and paste is disabled because the
    // tree has no handler for it.
    EXPECT_TRUE(*app_.UpdateCommand(mfc::ID_EDIT_COPY).enabled()) << "the tree decides";
    EXPECT_FALSE(*app_.UpdateCommand(mfc::ID_EDIT_PASTE).enabled()) << "the tree has no paste";
    frame_->RunCommand(mfc::ID_EDIT_COPY);
    EXPECT_EQ(tree->copies, 1);

    CTrzRecView* view = frame_->ActiveChildFrame()->GetActiveView();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view; }, 5000));
    // The focused view becomes the command target, so copy goes to the view and the tree's count
    // stays at 1.
    EXPECT_EQ(frame_->FocusedCommandTarget(), view);
    frame_->RunCommand(mfc::ID_EDIT_COPY);
    EXPECT_EQ(tree->copies, 1) << "the view has the focus now";

    frame_->StatusBar()->setFocusPolicy(Qt::StrongFocus);
    frame_->StatusBar()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == frame_->StatusBar(); }, 5000));
    // The status bar is neither a data view nor a tree. It gives no target, so every edit command
    // is disabled, copy included.
    EXPECT_EQ(frame_->FocusedCommandTarget(), nullptr);
    for (const unsigned id : {mfc::ID_EDIT_CUT, mfc::ID_EDIT_COPY, mfc::ID_EDIT_PASTE, ID_EDIT_MARK_ALL,
                              mfc::ID_EDIT_FIND, ID_EDIT_FIND_NEXT, ID_EDIT_FIND_PREVIOUS, ID_TREE_RENAME})
        EXPECT_FALSE(*app_.UpdateCommand(id).enabled()) << "no data view or tree has the focus: " << id;
}

TEST_F(FrameCommands, TheChecksumCopyPutsTheCountAndTheBytesAndTheirText)
{
    const std::uint8_t bytes[] = {0x12, 0xAB};
    frame_->CopyBytesToClipboard(bytes, 2);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The hex block starts with the count, 2, as four bytes low byte first, followed by the bytes.
    // The text gives each byte in hex followed by a space, then a newline.
    EXPECT_EQ(data->data(clipboard::kHexData), QByteArray("\x02\x00\x00\x00\x12\xAB", 6));
    EXPECT_EQ(data->text(), "12 AB \n");

    QApplication::clipboard()->setText("kept");
    // A count of 0 leaves the clipboard as it was.
    frame_->CopyBytesToClipboard(bytes, 0);
    EXPECT_EQ(QApplication::clipboard()->text(), "kept") << "nothing to copy leaves the clipboard";
}

TEST_F(FrameCommands, TheChecksumTypeIsOneRadioChoiceWhereverItIsChosen)
{
    NewDocument();
    frame_->OnIdle();
    // RouteCommand returns true when some target handled the id. The checksum type is the offset
    // from ID_CHECKSUM_FIRST, here 5.
    EXPECT_TRUE(app_.RouteCommand(ID_CHECKSUM_FIRST + 5));
    EXPECT_EQ(frame_->SelectedChecksumType(), 5);
    EXPECT_TRUE(*app_.UpdateCommand(ID_CHECKSUM_FIRST + 5).checked());
    EXPECT_FALSE(*app_.UpdateCommand(ID_CHECKSUM_FIRST).checked());

    // A context menu's popup, as the capture view builds one.
    QMenu context;
    frame_->BuildChecksumMenu(&context);
    // The context popup holds twelve entries in type order. So entry 5 shows checked, and
    // triggering entry 9 sets type 9.
    ASSERT_EQ(context.actions().size(), 12);
    EXPECT_EQ(context.actions()[0]->text(), "SUM8");
    EXPECT_EQ(context.actions()[11]->text(), "LRC16 (XOR) Big endian (motorola)");
    EXPECT_TRUE(context.actions()[5]->isChecked());
    context.actions()[9]->trigger();
    EXPECT_EQ(frame_->SelectedChecksumType(), 9);
    frame_->OnIdle();
    int checked = 0;
    // Walks every submenu of the visible menus and counts the checked items. Exactly one must turn
    // up, the type 9 entry.
    for (QAction* popup : frame_->menuBar()->actions())
        if (popup->isVisible() && popup->menu())
            for (QAction* item : popup->menu()->actions())
                if (item->menu())
                    for (QAction* type : item->menu()->actions())
                        if (type->isChecked()) {
                            ++checked;
                            EXPECT_EQ(type->text(), "LRC8 (XOR)");
                        }
    EXPECT_EQ(checked, 1) << "the Tools menu follows the context menu's choice";
}

TEST_F(FrameCommands, TheProgressDisplayCountsInThousandthsAndAsksOnceAnEscIsHeld)
{
    bool escape = false;
    frame_->SetEscapeTest([&] { return escape; });
    XStatusBar* bar = frame_->StatusBar();
    // The bar runs from 0 to 1000 whatever the total. A total of 0 is taken as 1, so stepping to 1
    // shows 1000, and stepping to 5 stays at 1000.
    frame_->StartProgress(0);
    QProgressBar* progress = bar->GetPane(CMainFrame::PANE_MESSAGE).Progress();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->maximum(), 1000);
    EXPECT_EQ(progress->value(), 0);
    EXPECT_TRUE(frame_->StepProgress(1));
    EXPECT_EQ(progress->value(), 1000) << "a total of 0 counts as 1";
    EXPECT_TRUE(frame_->StepProgress(5));
    EXPECT_EQ(progress->value(), 1000) << "past the total the bar stays at its end";
    frame_->EndProgress();
    EXPECT_EQ(bar->GetPane(CMainFrame::PANE_MESSAGE).Progress(), nullptr);
    EXPECT_EQ(bar->ShownText(CMainFrame::PANE_MESSAGE), "Ready");

    // Above 2 GB the thousandths do not overflow.
    frame_->StartProgress(3000000000u);
    progress = bar->GetPane(CMainFrame::PANE_MESSAGE).Progress();
    // With a total of 3000000000, 2999999999 * 1000 needs more than 32 bits. The result is cut to
    // 999, and 1500000000 gives 500.
    EXPECT_TRUE(frame_->StepProgress(2999999999u));
    EXPECT_EQ(progress->value(), 999);
    EXPECT_TRUE(frame_->StepProgress(1500000000u));
    EXPECT_EQ(progress->value(), 500);

    // Esc is held at 1503000000, value 501, and the user is asked once; No goes on. 1503000001
    // still shows 501, so there is no question. At 1506000000, value 502, there is none either,
    // because Esc has stayed down since the No.
    escape = true;
    dialogs_.answerNextMessage(mfc::IDNO);
    EXPECT_TRUE(frame_->StepProgress(1503000000u)) << "No goes on";
    EXPECT_EQ(dialogs_.messages(), std::vector<std::string>{"Cancel Operation ?"});
    EXPECT_TRUE(frame_->StepProgress(1503000001u)) << "the same value shown: not asked again";
    EXPECT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_TRUE(frame_->StepProgress(1506000000u)) << "Esc still down from the No: not asked again";
    EXPECT_EQ(dialogs_.messages().size(), 1u);
    // Esc is released at value 503, then held again at 1800000000, value 600. The user is asked
    // again, and Yes makes StepProgress return false.
    escape = false;
    EXPECT_TRUE(frame_->StepProgress(1509000000u));
    escape = true;
    dialogs_.answerNextMessage(mfc::IDYES);
    EXPECT_FALSE(frame_->StepProgress(1800000000u)) << "Esc held again asks, and Yes cancels";
    EXPECT_EQ(dialogs_.messages().size(), 2u);
    frame_->EndProgress();

    // A fresh run starts at 0, whatever the last run showed.
    escape = false;
    // 6 of 10 gives 600 on a fresh bar.
    frame_->StartProgress(10);
    progress = bar->GetPane(CMainFrame::PANE_MESSAGE).Progress();
    EXPECT_TRUE(frame_->StepProgress(6));
    EXPECT_EQ(progress->value(), 600);
    frame_->EndProgress();
}

TEST_F(FrameCommands, SendRepeatedlySendsAtOnceAndAtEveryTickUntilGivenAgain)
{
    ASSERT_TRUE(pty_.ok());
    OpenFarEnd();
    NewDocument();
    // repeatTime becomes the engine timer's period, checked as 250 ms below.
    capture_.repeatTime = 250;
    engine_->OnConnect();
    ASSERT_TRUE(engine_->IsConnected());
    frame_->message = std::vector<std::uint8_t>{'A', 'B'};

    EXPECT_TRUE(*app_.UpdateCommand(ID_SEND_REPEATEDLY).enabled());
    // Routing the command starts the timer and also sends at once, so AB reaches the far end
    // before any tick.
    EXPECT_TRUE(app_.RouteCommand(ID_SEND_REPEATEDLY));
    EXPECT_TRUE(engineTimers_.isRunning(TIMER_REPEAT_SEND));
    EXPECT_EQ(engineTimers_.period(TIMER_REPEAT_SEND), std::chrono::milliseconds(250));
    EXPECT_TRUE(*app_.UpdateCommand(ID_SEND_REPEATEDLY).checked());
    EXPECT_EQ(ReadFarEnd(2), "AB") << "the first send comes at once";

    frame_->message = std::vector<std::uint8_t>{'C'};
    // The message is read again at each tick, so the tick after the change sends C.
    engine_->OnTimer(TIMER_REPEAT_SEND);
    EXPECT_EQ(ReadFarEnd(1), "C");

    // Given again, the command stops the timer and drops its check.
    EXPECT_TRUE(app_.RouteCommand(ID_SEND_REPEATEDLY));
    EXPECT_FALSE(engineTimers_.isRunning(TIMER_REPEAT_SEND));
    EXPECT_FALSE(*app_.UpdateCommand(ID_SEND_REPEATEDLY).checked());

    // An empty message may be sent, but not repeatedly.
    frame_->message = std::vector<std::uint8_t>{};
    EXPECT_TRUE(*app_.UpdateCommand(ID_SEND).enabled());
    // An empty message is handled but starts no timer. Send stays enabled, yet repeated sending
    // does not begin.
    EXPECT_TRUE(app_.RouteCommand(ID_SEND_REPEATEDLY));
    EXPECT_FALSE(engineTimers_.isRunning(TIMER_REPEAT_SEND));
    EXPECT_FALSE(engine_->IsSendingRepeatedly());

    // The connection's end stops it.
    frame_->message = std::vector<std::uint8_t>{'D'};
    EXPECT_TRUE(app_.RouteCommand(ID_SEND_REPEATEDLY));
    EXPECT_TRUE(engineTimers_.isRunning(TIMER_REPEAT_SEND));
    // OnConnect on a connected line disconnects, and the repeat timer stops with the line.
    engine_->OnConnect();
    EXPECT_FALSE(engineTimers_.isRunning(TIMER_REPEAT_SEND));
    EXPECT_FALSE(engine_->IsSendingRepeatedly());
    ::close(farEnd_);
}

TEST_F(FrameCommands, ThePollRunsWhileALineIsUpAndStopsWhenTheIdleProgramHasNone)
{
    ASSERT_TRUE(pty_.ok());
    CTrzDoc& document = *NewDocument();
    // The poll timer starts with the frame, and the first OnIdle with no line up stops it.
    EXPECT_TRUE(frameTimers_.isRunning(TIMER_POLL)) << "from the frame's creation";
    frame_->OnIdle();
    EXPECT_FALSE(frameTimers_.isRunning(TIMER_POLL)) << "nothing to poll while no line is up";

    engine_->OnConnect();
    ASSERT_TRUE(engine_->IsConnected());
    // Connecting sets the poll to every 370 ms, and OnIdle keeps it running while the line is up.
    EXPECT_EQ(frameTimers_.period(TIMER_POLL), std::chrono::milliseconds(370));
    frame_->OnIdle();
    EXPECT_TRUE(frameTimers_.isRunning(TIMER_POLL)) << "the line is up";

    // What arrives just before the line ends is still shown.
    OpenFarEnd();
    ASSERT_EQ(::write(farEnd_, "OK", 2), 2);
    // Bytes written at the far end arrive as posted messages. Pumping until the document holds 2
    // bytes puts them into the capture before the disconnect.
    ASSERT_TRUE(testing_support::waitFor([&] {
        messages_.Pump();
        return document.GetData().GetCount() == 2;
    }));
    int updates = 0;
    frame_->onCaptureViews = [&] { ++updates; };
    // Disconnecting and then running OnIdle stops the poll, but exactly one new-data update still
    // reaches the views.
    engine_->OnConnect();
    frame_->OnIdle();
    EXPECT_FALSE(frameTimers_.isRunning(TIMER_POLL));
    EXPECT_EQ(updates, 1) << "one last poll showed the last bytes";
    ::close(farEnd_);
}

TEST_F(FrameCommands, TerminalModeConnectsWhenItMustAndItsButtonShowsWhetherItIsOffered)
{
    NewDocument();
    frame_->OnIdle();
    // The terminal mode button sits at index 14 on the tool bar. The icon's cacheKey tells which
    // of its icons is shown.
    QAction* button = frame_->ToolBar()->actions().at(14);
    const qint64 offered = button->icon().cacheKey();
    // Types 2, 3 and 4 swap the icon and disable the button. Switching back to serial brings back
    // the first icon.
    for (const int type : {2, 3, 4}) {
        options_.SetValue(OPTION_TYPE, type);
        frame_->OnIdle();
        EXPECT_NE(button->icon().cacheKey(), offered) << type;
        EXPECT_FALSE(button->isEnabled()) << type;
    }
    options_.SetValue(OPTION_TYPE, TYPE_SERIAL);
    frame_->OnIdle();
    EXPECT_EQ(button->icon().cacheKey(), offered);

    ASSERT_TRUE(pty_.ok());
    // Terminal mode chosen while disconnected connects first. Switching it off again keeps the
    // connection.
    EXPECT_TRUE(app_.RouteCommand(ID_TERMINAL_MODE));
    EXPECT_TRUE(engine_->IsConnected()) << "terminal mode connects first";
    EXPECT_TRUE(engine_->TerminalMode());
    EXPECT_TRUE(app_.RouteCommand(ID_TERMINAL_MODE));
    EXPECT_FALSE(engine_->TerminalMode());
    EXPECT_TRUE(engine_->IsConnected()) << "switching it off leaves the line up";
    engine_->OnConnect();

    // A port that cannot be opened: terminal mode stays off.
    ::kill(pty_.pid(), SIGTERM);
    // Ending the pty's process removes its a side. Once that path is gone the port cannot open, so
    // there is no connection and terminal mode stays off.
    ASSERT_TRUE(testing_support::waitFor([&] { return ::access(pty_.a().c_str(), F_OK) != 0; }));
    EXPECT_TRUE(app_.RouteCommand(ID_TERMINAL_MODE));
    EXPECT_FALSE(engine_->IsConnected());
    EXPECT_FALSE(engine_->TerminalMode());
}

TEST_F(FrameCommands, ThePanesTellTheTypeTheStateAndThePort)
{
    XStatusBar* bar = frame_->StatusBar();
    // Runs OnIdle, then joins panes 1, 3 and 4: the type, the connection state and the port.
    const auto panes = [&] {
        frame_->OnIdle();
        return (bar->ShownText(1) + "|" + bar->ShownText(3) + "|" + bar->ShownText(4)).toStdString();
    };
    EXPECT_EQ(panes(), "Serial, Send/Recieve|Disconnected|COM5:9600:N:8:1");
    NewDocument();
    engine_->OnConnect();
    ASSERT_TRUE(engine_->IsConnected());
    // A connected serial line shows Listening... in the state pane.
    EXPECT_EQ(panes(), "Serial, Send/Recieve|Listening...|COM5:9600:N:8:1");
    engine_->OnConnect();

    options_.SetValue(OPTION_TYPE, TYPE_ETHERNET);
    options_.SetValueText(OPTION_PROTOCOL, "UDP");
    options_.SetValueText(OPTION_IP_ADDRESS, "127.0.0.1");
    options_.SetValueText(OPTION_REMOTE_PORT_NUMBER, "80");
    // UDP shows Closed where TCP shows Disconnected. The port pane gives the protocol, the remote
    // address and the remote port.
    EXPECT_EQ(panes(), "Ethernet, Send/Recieve|Closed|UDP/IP 127.0.0.1:80");
    options_.SetValueText(OPTION_LOCAL_PORT_NUMBER, "1771");
    options_.SetValueText(OPTION_PROTOCOL, "TCP");
    options_.SetValueText(OPTION_SERVER_CLIENT, "Client");
    EXPECT_EQ(panes(), "Ethernet, Send/Recieve|Disconnected|TCP/IP 127.0.0.1:80");
    options_.SetValueText(OPTION_SERVER_CLIENT, "Server");
    EXPECT_EQ(panes(), "Ethernet, Send/Recieve|Disconnected|TCP/IP 0.0.0.0:1771") << "where the server listens";
    options_.SetValue(OPTION_TYPE, 3);
    // Type 3 shows only the port name, with no speed or framing.
    EXPECT_EQ(panes(), "Serial internal monitor|Disconnected|COM5");
}

// The user clicks away from the capture into the Options list while bytes
// keep coming: the byte pane goes on counting the capture.
TEST_F(FrameCommands, TheBytePaneFollowsTheCaptureWhileTheFocusIsElsewhere)
{
    CTrzDoc& document = *NewDocument();
    QApplication::setActiveWindow(frame_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get(), 5000));
    CTrzRecView* view = frame_->ActiveChildFrame()->GetActiveView();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view; }, 5000));
    engine_->OnConnect();
    ASSERT_TRUE(engine_->IsConnected());
    OpenFarEnd();
    // Writes at the far end and pumps until the document holds total bytes. It then runs the poll
    // and OnIdle by hand, since the frame timers are manual.
    const auto receive = [&](const char* bytes, std::int32_t total) {
        ASSERT_EQ(::write(farEnd_, bytes, std::strlen(bytes)), static_cast<ssize_t>(std::strlen(bytes)));
        ASSERT_TRUE(testing_support::waitFor([&] {
            messages_.Pump();
            return document.GetData().GetCount() == total;
        }));
        frame_->OnTimer(TIMER_POLL);
        frame_->OnIdle();
    };
    const auto pane = [&] { return frame_->StatusBar()->ShownText(CMainFrame::PANE_CARET).toStdString(); };
    receive("abc", 3);
    EXPECT_EQ(pane(), "Byte 3 / 3");

    frame_->WorkspaceBar()->ShowOptionsTab();
    QWidget* options = frame_->WorkspaceBar()->PortList();
    // Clicks the Options list, or its focus proxy when it has one, sets the focus there, and waits
    // until the view has lost it.
    QTest::mouseClick(options->focusProxy() ? options->focusProxy() : options, Qt::LeftButton);
    options->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != view; }, 5000));
    receive("defg", 7);
    // With the focus away from the view, the pane still counts the capture's 7 of 7.
    EXPECT_EQ(pane(), "Byte 7 / 7");

    // Once that window is gone the pane keeps its last text.
    engine_->OnConnect();
    // Disconnected first, then closed; the OnIdle after that leaves the pane unchanged.
    documents_.CloseDocument(&document);
    frame_->OnIdle();
    EXPECT_EQ(pane(), "Byte 7 / 7");
    ::close(farEnd_);
}

TEST_F(FrameCommands, PaneClicksChooseAnOptionOrConnect)
{
    NewDocument();
    frame_->OnIdle();
    XStatusBar* bar = frame_->StatusBar();
    const auto chooser = [&] { return bar->findChild<CTrzComboBox*>(); };

    // On the speed of "COM5:9600:N:8:1".
    const QFontMetrics metrics(bar->GetPane(CMainFrame::PANE_PORT).font);
    const int left = bar->ItemRect(CMainFrame::PANE_PORT).left();
    // The pane's left edge plus the width of "COM5:" plus 2 pixels lands inside "9600", the speed
    // field.
    const int speedX = left + metrics.horizontalAdvance("COM5:") + 2;
    frame_->OnStatusPaneClick(CMainFrame::PANE_PORT, QPoint(speedX, 5));
    ASSERT_NE(chooser(), nullptr);
    EXPECT_EQ(chooser()->currentText(), "9600");
    chooser()->setCurrentIndex(chooser()->findText("19200"));
    // Finish writes the choice into the options, and the Options list's row follows it.
    chooser()->Finish();
    EXPECT_EQ(options_.GetValueText(OPTION_SPEED), "19200");
    // The Options tab shows what the pane chose.
    CListCtrlCommSetting* list = frame_->WorkspaceBar()->PortList();
    ASSERT_NE(list, nullptr);
    // Finds the row for an option id in the Options list, or nothing when that option has no row.
    const auto valueOf = [list](int option) -> std::optional<std::string> {
        for (int row = 0; row < list->RowCount(); ++row)
            if (list->OptionIdOfRow(row) == option)
                return list->ValueTextOfRow(row);
        return std::nullopt;
    };
    EXPECT_EQ(valueOf(OPTION_SPEED), std::optional<std::string>("19200"));
    // Processing events and deferred deletes removes the finished chooser before the next
    // findChild looks for one.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // On the ":" after "COM5".
    const int colonX = left + metrics.horizontalAdvance("COM5") + 1;
    // Checked only when the colon is wider than 2 pixels, so that colonX, 1 pixel past "COM5",
    // lies on the colon itself.
    if (metrics.horizontalAdvance(":") > 2) {
        frame_->OnStatusPaneClick(CMainFrame::PANE_PORT, QPoint(colonX, 5));
        EXPECT_EQ(chooser(), nullptr) << "a separator opens nothing";
    }

    frame_->OnStatusPaneClick(CMainFrame::PANE_STATE, bar->ItemRect(CMainFrame::PANE_STATE).center());
    EXPECT_TRUE(engine_->IsConnected()) << "the state pane connects";
    // While the line is connected a type click opens no chooser. After disconnecting, the same
    // click opens one showing the current type.
    frame_->OnStatusPaneClick(CMainFrame::PANE_TYPE, bar->ItemRect(CMainFrame::PANE_TYPE).center());
    EXPECT_EQ(chooser(), nullptr) << "no type chooser while connected";
    frame_->OnStatusPaneClick(CMainFrame::PANE_STATE, bar->ItemRect(CMainFrame::PANE_STATE).center());
    EXPECT_FALSE(engine_->IsConnected()) << "and disconnects";
    frame_->OnStatusPaneClick(CMainFrame::PANE_TYPE, bar->ItemRect(CMainFrame::PANE_TYPE).center());
    ASSERT_NE(chooser(), nullptr);
    EXPECT_EQ(chooser()->currentText(), "Serial, Send/Recieve");
    // Ethernet chosen on the pane: the Options tab has its rows to edit.
    chooser()->setCurrentIndex(chooser()->findText("Ethernet", Qt::MatchStartsWith));
    chooser()->Finish();
    EXPECT_EQ(options_.GetValue(OPTION_TYPE), TYPE_ETHERNET);
    EXPECT_TRUE(valueOf(OPTION_IP_ADDRESS).has_value()) << "the IP address row is there";
    EXPECT_FALSE(valueOf(OPTION_SPEED).has_value()) << "the serial rows are gone";
}

TEST_F(FrameCommands, ADecoderRunOpensItsOutputAsANewModifiedDocument)
{
    CTrzDoc* source = NewDocument();
    source->SetTitle("line.hex");
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    source->AddData(bytes, 0, 0, 0, 8);
    frame_->UpdateCaptureViews(*source, CTrzDoc::HINT_NEW_DATA);
    CTrzRecView* view = frame_->ActiveChildFrame()->GetActiveView();
    // The caret is set at 5, then extended back to 2. The run still gets start 2 and end 5, in
    // order.
    view->MoveCaret({0, 5}, false);
    view->MoveCaret({0, 2}, true);

    struct Call {
        std::int32_t start, end;
        std::string caption;
    };
    std::vector<Call> calls;
    bool ok = true;
    // Records its arguments, loads two bytes into the output and returns ok as the test sets it.
    // The source it sees must hold all 8 bytes.
    frame_->SetFilterRunner([&](const CCommData& from, CCommData& to, std::int32_t start, std::int32_t end,
                                std::string caption) {
        calls.push_back({start, end, caption});
        const std::uint8_t decoded[] = {'O', 'K'};
        const DataAttr attrs[] = {2, 2};
        to.LoadBytes(decoded, attrs, 2);
        EXPECT_EQ(from.GetCount(), 8);
        trz::plugins::StoreRunResult result;
        result.ok = ok;
        result.caption = caption + " + Velden ";
        result.anyFilter = true;
        return result;
    });
    frame_->OnIdle();
    ASSERT_TRUE(*app_.UpdateCommand(ID_RUN_THROUGH_FILTER).enabled());
    frame_->RunCommand(ID_RUN_THROUGH_FILTER);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].start, 2);
    EXPECT_EQ(calls[0].end, 5);
    EXPECT_EQ(calls[0].caption, "line") << "the extension goes";
    CTrzDoc* decoded = frame_->GetActiveCaptureDoc();
    ASSERT_NE(decoded, source);
    // The new document's title comes from the caption the runner returned. The document is
    // modified, holds the 2 output bytes, and its caret starts at 0,0.
    EXPECT_EQ(decoded->GetTitle(), "line + Velden filter");
    EXPECT_TRUE(decoded->IsModified());
    EXPECT_EQ(decoded->GetData().GetCount(), 2);
    EXPECT_EQ(frame_->ActiveChildFrame()->GetActiveView()->Caret(), (CTrzView::Position{0, 0}));

    // With ok false the run opens no document, so only the source and the first decoded one
    // remain.
    ok = false;
    frame_->ActivateDocument(*source);
    frame_->RunCommand(ID_RUN_THROUGH_FILTER);
    EXPECT_EQ(documents_.GetDocuments().size(), 2u) << "a failed run opens nothing";

    CTrzDoc* empty = NewDocument();
    // On an empty document the runner is not called, and that document stays active.
    frame_->RunCommand(ID_RUN_THROUGH_FILTER);
    EXPECT_EQ(calls.size(), 2u) << "an empty document is not run";
    EXPECT_EQ(frame_->GetActiveCaptureDoc(), empty);
}

TEST_F(FrameCommands, ClearEmptiesTheDocumentThatReceivesWhicheverIsActive)
{
    // This document is active when the line connects, so it is the one that receives. The second
    // document, opened after it, becomes the active one.
    CTrzDoc* capture = NewDocument();
    engine_->OnConnect();
    ASSERT_TRUE(engine_->IsConnected());
    const std::uint8_t bytes[] = {1, 2, 3};
    capture->AddData(bytes, 0, 0, 0, 3);
    CTrzDoc* other = NewDocument();
    other->AddData(bytes, 0, 0, 0, 3);
    frame_->OnIdle();
    EXPECT_TRUE(*app_.UpdateCommand(mfc::ID_EDIT_CLEAR_ALL).enabled());
    // Clear empties the receiving document, not the active one. With nothing left in it, Clear is
    // disabled.
    frame_->RunCommand(mfc::ID_EDIT_CLEAR_ALL);
    EXPECT_EQ(capture->GetData().GetCount(), 0);
    EXPECT_EQ(other->GetData().GetCount(), 3);
    EXPECT_FALSE(*app_.UpdateCommand(mfc::ID_EDIT_CLEAR_ALL).enabled()) << "nothing left to clear";
}

TEST_F(FrameCommands, TheInformationBarTellsTheByteUnderTheCaretAndItsTimes)
{
    // Address format 0 gives the hex address seen in "Byte 0x1".
    options_.SetValue(OPTION_DATA_ADDRESS_FORMAT, 0);
    CTrzDoc* doc = NewDocument();
    const std::uint8_t bytes[] = {'A', 'B', 'C'};
    const Timestamp times[] = {1000, 1500, 4000};
    // Each time is split into its low and high halves for AddData, one byte per call.
    for (int i = 0; i < 3; ++i)
        doc->AddData(&bytes[i], 0, TimestampLow(times[i]), TimestampHigh(times[i]), 1);
    frame_->UpdateCaptureViews(*doc, CTrzDoc::HINT_NEW_DATA);
    QApplication::setActiveWindow(frame_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get(), 5000));
    CTrzRecView* view = frame_->ActiveChildFrame()->GetActiveView();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view; }, 5000));
    InfoBarPanel* info = frame_->InfoPanel();

    view->MoveCaret({0, 1}, false);
    frame_->OnIdle();
    EXPECT_EQ(info->Text(InfoBarPanel::kByte), "Byte 0x1 = 66 0x42 'B'");
    // B's time, 1500, shows as 00:00:00.001 500. Its gap of 500 from A's 1000 shows as
    // 00:00:00.000 500.
    EXPECT_EQ(info->Text(InfoBarPanel::kAbsoluteTime), "00:00:00.001 500");
    EXPECT_EQ(info->Text(InfoBarPanel::kDeltaTime), "00:00:00.000 500") << "since the byte before";
    EXPECT_FALSE(info->TimesEnabled()) << "no replacement driver";

    // A selection over all three bytes. The caret at 3 sits past the last byte, so there is no
    // byte and no absolute time, and the delta runs from 1000 to 4000, a gap of 3000.
    view->MoveCaret({0, 0}, false);
    view->MoveCaret({0, 3}, true);
    frame_->OnIdle();
    EXPECT_EQ(info->Text(InfoBarPanel::kByte), "") << "no byte behind the last";
    EXPECT_EQ(info->Text(InfoBarPanel::kAbsoluteTime), "-");
    EXPECT_EQ(info->Text(InfoBarPanel::kDeltaTime), "00:00:00.003 000") << "first to last byte of the selection";
    EXPECT_EQ(frame_->StatusBar()->ShownText(CMainFrame::PANE_CARET), "0x3 byte");

    frame_->StatusBar()->setFocusPolicy(Qt::StrongFocus);
    frame_->StatusBar()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == frame_->StatusBar(); }, 5000));
    // With the focus on the status bar both times show -, while the caret pane keeps the
    // selection's text.
    frame_->OnIdle();
    EXPECT_EQ(info->Text(InfoBarPanel::kAbsoluteTime), "-") << "kept";
    EXPECT_EQ(info->Text(InfoBarPanel::kDeltaTime), "-");
    EXPECT_EQ(frame_->StatusBar()->ShownText(CMainFrame::PANE_CARET), "0x3 byte") << "kept without a data view";
}

TEST_F(FrameCommands, TheBarsShowAndHideWithTheirChecks)
{
    frame_->OnIdle();
    // Each bar command is routed twice, and its check must flip and then flip back.
    for (const unsigned id : {ID_VIEW_WORKSPACE, ID_VIEW_INFO_BAR, mfc::ID_VIEW_TOOLBAR, mfc::ID_VIEW_STATUS_BAR}) {
        const bool before = *app_.UpdateCommand(id).checked();
        EXPECT_TRUE(app_.RouteCommand(id));
        EXPECT_EQ(*app_.UpdateCommand(id).checked(), !before) << id;
        EXPECT_TRUE(app_.RouteCommand(id));
        EXPECT_EQ(*app_.UpdateCommand(id).checked(), before) << id;
    }
    // The serial status bar starts checked, and one route hides both the setting and the bar.
    EXPECT_TRUE(*app_.UpdateCommand(ID_VIEW_SERIAL_STATUS).checked());
    EXPECT_TRUE(app_.RouteCommand(ID_VIEW_SERIAL_STATUS));
    EXPECT_FALSE(frame_->ShowsSerialStatusBar());
    EXPECT_TRUE(frame_->SerialStatusBar()->isHidden());

    // ID_SHOW_STATUS_TAB brings back a hidden workspace bar.
    frame_->WorkspaceBar()->hide();
    EXPECT_TRUE(app_.RouteCommand(ID_SHOW_STATUS_TAB));
    EXPECT_FALSE(frame_->WorkspaceBar()->isHidden()) << "Alt+3 shows the bar";
}

TEST_F(FrameCommands, AReportedErrorHighlightsTheStatusTabWhenAsked)
{
    // false asks for no highlight. The status line gets a running number before the text.
    frame_->ReportError("Info - plain", false);
    EXPECT_FALSE(frame_->WorkspaceBar()->IsStatusTabHighlighted()) << "the tab shows already";
    EXPECT_EQ(frame_->StatusLines().back(), "1   Info - plain");
}

}  // namespace
}  // namespace analyzer
