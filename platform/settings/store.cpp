/*
 * Serves a store of keys and typed values kept in two text files, user.reg and machine.reg. They
 * sit in a folder fixed at construction or, for other stores, looked up afresh through
 * ConfigFolder at each call. Every Key call goes through Store::Impl. A read finds the key in the
 * refreshed hive while holding the in-process mutex. A change also takes a lock on the folder
 * across processes, edits a copy of the tree and commits it. Keys are rebuilt from store, hive and
 * path, so each call looks its key up again. Reports about damaged files are queued while the
 * mutex is held and passed to the diagnostics handler only after it is released.
 */
#include "platform/settings/store.h"

#include "atomic_file.h"
#include "hive_file.h"
#include "key_tree.h"
#include "regedit_format.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::settings {

using detail::HiveFile;
using detail::KeyNode;

namespace {

// The default handler prints each report to standard error on a line of its own.
void writeToStderr(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

// Joins the hive's name and the path with a backslash; the empty path of a hive's top key gives
// the hive name alone.
std::string fullName(Hive hive, const std::string& path)
{
    std::string name(detail::HiveName(hive));
    if (!path.empty())
        name += "\\" + path;
    return name;
}

Status keyNotFound(Hive hive, const std::string& path)
{
    return Status::Error(StatusCode::NotFound, "key not found: " + fullName(hive, path));
}

// Words used in TypeMismatch messages, e.g. "value \"x\" is a string, not an integer"; the switch
// returns for all three enumerators, so the final return is reached only for a value outside them.
const char* typeName(ValueType type)
{
    switch (type) {
    case ValueType::String: return "a string";
    case ValueType::Dword: return "an integer";
    case ValueType::Binary: return "binary data";
    }
    return "";
}

// The empty name is the key's default value (written as @ in the file), so messages call it that
// instead of quoting an empty name.
std::string valueLabel(std::string_view name)
{
    return name.empty() ? std::string("default value") : "value \"" + std::string(name) + "\"";
}

}  // namespace

// An advisory lock on the settings folder, held by one writer at a time
// across processes. The folder is made first, with any missing folder above
// it (a fresh account has no ~/.config): two programs' first writes need the
// lock as much as any later one. When it cannot be made, the write that
// follows reports that failure.
class FolderLock {
public:
    // Creates the folders, then opens or creates .lock and blocks in flock until the exclusive
    // lock is held, retrying when a signal interrupts the wait; if open fails, fd_ stays negative
    // and nothing is held.
    explicit FolderLock(const std::string& folder)
    {
        detail::MakeFolders(folder);
        fd_ = ::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    // Closing the descriptor ends the flock lock, so the lock lasts exactly as long as the change
    // that built this object.
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Copying is barred so that a single object closes the descriptor.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// State shared by a Store and every Key made from it; the code here touches the fields after
// fixedFolder only while mutex is held, taken by a Session or by SetDiagnostics.
struct Store::Impl {
    // Set only by the constructor that takes a folder; while empty, the folder is looked up
    // through ConfigFolder at each call.
    std::optional<std::string> fixedFolder;
    std::mutex mutex;
    // The folder that user and machine were made for; hive() compares it with the current folder
    // to notice a change.
    std::string folder;
    std::unique_ptr<HiveFile> user;
    std::unique_ptr<HiveFile> machine;
    Diagnostics diagnostics = writeToStderr;
    std::vector<std::string> pending;  // reports not yet passed on
    // Handed to refresh and commit; it only queues the message, because the handler must not run
    // while mutex is held.
    detail::Report collect = [this](const std::string& message) { pending.push_back(message); };

    // Holds the lock for one call and passes on what the call had to report
    // about damaged files only once the lock is released, so that the
    // program's handler may itself use the store.
    class Session {
    public:
        // Takes mutex for the whole call; std::mutex is not recursive, so one thread must never
        // open a second Session while its first is alive.
        explicit Session(Impl& impl) : impl_(impl), lock_(impl.mutex) {}
        ~Session()
        {
            // The queue is emptied and the handler copied while still locked, so the loop below
            // works on its own copies; a handler that uses the store opens a Session of its own,
            // and that Session delivers whatever its call reported.
            std::vector<std::string> messages;
            messages.swap(impl_.pending);
            Diagnostics sink = impl_.diagnostics;
            lock_.unlock();
            if (sink)
                for (const auto& m : messages)
                    sink(m);
        }
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

    private:
        Impl& impl_;
        std::unique_lock<std::mutex> lock_;
    };

    // Evaluated at every call, so a store without a fixed folder follows changes to the
    // environment between calls.
    std::string currentFolder() const { return fixedFolder ? *fixedFolder : ConfigFolder(); }

    // The hive's file, brought up to date; call within a Session.
    Result<HiveFile*> hive(Hive which)
    {
        // When the folder has changed since the last call, both hive objects are rebuilt for the
        // new folder and the old ones dropped.
        const std::string now = currentFolder();
        if (!user || now != folder) {
            folder = now;
            user = std::make_unique<HiveFile>(Hive::CurrentUser, folder + "/user.reg");
            machine = std::make_unique<HiveFile>(Hive::LocalMachine, folder + "/machine.reg");
        }
        HiveFile* file = which == Hive::CurrentUser ? user.get() : machine.get();
        // Refreshed on every call, which lets one store see another store's writes at its next
        // call (see the store tests); damage met while reading is queued through collect.
        Status status = file->refresh(collect);
        if (!status.ok())
            return status;
        return file;
    }

    // Looks at the key at path. f(const KeyNode&) returns a Result.
    template <class F>
    auto read(Hive which, const std::string& path, F f) -> decltype(f(std::declval<const KeyNode&>()))
    {
        // The path is checked before the lock is taken, so a malformed path fails without reading
        // any file.
        auto names = detail::SplitKeyPath(path);
        if (!names.ok())
            return names.status();
        Session session(*this);
        auto file = hive(which);
        if (!file.ok())
            return file.status();
        // FindKey walks the names from the hive's top key; an empty path gives no names and so the
        // top key itself.
        const KeyNode* node = detail::FindKey((*file)->root(), *names);
        if (!node)
            return keyNotFound(which, path);
        // f runs still under the lock, so it sees one consistent tree; its Result is returned
        // unchanged.
        return f(*node);
    }

    // Changes a copy of the hive through f(KeyNode& root, names) -> Status and
    // writes it; the hive in memory changes only when the write succeeded.
    template <class F>
    Status change(Hive which, const std::string& path, F f)
    {
        auto names = detail::SplitKeyPath(path);
        if (!names.ok())
            return names.status();
        // The in-process mutex comes before the folder lock in every change, so two threads of one
        // store queue on the mutex instead of both waiting on flock.
        Session session(*this);
        // Another program may change the same hive: hold its lock from the
        // re-read to the rename so that neither change is lost.
        FolderLock folderLock(currentFolder());
        auto file = hive(which);
        if (!file.ok())
            return file.status();
        // Copying the whole tree lets f or commit fail part way without changing the hive held in
        // memory.
        KeyNode root = (*file)->root();
        Status status = f(root, *names);
        if (!status.ok())
            return status;
        // Reports that commit makes, such as the .broken copy of a damaged file seen in the tests,
        // also go through collect.
        return (*file)->commit(std::move(root), collect);
    }

    // Changes the value of an existing key.
    template <class F>
    Status changeKey(Hive which, const std::string& path, F f)
    {
        // A key deleted after its Key was made is not found here and the call answers NotFound, as
        // the DeleteKey test shows for a key held open.
        return change(which, path, [&](KeyNode& root, const std::vector<std::string>& names) {
            KeyNode* node = detail::FindKey(root, names);
            if (!node)
                return keyNotFound(which, path);
            return f(*node);
        });
    }
};

// A fixed folder makes this store ignore ConfigFolder; the tests use this to work in a temporary
// folder.
Store::Store(std::string folder) : impl_(std::make_unique<Impl>())
{
    impl_->fixedFolder = std::move(folder);
}

Store::Store() : impl_(std::make_unique<Impl>()) {}

Store::~Store() = default;

// A function-local static, built on first use and shared by the whole program; having no fixed
// folder, it follows ConfigFolder at each call.
Store& Store::Default()
{
    static Store store;
    return store;
}

// Takes no lock: fixedFolder is set only in the constructor and ConfigFolder is looked up afresh.
std::string Store::Folder() const { return impl_->currentFolder(); }

// Changed under mutex so that a Session ending on another thread copies either the old or the new
// handler whole.
void Store::SetDiagnostics(Diagnostics diagnostics)
{
    std::lock_guard lock(impl_->mutex);
    impl_->diagnostics = std::move(diagnostics);
}

// The empty path stands for the hive's top key; nothing is read until the Key is used.
Key Store::Root(Hive hive) { return Key(this, hive, {}); }

Result<Key> Store::Create(Hive hive, std::string_view path) { return Root(hive).Create(path); }

Result<Key> Store::Open(Hive hive, std::string_view path) { return Root(hive).Open(path); }

// Joins with one backslash, e.g. "Software" and "A\B" give "Software\A\B"; when either side is
// empty the other comes back unchanged, so Open("") reopens the same key.
std::string Key::join(std::string_view subPath) const
{
    if (path_.empty())
        return std::string(subPath);
    if (subPath.empty())
        return path_;
    return path_ + "\\" + std::string(subPath);
}

// Works in two steps: a lookup that returns an existing key without the folder lock or a write,
// then, only if the key was missing, a change that adds the missing keys along the path.
Result<Key> Key::Create(std::string_view subPath) const
{
    const std::string path = join(subPath);
    {
        auto names = detail::SplitKeyPath(path);
        if (!names.ok())
            return names.status();
        Store::Impl::Session session(*store_->impl_);
        auto file = store_->impl_->hive(hive_);
        if (!file.ok())
            return file.status();
        // An existing key is opened without rewriting the file.
        if (detail::FindKey((*file)->root(), *names))
            return Key(store_, hive_, path);
    }
    // Keys that already exist on the path are kept and only missing ones added, so a key made by
    // another program between the two steps is not doubled.
    Status status = store_->impl_->change(hive_, path, [](KeyNode& root, const std::vector<std::string>& names) {
        KeyNode* node = &root;
        for (const auto& name : names)
            node = &node->childOrNew(name);
        return Status::Ok();
    });
    if (!status.ok())
        return status;
    return Key(store_, hive_, path);
}

Result<Key> Key::Open(std::string_view subPath) const
{
    const std::string path = join(subPath);
    // The node is ignored: Open only proves the key exists now, and the returned Key finds it
    // again at each later call.
    return store_->impl_->read(hive_, path, [&](const KeyNode&) -> Result<Key> { return Key(store_, hive_, path); });
}

Result<Value> Key::Query(std::string_view name) const
{
    // Names match without regard to case, as the store tests show, and the empty name selects the
    // default value.
    return store_->impl_->read(hive_, path_, [&](const KeyNode& node) -> Result<Value> {
        const auto* v = node.value(name);
        if (!v)
            return Status::Error(StatusCode::NotFound,
                                 valueLabel(name) + " not found in " + fullName(hive_, path_));
        return v->value;
    });
}

namespace {

// Passes a failed lookup through unchanged and returns the value only if it already holds T, never
// converting; e.g. a string "1000" asked for as a dword gives TypeMismatch.
template <class T>
Result<T> typed(const Result<Value>& value, std::string_view name)
{
    if (!value.ok())
        return value.status();
    if (const T* v = std::get_if<T>(&*value))
        return *v;
    // Value(T{}) is built only so that TypeOf can name the wanted type.
    return Status::Error(StatusCode::TypeMismatch,
                         valueLabel(name) + " is " + typeName(TypeOf(*value)) + ", not " +
                             typeName(TypeOf(Value(T{}))));
}

}  // namespace

Result<std::string> Key::QueryString(std::string_view name) const { return typed<std::string>(Query(name), name); }

Result<std::uint32_t> Key::QueryDword(std::string_view name) const { return typed<std::uint32_t>(Query(name), name); }

Result<Bytes> Key::QueryBinary(std::string_view name) const { return typed<Bytes>(Query(name), name); }

// Names and strings are checked before any lock or file work, so anything the file format cannot
// hold is refused without a write; dword and binary values need no check.
Status Key::Set(std::string_view name, const Value& value) const
{
    if (!detail::IsStorableName(name))
        return Status::Error(StatusCode::InvalidName, "a value name cannot hold line breaks or NUL characters");
    if (const auto* text = std::get_if<std::string>(&value); text && !detail::IsStorableString(*text))
        return Status::Error(StatusCode::InvalidValue, "a string value cannot hold line breaks or NUL characters");
    // A value of any type under a name matching without case is replaced, keeping the name's first
    // spelling, per the store tests.
    return store_->impl_->changeKey(hive_, path_, [&](KeyNode& node) {
        node.setValue(name, value);
        return Status::Ok();
    });
}

Status Key::SetString(std::string_view name, std::string_view text) const { return Set(name, Value(std::string(text))); }

Status Key::SetDword(std::string_view name, std::uint32_t number) const { return Set(name, Value(number)); }

Status Key::SetBinary(std::string_view name, const Bytes& bytes) const { return Set(name, Value(bytes)); }

Status Key::DeleteValue(std::string_view name) const
{
    // removeValue tells whether anything was removed, so deleting a missing value fails before
    // commit and the file is not rewritten.
    return store_->impl_->changeKey(hive_, path_, [&](KeyNode& node) {
        if (!node.removeValue(name))
            return Status::Error(StatusCode::NotFound, valueLabel(name) + " not found in " + fullName(hive_, path_));
        return Status::Ok();
    });
}

// Removes the key together with its whole branch by detaching it from its parent; names is taken
// by value so its last entry can be popped off.
Status Key::DeleteKey(std::string_view subPath) const
{
    const std::string path = join(subPath);
    return store_->impl_->change(hive_, path, [&](KeyNode& root, std::vector<std::string> names) {
        // No names means the path reaches the hive's top key, which has no parent to remove it
        // from.
        if (names.empty())
            return Status::Error(StatusCode::InvalidName, "the top key of a hive cannot be deleted");
        // Copied because pop_back destroys the string that back() refers to.
        const std::string last = names.back();
        names.pop_back();
        KeyNode* parent = detail::FindKey(root, names);
        // A missing parent and a missing last key both answer NotFound for the full path.
        if (!parent || !parent->removeChild(last))
            return keyNotFound(hive_, path);
        return Status::Ok();
    });
}

Result<std::vector<std::string>> Key::SubKeyNames() const
{
    // Names come back with the spelling each key was created with, not the spelling used to open
    // it.
    return store_->impl_->read(hive_, path_, [](const KeyNode& node) -> Result<std::vector<std::string>> {
        std::vector<std::string> names;
        for (const auto& c : node.children)
            names.push_back(c.name);
        return names;
    });
}

Result<std::vector<std::string>> Key::ValueNames() const
{
    // Same as SubKeyNames, for the names of the key's values.
    return store_->impl_->read(hive_, path_, [](const KeyNode& node) -> Result<std::vector<std::string>> {
        std::vector<std::string> names;
        for (const auto& v : node.values)
            names.push_back(v.name);
        return names;
    });
}

}  // namespace platform::settings
