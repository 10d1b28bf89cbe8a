#pragma once
// The messages the workspace readers and writer show, in one place.
#include "analyzer/common/string_table.h"
#include "analyzer/common/text_functions.h"
#include "platform/status/status.h"

#include <string>

namespace analyzer::workspace_texts {

// The system's text for the error behind status; the status's own words
// when no system error stands behind it.
inline std::string SystemText(const platform::Status& status)
{
    return status.systemError() ? SystemErrorText(static_cast<std::uint32_t>(status.systemError()))
                                : platform::StatusText(status);
}

// "Could not read file", the path in double quotes, a line feed and why.
inline std::string CouldNotRead(const std::string& path, const std::string& why)
{
    constexpr int kStrCouldNotRead = 251;
    return LoadResString(kStrCouldNotRead) + " \"" + path + "\"\n" + why;
}

inline std::string Cancelled() { return "Reading was cancelled."; }

}  // namespace analyzer::workspace_texts
