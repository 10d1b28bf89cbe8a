/*
 * Gives a window's menus a look built from toolbar pictures. AddToolbarImages appends each
 * toolbar's button pictures to one list and maps each command id to the index of its first
 * picture. CoolMenuStyle, a proxy style holding a reference to the manager, sizes and paints menu
 * items from the manager's button and box sizes. AttachToWindow hooks the window's event path and
 * gives the style to every QMenu child; WindowProc repeats that search as children arrive and
 * replays the loaded toolbars on a palette or style change. Before each tracked menu shows,
 * OnInitMenuPopup gives its actions with a mapped command id their picture.
 */
#include "analyzer/ui/painting/cool_menu_manager.h"

#include <QApplication>
#include <QBitmap>
#include <QEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <qdrawutil.h>

#include <algorithm>

namespace analyzer {

namespace {

// Before the first toolbar is loaded the boxes still keep a button's room.
constexpr QSize kDefaultButton(16, 15);

QFont MenuFont()
{
    return QApplication::font("QMenu");
}

// The row is at least as tall as the box, and at least the font height plus 4; with a 20 by 19 box
// and a 13 pixel font this gives 19.
int MenuLineHeight(const QFontMetrics& metrics, QSize box)
{
    return std::max(box.height(), metrics.height() + 4);
}

// The picture drawn as if pressed into the menu: its shape once in the
// light colour one pixel down and right, then in the shadow colour.
void DrawEmbossed(QPainter* painter, const QIcon& icon, const QRect& rect, const QPalette& palette)
{
    // QPainter fills a QBitmap's set bits with the pen colour, which is why the pen, not a brush,
    // picks each of the two colours below.
    const QBitmap shape = QBitmap::fromImage(icon.pixmap(rect.size()).toImage().createAlphaMask());
    painter->save();
    painter->setPen(palette.color(QPalette::Light));
    painter->drawPixmap(rect.translated(1, 1), shape);
    painter->setPen(palette.color(QPalette::Dark));
    painter->drawPixmap(rect, shape);
    painter->restore();
}

}  // namespace

// The style keeps a reference back to this manager, so it reads the current button and box sizes
// each time it sizes or draws an item.
CCoolMenuManager::CCoolMenuManager() : style_(new CoolMenuStyle(*this)) {}

CCoolMenuManager::~CCoolMenuManager()
{
    // Menus that outlive the manager go back to the program's style.
    for (const QPointer<QMenu>& menu : menus_)
        if (menu && menu->style() == style_.data())
            menu->setStyle(nullptr);
    // The style is deleted only after every live menu still using it has been handed back, so no
    // menu keeps painting through it.
    delete style_.data();
}

QStyle* CCoolMenuManager::MenuStyle() const
{
    return style_.data();
}

// TrackMenus searches the window that HookedWindow returns, so the hook has to be set before the
// search.
void CCoolMenuManager::AttachToWindow(QWidget* window)
{
    Hook(window);
    TrackMenus();
}

// The first toolbar fixes the button size, and the box is the button grown by 4 each way, so 16 by
// 15 gives 20 by 19. A toolbar of any other size is refused whole and changes nothing.
bool CCoolMenuManager::AddToolbarImages(unsigned toolbarId, QSize buttonSize, std::vector<ButtonImage> buttons)
{
    if (toolbars_.empty()) {
        button_ = buttonSize;
        box_ = buttonSize + QSize(4, 4);
    } else if (buttonSize != button_) {
        return false;
    }
    for (const ButtonImage& button : buttons) {
        const int index = static_cast<int>(images_.size());
        images_.push_back(button.image);
        // emplace leaves an existing entry alone, so a command keeps its first index while its
        // later picture is still appended: with toolbars {100, 101} and {101, 102}, command 102
        // gets index 3.
        imageOf_.emplace(button.command, index);
    }
    toolbars_.push_back(toolbarId);
    // The inputs are kept so that ReloadImages can replay them; Reset leaves this list untouched.
    loaded_.push_back({toolbarId, buttonSize, std::move(buttons)});
    return true;
}

void CCoolMenuManager::Reset()
{
    // Everything derived from the toolbars is cleared, but not the tracked menus or the list of
    // loaded toolbars.
    images_.clear();
    imageOf_.clear();
    button_ = {};
    box_ = {};
    toolbars_.clear();
}

void CCoolMenuManager::ReloadImages()
{
    std::vector<Toolbar> loaded;
    // The list is emptied before the replay because AddToolbarImages appends to it again; without
    // the swap each reload would double it. Since Reset empties the toolbars, the first one
    // replayed sets the sizes again.
    loaded.swap(loaded_);
    Reset();
    for (Toolbar& toolbar : loaded)
        AddToolbarImages(toolbar.id, toolbar.button, std::move(toolbar.buttons));
}

int CCoolMenuManager::ImageOf(unsigned command) const
{
    const auto found = imageOf_.find(command);
    // -1 stands for a command that has no picture.
    return found == imageOf_.end() ? -1 : found->second;
}

void CCoolMenuManager::TrackMenu(QMenu* menu)
{
    // A null menu, or one that is already tracked, is ignored, so each menu gets the style and the
    // aboutToShow connection only once.
    if (!menu || std::any_of(menus_.begin(), menus_.end(), [menu](const auto& m) { return m == menu; }))
        return;
    // Pointers to menus that have been destroyed compare equal to null, and they are dropped here.
    menus_.erase(std::remove(menus_.begin(), menus_.end(), nullptr), menus_.end());
    menus_.emplace_back(menu);
    menu->setStyle(style_.data());
    OnInitMenuPopup(menu);
    // The menu is the connection's context, so the connection ends when the menu is destroyed.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] { OnInitMenuPopup(menu); });
}

void CCoolMenuManager::TrackMenus()
{
    if (QWidget* window = HookedWindow())
        for (QMenu* menu : window->findChildren<QMenu*>())
            TrackMenu(menu);
}

bool CCoolMenuManager::WindowProc(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    // The window handles the event first. The rescan afterwards gives menus that have just become
    // children the style.
    case QEvent::LayoutRequest: {
        const bool result = CSubclassWnd::WindowProc(event);
        TrackMenus();
        return result;
    }
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // The images are rebuilt before the window sees the change.
        ReloadImages();
        return CSubclassWnd::WindowProc(event);
    default:
        return CSubclassWnd::WindowProc(event);
    }
}

