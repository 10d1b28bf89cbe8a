/*
 * Finds the language libraries beside the program and switches the resource module between them.
 * FindLanguageLibraries opens each matching file only long enough to read its language name, keeps
 * those whose build and revision match the program's, and closes it again. LanguageModules::Use
 * opens a library on first use and keeps the handle in loaded_ for reuse. The destructor first
 * resets the resource module and then closes every library it holds.
 */
#include "analyzer/resources/language_library.h"

#include "analyzer/common/resource_module.h"
#include "analyzer/common/string_table.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

namespace analyzer {

namespace {

constexpr int kStrLanguageName = 107;
// String 107 is read into a buffer of 80 characters.
constexpr std::size_t kMaxLanguageName = 79;

// A library counts only when it exports the resource record and that record's format matches this
// program's; otherwise the result is null.
const TrzLanguageResources* ResourcesOf(void* library)
{
    const auto* resources = static_cast<const TrzLanguageResources*>(dlsym(library, TRZ_LANGUAGE_SYMBOL));
    if (resources == nullptr || resources->format != TRZ_LANGUAGE_FORMAT)
        return nullptr;
    return resources;
}

std::string LanguageName(const TrzLanguageResources& resources)
{
    std::string name = ModuleString(resources, kStrLanguageName).value_or("");
    // The name is cut to 79 characters so it fits the 80-character buffer along with its
    // terminating zero.
    if (name.size() > kMaxLanguageName)
        name.resize(kMaxLanguageName);
    return name;
}

}  // namespace

bool IsLanguageFileName(const std::string& name)
{
    // The name must be longer than 7 so that something sits between "lang" and ".so": "lang.so"
    // has exactly 7 characters and is refused, while "langx.so" passes. A slash rules out paths.
    return name.size() > 7 && name.compare(0, 4, "lang") == 0 && name.compare(name.size() - 3, 3, ".so") == 0 &&
           name.find('/') == std::string::npos;
}

std::vector<LanguageChoice> FindLanguageLibraries(const std::string& programDir, const std::string& programFile)
{
    std::vector<LanguageChoice> choices;
    std::string own = LoadProgramString(kStrLanguageName);
    if (own.size() > kMaxLanguageName)
        own.resize(kMaxLanguageName);
    choices.push_back({kProgramResources, own});

    FileVersion program;
    // Without a program version no library can match, so only the program's own entry is returned.
    const bool programHasVersion = GetFileVersion(programFile, program);
    std::vector<std::string> files;
    std::error_code error;
    // The error_code overloads stop a missing or unreadable folder from throwing; the loop then
    // simply finds nothing.
    for (const auto& entry : std::filesystem::directory_iterator(programDir, error)) {
        const std::string name = entry.path().filename().string();
        if (IsLanguageFileName(name) && entry.is_regular_file(error))
            files.push_back(name);
    }
    // Files are sorted before loading, so the returned choices follow file-name order.
    std::sort(files.begin(), files.end());
    for (const std::string& name : files) {
        const std::string path = programDir + "/" + name;
        FileVersion version;
        // Only the low half, build and revision, has to match; major and minor may differ.
        if (!programHasVersion || !GetFileVersion(path, version) || version.ls != program.ls)
            continue;
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            continue;
        if (const TrzLanguageResources* resources = ResourcesOf(library)) {
            const std::string language = LanguageName(*resources);
            // A library that gives no language name is left out.
            if (!language.empty())
                choices.push_back({name, language});
        }
        // The library is closed straight after reading, so its name has to be copied out first,
        // which LanguageName does into a std::string.
        dlclose(library);
    }
    return choices;
}

LanguageModules::~LanguageModules()
{
    // The resource module is cleared before the libraries close, so it never points into one that
    // is gone.
    SetResourceModule(nullptr);
    for (auto& [name, library] : loaded_)
        dlclose(library);
}

LanguageModules::Result LanguageModules::Use(const std::string& fileName)
{
    reason_.clear();
    // The state is reset first, so every failure below leaves the program's own resources in use.
    SetResourceModule(nullptr);
    current_ = kProgramResources;
    if (fileName == kProgramResources)
        return Result::Ok;
    if (!IsLanguageFileName(fileName)) {
        reason_ = "not a language library name";
        return Result::NotLoaded;
    }
    // This is a reference into the map: an unknown name gets a null entry, which dlopen fills on
    // first use and later calls reuse.
    void*& library = loaded_[fileName];
    if (library == nullptr)
        library = dlopen((programDir_ + "/" + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        reason_ = why != nullptr ? why : "not loaded";
        // The null entry is removed so that a later call tries to open the library again.
        loaded_.erase(fileName);
        return Result::NotLoaded;
    }
    const TrzLanguageResources* resources = ResourcesOf(library);
    // An unusable library stays open and remains in loaded_.
    if (resources == nullptr) {
        reason_ = "no language resources of this program in the library";
        return Result::Unusable;
    }
    SetResourceModule(resources);
    current_ = fileName;
    return Result::Ok;
}

}  // namespace analyzer
