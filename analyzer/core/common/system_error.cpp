#include "analyzer/common/string_table.h"
#include "analyzer/common/text_functions.h"

#include <cstdio>
#include <cstring>

namespace analyzer {

std::string SystemErrorText(std::uint32_t code)
{
    // strerrordesc_np answers null for a number without a text, where
    // strerror would invent one.
    const char* description = code <= 0x7FFFFFFFu ? strerrordesc_np(static_cast<int>(code)) : nullptr;
    if (description) {
        std::string text(description);
        const auto end = text.find_first_of("\r\n");
        if (end != std::string::npos)
            text.erase(end);
        return text;
    }
    // The format comes from the string table, which holds exactly one %08x
    // and one %d in every language.
    const std::string format = LoadResString(ids::kUnknownError);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format.c_str(), code, static_cast<int>(code & 0xFFFFu));
    return buffer;
}

}  // namespace analyzer
