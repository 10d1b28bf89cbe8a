/*
 * Tests CCoolMenuManager and its CoolMenuStyle. Some tests check how toolbar pictures are loaded
 * and indexed and how commands map to them. Others check that attaching to a window gives its
 * menus the style, or measure and paint single items through the style and probe pixels.
 * Full-window tests open real menus to check mnemonics, the room kept for separators, the tick of
 * a checked command and that the widest text is not cut off.
 */
#include "analyzer/ui/painting/cool_menu_manager.h"

#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionMenuItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace analyzer;

namespace {

// The default size matches the 16 by 15 button used by the toolbars below.
QIcon Square(QColor colour, QSize size = {16, 15})
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

QAction* Command(QMenu* menu, const QString& text, unsigned id)
{
    QAction* action = menu->addAction(text);
    // This property is the command id that OnInitMenuPopup looks up.
    action->setProperty(kCommandIdProperty, id);
    return action;
}

// An enabled, normal, non-checkable item. The size may be empty when only sizeFromContents reads
// the option.
QStyleOptionMenuItem ItemOption(const QMenu& menu, const QString& text, QSize size)
{
    QStyleOptionMenuItem option;
    option.initFrom(&menu);
    option.rect = QRect(QPoint(0, 0), size);
    option.text = text;
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.state |= QStyle::State_Enabled;
    return option;
}

}  // namespace

TEST(CoolMenuManager, AToolbarOfAnotherButtonSizeIsRefusedWhole)
{
    CCoolMenuManager manager;
    ASSERT_TRUE(manager.AddToolbarImages(128, {16, 15}, {{100, Square(Qt::red)}}));
    // The second toolbar's button size differs, so none of it is taken: command 200 stays
    // unmapped, and the box keeps the first toolbar's 20 by 19.
    EXPECT_FALSE(manager.AddToolbarImages(180, {24, 24}, {{200, Square(Qt::blue, {24, 24})}}));
    EXPECT_EQ(manager.ImageOf(200), -1);
    EXPECT_EQ(manager.LoadedToolbars(), (std::vector<unsigned>{128}));
    EXPECT_EQ(manager.BoxSize(), QSize(20, 19));
}

TEST(CoolMenuManager, ACommandKeepsItsFirstPictureAndLaterButtonsGetTheirOwn)
{
    CCoolMenuManager manager;
    ASSERT_TRUE(manager.AddToolbarImages(128, {16, 15}, {{100, Square(Qt::red)}, {101, Square(Qt::green)}}));
    ASSERT_TRUE(manager.AddToolbarImages(180, {16, 15}, {{101, Square(Qt::blue)}, {102, Square(Qt::yellow)}}));
    // Indexes follow the order of addition across toolbars. The second picture for 101 still takes
    // index 2, which pushes 102 to 3.
    EXPECT_EQ(manager.ImageOf(100), 0);
    EXPECT_EQ(manager.ImageOf(101), 1);
    EXPECT_EQ(manager.ImageOf(102), 3);
    EXPECT_EQ(manager.ImageOf(999), -1);
}

TEST(CoolMenuManager, ReloadingKeepsEveryToolbarInItsOrder)
{
    CCoolMenuManager manager;
    manager.AddToolbarImages(128, {16, 15}, {{100, Square(Qt::red)}});
    manager.AddToolbarImages(180, {16, 15}, {{101, Square(Qt::blue)}});
    // After the replay the same order gives 101 the same index.
    manager.ReloadImages();
    EXPECT_EQ(manager.LoadedToolbars(), (std::vector<unsigned>{128, 180}));
    EXPECT_EQ(manager.ImageOf(101), 1);
}

