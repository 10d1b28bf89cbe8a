/*
 * Paints a window's caption itself, over the hooked window's own title area. WindowProc routes the
 * hooked window's events: a title, palette or style change clears the cached pictures, a paint
 * lets the window paint first and then draws the caption, and a state or activation change
 * recomputes the active flag and repaints the caption. Each caption is drawn once into one of two
 * cached pixmaps, one per active state, and reused until its size changes or Refresh clears it.
 * PaintIcon and PaintButtons also measure when given no painter, so GetTextRect can leave room for
 * them.
 */
#include "analyzer/ui/painting/caption.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionTitleBar>

namespace analyzer {

namespace {

// One font for every caption of the program, made when first asked for.
const QFont& CaptionFont()
{
    // A function-local static is built once, on first use; the title font of the platform, made
    // bold.
    static const QFont font = [] {
        QFont f = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        f.setBold(true);
        return f;
    }();
    return font;
}

QStyle::SubControl SubControlOf(CaptionButton button)
{
    // A value outside the enumeration gives SC_None.
    switch (button) {
    case CaptionButton::Close:
        return QStyle::SC_TitleBarCloseButton;
    case CaptionButton::Maximize:
        return QStyle::SC_TitleBarMaxButton;
    case CaptionButton::Restore:
        return QStyle::SC_TitleBarNormalButton;
    case CaptionButton::Help:
        return QStyle::SC_TitleBarContextHelpButton;
    case CaptionButton::Minimize:
        return QStyle::SC_TitleBarMinButton;
    }
    return QStyle::SC_None;
}

QStyle::StandardPixmap PixmapOf(CaptionButton button)
{
    // A value outside the enumeration falls back to the close button's picture.
    switch (button) {
    case CaptionButton::Close:
        return QStyle::SP_TitleBarCloseButton;
    case CaptionButton::Maximize:
        return QStyle::SP_TitleBarMaxButton;
    case CaptionButton::Restore:
        return QStyle::SP_TitleBarNormalButton;
    case CaptionButton::Help:
        return QStyle::SP_TitleBarContextHelpButton;
    case CaptionButton::Minimize:
        return QStyle::SP_TitleBarMinButton;
    }
    return QStyle::SP_TitleBarCloseButton;
}

}  // namespace

// Order is Close, then Maximize or Restore (Help only when there is no maximize hint), then
// Minimize or Restore. Example: title, maximize and minimize hints on a maximised window give
// Close, Restore, Minimize; a window without the title hint gives none.
std::vector<CaptionButton> CaptionButtonsFor(Qt::WindowFlags flags, Qt::WindowStates state)
{
    std::vector<CaptionButton> buttons;
    if (!flags.testFlag(Qt::WindowTitleHint))
        return buttons;
    buttons.push_back(CaptionButton::Close);
    if (flags.testFlag(Qt::WindowMaximizeButtonHint))
        buttons.push_back(state.testFlag(Qt::WindowMaximized) ? CaptionButton::Restore : CaptionButton::Maximize);
    else if (flags.testFlag(Qt::WindowContextHelpButtonHint))
        buttons.push_back(CaptionButton::Help);
    if (flags.testFlag(Qt::WindowMinimizeButtonHint))
        buttons.push_back(state.testFlag(Qt::WindowMinimized) ? CaptionButton::Restore : CaptionButton::Minimize);
    return buttons;
}

// The background is taken from the application palette once here; Refresh clears the cached
// pixmaps but does not read it again.
CCaption::CCaption() : background_(QApplication::palette().color(QPalette::Active, QPalette::Highlight)) {}

bool CCaption::WindowProc(QEvent* event)
{
    // Handled events answer true; the state events answer what OnNcActivate returns, which is
    // always true.
    switch (event->type()) {
    case QEvent::WindowTitleChange:
        OnSetText();
        return true;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::StyleChange:
        OnSysColorChange();
        return true;
    case QEvent::Paint:
        OnNcPaint(static_cast<QPaintEvent*>(event)->region());
        return true;
    case QEvent::WindowStateChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::EnabledChange:
        return OnNcActivate(RequestedState());
    default:
        return CSubclassWnd::WindowProc(event);
    }
}

bool CCaption::RequestedState() const
{
    const QWidget* window = HookedWindow();
    // A missing or disabled window counts as inactive; an MDI child reads its own state flag,
    // other windows ask whether they are the active window.
    if (!window || !window->isEnabled())
        return false;
    if (qobject_cast<const QMdiSubWindow*>(window))
        return window->windowState().testFlag(Qt::WindowActive);
    return window->isActiveWindow();
}

void CCaption::Refresh()
{
    // An empty size and null pixmaps make the next PaintCaption draw both states afresh; only the
    // caption area is repainted.
    cachedSize_ = QSize();
    bitmaps_ = {};
    if (QWidget* window = HookedWindow())
        window->update(GetCaptionRect());
}

QRect CCaption::GetCaptionRect() const
{
    const QWidget* window = HookedWindow();
    if (!window)
        return {};
    // A document window keeps its title bar above its contents: the top
    // margin is the caption's height, the side margins its frame. A window
    // that shows no title bar (maximised into the menu bar) has none.
    const QMargins margins = window->contentsMargins();
    const int border = margins.left();
    if (margins.top() <= border)
        return {};
    // Example: margins of 4 at the side and 26 at the top on a 300 pixel window give the rectangle
    // (4, 4) of 292 by 22.
    QRect rect(border, border, window->width() - 2 * border, margins.top() - border);
    // A minimised window's caption sits one pixel higher.
    if (window->isMinimized())
        rect.translate(0, -1);
    return rect;
}

QFont CCaption::GetFont(bool) const
{
    return CaptionFont();
}

void CCaption::InitTitleBarOption(QStyleOptionTitleBar& option) const
{
    const QWidget* window = HookedWindow();
    option.initFrom(window);
    option.rect = GetCaptionRect();
    option.titleBarFlags = window->windowFlags();
    option.titleBarState = static_cast<int>(window->windowState());
    // The style draws the buttons in their active look only when the caption is active.
    if (active_)
        option.state |= QStyle::State_Active;
    option.subControls = QStyle::SC_All;
}

int CCaption::PaintIcon(QPainter* bitmap)
{
    const QWidget* window = HookedWindow();
    // Without the system menu hint no icon is drawn and no room is kept for it; otherwise the icon
    // takes a square as wide as the caption is high.
    if (!window || !window->windowFlags().testFlag(Qt::WindowSystemMenuHint))
        return 0;
    const int size = GetCaptionRect().height();
    if (bitmap) {
        const QRect box(2, 1, size - 2, size - 2);
        window->windowIcon().paint(bitmap, box);
    }
    return size;
}

int CCaption::PaintButtons(QPainter* bitmap)
{
    const QWidget* window = HookedWindow();
    if (!window)
        return 0;
    const QRect caption = GetCaptionRect();
    QStyleOptionTitleBar option;
    InitTitleBarOption(option);
    // The buttons go where the window takes their clicks.
    int leftmost = caption.right() + 1;
    for (const CaptionButton button : CaptionButtonsFor(window->windowFlags(), window->windowState())) {
        QRect box = window->style()->subControlRect(QStyle::CC_TitleBar, &option, SubControlOf(button), window);
        if (box.isEmpty())
            continue;
        leftmost = std::min(leftmost, box.left());
        if (!bitmap)
            continue;
        // The style gives the box in window coordinates; moving it by the caption's corner puts it
        // in the bitmap's coordinates.
        box.translate(-caption.topLeft());
        QStyleOptionButton face;
        face.initFrom(window);
        face.rect = box;
        face.state |= QStyle::State_Raised;
        window->style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &face, bitmap, window);
        const QIcon icon = window->style()->standardIcon(PixmapOf(button), &option, window);
        icon.paint(bitmap, box.adjusted(2, 2, -2, -2));
    }
    // Example: caption right edge 299 and leftmost button at 240 reserve 300 - 240 + 2 = 62
    // pixels.
    return leftmost > caption.right() ? 0 : caption.right() + 1 - leftmost + 2;
}

