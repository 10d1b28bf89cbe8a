/*
 * A tool tip window driven by events that the owner relays to it. Help events ask the text
 * callback for the local position. Key and focus-loss events drop the requested activation, while
 * leave and hide events only hide the window. The tests expect text only once both Enable(true)
 * and Activate(true) have been called, in either order. The label window is built lazily on first
 * show, owns its auto-hide timer, and has no parent, so the destructor deletes it.
 */
#include "analyzer/ui/controls/tool_tip_ctrl_ex.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace analyzer {

namespace {

// Long enough to read a tip of several lines.
constexpr int kShowMs = 32767;
// Where a tip stands from the pointer, clear of the cursor's picture.
const QPoint kPointerOffset(2, 16);

}  // namespace

CToolTipCtrlEx::~CToolTipCtrlEx()
{
    // The window has no parent widget, so nothing else would delete it. Its timer is a child of
    // the window and goes with it.
    delete window_.data();
}

bool CToolTipCtrlEx::Create(QWidget* owner, TextAt text)
{
    if (!owner)
        return false;
    owner_ = owner;
    text_ = std::move(text);
    return true;
}

void CToolTipCtrlEx::SetBackground(const QColor& colour)
{
    background_ = colour;
}

// Only ToolTip events count as handled. Everything else returns false so the owner still processes
// it.
bool CToolTipCtrlEx::RelayEvent(QEvent* event)
{
    if (!owner_)
        return false;
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        // While inactive or without a callback the text is empty, which hides any tip already
        // shown.
        ShowText(help->globalPos(), IsActive() && text_ ? text_(help->pos()) : QString());
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::FocusOut:
        Activate(false);
        return false;
    case QEvent::Leave:
    case QEvent::Hide:
        Hide();
        return false;
    default:
        return false;
    }
}

void CToolTipCtrlEx::ShowText(const QPoint& globalPos, const QString& text)
{
    if (text.isEmpty() || !owner_) {
        Hide();
        return;
    }
    if (!window_) {
        window_ = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        window_->setAttribute(Qt::WA_ShowWithoutActivating);
        window_->setTextFormat(Qt::PlainText);
        window_->setMargin(3);
        window_->setFrameStyle(QFrame::Box | QFrame::Plain);
        window_->setAutoFillBackground(true);
        hideTimer_ = new QTimer(window_);
        hideTimer_->setSingleShot(true);
        // The lambda's context is the window, so the connection ends when the window is deleted.
        QObject::connect(hideTimer_, &QTimer::timeout, window_, [this] { Hide(); });
    }
    QPalette palette = window_->palette();
    if (background_.isValid())
        palette.setColor(QPalette::Window, background_);
    palette.setColor(QPalette::WindowText, Qt::black);
    window_->setPalette(palette);
    // A font set on the tool tip takes priority; otherwise the owner's current font is used.
    window_->setFont(font_ ? *font_ : owner_->font());
    window_->setText(text);
    window_->adjustSize();
    // Kept on the pointer's screen.
    QPoint at = globalPos + kPointerOffset;
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        at.setX(std::min(at.x(), area.right() - window_->width()));
        if (at.y() + window_->height() > area.bottom())
            at.setY(globalPos.y() - window_->height() - 4);
    }
    window_->move(at);
    window_->show();
    window_->raise();
    // Each new text restarts the 32767 ms auto-hide.
    hideTimer_->start(kShowMs);
    // shown_ mirrors the visible text and is cleared by every Hide.
    shown_ = text;
}

bool CToolTipCtrlEx::IsVisible() const
{
    return window_ && window_->isVisible();
}

void CToolTipCtrlEx::Enable(bool enable)
{
    enabled_ = enable;
    if (!IsActive())
        Hide();
}

// Activating only records the request; what shows still depends on the enabled state. Deactivating
// hides at once.
void CToolTipCtrlEx::Activate(bool activate)
{
    requestedActive_ = activate;
    if (!activate)
        Hide();
}

void CToolTipCtrlEx::Hide()
{
    shown_.clear();
    if (window_) {
        window_->hide();
        hideTimer_->stop();
    }
}

}  // namespace analyzer
