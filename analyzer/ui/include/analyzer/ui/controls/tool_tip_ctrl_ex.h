#pragma once
// CToolTipCtrlEx: one tip over the whole of its owner, whose text the owner
// gives for the point under the pointer. Lines break only at line feeds and
// a tip stays up for half a minute. Typing hides it. A tip can be switched
// off as a whole (Enable) and shown or held back (Activate); an activation
// asked for while switched off waits for the switch.
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QEvent;

namespace analyzer {

class CToolTipCtrlEx {
public:
    using TextAt = std::function<QString(QPoint)>;

    // False when there is no owner.
    bool Create(QWidget* owner, TextAt text);
    // The owner passes its events here first; true when the event was the
    // tip's own (the owner's tool-tip request).
    bool RelayEvent(QEvent* event);
    void Enable(bool enable);
    void Activate(bool activate);

    bool IsEnabled() const { return enabled_; }
    bool IsActive() const { return enabled_ && requestedActive_; }
    // The text the last request showed; empty when it showed none.
    const QString& ShownText() const { return shown_; }

private:
    void Hide();

    bool enabled_ = false;
    bool requestedActive_ = false;
    QPointer<QWidget> owner_;
    TextAt text_;
    QString shown_;
};

}  // namespace analyzer
