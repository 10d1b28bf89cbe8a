/*
 * Draws a small round indicator lamp in a fixed 12 by 12 button that takes no focus. SetOn and
 * SetEnabled store a flag and repaint, and the paint code picks one of three looks from those
 * flags and the connection callback.
 */
#include "analyzer/ui/controls/button_ex.h"

#include <QPainter>

namespace analyzer {

CButtonEx::CButtonEx(std::function<bool()> connected, QWidget* parent)
    : QAbstractButton(parent), connected_(std::move(connected))
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(12, 12);
}

void CButtonEx::SetOn(bool on)
{
    on_ = on;
    update();
}

void CButtonEx::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    update();
}

// Disabled takes priority over everything else. Lit needs three things: the on flag, a non-empty
// callback, and that callback returning true. An empty callback therefore leaves the lamp unlit
// even when on.
CButtonEx::Look CButtonEx::CurrentLook() const
{
    if (!enabled_)
        return Look::Disabled;
    // The callback is asked again on every paint, so the lamp follows the connection without any
    // explicit update.
    return on_ && connected_ && connected_() ? Look::Lit : Look::Unlit;
}

void CButtonEx::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill;
    QColor rim;
    switch (CurrentLook()) {
    case Look::Lit:
        fill = QColor(0x2e, 0xc2, 0x3a);
        rim = QColor(0x1a, 0x6e, 0x21);
        break;
    case Look::Unlit:
        fill = QColor(0x8a, 0x8f, 0x8a);
        rim = QColor(0x55, 0x58, 0x55);
        break;
    case Look::Disabled:
        fill = palette().color(QPalette::Disabled, QPalette::Button);
        rim = palette().color(QPalette::Disabled, QPalette::Mid);
        break;
    }
    // A 9 by 9 circle at 1.5 keeps the 1-pixel antialiased rim inside the 12 by 12 widget.
    painter.setPen(QPen(rim, 1));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    // CurrentLook is evaluated a second time here, so the callback runs twice per paint. The
    // translucent white spot only appears on a lit lamp.
    if (CurrentLook() == Look::Lit) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 120));
        painter.drawEllipse(QRectF(3.5, 3, 3.5, 3));
    }
}

}  // namespace analyzer
