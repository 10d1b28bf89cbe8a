#pragma once
// The in-memory form of one hive: a tree of keys, each with its values. Names
// are found without regard to case and kept with the case they were first
// written with, as the programs expect of their settings.
#include "platform/settings/store.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::settings::detail {

struct NamedValue {
    std::string name;  // empty for the default value
    Value value;
};

struct KeyNode {
    std::string name;
    std::vector<KeyNode> children;  // in the order they were created
    std::vector<NamedValue> values;

    KeyNode* child(std::string_view name);
    const KeyNode* child(std::string_view name) const;
    // The child of that name, created with this spelling when missing.
    KeyNode& childOrNew(std::string_view name);
    bool removeChild(std::string_view name);

    const NamedValue* value(std::string_view name) const;
    void setValue(std::string_view name, Value value);
    bool removeValue(std::string_view name);
};

bool SameName(std::string_view a, std::string_view b);

// The deepest a key may lie below its hive, as in the registry. The tree and
// its file are walked recursively, so a hand-edited file must not nest keys
// without end.
constexpr std::size_t kMaxKeyDepth = 512;

// Splits a backslash path into key names; empty for the key itself.
// Fails on an empty name inside the path, on names the file cannot hold and
// on a path deeper than kMaxKeyDepth.
Result<std::vector<std::string>> SplitKeyPath(std::string_view path);

// A key or value name that one line of the file can hold.
bool IsStorableName(std::string_view name);
// A string value that one line of the file can hold.
bool IsStorableString(std::string_view text);

const KeyNode* FindKey(const KeyNode& root, const std::vector<std::string>& names);
KeyNode* FindKey(KeyNode& root, const std::vector<std::string>& names);

}  // namespace platform::settings::detail
