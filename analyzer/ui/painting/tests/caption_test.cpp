/*
 * Tests CSingleLineCaption on a QMdiSubWindow, and the function CaptionButtonsFor. A table checks
 * which caption buttons follow from a window's flags and state, and in what order. The fixture
 * hooks the caption before the window is shown, so every paint goes through it. The fixture tests
 * check four things: that the active and inactive bitmaps are each built once and reused until the
 * size or title changes; that the painted caption shows the highlight colour; that long titles are
 * elided; and that a disabled window shows as inactive.
 */
#include "analyzer/ui/painting/caption.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace analyzer;

namespace {

using Buttons = std::vector<CaptionButton>;

// One table row: the flags and state given, and the buttons expected, in order.
struct ButtonCase {
    Qt::WindowFlags flags;
    Qt::WindowStates state;
    Buttons expected;
};

// A document window in an area, its caption hooked, shown and painted once.
class CaptionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        area_.resize(600, 400);
        child_ = area_.addSubWindow(new QLabel("contents"));
        child_->setWindowTitle("Untitled1");
        child_->resize(300, 200);
        // The caption is hooked before anything is shown, so the first paint already goes through
        // it.
        caption_.Hook(child_);
        area_.show();
        child_->show();
        // A failed ASSERT here stops the test before it uses a window that was never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
        Paint();
    }

    void Paint()
    {
        // repaint paints at once; processEvents then delivers whatever the paint has queued.
        child_->repaint();
        QCoreApplication::processEvents();
    }

    QMdiArea area_;
    QMdiSubWindow* child_ = nullptr;
    CSingleLineCaption caption_;
};

}  // namespace

TEST(CaptionButtons, FollowTheWindowsFlagsAndState)
{
    const Qt::WindowFlags title = Qt::SubWindow | Qt::WindowTitleHint;
    // In the table, no title hint means no buttons, and Close comes first otherwise. Help appears
    // only without Maximize. A maximized or minimized state turns Maximize into Restore.
    const ButtonCase cases[] = {
        {Qt::SubWindow, {}, {}},
        {title, {}, {CaptionButton::Close}},
        {title | Qt::WindowMaximizeButtonHint, {}, {CaptionButton::Close, CaptionButton::Maximize}},
        {title | Qt::WindowMaximizeButtonHint, Qt::WindowMaximized, {CaptionButton::Close, CaptionButton::Restore}},
        {title | Qt::WindowContextHelpButtonHint, {}, {CaptionButton::Close, CaptionButton::Help}},
        {title | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint, {},
         {CaptionButton::Close, CaptionButton::Maximize}},
        {title | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint, {},
         {CaptionButton::Close, CaptionButton::Maximize, CaptionButton::Minimize}},
        {title | Qt::WindowMinimizeButtonHint, Qt::WindowMinimized, {CaptionButton::Close, CaptionButton::Restore}},
    };
    for (const ButtonCase& c : cases)
        EXPECT_EQ(CaptionButtonsFor(c.flags, c.state), c.expected) << int(c.flags) << " " << int(c.state);
}

TEST_F(CaptionFixture, EachStateIsDrawnOnceAndANewSizeDrawsAgain)
{
    ASSERT_FALSE(caption_.GetCaptionRect().isEmpty());
    area_.setActiveSubWindow(child_);
    Paint();
    ASSERT_TRUE(caption_.IsActiveShown());
    // A pixmap's cacheKey changes when it is built anew, so equal keys below mean the bitmap was
    // reused.
    const qint64 active = caption_.Bitmap(true).cacheKey();
    ASSERT_FALSE(caption_.Bitmap(true).isNull());

    // Another window takes the focus: the inactive bitmap is made.
    QMdiSubWindow* other = area_.addSubWindow(new QLabel("other"));
    other->show();
    area_.setActiveSubWindow(other);
    Paint();
    ASSERT_FALSE(caption_.IsActiveShown());
    const qint64 inactive = caption_.Bitmap(false).cacheKey();
    ASSERT_FALSE(caption_.Bitmap(false).isNull());

    // Back and forth without resizing reuses both.
    area_.setActiveSubWindow(child_);
    Paint();
    area_.setActiveSubWindow(other);
    Paint();
    EXPECT_EQ(caption_.Bitmap(true).cacheKey(), active);
    EXPECT_EQ(caption_.Bitmap(false).cacheKey(), inactive);

    // A new width drops both bitmaps. Only the state being shown is rebuilt, so the active one
    // stays null.
    child_->resize(child_->width() + 40, child_->height());
    Paint();
    EXPECT_NE(caption_.Bitmap(false).cacheKey(), inactive);
    EXPECT_TRUE(caption_.Bitmap(true).isNull()) << "the other state waits for its own paint";
    // The rebuilt bitmap is exactly as wide as the caption rectangle.
    EXPECT_EQ(caption_.Bitmap(false).width(), caption_.GetCaptionRect().width());
}

TEST_F(CaptionFixture, ANewTitleDrawsAgain)
{
    // Compares the bitmap for whichever state is being shown.
    const qint64 before = caption_.Bitmap(caption_.IsActiveShown()).cacheKey();
    child_->setWindowTitle("Capture 2");
    Paint();
    EXPECT_NE(caption_.Bitmap(caption_.IsActiveShown()).cacheKey(), before);
}

TEST_F(CaptionFixture, TheCaptionIsPaintedOntoTheWindow)
{
    area_.setActiveSubWindow(child_);
    Paint();
    const QRect rect = caption_.GetCaptionRect();
    const QImage shot = child_->grab().toImage();
    const QColor background = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    // Just right of the icon, above the text's baseline: the background.
    const QPoint probe(rect.left() + caption_.PaintIcon(nullptr) + 1, rect.top() + 1);
    // grab returns device pixels, so the probe is scaled by the device pixel ratio.
    EXPECT_EQ(QColor(shot.pixel(probe * shot.devicePixelRatio())).rgb(), background.rgb());
}

TEST_F(CaptionFixture, ALongTitleEndsWithAnEllipsis)
{
    child_->setWindowTitle(QString(200, QLatin1Char('W')));
    // No paint is needed: FittedText is read straight after the title changes, and a long title
    // has to end with the ellipsis character.
    EXPECT_TRUE(caption_.FittedText().endsWith(QChar(0x2026))) << caption_.FittedText().toStdString();
    child_->setWindowTitle("Short");
    EXPECT_EQ(caption_.FittedText(), "Short");
}

TEST_F(CaptionFixture, WithoutASystemMenuTheTextStartsAtTheLeftEdge)
{
    EXPECT_GT(caption_.GetTextRect().left(), 0);
    // Without the system menu hint there is no icon, so the text starts at 0.
    child_->setWindowFlags(child_->windowFlags() & ~Qt::WindowSystemMenuHint);
    EXPECT_EQ(caption_.PaintIcon(nullptr), 0);
    EXPECT_EQ(caption_.GetTextRect().left(), 0);
}

TEST_F(CaptionFixture, ADisabledWindowShowsInactive)
{
    area_.setActiveSubWindow(child_);
    Paint();
    ASSERT_TRUE(caption_.IsActiveShown());
    // Disabling the window alone has to switch the caption to its inactive look, even while the
    // window is the active one.
    child_->setEnabled(false);
    Paint();
    EXPECT_FALSE(caption_.IsActiveShown());
}