QRect CCaption::GetTextRect() const
{
    QRect rect(QPoint(0, 0), GetCaptionRect().size());
    // The paint functions measure without drawing when given no painter, hence the const_cast; the
    // text runs from the icon's right to 4 pixels before the buttons.
    const int icon = const_cast<CCaption*>(this)->PaintIcon(nullptr);
    const int buttons = const_cast<CCaption*>(this)->PaintButtons(nullptr);
    rect.setLeft(rect.left() + icon);
    rect.setRight(rect.right() - 4 - buttons);
    rect.setTop(rect.top() - 2);
    return rect;
}

QString CCaption::FittedText() const
{
    const QWidget* window = HookedWindow();
    if (!window)
        return {};
    const QFontMetrics metrics(GetFont(active_));
    // A title too long for the text rectangle ends in an ellipsis; a negative width is treated as
    // 0.
    return metrics.elidedText(window->windowTitle(), Qt::ElideRight, std::max(0, GetTextRect().width()));
}

void CCaption::PaintBackground(QPainter& bitmap)
{
    bitmap.fillRect(QRect(QPoint(0, 0), GetCaptionRect().size()), background_);
}

void CCaption::PaintBottomLine(QPainter& bitmap)
{
    const QSize size = GetCaptionRect().size();
    const QColor face = HookedWindow()->palette().color(QPalette::Button);
    bitmap.fillRect(QRect(0, size.height() - 1, size.width(), 1), face);
}

