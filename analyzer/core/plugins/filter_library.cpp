/*
 * Wraps one dlopen handle: it loads by absolute path in the constructor, keeps the loader's
 * message on failure, and closes the handle on destruction, move assignment or unload.
 */
#include "analyzer/plugins/filter_library.h"

#include <dlfcn.h>

#include <utility>

namespace trz::plugins {

FilterLibrary::FilterLibrary(const std::string& path)
{
    if (path.empty() || path.front() != '/') {
        error_ = "not an absolute path: " + path;
        return;
    }
    // RTLD_NOW resolves every reference at load, so a library with missing dependencies fails here
    // rather than at a later call; RTLD_LOCAL keeps its symbols from other libraries.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // dlerror() is per thread and cleared by reading it: read it once.
        const char* text = dlerror();
        error_ = text != nullptr ? text : "cannot be loaded: " + path;
    }
}

FilterLibrary::~FilterLibrary() { unload(); }

// The source is left empty, so only one object ever closes the handle.
FilterLibrary::FilterLibrary(FilterLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_))
{
}

FilterLibrary& FilterLibrary::operator=(FilterLibrary&& other) noexcept
{
    if (this != &other) {
        unload();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

void FilterLibrary::unload()
{
    if (handle_ != nullptr)
        dlclose(handle_);
    handle_ = nullptr;
}

void* FilterLibrary::rawSymbol(const char* name) const
{
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

}  // namespace trz::plugins
