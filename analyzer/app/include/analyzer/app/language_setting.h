#pragma once
// The language the analyzer shows its texts in: "Settings"/"Language_DLL",
// the library it names loaded at the start, and the switch the Language
// command makes. Failures are told in message boxes; the program's own
// texts stay in use then.
#include "analyzer/resources/language_library.h"
#include "analyzer/ui/frame/language_chooser.h"
#include "platform/mfc/qt/win_app.h"

#include <string>

namespace analyzer {

class LanguageSetting : public LanguageChooser {
public:
    // programFile: its version decides which libraries fit.
    LanguageSetting(platform::mfc::CWinApp& app, std::string programDir, std::string programFile);

    // The library of the settings; the setting stays as it is when the
    // library cannot be used.
    void LoadLanguageDll();

    std::vector<LanguageChoice> Choices() override;
    std::string Current() override;
    bool Choose(const std::string& file) override;

    LanguageModules& Modules() { return modules_; }

private:
    // Tells why the library could not be used; false unless it is in use.
    bool Report(LanguageModules::Result result, const std::string& file, const std::string& notLoadedText);

    platform::mfc::CWinApp& app_;
    std::string programDir_;
    std::string programFile_;
    LanguageModules modules_;
};

}  // namespace analyzer
