/*
 * Google Test cases for the small controls. They check message numbering and clearing in the list
 * box, single hooking, hover underline, click, colour and cleanup for hyperlinks, and tool tips
 * that need both Enable and Activate before they show. Events are sent straight to the widgets,
 * and the tool tip's text callback is fed the local help position.
 */
#include "analyzer/ui/controls/hyperlink.h"
#include "analyzer/ui/controls/list_box_ex.h"
#include "analyzer/ui/controls/tool_tip_ctrl_ex.h"
#include "analyzer/ui/painting/subclass_wnd.h"

#include <QDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace analyzer;

TEST(ListBoxEx, NumbersMessagesFromOneAndClearingStartsAgain)
{
    CListBoxEx list;
    // This line stands in for the placeholder. The first AddLine drops it because count_ is still
    // zero.
    list.addItem("No Errors");
    list.AddLine("first");
    list.AddLine("second");
    list.AddLine("third");
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"1   first", "2   second", "3   third"}));
    // Row 2 is the third message, the last one added.
    EXPECT_EQ(list.currentRow(), 2);

    // Clearing goes through the command ID, as the context menu does.
    ASSERT_TRUE(list.OnCmdMsg(platform::mfc::ID_EDIT_CLEAR_ALL));
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"No errors"}));
    list.AddLine("again");
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"1   again"}));
}

TEST(Hyperlink, TwoLinksOfOneDialogHookTheDialogOnce)
{
    QDialog dialog;
    auto* one = new QLabel("one", &dialog);
    one->setObjectName("one");
    // This label has no object name, so it is converted directly rather than looked up by name.
    auto* two = new QLabel("two", &dialog);
    ASSERT_TRUE(ConvertDlgItemToHyperlink(&dialog, "one"));
    CSubclassWnd* parentHook = FirstHookOf(&dialog);
    ASSERT_NE(parentHook, nullptr);
    ASSERT_TRUE(ConvertStaticToHyperlink(two));
    // The second link must leave the dialog's first hook unchanged: the parent property stops a
    // second parent hook being added.
    EXPECT_EQ(FirstHookOf(&dialog), parentHook);
    EXPECT_FALSE(ConvertDlgItemToHyperlink(&dialog, "missing"));
    EXPECT_EQ(one->palette().color(QPalette::WindowText), QColor(0, 0, 192));
    EXPECT_EQ(one->cursor().shape(), Qt::PointingHandCursor);
}

TEST(Hyperlink, UnderlinedWhileThePointerIsOverItAndClicksReachTheDialog)
{
    QDialog dialog;
    auto* label = new QLabel("site", &dialog);
    int clicks = 0;
    ConvertStaticToHyperlink(label, [&] { ++clicks; });
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(label, &enter);
    EXPECT_TRUE(label->font().underline());
    // The press and release both land inside the label, so the release counts as a click.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(label, &leave);
    EXPECT_FALSE(label->font().underline());
    // A palette set again on the dialog keeps the link's colour.
    dialog.setPalette(QPalette(Qt::gray));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 192));
}

TEST(Hyperlink, DestroyingTheDialogLeavesNoHooks)
{
    // The dialog is held in a unique_ptr so it can be destroyed mid-test. The raw addresses are
    // kept only to look up hooks afterwards.
    auto dialog = std::make_unique<QDialog>();
    auto* label = new QLabel("site", dialog.get());
    ConvertStaticToHyperlink(label);
    const QWidget* address = dialog.get();
    const QWidget* labelAddress = label;
    dialog.reset();
    EXPECT_EQ(FirstHookOf(address), nullptr);
    EXPECT_EQ(FirstHookOf(labelAddress), nullptr);
}

namespace {

QString AskTip(CToolTipCtrlEx& tip, QWidget& owner)
{
    // The local position (5, 5) is what the text callback receives, which gives "byte at 5".
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), owner.mapToGlobal(QPoint(5, 5)));
    tip.RelayEvent(&help);
    return tip.ShownText();
}

}  // namespace

TEST(ToolTipCtrlEx, ShowsOnlyWhileEnabledAndActivatedInEitherOrder)
{
    QWidget owner;
    CToolTipCtrlEx tip;
    ASSERT_TRUE(tip.Create(&owner, [](QPoint at) { return QString("byte at %1").arg(at.x()); }));
    EXPECT_TRUE(AskTip(tip, owner).isEmpty()) << "off until enabled";

    tip.Activate(true);
    EXPECT_TRUE(AskTip(tip, owner).isEmpty()) << "an activation waits for the switch";
    tip.Enable(true);
    EXPECT_EQ(AskTip(tip, owner), "byte at 5");

    tip.Enable(false);
    // Disabling hides a tip that is already shown, not just later ones.
    EXPECT_TRUE(tip.ShownText().isEmpty());
    EXPECT_TRUE(AskTip(tip, owner).isEmpty());
    tip.Enable(true);
    EXPECT_EQ(AskTip(tip, owner), "byte at 5") << "the activation asked for is kept";
}

TEST(ToolTipCtrlEx, TypingHidesTheTip)
{
    QWidget owner;
    CToolTipCtrlEx tip;
    tip.Create(&owner, [](QPoint) { return QString("tip"); });
    tip.Enable(true);
    tip.Activate(true);
    ASSERT_EQ(AskTip(tip, owner), "tip");
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // A key press calls Activate(false), which hides the tip and drops the requested activation.
    tip.RelayEvent(&key);
    EXPECT_TRUE(tip.ShownText().isEmpty());
    EXPECT_FALSE(tip.IsActive());
}

TEST(ToolTipCtrlEx, WithoutAnOwnerNothingIsRelayed)
{
    CToolTipCtrlEx tip;
    // Create refuses a null owner, and every relayed event is then ignored.
    EXPECT_FALSE(tip.Create(nullptr, {}));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(tip.RelayEvent(&key));
}
