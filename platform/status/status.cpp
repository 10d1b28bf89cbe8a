/*
 * Builds Status values from errno numbers, resolver errors and peer-close cases, and turns any
 * Status into text. FromErrno gives zero, EBUSY, EBADF, EINVAL and ETIMEDOUT their own codes and
 * keeps the errno number in each result that has one. StatusText joins the caller's message and
 * the system text of that errno as "message: system text", or returns whichever of the two is
 * present.
 */
#include "platform/status/status.h"

#include <cstring>
#include <netdb.h>

namespace platform {

Status Status::FromErrno(int systemError)
{
    // Every errno outside these cases becomes SystemError and keeps its number, so StatusText can
    // still show the system text for it.
    switch (systemError) {
    case 0:
        return {};
    case EBUSY:
        return {StatusCode::Busy, EBUSY};
    case EBADF:
        return {StatusCode::NotOpen, EBADF};
    case EINVAL:
        return {StatusCode::InvalidArgument, EINVAL};
    case ETIMEDOUT:
        return {StatusCode::TimedOut, ETIMEDOUT};
    default:
        return {StatusCode::SystemError, systemError};
    }
}

Status Status::NotSupportedBy(int systemError)
{
    return {StatusCode::NotSupported, systemError};
}

Status Status::PeerClosed()
{
    return Error(StatusCode::Closed, "Connection closed by peer");
}

Status Status::PeerReset(int systemError)
{
    return {StatusCode::Closed, systemError};
}

Status Status::FromResolver(int resolverError)
{
    // EAI_SYSTEM means the real cause is in errno, so it is mapped like any errno; other resolver
    // codes carry only the gai_strerror text as a message.
    if (resolverError == EAI_SYSTEM)
        return FromErrno(errno);
    return Error(StatusCode::SystemError, gai_strerror(resolverError));
}

Status Status::System(int systemError, std::string_view what)
{
    return {StatusCode::SystemError, systemError, std::string(what)};
}

std::string StatusText(const Status& status)
{
    // Without an errno there is no system text, so the message alone is the result, which is an
    // empty string for Ok.
    if (status.systemError() == 0)
        return status.message();
    char buffer[256];
    // GNU strerror_r: returns the text, in buffer or a static string.
    const char* system = ::strerror_r(status.systemError(), buffer, sizeof buffer);
    if (status.message().empty())
        return system;
    // Example: System(EACCES, "cannot rename /a/b") gives "cannot rename /a/b: Permission denied".
    return status.message() + ": " + system;
}

}  // namespace platform
