#pragma once
// COption: one user setting shown in the property lists, with its stored
// name, caption, kind and value. It loads itself when made and saves itself
// when destroyed.
#include <cstdint>
#include <string>
#include <vector>

#include "analyzer/options/options_environment.h"

namespace analyzer {

struct OptionDefinition {
    int id;
    int group;
    const char* registryName;
    int caption;                 // string id
    unsigned connectionTypes;
    unsigned kind;
    std::int32_t defaultValue;   // integer options
    const char* defaultText;     // text-valued options
    std::vector<int> choices;    // string ids of choices 0, 1, 2, ...
};

class COption {
public:
    COption(const OptionDefinition& definition, const OptionsEnvironment& environment);
    virtual ~COption();
    COption(const COption&) = delete;
    COption& operator=(const COption&) = delete;

    virtual void SetValue(std::int32_t value);
    virtual std::string GetCaption() const;
    virtual std::string GetValueText();
    virtual void GetChoices(std::vector<std::string>& list);
    virtual void SetValueText(const std::string& text);
    // The string id of choice index: 266 ends the list, 341 marks a choice
    // not offered now. An option without a choice list answers its value.
    virtual int GetChoiceStringId(int index) const;

    std::int32_t GetValue() const { return value_; }
    const std::string& GetText() const { return text_; }
    int GetId() const { return definition_.id; }
    int GetGroup() const { return definition_.group; }
    const char* GetRegistryName() const { return definition_.registryName; }
    unsigned GetConnectionTypes() const { return definition_.connectionTypes; }
    unsigned GetFlags() const { return definition_.kind; }
    bool IsTextValued() const;
    bool HasChoiceList() const;
    bool IsVisible() const { return visible_; }
    bool IsDisabled() const { return disabled_; }
    void SetDisabled(bool disabled) { disabled_ = disabled; }

    void Load();
    void Save() const;

protected:
    const OptionsEnvironment& Environment() const { return environment_; }
    void SetValueDirect(std::int32_t value) { value_ = value; }
    void SetTextDirect(const std::string& text) { text_ = text; }

private:
    const OptionDefinition& definition_;
    const OptionsEnvironment& environment_;
    bool visible_ = true;
    bool disabled_ = false;
    std::int32_t value_;
    std::string text_;
};

}  // namespace analyzer
