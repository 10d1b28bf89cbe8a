#include "analyzer/options/option.h"

#include "analyzer/options/option_ids.h"
#include "analyzer/common/string_table.h"

namespace analyzer {

COption::COption(const OptionDefinition& definition, const OptionsEnvironment& environment)
    : definition_(definition),
      environment_(environment),
      value_(definition.defaultValue),
      text_(definition.defaultText ? definition.defaultText : "")
{
    Load();
}

COption::~COption()
{
    Save();
}

bool COption::IsTextValued() const
{
    return (definition_.kind & KIND_TEXT_VALUED) != 0;
}

bool COption::HasChoiceList() const
{
    return (definition_.kind & KIND_CHOICE) != 0;
}

void COption::SetValue(std::int32_t value)
{
    if (!IsTextValued())
        value_ = value;
}

std::string COption::GetCaption() const
{
    return LoadResString(definition_.caption);
}

std::string COption::GetValueText()
{
    if (IsTextValued())
        return text_;
    return LoadResString(GetChoiceStringId(value_));
}

void COption::GetChoices(std::vector<std::string>& list)
{
    list.clear();
    // Only a choice list ends: without one the id would never reach the end.
    if (IsTextValued() || !HasChoiceList())
        return;
    for (int index = 0;; ++index) {
        const int id = GetChoiceStringId(index);
        if (id == ids::kChoiceListEnd)
            break;
        if (id != ids::kChoiceNotOffered)
            list.push_back(LoadResString(id));
    }
}

void COption::SetValueText(const std::string& text)
{
    if (IsTextValued()) {
        text_ = text;
        return;
    }
    if (!HasChoiceList())
        return;
    // Only offered choices are matched: an entry not offered now carries a
    // placeholder text that must never select it.
    for (int index = 0;; ++index) {
        const int id = GetChoiceStringId(index);
        if (id == ids::kChoiceListEnd)
            break;
        if (id != ids::kChoiceNotOffered && LoadResString(id) == text)
            value_ = index;
    }
}

int COption::GetChoiceStringId(int index) const
{
    if (!HasChoiceList())
        return value_;
    if (index < 0 || static_cast<std::size_t>(index) >= definition_.choices.size())
        return ids::kChoiceListEnd;
    return definition_.choices[static_cast<std::size_t>(index)];
}

void COption::Load()
{
    OptionsStorage* storage = environment_.storage;
    if (!storage)
        return;
    if (IsTextValued()) {
        const auto stored = storage->ReadString(definition_.registryName);
        if (stored && !stored->empty())
            text_ = *stored;
    } else {
        // -1 is what an absent value reads as, so it never replaces the
        // default. Other values are taken as they are; the conversions judge
        // their range.
        const auto stored = storage->ReadInt(definition_.registryName);
        if (stored && *stored != -1)
            value_ = *stored;
    }
}

void COption::Save() const
{
    OptionsStorage* storage = environment_.storage;
    if (!storage)
        return;
    if (IsTextValued())
        storage->WriteString(definition_.registryName, text_);
    else
        storage->WriteInt(definition_.registryName, value_);
}

}  // namespace analyzer
