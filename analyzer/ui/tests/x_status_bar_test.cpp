// The self-painted status bar: its panes, the progress pane and its kept
// descriptor, hit testing, and the in-place chooser of an option.
#include "analyzer/options/options.h"
#include "analyzer/ui/controls/trz_combo_box.h"
#include "analyzer/ui/frame/x_status_bar.h"
#include "platform/mfc/scripted_dialogs.h"

#include <QApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

namespace analyzer {
namespace {

class StatusBar : public ::testing::Test {
protected:
    StatusBar()
    {
        window_.resize(1200, 400);
        // The first pane asks for width 0 and gets the stretch style, so it takes whatever the
        // four fixed panes of 108, 103, 102 and 101 leave over (the first test checks that it is
        // the widest).
        EXPECT_TRUE(bar_->CreateStatusBar(&window_, {0, 108, 103, 102, 101}, SBPS_STRETCH));
        window_.show();
        // Lets the window lay out and show the bar, so ItemRect and the bar's size are real before
        // any test reads them.
        QApplication::processEvents();
    }

    // Declared first, so it is built before the window and destroyed after it; any message box
    // shown while a test runs is recorded here instead of blocking.
    platform::mfc::ScriptedDialogs dialogs_;
    // Outlives the window, as the program's options outlive its frame.
    COptions options_{OptionsEnvironment{}};
    QMainWindow window_;
    // Handed to the window by CreateStatusBar in the constructor.
    XStatusBar* bar_ = new XStatusBar;
};

TEST_F(StatusBar, PanesStandSideBySideAndTheFirstTakesTheRest)
{
    ASSERT_EQ(bar_->PaneCount(), 5);
    for (int i = 1; i < 5; ++i)
        EXPECT_LT(bar_->ItemRect(i - 1).right(), bar_->ItemRect(i).left()) << i;
    EXPECT_GT(bar_->ItemRect(0).width(), bar_->ItemRect(4).width());
    // HitTest returns the index of the pane under a point.
    EXPECT_EQ(bar_->HitTest(bar_->ItemRect(3).center()), 3);
    // A point two pixels inside the bar's right edge is past every pane, so HitTest gives -1
    // there.
    EXPECT_EQ(bar_->HitTest(QPoint(bar_->width() - 2, bar_->height() / 2)), -1) << "past the last pane";

    // Starts at -2, not -1, so a handler that wrongly runs with the "no pane" index -1 still shows
    // up as a change.
    int clicked = -2;
    bar_->SetPaneClickHandler([&](int pane, QPoint) { clicked = pane; });
    QTest::mouseClick(bar_, Qt::LeftButton, {}, QPoint(bar_->width() - 2, bar_->height() / 2));
    EXPECT_EQ(clicked, -2) << "a click beyond the panes does nothing";
    QTest::mouseClick(bar_, Qt::LeftButton, {}, bar_->ItemRect(2).center());
    EXPECT_EQ(clicked, 2);
}

TEST_F(StatusBar, APaneShowsItsDescriptorsTextElseTheFrameworksAndTheFlyByHelp)
{
    bar_->SetPaneText(1, "Serial, Send/Recieve");
    EXPECT_EQ(bar_->ShownText(1), "Serial, Send/Recieve");
    // GetPane gives the pane's descriptor by reference; while the pane is enabled, its own
    // enabledText wins over the text set through SetPaneText.
    bar_->GetPane(1).enabledText = "own";
    EXPECT_EQ(bar_->ShownText(1), "own");
    // A disabled pane looks for its own disabled text; with none set, it falls back to the text
    // set through SetPaneText.
    bar_->SetPaneStyle(1, SBPS_DISABLED);
    EXPECT_EQ(bar_->ShownText(1), "Serial, Send/Recieve") << "no disabled text of its own";

    bar_->SetPaneText(0, "Ready");
    // A message covers pane 0 only until clearMessage, which brings back the pane's own text.
    bar_->showMessage("Connects or disconnects");
    EXPECT_EQ(bar_->ShownText(0), "Connects or disconnects");
    bar_->clearMessage();
    EXPECT_EQ(bar_->ShownText(0), "Ready");
}

TEST_F(StatusBar, TheFirstKeptCopyComesBackAndTakesTheProgressBarAway)
{
    bar_->GetPane(0).enabledText = "text pane";
    bar_->SavePane(0);
    // Switching to progress mode gives the pane a QProgressBar that is a child of the bar.
    bar_->GetPane(0).SetMode(XPaneInfo::kProgressMode, bar_);
    QProgressBar* first = bar_->GetPane(0).Progress();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parentWidget(), bar_);
    // A second display started without an end: the first copy stays.
    bar_->SavePane(0);
    bar_->GetPane(0).SetMode(XPaneInfo::kProgressMode, bar_);
    EXPECT_EQ(bar_->GetPane(0).Progress(), first) << "one bar per pane";
    // The progress bar is placed over its pane's rectangle while the bar paints.
    bar_->repaint();
    EXPECT_EQ(first->geometry(), bar_->ItemRect(0)) << "the bar covers the pane";