void CCoolMenuManager::OnInitMenuPopup(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        const QVariant id = action->property(kCommandIdProperty);
        // Actions without a command id are skipped. An action whose command has no picture keeps
        // whatever icon it already has.
        if (!id.isValid())
            continue;
        const int image = ImageOf(id.toUInt());
        if (image >= 0)
            action->setIcon(images_[static_cast<std::size_t>(image)]);
    }
}

CoolMenuStyle::CoolMenuStyle(const CCoolMenuManager& manager) : manager_(manager) {}

QSize CoolMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                      const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    // Before any toolbar has been added, the box still takes the default button's room plus 4 each
    // way, which is 20 by 19.
    const QSize box = manager_.BoxSize().isEmpty() ? kDefaultButton + QSize(4, 4) : manager_.BoxSize();
    const QFontMetrics metrics(MenuFont());
    const int line = MenuLineHeight(metrics, box);
    // A separator asks for no width, but an empty size would leave it out.
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return {1, line / 2};
    QString text = item->text;
    // The tab between the label and the shortcut is measured as four spaces, so the width leaves a
    // gap between the two.
    text.replace(QLatin1Char('\t'), QStringLiteral("    "));
    const int textWidth = metrics.horizontalAdvance(text);
    // Room for the box on both sides of the text and the gaps around it.
    // No check-mark width is taken off: the menu adds none of its own.
    return {2 * box.width() + textWidth + 5 + 1, std::max(line, metrics.height())};
}

void CoolMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QPalette& palette = item->palette;
    const QRect rect = item->rect;
    painter->save();
    // The whole row is first filled with the window colour, so each state below paints over a
    // known background.
    painter->fillRect(rect, palette.color(QPalette::Window));

    // A separator is a groove: a mid-coloured line with a light line one pixel below it.
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        const int y = rect.center().y();
        painter->setPen(palette.color(QPalette::Mid));
        painter->drawLine(rect.left(), y, rect.right(), y);
        painter->setPen(palette.color(QPalette::Light));
        painter->drawLine(rect.left(), y + 1, rect.right(), y + 1);
        painter->restore();
        return;
    }

    const bool selected = item->state.testFlag(State_Selected);
    const bool enabled = item->state.testFlag(State_Enabled);
    // The checked flag only counts for checkable items.
    const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    const QSize button = manager_.ButtonSize().isEmpty() ? kDefaultButton : manager_.ButtonSize();
    const QSize boxSize = button + QSize(4, 4);
    // The box sits at the row's left edge, centred vertically: in a 24 pixel row a 19 pixel box
    // starts 2 pixels down ((24 - 19) / 2).
    const QRect box(QPoint(rect.left(), rect.top() + (rect.height() - boxSize.height()) / 2), boxSize);

    // An item without an icon draws in its box only when it is checked. Unchecked, its box stays
    // as empty room.
    if (item->icon.isNull()) {
        if (checked) {
            painter->fillRect(box, palette.color(selected ? QPalette::Window : QPalette::Light));
            if (item->checkType == QStyleOptionMenuItem::Exclusive) {
                // The radio mark: a black dot on a white square.
                const QRect square(box.center() - QPoint(3, 3), QSize(7, 7));
                painter->fillRect(square, Qt::white);
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(Qt::NoPen);
                painter->setBrush(Qt::black);
                // The dot is 4 by 4, starting 1.5 up and left of the box's centre point.
                painter->drawEllipse(QRectF(QPointF(box.center()) - QPointF(1.5, 1.5), QSizeF(4, 4)));
                painter->setRenderHint(QPainter::Antialiasing, false);
            } else {
                // The tick in the menu text's colour, whatever the style
                // would take for a selected row.
                const QPointF c = QRectF(box).center();
                const QPointF tick[] = {c + QPointF(-3.5, 0), c + QPointF(-1, 2.5), c + QPointF(3.5, -2.5)};
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(QPen(palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text),
                                     2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                painter->drawPolyline(tick, 3);
                painter->setRenderHint(QPainter::Antialiasing, false);
            }
            // The sunken panel frames the mark whether it is a dot or a tick.
            qDrawShadePanel(painter, box, palette, true, 1);
        }
    } else if (enabled) {
        // An enabled icon's box is lit when the item is checked and not selected. The box is sunk
        // when checked, raised when only selected, and the icon is inset 2 pixels.
        painter->fillRect(box, palette.color(checked && !selected ? QPalette::Light : QPalette::Window));
        if (checked)
            qDrawShadePanel(painter, box, palette, true, 1);
        else if (selected)
            qDrawShadePanel(painter, box, palette, false, 1);
        item->icon.paint(painter, QRect(box.topLeft() + QPoint(2, 2), button));
    } else {
        // A disabled icon is drawn embossed and gets no panel.
        DrawEmbossed(painter, item->icon, QRect(box.topLeft() + QPoint(2, 2), button), palette);
    }

    QRect textArea = rect;
    // The highlight starts 2 pixels right of the box, so the box itself never takes the selection
    // colour.
    textArea.setLeft(box.right() + 2);
    if (selected)
        painter->fillRect(textArea, palette.color(QPalette::Highlight));

    // The text starts 3 pixels past the box and stops one box width short of the row's end, which
    // leaves room for the submenu arrow.
    const QRect textRect(QPoint(box.right() + 1 + 3, rect.top()),
                         QPoint(rect.right() - boxSize.width(), rect.bottom()));
    const qsizetype tab = item->text.indexOf(QLatin1Char('\t'));
    // The text is split at its first tab: the label is drawn left-aligned and the shortcut keys
    // right-aligned, both in the same rectangle.
    const QString label = tab < 0 ? item->text : item->text.left(tab);
    const QString keys = tab < 0 ? QString() : item->text.mid(tab + 1);
    constexpr int kFlags = Qt::TextSingleLine | Qt::AlignVCenter | Qt::TextShowMnemonic;
    painter->setFont(MenuFont());
    const auto drawText = [&](const QRect& where) {
        painter->drawText(where, kFlags | Qt::AlignLeft, label);
        if (!keys.isEmpty())
            painter->drawText(where, kFlags | Qt::AlignRight, keys);
    };
    // A disabled row that is not selected first gets a light copy one pixel down and right, so the
    // text drawn over it looks engraved.
    if (!enabled && !selected) {
        painter->setPen(palette.color(QPalette::Light));
        drawText(textRect.translated(1, 1));
    }
    painter->setPen(!enabled  ? palette.color(QPalette::Disabled, QPalette::Text)
                    : selected ? palette.color(QPalette::HighlightedText)
                               : palette.color(QPalette::Text));
    drawText(textRect);

    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        QStyleOption arrow(*option);
        // The arrow sits in the last box width, inset 4 on each side. It takes the pen colour just
        // set for the text, through ButtonText.
        arrow.rect = QRect(rect.right() - boxSize.width() + 4, rect.top(), boxSize.width() - 8, rect.height());
        arrow.palette.setColor(QPalette::ButtonText, painter->pen().color());
        QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
    painter->restore();
}

}  // namespace analyzer
