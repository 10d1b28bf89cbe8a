/*
 * Looks up, adds and removes keys and values in one hive's in-memory tree, and splits and checks
 * backslash key paths. Every lookup goes through SameName, which folds only ASCII letters, and
 * searches the children or values vector from the front. A found entry keeps its first spelling,
 * and a new one is appended, so creation order is kept. SplitKeyPath turns a path into checked
 * names, and FindKey walks those names down from the root.
 */
#include "key_tree.h"

#include <algorithm>

namespace platform::settings::detail {

namespace {

// Case is folded for ASCII letters only; other characters match exactly.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A NUL, LF or CR would break the one-entry-per-line file form, so names and strings holding any
// of them are refused.
bool hasControlCharacter(std::string_view s)
{
    return std::any_of(s.begin(), s.end(), [](char c) { return c == '\0' || c == '\n' || c == '\r'; });
}

}  // namespace

bool SameName(std::string_view a, std::string_view b)
{
    // Folding changes no lengths, so sizes that differ can never match; "Font" matches "FONT", but
    // non-ASCII bytes must be equal.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

KeyNode* KeyNode::child(std::string_view wanted)
{
    for (auto& c : children)
        if (SameName(c.name, wanted))
            return &c;
    return nullptr;
}

const KeyNode* KeyNode::child(std::string_view wanted) const
{
    // The non-const search only reads, so the const overload reuses it instead of repeating the
    // loop.
    return const_cast<KeyNode*>(this)->child(wanted);
}

KeyNode& KeyNode::childOrNew(std::string_view wanted)
{
    if (KeyNode* c = child(wanted))
        return *c;
    // Appending keeps creation order and stores the caller's spelling; push_back may reallocate,
    // so earlier pointers into this node's children no longer hold.
    children.push_back(KeyNode{std::string(wanted), {}, {}});
    return children.back();
}

bool KeyNode::removeChild(std::string_view wanted)
{
    auto it = std::find_if(children.begin(), children.end(),
                           [&](const KeyNode& c) { return SameName(c.name, wanted); });
    if (it == children.end())
        return false;
    children.erase(it);
    return true;
}

const NamedValue* KeyNode::value(std::string_view wanted) const
{
    for (const auto& v : values)
        if (SameName(v.name, wanted))
            return &v;
    return nullptr;
}

void KeyNode::setValue(std::string_view wanted, Value newValue)
{
    // An existing name keeps its place and first spelling and only gets the new data; only an
    // unseen name is appended.
    for (auto& v : values)
        if (SameName(v.name, wanted)) {
            v.value = std::move(newValue);
            return;
        }
    values.push_back(NamedValue{std::string(wanted), std::move(newValue)});
}

bool KeyNode::removeValue(std::string_view wanted)
{
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const NamedValue& v) { return SameName(v.name, wanted); });
    if (it == values.end())
        return false;
    values.erase(it);
    return true;
}

bool IsStorableName(std::string_view name) { return !hasControlCharacter(name); }

bool IsStorableString(std::string_view text) { return !hasControlCharacter(text); }

Result<std::vector<std::string>> SplitKeyPath(std::string_view path)
{
    std::vector<std::string> names;
    // An empty path gives no names, which stands for the key itself; FindKey then returns the
    // root.
    if (path.empty())
        return names;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('\\', start);
        // With npos the rest of the path is taken; "A\\B" yields "A", then "B", while "A\\\\B" or
        // a trailing backslash yields an empty name and InvalidName.
        const std::string_view name = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (name.empty() || !IsStorableName(name))
            return Status::Error(StatusCode::InvalidName, "invalid key path \"" + std::string(path) + "\"");
        // The check comes before the push, so a path of kMaxKeyDepth names passes and one more
        // fails.
        if (names.size() == kMaxKeyDepth)
            return Status::Error(StatusCode::InvalidName, "key path deeper than " + std::to_string(kMaxKeyDepth) + " keys");
        names.emplace_back(name);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return names;
}

const KeyNode* FindKey(const KeyNode& root, const std::vector<std::string>& names)
{
    const KeyNode* node = &root;
    for (const auto& name : names) {
        node = node->child(name);
        if (!node)
            return nullptr;
    }
    return node;
}

KeyNode* FindKey(KeyNode& root, const std::vector<std::string>& names)
{
    // Shares the const walk; the cast returns a pointer into the caller's non-const tree.
    return const_cast<KeyNode*>(FindKey(static_cast<const KeyNode&>(root), names));
}

}  // namespace platform::settings::detail
