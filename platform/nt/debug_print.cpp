/*
 * Formats each debug print into a fixed buffer and passes it, under one lock, to a replaceable
 * sink that writes to standard error by default.
 */
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/nt/kernel.h"

namespace nt {

namespace {

std::mutex& sinkLock()
{
    static std::mutex lock;
    return lock;
}

DebugPrintSink& currentSink()
{
    static DebugPrintSink sink = [](const std::string& line) { std::fputs(line.c_str(), stderr); };
    return sink;
}

}  // namespace

void DbgPrint(const char* Format, ...)
{
    char text[512];
    va_list args;
    va_start(args, Format);
    // Text longer than 511 characters is cut by vsnprintf.
    std::vsnprintf(text, sizeof text, Format, args);
    va_end(args);
    std::lock_guard lock(sinkLock());
    if (currentSink())
        currentSink()(text);
}

DebugPrintSink SetDebugPrintSink(DebugPrintSink sink)
{
    std::lock_guard lock(sinkLock());
    // The swap hands the previous sink back to the caller, so it can be restored.
    std::swap(currentSink(), sink);
    return sink;
}

}  // namespace nt
