#include "analyzer/ui/painting/subclass_wnd.h"

#include <QEvent>
#include <QObject>

#include <unordered_map>

namespace analyzer {

// Stands in the window's event path while it has hooks: it hands each event
// to the first hook and tells Qt the event has been dealt with, because the
// chain's last step has already run the window's own handling.
class SubclassDispatcher : public QObject {
public:
    explicit SubclassDispatcher(QWidget* window) : window_(window)
    {
        window->installEventFilter(this);
        // The last moment the window is there: every hook lets go of it.
        connect(window, &QObject::destroyed, this, [this] { UnhookAll(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* window_;
    CSubclassWnd* first = nullptr;

private:
    void UnhookAll();
};

namespace {

// Window -> its dispatcher, whose first hook heads the chain.
std::unordered_map<const QWidget*, SubclassDispatcher*>& Map()
{
    static std::unordered_map<const QWidget*, SubclassDispatcher*> map;
    return map;
}

// The event being handled on this thread; hooks nest when a handler sends
// another event, so each dispatch saves and restores it.
thread_local QEvent* currentEvent = nullptr;

}  // namespace

bool SubclassDispatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || !first)
        return false;
    QEvent* const saved = currentEvent;
    currentEvent = event;
    first->WindowProc(event);
    currentEvent = saved;
    // The window's own handling ran at the end of the chain, or a hook took
    // the event: either way Qt must not hand it to the window again.
    return true;
}

void SubclassDispatcher::UnhookAll()
{
    // The window is going: its own handling must not be reached any more.
    while (first)
        first->Hook(nullptr);
}

CSubclassWnd::~CSubclassWnd()
{
    Hook(nullptr);
}

bool CSubclassWnd::Hook(QWidget* window)
{
    auto& map = Map();
    if (window) {
        if (window_)
            Hook(nullptr);
        auto found = map.find(window);
        SubclassDispatcher* dispatcher = nullptr;
        if (found == map.end()) {
            dispatcher = new SubclassDispatcher(window);
            map.emplace(window, dispatcher);
        } else {
            dispatcher = found->second;
        }
        next_ = dispatcher->first;
        dispatcher->first = this;
        window_ = window;
        return true;
    }
    if (!window_)
        return true;
    auto found = map.find(window_);
    if (found != map.end()) {
        SubclassDispatcher* dispatcher = found->second;
        if (dispatcher->first == this) {
            dispatcher->first = next_;
            if (!next_) {
                map.erase(found);
                window_->removeEventFilter(dispatcher);
                dispatcher->deleteLater();
                // A dispatcher that outlives its window must not unhook again.
                dispatcher->disconnect();
            }
        } else {
            for (CSubclassWnd* hook = dispatcher->first; hook; hook = hook->next_) {
                if (hook->next_ == this) {
                    hook->next_ = next_;
                    break;
                }
            }
        }
    }
    window_ = nullptr;
    next_ = nullptr;
    return true;
}

bool CSubclassWnd::WindowProc(QEvent* event)
{
    if (next_)
        return next_->WindowProc(event);
    if (!window_)
        return false;
    // The window's own handling, past every event filter.
    return static_cast<QObject*>(window_)->event(event);
}

bool CSubclassWnd::Default()
{
    return currentEvent ? CSubclassWnd::WindowProc(currentEvent) : false;
}

CSubclassWnd* FirstHookOf(const QWidget* window)
{
    const auto found = Map().find(window);
    return found == Map().end() ? nullptr : found->second->first;
}

}  // namespace analyzer
