/*
 * Reads and writes named integer and text options in one fixed key under the current-user hive of
 * a settings store. Each call opens the key anew. Reads return an empty optional when the key or
 * the value is missing, and writes create the key first and do nothing if that fails.
 */
#include "analyzer/options/settings_options_storage.h"

namespace analyzer {

using platform::settings::Hive;

SettingsOptionsStorage::SettingsOptionsStorage(platform::settings::Store& store) : store_(store) {}

std::optional<std::int32_t> SettingsOptionsStorage::ReadInt(const std::string& name)
{
    const auto key = store_.Open(Hive::CurrentUser, kKeyPath);
    if (!key.ok())
        return std::nullopt;
    const auto value = key->QueryDword(name);
    if (!value.ok())
        return std::nullopt;
    // The stored number is the 32-bit pattern of the value: 0xFFFFFFFF is -1.
    return static_cast<std::int32_t>(*value);
}

std::optional<std::string> SettingsOptionsStorage::ReadString(const std::string& name)
{
    const auto key = store_.Open(Hive::CurrentUser, kKeyPath);
    if (!key.ok())
        return std::nullopt;
    const auto value = key->QueryString(name);
    if (!value.ok())
        return std::nullopt;
    return *value;
}

void SettingsOptionsStorage::WriteInt(const std::string& name, std::int32_t value)
{
    // The cast to an unsigned 32-bit value reverses the one in ReadInt, so any int32 comes back
    // unchanged: -1 is written as 0xFFFFFFFF.
    if (const auto key = store_.Create(Hive::CurrentUser, kKeyPath); key.ok())
        key->SetDword(name, static_cast<std::uint32_t>(value));
}

void SettingsOptionsStorage::WriteString(const std::string& name, const std::string& value)
{
    if (const auto key = store_.Create(Hive::CurrentUser, kKeyPath); key.ok())
        key->SetString(name, value);
}

}  // namespace analyzer
