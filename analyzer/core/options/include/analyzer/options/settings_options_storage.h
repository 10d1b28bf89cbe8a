#pragma once
// The options' values in the settings store: the current user's key
// Software\TRZ\TRZ\Settings. Integers are stored as 32-bit numbers, texts as
// strings; a value of the other type reads as absent.
#include <string>

#include "analyzer/options/options_environment.h"
#include "platform/settings/store.h"

namespace analyzer {

class SettingsOptionsStorage : public OptionsStorage {
public:
    explicit SettingsOptionsStorage(platform::settings::Store& store);

    std::optional<std::int32_t> ReadInt(const std::string& name) override;
    std::optional<std::string> ReadString(const std::string& name) override;
    // A value that cannot be written keeps its old stored value; the option
    // loads that next time, as after a program that ended without saving.
    void WriteInt(const std::string& name, std::int32_t value) override;
    void WriteString(const std::string& name, const std::string& value) override;

    static constexpr const char* kKeyPath = "Software\\TRZ\\TRZ\\Settings";

private:
    platform::settings::Store& store_;
};

}  // namespace analyzer
