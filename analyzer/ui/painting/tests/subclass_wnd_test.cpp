/*
 * Tests hooks derived from CSubclassWnd that chain onto a QWidget. Each test builds a Window that
 * records the value of every ValueEvent it handles, and attaches one or more RecordingHook objects
 * with Hook. It then sends an event synchronously and checks three things: the order the hooks saw
 * it in, the value that reached the window, and what FirstHookOf returns. Hook(nullptr) detaches a
 * hook, and calling Hook with another widget moves it there. Each hook appends its name to a
 * shared log and adds its own amount to the event value before Default passes the event on.
 */
#include "analyzer/ui/painting/subclass_wnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace analyzer;

namespace {

// An event that carries a value a hook may change on its way down.
class ValueEvent : public QEvent {
public:
    static QEvent::Type Kind()
    {
        // The function-local static registers the type only once, so every ValueEvent and every
        // type comparison share one id; calling registerEventType on each use would hand out a new
        // id each time.
        static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
        return kind;
    }
    ValueEvent() : QEvent(Kind()) {}
    int value = 0;
};

// The window's own handling: records what reached it.
class Window : public QWidget {
public:
    std::vector<int> seen;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == ValueEvent::Kind()) {
            seen.push_back(static_cast<ValueEvent*>(event)->value);
            return true;
        }
        return QWidget::event(event);
    }
};

// Acts only on ValueEvent and hands every other event to the base WindowProc untouched, so the
// window's ordinary handling keeps working under the hook.
class RecordingHook : public CSubclassWnd {
public:
    RecordingHook(std::string name, std::vector<std::string>& log, int add = 0)
        : name_(std::move(name)), log_(log), add_(add)
    {
    }

    bool WindowProc(QEvent* event) override
    {
        if (event->type() != ValueEvent::Kind())
            return CSubclassWnd::WindowProc(event);
        log_.push_back(name_);
        static_cast<ValueEvent*>(event)->value += add_;
        // Default carries the already changed event on to the next older hook, or to the window
        // when none is left.
        return Default();
    }

private:
    std::string name_;
    // Held by reference, so the log must outlive the hook; each test declares it before its hooks.
    std::vector<std::string>& log_;
    int add_;
};

void Send(QWidget& window, int value = 0)
{
    ValueEvent event;
    event.value = value;
    QCoreApplication::sendEvent(&window, &event);
}

}  // namespace

TEST(SubclassWnd, NewestHookSeesEachEventFirstAndTheWindowLast)
{
    Window window;
    std::vector<std::string> log;
    RecordingHook older("older", log), newer("newer", log);
    older.Hook(&window);
    newer.Hook(&window);

    Send(window);

    EXPECT_EQ(log, (std::vector<std::string>{"newer", "older"}));
    EXPECT_EQ(window.seen.size(), 1u) << "the window's own handling runs exactly once";
    EXPECT_EQ(FirstHookOf(&window), &newer);
}

TEST(SubclassWnd, UnhookingInAnyOrderKeepsTheRestWorkingAndTheLastGivesTheWindowBack)
{
    Window window;
    std::vector<std::string> log;
    RecordingHook older("older", log), newer("newer", log);
    older.Hook(&window);
    newer.Hook(&window);

    older.Hook(nullptr);
    Send(window);
    EXPECT_EQ(log, (std::vector<std::string>{"newer"}));
    EXPECT_EQ(FirstHookOf(&window), &newer);

    newer.Hook(nullptr);
    log.clear();
    Send(window);
    EXPECT_TRUE(log.empty());
    // One entry from each Send: the second event went straight to the window with no hook left in
    // between.
    EXPECT_EQ(window.seen.size(), 2u);
    EXPECT_EQ(FirstHookOf(&window), nullptr);
}

TEST(SubclassWnd, UnhookingTheNewestLeavesTheOlderFirst)
{
    Window window;
    std::vector<std::string> log;
    RecordingHook a("a", log), b("b", log), c("c", log);
    a.Hook(&window);
    b.Hook(&window);
    c.Hook(&window);
    // This removes a hook from the middle of the chain before the newest one goes, so the walk
    // from newest to oldest must skip the gap.
    b.Hook(nullptr);
    c.Hook(nullptr);
    Send(window);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST(SubclassWnd, ADestroyedWindowLeavesNoHookBehind)
{
    std::vector<std::string> log;
    RecordingHook first("first", log), second("second", log);
    auto window = std::make_unique<Window>();
    const QWidget* address = window.get();
    first.Hook(window.get());
    second.Hook(window.get());

    window.reset();

    EXPECT_EQ(FirstHookOf(address), nullptr);
    EXPECT_FALSE(first.IsHooked());
    EXPECT_FALSE(second.IsHooked());
}

TEST(SubclassWnd, DefaultPassesOnWhatAHandlerChanged)
{
    Window window;
    std::vector<std::string> log;
    RecordingHook lower("lower", log, 10), upper("upper", log, 1);
    lower.Hook(&window);
    upper.Hook(&window);

    Send(window, 100);

    ASSERT_EQ(window.seen.size(), 1u);
    // The newest hook (upper) runs first and then lower: 100 + 1 + 10 = 111, and only the window
    // records the value.
    EXPECT_EQ(window.seen[0], 111);
}

TEST(SubclassWnd, AHookMovedToAnotherWindowLeavesTheFirst)
{
    Window one, two;
    std::vector<std::string> log;
    RecordingHook hook("hook", log);
    hook.Hook(&one);
    // Hooking to a second window detaches from the first without a Hook(nullptr) in between.
    hook.Hook(&two);
    EXPECT_EQ(FirstHookOf(&one), nullptr);
    EXPECT_EQ(FirstHookOf(&two), &hook);
    Send(one);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(one.seen.size(), 1u);
}
