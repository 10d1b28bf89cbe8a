/*
 * Passes trace lines to two callbacks that one owner attaches at a time. Method lines get a
 * wall-clock stamp, and Method lets them through only while visible_ is set. Exchange lines go out
 * without a stamp. One mutex guards the owner and both sinks, so attaching, detaching and writing
 * can happen on different threads.
 */
#include "dvq/transport/link_trace.h"

#include "platform/text/date_time_text.h"

namespace dvq::link {

LinkTrace::LinkTrace(platform::Clock& clock) : clock_(clock) {}

void LinkTrace::Attach(const void* owner, Sink methodSink, Sink exchangeSink)
{
    std::lock_guard lock(mutex_);
    owner_ = owner;
    methodSink_ = std::move(methodSink);
    exchangeSink_ = std::move(exchangeSink);
}

void LinkTrace::Detach(const void* owner)
{
    std::lock_guard lock(mutex_);
    // A Detach from anyone but the current owner is ignored, so an owner that was replaced cannot
    // remove the sinks of the owner that came after it.
    if (owner_ != owner)
        return;
    owner_ = nullptr;
    methodSink_ = nullptr;
    exchangeSink_ = nullptr;
}

std::string LinkTrace::Stamp() const
{
    const auto local = platform::text::LocalDateTime(clock_.WallNow());
    return platform::text::FormatDateTime("nn:ss:zzz", local) + " - ";
}

void LinkTrace::Method(std::string_view name)
{
    if (visible_)
        MethodAlways(name);
}

void LinkTrace::MethodAlways(std::string_view name)
{
    // The stamp is built before the lock is taken, so reading the clock and formatting the text
    // are not done while holding the mutex.
    const std::string line = Stamp() + std::string(name);
    std::lock_guard lock(mutex_);
    if (methodSink_)
        methodSink_(line);
}

void LinkTrace::Exchange(std::string_view line)
{
    std::lock_guard lock(mutex_);
    if (exchangeSink_)
        exchangeSink_(std::string(line));
}

}  // namespace dvq::link
