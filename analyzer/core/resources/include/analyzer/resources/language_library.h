#pragma once
// Language libraries: "lang*.so" files in the program's folder that carry
// the analyzer's texts in another language. Only that folder is looked in,
// and only file names of that pattern are loaded.
#include "analyzer/common/module_resources.h"
#include "analyzer/resources/version_info.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace analyzer {

// The settings' name for the program's own resources.
inline constexpr const char* kProgramResources = "EXE";

// "lang" + anything + ".so", a plain file name.
bool IsLanguageFileName(const std::string& name);

struct LanguageChoice {
    std::string fileName;      // kProgramResources for the program's own
    std::string languageName;  // string 107
};

// The program's own language first, then every library of the folder whose
// least significant version half (build and revision) equals the
// program's and that names its language; sorted by file name.
std::vector<LanguageChoice> FindLanguageLibraries(const std::string& programDir, const std::string& programFile);

// The language libraries this program loaded. A library stays loaded until
// the object goes, so that no text handed out before a switch is left
// pointing into a library that is gone.
class LanguageModules {
public:
    enum class Result {
        Ok,
        // The library could not be loaded: the program's own resources are
        // in use.
        NotLoaded,
        // It loaded but carries no resources of this program's format: the
        // program's own resources are in use; reason says why.
        Unusable,
    };

    explicit LanguageModules(std::string programDir) : programDir_(std::move(programDir)) {}
    ~LanguageModules();
    LanguageModules(const LanguageModules&) = delete;
    LanguageModules& operator=(const LanguageModules&) = delete;

    // Makes the named library (or kProgramResources) the resource module.
    Result Use(const std::string& fileName);
    // The file name in use; kProgramResources for the program's own.
    const std::string& Current() const { return current_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string programDir_;
    std::string current_ = kProgramResources;
    std::string reason_;
    std::map<std::string, void*> loaded_;
};

}  // namespace analyzer
