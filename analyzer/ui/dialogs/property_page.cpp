#include "analyzer/ui/dialogs/property_page.h"

#include "platform/mfc/dialogs.h"

#include <string>

namespace analyzer {

std::optional<std::int64_t> ValidateInteger(const QString& text, std::int64_t minimum, std::int64_t maximum)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (ok && value >= minimum && value <= maximum)
        return value;
    platform::mfc::AfxMessageBox("Please enter an integer between " + std::to_string(minimum) + " and " +
                                     std::to_string(maximum) + ".",
                                 platform::mfc::MB_ICONWARNING);
    return std::nullopt;
}

}  // namespace analyzer