TEST(CoolMenuManager, TheWindowsMenusTakeTheLookAndTheirCommandsThePictures)
{
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu("&File");
    QAction* open = Command(file, "&Open...\tCtrl+O", 100);
    QAction* plain = Command(file, "&Recent", 555);
    CCoolMenuManager manager;
    manager.AddToolbarImages(128, {16, 15}, {{100, Square(Qt::red)}});
    manager.AttachToWindow(&window);

    EXPECT_EQ(file->style(), manager.MenuStyle());
    // Called directly, the way aboutToShow would call it. Command 555 has no picture, so its icon
    // stays null.
    manager.OnInitMenuPopup(file);
    EXPECT_FALSE(open->icon().isNull());
    EXPECT_TRUE(plain->icon().isNull());

    // A menu added to the window later is found as well.
    QMenu* later = new QMenu(&window);
    // Lets the window's child events run through the hook, so the rescan finds the new menu.
    QCoreApplication::processEvents();
    EXPECT_EQ(later->style(), manager.MenuStyle());
}

TEST(CoolMenuManager, ACommandWithoutPictureKeepsTheBoxesRoom)
{
    CCoolMenuManager manager;
    manager.AddToolbarImages(128, {16, 15}, {{100, Square(Qt::red)}});
    QMenu menu;
    QStyle* style = manager.MenuStyle();
    QStyleOptionMenuItem with = ItemOption(menu, "Open", {});
    with.icon = Square(Qt::red);
    const QStyleOptionMenuItem without = ItemOption(menu, "Open", {});
    // The box's room is kept whether or not there is an icon, so both sizes match.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_MenuItem, &with, {}, &menu),
              style->sizeFromContents(QStyle::CT_MenuItem, &without, {}, &menu));
    QStyleOptionMenuItem separator = ItemOption(menu, {}, {});
    separator.menuItemType = QStyleOptionMenuItem::Separator;
    EXPECT_LT(style->sizeFromContents(QStyle::CT_MenuItem, &separator, {}, &menu).height(),
              style->sizeFromContents(QStyle::CT_MenuItem, &without, {}, &menu).height());
}

TEST(CoolMenuManager, ARadioCheckedCommandShowsABlackDotOnWhite)
{
    CCoolMenuManager manager;
    // Even an empty toolbar sets the button size, so the box is 20 by 19.
    manager.AddToolbarImages(128, {16, 15}, {});
    QMenu menu;
    QStyleOptionMenuItem option = ItemOption(menu, "SUM8", {200, 24});
    option.checkType = QStyleOptionMenuItem::Exclusive;
    option.checked = true;
    QImage image(200, 24, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    manager.MenuStyle()->drawControl(QStyle::CE_MenuItem, &option, &painter, &menu);
    painter.end();
    // The box spans x 0 to 19 and y 2 to 20, so the dot covers about 7.5 to 11.5 by 9.5 to 13.5
    // and holds (10, 12). The white square spans 6 to 12 by 8 to 14, so (7, 9) lies on the square
    // but outside the dot.
    const QPoint centre(10, 12);  // the middle of the 20 by 19 box
    EXPECT_LT(QColor(image.pixel(centre)).lightness(), 40);
    EXPECT_EQ(QColor(image.pixel(centre + QPoint(-3, -3))).rgb(), QColor(Qt::white).rgb());
}

TEST(CoolMenuManager, AHighlightedCommandsTextIsDrawnOnTheHighlight)
{
    CCoolMenuManager manager;
    manager.AddToolbarImages(128, {16, 15}, {});
    QMenu menu;
    QStyleOptionMenuItem option = ItemOption(menu, "Send\tF5", {200, 24});
    option.state |= QStyle::State_Selected;
    QImage image(200, 24, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    manager.MenuStyle()->drawControl(QStyle::CE_MenuItem, &option, &painter, &menu);
    painter.end();
    // The highlight starts at x 21, 2 pixels past the box, so x 30 is on it. x 5 lies in the box,
    // which keeps the window colour.
    EXPECT_EQ(QColor(image.pixel(30, 1)).rgb(), option.palette.color(QPalette::Highlight).rgb());
    EXPECT_NE(QColor(image.pixel(5, 1)).rgb(), option.palette.color(QPalette::Highlight).rgb())
        << "the box stays out of the highlight";
}

// The underlined letter: one item executes, several are stepped through.
TEST(CoolMenuManager, MnemonicsExecuteAUniqueItemAndStepThroughShared)
{
    QMainWindow window;
    QMenu* menu = window.menuBar()->addMenu("&Tools");
    QAction* apple = menu->addAction("&Apple");
    QAction* avocado = menu->addAction("&Avocado");
    QAction* banana = menu->addAction("&Banana");
    CCoolMenuManager manager;
    manager.AttachToWindow(&window);
    int bananas = 0;
    QObject::connect(banana, &QAction::triggered, [&] { ++bananas; });
    window.show();
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));

    // Two items share A, so each press moves to the next of them. B belongs to Banana alone, so
    // one press triggers it.
    QTest::keyClick(menu, Qt::Key_A);
    EXPECT_EQ(menu->activeAction(), apple);
    QTest::keyClick(menu, Qt::Key_A);
    EXPECT_EQ(menu->activeAction(), avocado);
    QTest::keyClick(menu, Qt::Key_B);
    EXPECT_EQ(bananas, 1);
}

