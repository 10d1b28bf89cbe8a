#pragma once
// The link's two trace lists, shown by the debug window: the method trace
// (what the link thread is doing, with the time) and the exchange trace
// (every command and reply). Method lines are kept only while the debug
// window is visible; exchange lines always. Lines are 8-bit Windows-1252
// text, like the controller's bytes they carry. Usable from any thread: the
// window that shows the lines decides on which thread it takes them.
#include "platform/clock/clock.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace dvq::link {

class LinkTrace {
public:
    using Sink = std::function<void(const std::string& line)>;

    explicit LinkTrace(platform::Clock& clock = platform::SystemClock::Instance());

    // The window's receivers, replacing the earlier window's. Returns only
    // when no call of the old receivers is still running.
    void Attach(const void* owner, Sink methodSink, Sink exchangeSink);
    // Detaches owner's receivers, if they are still the ones attached.
    void Detach(const void* owner);
    void SetVisible(bool visible) { visible_ = visible; }
    bool Visible() const { return visible_; }

    // "mm:ss:zzz - " + name, while visible.
    void Method(std::string_view name);
    // The same line whether visible or not.
    void MethodAlways(std::string_view name);
    void Exchange(std::string_view line);

private:
    std::string Stamp() const;

    platform::Clock& clock_;
    std::atomic<bool> visible_{false};
    std::mutex mutex_;
    const void* owner_ = nullptr;
    Sink methodSink_;
    Sink exchangeSink_;
};

}  // namespace dvq::link
