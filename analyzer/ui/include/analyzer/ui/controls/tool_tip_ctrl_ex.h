#pragma once
// CToolTipCtrlEx: one tip over the whole of its owner, whose text the owner
// gives for the point under the pointer. The tip is a window of its own, in
// a font and background colour of its own; lines break only at line
// feeds and a tip stays up for half a minute. Typing hides it. A tip can be
// switched off as a whole (Enable) and shown or held back (Activate); an
// activation asked for while switched off waits for the switch.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QEvent;
class QTimer;

namespace analyzer {

class CToolTipCtrlEx {
public:
    using TextAt = std::function<QString(QPoint)>;

    CToolTipCtrlEx() = default;
    ~CToolTipCtrlEx();
    CToolTipCtrlEx(const CToolTipCtrlEx&) = delete;
    CToolTipCtrlEx& operator=(const CToolTipCtrlEx&) = delete;

    // False when there is no owner.
    bool Create(QWidget* owner, TextAt text);
    // The tip window's background; the system's tip colour until set.
    void SetBackground(const QColor& colour);
    // The tip's font; the owner's until set.
    void SetFont(const QFont& font) { font_ = font; }
    // The owner passes its events here first; true when the event was the
    // tip's own (the owner's tool-tip request).
    bool RelayEvent(QEvent* event);
    void Enable(bool enable);
    void Activate(bool activate);
    // Shows text at a point of the screen at once, as a tip already up
    // follows the pointer; an empty text hides the tip.
    void ShowText(const QPoint& globalPos, const QString& text);
    void Hide();

    bool IsEnabled() const { return enabled_; }
    bool IsActive() const { return enabled_ && requestedActive_; }
    bool IsVisible() const;
    // The text the last request showed; empty when it showed none.
    const QString& ShownText() const { return shown_; }
    // The tip window while it exists (for a look at its colour and font).
    const QLabel* Window() const { return window_; }

private:
    bool enabled_ = false;
    bool requestedActive_ = false;
    QPointer<QWidget> owner_;
    TextAt text_;
    QString shown_;
    QColor background_;
    std::optional<QFont> font_;
    QPointer<QLabel> window_;
    QTimer* hideTimer_ = nullptr;  // the window's child
};

}  // namespace analyzer
