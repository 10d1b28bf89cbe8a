#pragma once
// Where the option tabs find the values they edit: the application's
// settings, its document limits and flags, the repeated-sending period, the
// colours, and every open document's views, which repaint when colours
// change. All references outlive the option sheet.
#include "analyzer/common/app_colours.h"
#include "analyzer/common/app_state.h"
#include "analyzer/document/trz_doc.h"
#include "platform/mfc/qt/win_app.h"

#include <cstdint>
#include <functional>

namespace analyzer {

struct OptionTargets {
    platform::mfc::CWinApp& profile;
    DocumentFlags& documentFlags;
    SharedAppState& app;
    // "Repeat time", milliseconds.
    std::int32_t& repeatTime;
    AppColours& colours;
    // Every view of every open document gets the hint.
    std::function<void(int hint)> updateAllDocuments;
};

// Writes a flag the way the settings keep it.
inline bool WriteYesNo(platform::mfc::CWinApp& profile, const char* section, const char* entry, bool on)
{
    return profile.WriteProfileString(section, entry, on ? "Yes" : "No");
}

}  // namespace analyzer
