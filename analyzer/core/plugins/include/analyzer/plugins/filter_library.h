#pragma once
// One plug-in library loaded by its full path, unloaded with the object.
#include <string>

namespace trz::plugins {

class FilterLibrary {
public:
    FilterLibrary() = default;
    // Loads path; an absolute path, so no search path is ever consulted.
    // When it does not load, error() says why.
    explicit FilterLibrary(const std::string& path);
    ~FilterLibrary();
    FilterLibrary(FilterLibrary&& other) noexcept;
    FilterLibrary& operator=(FilterLibrary&& other) noexcept;
    FilterLibrary(const FilterLibrary&) = delete;
    FilterLibrary& operator=(const FilterLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // The loader's own words on why the library did not load; empty once
    // it did.
    const std::string& error() const { return error_; }
    // The export of that name as a function pointer of type Fn, or nullptr.
    template <class Fn>
    Fn symbol(const char* name) const
    {
        return reinterpret_cast<Fn>(rawSymbol(name));
    }
    void unload();

private:
    void* rawSymbol(const char* name) const;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace trz::plugins
