/*
 * Implements the options with their own text conversions or choice lists: the connection type,
 * data bits, COM ports and plug-in filter names. Port and plug-in lists are built from the
 * environment's port probe and filter source, and a list stays empty when that source is null. The
 * connection type decides which ports the port options offer, and setting the type by text reports
 * the new value through the environment's typeChosen callback.
 */
#include "analyzer/options/special_options.h"

#include <algorithm>
#include <cstdio>

#include "analyzer/common/string_table.h"

namespace analyzer {
namespace {

// Ordinary ports run from COM1 to COM255, and the trzmon driver is probed only on ports 1 to 32.
constexpr int kFirstCom = 1;
constexpr int kLastCom = 255;
constexpr int kTrzmonPorts = 32;

std::string ComName(int n)
{
    // 16 bytes hold "COM" plus the longest number printed for 1 to 255.
    char name[16];
    std::snprintf(name, sizeof name, "COM%u", static_cast<unsigned>(n));
    return name;
}

}  // namespace

// ---- COptionType

void COptionType::SetValueText(const std::string& text)
{
    COption::SetValueText(text);
    // The base class has already stored the value, so the callback receives the new type from
    // GetValue().
    if (Environment().typeChosen)
        Environment().typeChosen(GetValue());
}

// Maps a list position to its string id. Positions 2 to 4 give the not-offered id unless the
// matching driver is open, and position 5 or higher ends the list. With no port probe, only serial
// and Ethernet are offered.
int COptionType::GetChoiceStringId(int index) const
{
    PortProbe* ports = Environment().ports;
    const bool trzmon = ports && ports->IsTrzmonOpen();
    const bool trqmon = ports && ports->IsTrqmonOpen();
    switch (index) {
    case 0: return ids::kTypeSerial;
    case 1: return ids::kTypeEthernet;
    case 2: return trzmon ? ids::kTypeSerialMonitor : ids::kChoiceNotOffered;
    case 3: return trqmon ? ids::kTypeInternalMonitor : ids::kChoiceNotOffered;
    case 4: return trqmon ? ids::kTypeExternalMonitor : ids::kChoiceNotOffered;
    default: return ids::kChoiceListEnd;
    }
}

// ---- COptionDataBits

void COptionDataBits::GetChoices(std::vector<std::string>& list)
{
    // Replaces the list rather than appending, and offers only 7 and 8.
    list = {LoadResString(ids::kDataBits7), LoadResString(ids::kDataBits8)};
}

void COptionDataBits::SetValueText(const std::string& text)
{
    // Text that matches neither string leaves the value unchanged.
    if (text == LoadResString(ids::kDataBits7))
        SetValue(7);
    else if (text == LoadResString(ids::kDataBits8))
        SetValue(8);
}

// The index here is the bit count itself, 7 or 8, not a list position. Every other index ends the
// list.
int COptionDataBits::GetChoiceStringId(int index) const
{
    if (index == 7)
        return ids::kDataBits7;
    if (index == 8)
        return ids::kDataBits8;
    return ids::kChoiceListEnd;
}

// ---- Ports

COptionPortBase::COptionPortBase(const OptionDefinition& definition, const OptionsEnvironment& environment,
                                 const COption& type)
    : COption(definition, environment), type_(type)
{
}

std::string COptionPortBase::GetValueText()
{
    // The clamped number stays, so a stored 0 is saved as 1 from here on.
    SetValue(std::clamp(GetValue(), kFirstCom, kLastCom));
    // For example, a stored 300 is clamped to 255 and shown as "COM255".
    return ComName(GetValue());
}

void COptionPortBase::SetValueText(const std::string& text)
{
    // Searches COM1 to COM255 for an exact, case-sensitive match. Text that matches no name leaves
    // the value as it was.
    for (int n = kFirstCom; n <= kLastCom; ++n)
        if (ComName(n) == text) {
            SetValue(n);
            return;
        }
}

int COptionPortBase::GetChoiceStringId(int) const
{
    // Ports have no fixed choice strings, and their lists come from GetChoices.
    return ids::kChoiceListEnd;
}

// Needs a non-null port probe, which both callers check first. Each index 1 to 255 that the driver
// accepts is looked up under the 0-based index n - 1. For example, accepted index 3 with table
// entry 2 mapped to 5 adds COM5. Entries with no COM number are skipped, and names are appended
// without clearing the list.
void COptionPortBase::ListTrqmonPorts(std::vector<std::string>& list)
{
    PortProbe* ports = Environment().ports;
    for (int n = kFirstCom; n <= kLastCom; ++n) {
        if (!ports->ProbeTrqmonIndex(n))
            continue;
        if (const auto com = ports->ComNumberOfIndex(n - 1))
            list.push_back(ComName(*com));
    }
}

std::string COptionPort::GetCaption() const
{
    // With type 4, the first port takes its own caption; other types keep the definition's
    // caption.
    return Type() == 4 ? LoadResString(ids::kPort1Caption) : COption::GetCaption();
}

void COptionPort::GetChoices(std::vector<std::string>& list)
{
    // Cleared first, so an unknown type or an absent probe gives an empty list.
    list.clear();
    const OptionsEnvironment& env = Environment();
    PortProbe* ports = env.ports;
    switch (Type()) {
    case 0:
        // The app's listAllPorts flag offers every COM name without probing. Otherwise each port
        // is test-opened through the probe, and only those that open are listed.
        if (env.app && env.app->listAllPorts) {
            for (int n = kFirstCom; n <= kLastCom; ++n)
                list.push_back(ComName(n));
        } else if (ports) {
            for (int n = kFirstCom; n <= kLastCom; ++n)
                if (ports->CanOpenSerialPort(n))
                    list.push_back(ComName(n));
        }
        break;
    case 2:
        // Type 2 lists the ports from 1 to 32 that the trzmon driver accepts, and only while that
        // driver is open.
        if (ports && ports->IsTrzmonOpen())
            for (int n = kFirstCom; n <= kTrzmonPorts; ++n)
                if (ports->ProbeTrzmonPort(n))
                    list.push_back(ComName(n));
        break;
    case 3:
    // Types 3 and 4 share the same trqmon port list.
    case 4:
        if (ports && ports->IsTrqmonOpen())
            ListTrqmonPorts(list);
        break;
    default:
        break;
    }
}

std::string COptionPort2::GetCaption() const
{
    return LoadResString(ids::kPort2Caption);
}

void COptionPort2::GetChoices(std::vector<std::string>& list)
{
    list.clear();
    PortProbe* ports = Environment().ports;
    // A second port is offered only for type 4, and every other type leaves the list empty.
    if (Type() == 4 && ports && ports->IsTrqmonOpen())
        ListTrqmonPorts(list);
}

// ---- Plug-in choices

COptionPluginChoice::COptionPluginChoice(const OptionDefinition& definition, const OptionsEnvironment& environment)
    : COption(definition, environment)
{
}

void COptionPluginChoice::GetChoices(std::vector<std::string>& list)
{
    // Asks for the installed names on every call, so plug-ins added later show up in the next
    // list.
    list = Names();
}

void COptionPluginChoice::CheckAgainstInstalled()
{
    // A plug-in chosen earlier and since removed falls back to the list's
    // first entry, "None".
    const std::vector<std::string> names = Names();
    // With no names installed, the text is cleared and the option shows empty.
    if (names.empty())
        SetTextDirect("");
    else if (std::find(names.begin(), names.end(), GetText()) == names.end())
        SetTextDirect(names.front());
}

COptionFilter::COptionFilter(const OptionDefinition& definition, const OptionsEnvironment& environment, int slot)
    : COptionPluginChoice(definition, environment), slot_(slot)
{
    // The chosen name is checked against this slot's installed decoders as soon as the option is
    // built.
    CheckAgainstInstalled();
}

std::vector<std::string> COptionFilter::Names()
{
    FilterChoices* filters = Environment().filters;
    // slot_ selects which decoder list to ask for. With no filter source the list is empty, so the
    // text is cleared.
    return filters ? filters->DecoderNames(slot_) : std::vector<std::string>{};
}

CInlineFilter::CInlineFilter(const OptionDefinition& definition, const OptionsEnvironment& environment)
    : COptionPluginChoice(definition, environment)
{
    CheckAgainstInstalled();
}

std::vector<std::string> CInlineFilter::Names()
{
    FilterChoices* filters = Environment().filters;
    // Inline plug-ins have a single list shared by the whole option, with no slot.
    return filters ? filters->InlineNames() : std::vector<std::string>{};
}

}  // namespace analyzer
