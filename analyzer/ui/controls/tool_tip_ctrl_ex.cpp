#include "analyzer/ui/controls/tool_tip_ctrl_ex.h"

#include <QHelpEvent>
#include <QToolTip>

namespace analyzer {

namespace {

// Long enough to read a tip of several lines.
constexpr int kShowMs = 32767;

}  // namespace

bool CToolTipCtrlEx::Create(QWidget* owner, TextAt text)
{
    if (!owner)
        return false;
    owner_ = owner;
    text_ = std::move(text);
    return true;
}

bool CToolTipCtrlEx::RelayEvent(QEvent* event)
{
    if (!owner_)
        return false;
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        shown_ = IsActive() && text_ ? text_(help->pos()) : QString();
        if (shown_.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), shown_, owner_, {}, kShowMs);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::FocusOut:
        Activate(false);
        return false;
    default:
        return false;
    }
}

void CToolTipCtrlEx::Enable(bool enable)
{
    enabled_ = enable;
    if (!IsActive())
        Hide();
}

void CToolTipCtrlEx::Activate(bool activate)
{
    requestedActive_ = activate;
    if (!activate)
        Hide();
}

void CToolTipCtrlEx::Hide()
{
    if (!shown_.isEmpty()) {
        shown_.clear();
        QToolTip::hideText();
    }
}

}  // namespace analyzer