    // Restoring the first copy goes back to text mode and deletes the progress bar, so no
    // QProgressBar child is left.
    bar_->RestorePane(0);
    EXPECT_EQ(bar_->GetPane(0).Progress(), nullptr);
    EXPECT_EQ(bar_->GetPane(0).Mode(), XPaneInfo::kTextMode);
    EXPECT_EQ(bar_->ShownText(0), "text pane");
    EXPECT_EQ(bar_->findChild<QProgressBar*>(), nullptr) << "the progress bar is gone";
    EXPECT_FALSE(bar_->HasSavedPane(0));
    bar_->RestorePane(0);  // without a copy: only a repaint
    EXPECT_EQ(bar_->ShownText(0), "text pane");
}

TEST_F(StatusBar, ACopyOwnsNoControl)
{
    // A standalone descriptor: SetMode still creates the progress bar, parented to bar_.
    XPaneInfo progress;
    progress.SetMode(XPaneInfo::kProgressMode, bar_);
    ASSERT_NE(progress.Progress(), nullptr);
    // A copy keeps the mode but not the control, so two descriptors never point at the same
    // progress bar.
    const XPaneInfo copy(progress);
    EXPECT_EQ(copy.Progress(), nullptr);
    EXPECT_EQ(copy.Mode(), XPaneInfo::kProgressMode);
}

// The user drags the grip in the bar's bottom-right corner.
TEST_F(StatusBar, DraggingTheSizeGripResizesTheWindowUnlessItIsMaximised)
{
    const QSize before = window_.size();
    const QPoint corner(bar_->width() - 4, bar_->height() - 4);
    // The grip is a child widget lying in the bottom-right corner, four pixels in from each edge.
    QWidget* grip = bar_->childAt(corner);
    ASSERT_NE(grip, nullptr) << "a handle lies over the painted grip";
    EXPECT_EQ(grip->cursor().shape(), Qt::SizeFDiagCursor);
    // Mouse events go to the grip itself, so the corner point is turned into the grip's own
    // coordinates.
    const QPoint at = grip->mapFrom(bar_, corner);
    QTest::mousePress(grip, Qt::LeftButton, {}, at);
    QTest::mouseMove(grip, at + QPoint(-150, -60));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, at + QPoint(-150, -60));
    // The window may be resized later through the window system, so the test waits up to five
    // seconds instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window_.size() != before; }, 5000));
    // A drag of (-150, -60) shrinks the window by exactly 150 by 60 pixels.
    EXPECT_EQ(window_.size(), before - QSize(150, 60));

    // Maximising must hide the grip, since resizing by dragging makes no sense then.
    window_.showMaximized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window_.isMaximized() && !grip->isVisible(); }, 5000))
        << "no grip on a maximised window";
}

TEST(StatusBarCreation, ABarWithoutPanesSaysSo)
{
    platform::mfc::ScriptedDialogs dialogs;
    QMainWindow window;
    auto* bar = new XStatusBar(&window);
    // An empty list of pane widths makes creation fail, and the failure is reported through a
    // message box that the scripted dialogs record.
    EXPECT_FALSE(bar->CreateStatusBar(&window, {}, SBPS_STRETCH));
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Unable to create Statusbar."});
}

using PaneChooser = StatusBar;

TEST_F(PaneChooser, ItListsTheChoicesWithTheValueSelected)
{
    options_.SetValueText(OPTION_SPEED, "9600");
    QRect pane = bar_->ItemRect(4);
    // Opens the combo box over pane 4 for the speed option; the last argument is called each time
    // a choice is applied.
    CTrzComboBox* chooser = bar_->OpenPaneChooser(options_.Find(OPTION_SPEED), pane, {});
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->currentText(), "9600");
    std::vector<std::string> choices;
    options_.GetChoices(OPTION_SPEED, choices);
    ASSERT_EQ(chooser->count(), static_cast<int>(choices.size()));
    // The chooser sits two pixels above the pane so that it covers the pane's frame.
    EXPECT_EQ(chooser->geometry().top(), pane.top() - 2) << "two pixels above the pane";
    EXPECT_EQ(chooser->parentWidget(), bar_);
    // Closes the list, so the chooser does not outlive the fixture with its list still open.
    chooser->hidePopup();
}

TEST_F(PaneChooser, ClosingTheListAppliesTheShownEntryOnce)
{
    options_.SetValueText(OPTION_SPEED, "9600");
    int applied = 0;
    // A QPointer, because the chooser deletes itself when it finishes.
    QPointer<CTrzComboBox> chooser =
        bar_->OpenPaneChooser(options_.Find(OPTION_SPEED), bar_->ItemRect(4), [&] { ++applied; });
    chooser->setCurrentIndex(chooser->findText("19200"));
    // CTrzComboBox's own hidePopup applies the shown entry ("19200") and then closes the chooser.
    chooser->hidePopup();
    EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.isNull(); }, 5000)) << "it closes itself";
    EXPECT_EQ(options_.GetValueText(OPTION_SPEED), "19200");
    EXPECT_EQ(applied, 1);
}

TEST_F(PaneChooser, EscWithTheListClosedAppliesAsEnterDoes)
{
    options_.SetValueText(OPTION_PARITY, "None");
    QPointer<CTrzComboBox> chooser =
        bar_->OpenPaneChooser(options_.Find(OPTION_PARITY), bar_->ItemRect(4), {});
    // Calls the base hidePopup so that the list closes without applying anything; the Esc that
    // follows then meets a closed list.
    chooser->QComboBox::hidePopup();
    chooser->setCurrentIndex(chooser->findText("Even"));
    QTest::keyClick(chooser, Qt::Key_Escape);
    // The chooser may already be deleted, or only marked as finished; both count as closed.
    EXPECT_TRUE(chooser.isNull() || chooser->Finished());
    EXPECT_EQ(options_.GetValueText(OPTION_PARITY), "Even");
}

TEST_F(PaneChooser, WithoutAnOptionItClosesChangingNothing)
{
    // With no option there is nothing to list, and the callback fails the test if anything is
    // applied.
    QPointer<CTrzComboBox> chooser = bar_->OpenPaneChooser(nullptr, bar_->ItemRect(1), [] { FAIL(); });
    EXPECT_EQ(chooser->count(), 0);
    chooser->Finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.isNull(); }, 5000));
}

}  // namespace
}  // namespace analyzer
