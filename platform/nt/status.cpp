/*
 * Turns an NTSTATUS into text for messages. It searches a fixed table of known codes for the
 * symbolic name, and prints any other code in hex.
 */
#include "platform/nt/status.h"

#include <cstdio>

namespace nt {

namespace {

struct NamedStatus {
    NTSTATUS status;
    const char* name;
};

// The search is linear and the first match wins, so the order of entries does not matter.
constexpr NamedStatus kStatusNames[] = {
    {STATUS_SUCCESS, "STATUS_SUCCESS"},
    {STATUS_TIMEOUT, "STATUS_TIMEOUT"},
    {STATUS_PENDING, "STATUS_PENDING"},
    {STATUS_INVALID_PARAMETER, "STATUS_INVALID_PARAMETER"},
    {STATUS_NO_SUCH_DEVICE, "STATUS_NO_SUCH_DEVICE"},
    {STATUS_INVALID_DEVICE_REQUEST, "STATUS_INVALID_DEVICE_REQUEST"},
    {STATUS_MORE_PROCESSING_REQUIRED, "STATUS_MORE_PROCESSING_REQUIRED"},
    {STATUS_ACCESS_DENIED, "STATUS_ACCESS_DENIED"},
    {STATUS_BUFFER_TOO_SMALL, "STATUS_BUFFER_TOO_SMALL"},
    {STATUS_OBJECT_NAME_NOT_FOUND, "STATUS_OBJECT_NAME_NOT_FOUND"},
    {STATUS_OBJECT_NAME_COLLISION, "STATUS_OBJECT_NAME_COLLISION"},
    {STATUS_INSUFFICIENT_RESOURCES, "STATUS_INSUFFICIENT_RESOURCES"},
    {STATUS_NOT_SUPPORTED, "STATUS_NOT_SUPPORTED"},
    {STATUS_CANCELLED, "STATUS_CANCELLED"},
    {STATUS_PIPE_BROKEN, "STATUS_PIPE_BROKEN"},
    {STATUS_IO_DEVICE_ERROR, "STATUS_IO_DEVICE_ERROR"},
};

}  // namespace

std::string StatusName(NTSTATUS status)
{
    for (const auto& entry : kStatusNames)
        if (entry.status == status)
            return entry.name;
    // "0x" plus eight hex digits plus the terminator needs 11 bytes, within 16.
    char text[16];
    // The cast to unsigned prints a negative code as its bit pattern rather than with a minus
    // sign.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
    return text;
}

}  // namespace nt