void CCaption::PaintText(QPainter& bitmap)
{
    const QPalette& palette = HookedWindow()->palette();
    // Active captions use the highlighted text colour, inactive ones the palette's Midlight.
    bitmap.setPen(active_ ? palette.color(QPalette::Active, QPalette::HighlightedText)
                          : palette.color(QPalette::Inactive, QPalette::Midlight));
    bitmap.setFont(GetFont(active_));
    bitmap.drawText(GetTextRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FittedText());
}

void CCaption::DrawCaption(QPainter& bitmap)
{
    PaintBackground(bitmap);
    PaintIcon(&bitmap);
    PaintButtons(&bitmap);
    PaintBottomLine(bitmap);
    PaintText(bitmap);
}

void CCaption::PaintCaption(QPainter& window)
{
    const QRect rect = GetCaptionRect();
    if (rect.isEmpty())
        return;
    // A caption of another size makes both cached states stale, so both are dropped.
    if (rect.size() != cachedSize_) {
        bitmaps_ = {};
        cachedSize_ = rect.size();
    }
    // Index 1 holds the active picture, 0 the inactive one.
    QPixmap& bitmap = bitmaps_[active_ ? 1 : 0];
    if (bitmap.isNull()) {
        const qreal ratio = HookedWindow()->devicePixelRatioF();
        // The pixmap is scaled by the device pixel ratio so it stays sharp on high-density
        // screens.
        bitmap = QPixmap(rect.size() * ratio);
        bitmap.setDevicePixelRatio(ratio);
        QPainter painter(&bitmap);
        DrawCaption(painter);
    }
    window.drawPixmap(rect.topLeft(), bitmap);
}

void CCaption::OnNcPaint(const QRegion& region)
{
    const QRect caption = GetCaptionRect();
    // The window paints its frame (and its own title bar) first.
    Default();
    // A paint that does not reach the caption leaves the window's own painting as it is.
    if (caption.isEmpty() || !region.intersects(caption))
        return;
    QPainter painter(HookedWindow());
    PaintCaption(painter);
}

bool CCaption::OnNcActivate(bool active)
{
    // The window keeps its own record of the state change.
    Default();
    // An unchanged state repaints nothing.
    if (active == active_)
        return true;
    QWidget* window = HookedWindow();
    // The active child's repaint lets its caption follow the frame's new activation.
    if (FollowsActiveChild()) {
        // A main frame's active document window follows its frame.
        if (auto* frame = qobject_cast<QMainWindow*>(window)) {
            if (auto* area = qobject_cast<QMdiArea*>(frame->centralWidget())) {
                if (QMdiSubWindow* child = area->activeSubWindow(); child && child != window)
                    child->update();
            }
        }
    }
    // The flag changes before the repaint so the cached picture of the new state is used.
    active_ = active;
    window->update(GetCaptionRect());
    return true;
}

void CCaption::OnSetText()
{
    // The window takes its new title first, so the redrawn caption shows it.
    Default();
    Refresh();
}

void CCaption::OnSysColorChange()
{
    // The window handles the colour change first; the cached captions are then drawn again in the
    // new colours.
    Default();
    Refresh();
}

}  // namespace analyzer
