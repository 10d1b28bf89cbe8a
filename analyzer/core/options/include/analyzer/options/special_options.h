#pragma once
// The options whose choices or texts depend on more than their own table:
// the connection type, the data bits, the ports and the plug-in choices.
#include "analyzer/options/option.h"

namespace analyzer {

class COptions;

// "Type": the monitor modes are offered only while their driver is open.
class COptionType : public COption {
public:
    using COption::COption;
    void SetValueText(const std::string& text) override;
    int GetChoiceStringId(int index) const override;
};

// "Data bits": the value is the bit count itself, 7 or 8.
class COptionDataBits : public COption {
public:
    using COption::COption;
    void GetChoices(std::vector<std::string>& list) override;
    void SetValueText(const std::string& text) override;
    int GetChoiceStringId(int index) const override;
};

// "Port" and "Port2": the value is a COM number 1..255, shown as "COMn";
// the choices are the ports that can be opened or watched now.
class COptionPortBase : public COption {
public:
    COptionPortBase(const OptionDefinition& definition, const OptionsEnvironment& environment,
                    const COption& type);
    std::string GetValueText() override;
    void SetValueText(const std::string& text) override;
    int GetChoiceStringId(int index) const override;

protected:
    int Type() const { return type_.GetValue(); }
    void ListTrqmonPorts(std::vector<std::string>& list);

private:
    const COption& type_;
};

class COptionPort : public COptionPortBase {
public:
    using COptionPortBase::COptionPortBase;
    std::string GetCaption() const override;
    void GetChoices(std::vector<std::string>& list) override;
};

class COptionPort2 : public COptionPortBase {
public:
    using COptionPortBase::COptionPortBase;
    std::string GetCaption() const override;
    void GetChoices(std::vector<std::string>& list) override;
};

// "Filter1".."Filter4" and "Inline filter": the value is a plug-in's name
// from the host's list, checked against it once loaded.
class COptionPluginChoice : public COption {
public:
    COptionPluginChoice(const OptionDefinition& definition, const OptionsEnvironment& environment);
    void GetChoices(std::vector<std::string>& list) override;

protected:
    virtual std::vector<std::string> Names() = 0;
    // Called by the final class once Names() can be called.
    void CheckAgainstInstalled();
};

class COptionFilter : public COptionPluginChoice {
public:
    COptionFilter(const OptionDefinition& definition, const OptionsEnvironment& environment, int slot);

protected:
    std::vector<std::string> Names() override;

private:
    int slot_;
};

class CInlineFilter : public COptionPluginChoice {
public:
    CInlineFilter(const OptionDefinition& definition, const OptionsEnvironment& environment);

protected:
    std::vector<std::string> Names() override;
};

}  // namespace analyzer
