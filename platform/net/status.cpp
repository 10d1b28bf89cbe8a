/*
 * Builds the Status values the socket code returns: Closed for a peer that went away, a timeout
 * for ETIMEDOUT, and a failure carrying the system or resolver text for anything else.
 */
#include "platform/net/status.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>

namespace platform::net {

Status Status::TimedOut()
{
    return Status(Code::TimedOut, ETIMEDOUT, std::strerror(ETIMEDOUT));
}

Status Status::PeerClosed()
{
    return Status(Code::Closed, 0, "Connection closed by peer");
}

Status Status::PeerReset(int systemError)
{
    return Status(Code::Closed, systemError, std::strerror(systemError));
}

Status Status::FromErrno(int systemError)
{
    if (systemError == ETIMEDOUT)
        return TimedOut();
    return Status(Code::Failed, systemError, std::strerror(systemError));
}

Status Status::FromResolver(int resolverError)
{
    // EAI_SYSTEM means the real cause is in errno, so it is turned into a system status.
    if (resolverError == EAI_SYSTEM)
        return FromErrno(errno);
    return Status(Code::Failed, 0, gai_strerror(resolverError));
}

}  // namespace platform::net
