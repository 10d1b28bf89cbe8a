#pragma once
// COptions: every option of the property lists, created (and loaded) in the
// order of the table and saved when destroyed; lookups by option id, and the
// serial settings converted into the port's terms.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "analyzer/options/option.h"
#include "analyzer/options/option_ids.h"
#include "analyzer/options/options_environment.h"

namespace analyzer {

class COptions {
public:
    explicit COptions(OptionsEnvironment environment);
    virtual ~COptions();
    COptions(const COptions&) = delete;
    COptions& operator=(const COptions&) = delete;

    // The option with this id, or null.
    COption* Find(int id) const;

    // By id; an id not in the table gives the neutral answer noted.
    std::int64_t GetFlags(int id) const;          // -1; 4 for id -1
    bool IsDisabled(int id) const;                // true; false for id -1
    std::int32_t GetValue(int id) const;          // -1
    std::string GetCaption(int id) const;         // empty
    std::string GetValueText(int id) const;       // empty
    void GetChoices(int id, std::vector<std::string>& list) const;  // list unchanged
    std::int64_t GetConnectionTypes(int id) const;  // -1
    int GetId(int id) const;                      // -1
    bool IsVisible(int id) const;                 // false
    int GetGroup(int id) const;                   // -1
    void SetValue(int id, std::int32_t value);
    void SetValueText(int id, const std::string& text);
    void SetDisabled(int id, bool disabled);

    // The serial settings in the port's terms; a value out of range gives 0.
    std::uint32_t GetBaudRate() const;  // also tells the user when out of range
    int GetParity() const;              // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int GetDataBits() const;            // 7 or 8
    int GetStopBits() const;            // 0 one, 1 one and a half, 2 two
    int GetDtrControl() const;          // 0 disable, 1 enable, 2 handshake
    int GetRtsControl() const;          // 0 disable, 1 enable, 2 handshake, 3 toggle

    const OptionsEnvironment& Environment() const { return *environment_; }

private:
    // Held apart so that the options' references stay valid.
    std::unique_ptr<OptionsEnvironment> environment_;
    std::vector<std::unique_ptr<COption>> options_;  // in the order of the table
    std::unordered_map<int, COption*> byId_;
};

// The definitions of every option, in table order.
const std::vector<OptionDefinition>& OptionDefinitions();

}  // namespace analyzer
