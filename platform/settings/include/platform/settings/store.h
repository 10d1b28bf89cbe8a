#pragma once
// The settings store that takes the place of the registry: two hives (the
// current user's and the machine's), keys with backslash paths, and typed
// values (string, 32-bit integer, binary). Each hive is one text file in the
// REGEDIT4 syntax, "user.reg" and "machine.reg" in the configuration folder.
//
// Every change is written through at once (temporary file, fsync, rename), so
// a failed write leaves the old file whole and the call reports it (the
// temporary file is "<hive file>.<process id>.tmp" in the same folder). A file
// that changed on disk since it was last read is read again before the next
// call, so two programs see each other's changes. One store object may be
// used from any thread.
#include "platform/settings/folders.h"
#include "platform/status/status.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::settings {

enum class Hive { CurrentUser, LocalMachine };

enum class ValueType { String, Dword, Binary };

using Bytes = std::vector<std::uint8_t>;
// The alternative's index is the ValueType.
using Value = std::variant<std::string, std::uint32_t, Bytes>;

inline ValueType TypeOf(const Value& v) { return static_cast<ValueType>(v.index()); }

class Store;

// An open key: a place in one hive, not a copy of its contents. Every call
// goes to the store, so a key that was deleted meanwhile answers NotFound.
// A key is valid while its store lives.
class Key {
public:
    Hive hive() const { return hive_; }
    const std::string& path() const { return path_; }  // empty for the hive itself

    // Creates the missing keys of subPath (backslash-separated) below this one.
    Result<Key> Create(std::string_view subPath) const;
    // Fails with NotFound when a key of subPath is missing.
    Result<Key> Open(std::string_view subPath) const;

    // The empty name stands for the key's default value.
    Result<Value> Query(std::string_view name) const;
    // A value of another type answers TypeMismatch; nothing is converted.
    Result<std::string> QueryString(std::string_view name) const;
    Result<std::uint32_t> QueryDword(std::string_view name) const;
    Result<Bytes> QueryBinary(std::string_view name) const;

    Status Set(std::string_view name, const Value& value) const;
    Status SetString(std::string_view name, std::string_view text) const;
    Status SetDword(std::string_view name, std::uint32_t number) const;
    Status SetBinary(std::string_view name, const Bytes& bytes) const;

    Status DeleteValue(std::string_view name) const;
    // Deletes the key subPath below this one with all its subkeys.
    Status DeleteKey(std::string_view subPath) const;

    // Names with the case they were first written with, in creation order.
    Result<std::vector<std::string>> SubKeyNames() const;
    Result<std::vector<std::string>> ValueNames() const;

private:
    friend class Store;
    Key(Store* store, Hive hive, std::string path) : store_(store), hive_(hive), path_(std::move(path)) {}

    std::string join(std::string_view subPath) const;

    Store* store_;
    Hive hive_;
    std::string path_;
};

class Store {
public:
    // Receives one line of text about a damaged file and what became of it.
    using Diagnostics = std::function<void(const std::string& message)>;

    // A store in a fixed folder.
    explicit Store(std::string folder);
    // A store that follows ConfigFolder() at every call.
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The one store of the process, shared by the programs and their plug-ins.
    static Store& Default();

    // The folder in use now.
    std::string Folder() const;

    // The hive's top key; it always exists.
    Key Root(Hive hive);
    Result<Key> Create(Hive hive, std::string_view path);
    Result<Key> Open(Hive hive, std::string_view path);

    // Replaces where reports about damaged files go; the default is stderr.
    // An empty function silences them. The handler runs on the thread of the
    // call that met the damage, after the store's lock is released, so it
    // may use the store itself.
    void SetDiagnostics(Diagnostics diagnostics);

private:
    friend class Key;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::settings
