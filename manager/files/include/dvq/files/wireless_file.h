#pragma once
// The wireless settings file, "c:\dvqwi.ini" in the drive folder. Its
// presence marks a machine set up for wireless sensors, which is what lets a
// technician see the wireless page.
#include <string_view>

namespace dvq::files {

inline constexpr std::string_view kArquivoWireless = "c:\\dvqwi.ini";

// True when the file (or anything by its name) is in the drive folder; false
// also when the drive folder cannot be worked out.
bool ExisteArquivoWireless();

}  // namespace dvq::files
