/*
 * Maps errno values to Status codes: 0 gives a default Status, EBUSY, EINVAL and EBADF get their
 * own codes, and any other value becomes SystemError with the number kept. StatusText turns that
 * stored number into text with strerror_r.
 */
#include "platform/serial/status.h"

#include <cerrno>
#include <cstring>

namespace platform::serial {

Status Status::fromErrno(int error)
{
    switch (error) {
    case 0:
        return {};
    case EBUSY:
        return busy();
    case EINVAL:
        return {Code::InvalidArgument, EINVAL};
    case EBADF:
        return notOpen();
    default:
        return {Code::SystemError, error};
    }
}

// Keeps the caller's errno, so StatusText can still name the reason.
Status Status::notSupportedBy(int error)
{
    return {Code::NotSupported, error};
}

Status Status::busy()
{
    return {Code::Busy, EBUSY};
}

Status Status::notOpen()
{
    return {Code::NotOpen, EBADF};
}

Status Status::invalidArgument()
{
    return {Code::InvalidArgument, EINVAL};
}

std::string StatusText(const Status& status)
{
    char buffer[256];
    // GNU strerror_r: returns the text, in buffer or a static string.
    return ::strerror_r(status.error, buffer, sizeof buffer);
}

}  // namespace platform::serial