TEST(CoolMenuManager, SeparatorsKeepTheirRoom)
{
    CCoolMenuManager manager;
    manager.AddToolbarImages(128, {16, 15}, {});
    QMenu menu;
    menu.addAction("Save");
    QAction* separator = menu.addSeparator();
    menu.addAction("Exit");
    manager.TrackMenu(&menu);
    menu.adjustSize();
    // The separator asks for half a line's height, so it stays taller than its two drawn lines.
    EXPECT_GT(menu.actionGeometry(separator).height(), 2);
}

// An open menu as the user sees it: View with its checked bars, none of
// which has a picture, and the longest checksum name.
TEST(CoolMenuManager, AnOpenMenuShowsTheTickOfACheckedCommandAndItsWidestTextWhole)
{
    QMainWindow window;
    QMenu* view = window.menuBar()->addMenu("&View");
    QAction* toolbar = Command(view, "&Toolbar", 59392);
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    QAction* unchecked = Command(view, "&Info", 32900);
    unchecked->setCheckable(true);
    const QString widestText = "SUM16 2's complement Big endian (motorola)";
    QAction* widest = Command(view, widestText, 32901);
    CCoolMenuManager manager;
    // Only command 100 has a picture, so no View command gets an icon, and the checked one takes
    // the tick path.
    manager.AddToolbarImages(128, {16, 15}, {{100, Square(Qt::red)}});
    manager.AttachToWindow(&window);
    window.show();
    view->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    const QImage shot = view->grab().toImage();
    const QColor text = view->palette().color(QPalette::Text);

    // Pixels of the text colour within the box at the row's left end.
    const auto inkInBox = [&](QAction* action) {
        const QRect row = view->actionGeometry(action);
        const QRect box(row.left(), row.top(), manager.BoxSize().width(), row.height());
        int ink = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (QColor(shot.pixel(x, y)).lightness() < text.lightness() + 60)
                    ++ink;
        return ink;
    };
    EXPECT_GT(inkInBox(toolbar), 6) << "a tick in the box of a checked command";
    EXPECT_EQ(inkInBox(unchecked), 0) << "no tick for an unchecked one";

    // The widest text's last letter is drawn, not cut at the row's end.
    const QRect row = view->actionGeometry(widest);
    int rightmostInk = -1;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            if (QColor(shot.pixel(x, y)).lightness() < text.lightness() + 60)
                rightmostInk = std::max(rightmostInk, x);
    // (The text starts 3 pixels right of the box; a closing bracket's ink
    // ends a few pixels short of its advance.)
    const int textStart = row.left() + manager.BoxSize().width() + 3;
    // Fails if the width from sizeFromContents were too small and the row cut off the end of the
    // text.
    EXPECT_GE(rightmostInk, textStart + QFontMetrics(QApplication::font("QMenu")).horizontalAdvance(widestText) - 6)
        << "row " << row.left() << ".." << row.right();
    view->close();
}
