/*
 * Builds a SystemError status from an error number, with text made of the caller's description, ":
 * " and strerror's message.
 */
#include "platform/settings/status.h"

#include <cstring>

namespace platform::settings {

Status Status::System(int err, std::string_view what)
{
    std::string text(what);
    text += ": ";
    text += std::strerror(err);
    return Status(StatusCode::SystemError, err, std::move(text));
}

}  // namespace platform::settings
