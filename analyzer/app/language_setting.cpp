#include "analyzer/app/language_setting.h"

#include "analyzer/common/string_table.h"
#include "platform/mfc/dialogs.h"

namespace analyzer {

namespace {

constexpr const char* kSection = "Settings";
constexpr const char* kEntry = "Language_DLL";
constexpr int kStrCannotUseLanguage = 231;  // "Couldn't use the language file: "
constexpr int kStrErrorLoadingLanguage = 247;

}  // namespace

LanguageSetting::LanguageSetting(platform::mfc::CWinApp& app, std::string programDir, std::string programFile)
    : app_(app), programDir_(programDir), programFile_(std::move(programFile)), modules_(std::move(programDir))
{
}

bool LanguageSetting::Report(LanguageModules::Result result, const std::string& file,
                             const std::string& notLoadedText)
{
    switch (result) {
    case LanguageModules::Result::Ok:
        return true;
    case LanguageModules::Result::NotLoaded:
        platform::mfc::AfxMessageBox(notLoadedText, platform::mfc::MB_ICONWARNING);
        return false;
    case LanguageModules::Result::Unusable:
        platform::mfc::AfxMessageBox(LoadResString(kStrCannotUseLanguage) + "\n" + file + "\n" + modules_.Reason(),
                                     platform::mfc::MB_ICONWARNING);
        return false;
    }
    return false;
}

// The start's message is a fixed text: the string table may be the very
// thing that could not be loaded.
void LanguageSetting::LoadLanguageDll()
{
    const std::string file = Current();
    Report(modules_.Use(file), file, "Error loading language DLL");
}

std::vector<LanguageChoice> LanguageSetting::Choices()
{
    return FindLanguageLibraries(programDir_, programFile_);
}

std::string LanguageSetting::Current()
{
    return app_.GetProfileString(kSection, kEntry, kProgramResources);
}

bool LanguageSetting::Choose(const std::string& file)
{
    const LanguageModules::Result result = modules_.Use(file);
    // The program's own texts are in use again when this fails, so the
    // message is theirs.
    if (!Report(result, file, LoadResString(kStrErrorLoadingLanguage)))
        return false;
    app_.WriteProfileString(kSection, kEntry, file);
    return true;
}

}  // namespace analyzer
