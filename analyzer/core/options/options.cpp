/*
 * Builds every option from one fixed definition table, picks the subclass that the special kinds
 * need, and indexes each option by id for the property lists, which get neutral answers for
 * unknown ids. Construction order matters: Port and Port2 keep a reference to the Type option, so
 * Type must come before them in the table, as it does (id 14 before 23 and 24). The serial
 * conversions at the end read the raw stored values and turn any out-of-range value into 0, so a
 * bad stored number never reaches the port unchecked.
 */
#include "analyzer/options/options.h"

#include <array>

#include "analyzer/options/special_options.h"
#include "analyzer/common/string_table.h"

namespace analyzer {
namespace {

// One-letter aliases for the connection-type bits and groups, used only to keep the table rows
// short.
constexpr unsigned S = CONN_SERIAL, E = CONN_ETHERNET, M = CONN_INTERNAL_MONITOR, X = CONN_EXTERNAL_MONITOR;
constexpr int COMM = GROUP_COMMUNICATION, DISP = GROUP_DISPLAY, FILT = GROUP_FILTER;

// Choice texts are string ids; see the string table.
const std::vector<int> kFalseTrue{1100, 1101};
const std::vector<int> kNoneLowMediumHigh{1112, 1113, 1114, 1115};
// Fifteen string ids in the same order as kBaudRates, so choice index i shows the speed
// kBaudRates[i]; the Speed default of 6 therefore selects 9600.
const std::vector<int> kSpeeds{1120, 1121, 1122, 1123, 1124, 1125, 1126, 1127,
                               1128, 1129, 1130, 1131, 1132, 1133, 1134};
constexpr std::array<std::uint32_t, 15> kBaudRates{110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                                  19200, 38400, 56000, 57600, 115200, 128000, 256000};

// Caption ids are 1000 + the option's id, except where a caption is shared
// with other texts of the program.
const std::vector<OptionDefinition> kDefinitions = {
    {OPTION_FONT, DISP, "Font", 1000, CONN_ALL, KIND_FONT, 0, "TRZ Large, 12", {}},
    {OPTION_AUTOSCROLL, DISP, "Autoscroll", 1001, CONN_ALL, KIND_CHOICE, 1, nullptr, kFalseTrue},
    {OPTION_DATA_FORMAT, DISP, "Data format", 1002, CONN_ALL, KIND_CHOICE, 2, nullptr, {1102, 1103, 1104}},
    {OPTION_DATA_ADDRESS_FORMAT, DISP, "Data address format", 1003, CONN_ALL, KIND_CHOICE, 1, nullptr,
     {1102, 1105}},
    {OPTION_DISPLAY_WIDTH, DISP, "Display width", 1004, CONN_ALL, KIND_CHOICE, 1, nullptr, {1106, 1107}},
    {OPTION_NUMBER_OF_BYTES_ROW, DISP, "Number of bytes/row", 1005, CONN_ALL, KIND_NUMERIC_TEXT, 0, "10", {}},
    {OPTION_BREAK, DISP, "Break", 1007, CONN_ALL, KIND_CHOICE, 3, nullptr, {1108, 1109, 1110, 1111}},
    {OPTION_CHARACTER, DISP, "Character", 1008, CONN_ALL, KIND_CHARACTER_CODE, 13, nullptr, {}},
    {OPTION_FILTER1, FILT, "Filter1", 1009, CONN_ALL, KIND_CHOICE_TEXT | KIND_CHOICE, 0, "", {}},
    {OPTION_FILTER2, FILT, "Filter2", 1010, CONN_ALL, KIND_CHOICE_TEXT | KIND_CHOICE, 0, "", {}},
    {OPTION_FILTER3, FILT, "Filter3", 1011, CONN_ALL, KIND_CHOICE_TEXT | KIND_CHOICE, 0, "", {}},
    {OPTION_FILTER4, FILT, "Filter4", 1012, CONN_ALL, KIND_CHOICE_TEXT | KIND_CHOICE, 0, "", {}},
    {OPTION_INFO_LEVEL, FILT, "Info level", 1013, CONN_ALL, KIND_INDENT2 | KIND_CHOICE, 1, nullptr,
     kNoneLowMediumHigh},
    {OPTION_TYPE, COMM, "Type", 1014, CONN_ALL, KIND_HEADING | KIND_CHOICE, 0, nullptr, {}},
    {OPTION_PROTOCOL, COMM, "Protocol", 1015, E, KIND_INDENT1 | KIND_CHOICE, 0, nullptr, {1116, 1117}},
    {OPTION_SERVER_CLIENT, COMM, "Server/Client", 1016, E, KIND_INDENT1 | KIND_CHOICE, 1, nullptr,
     {1118, ids::kClient}},
    {OPTION_IP_ADDRESS, COMM, "IP address", 1017, E, KIND_INDENT1 | KIND_IP_ADDRESS, 0, "127.0.0.1", {}},
    {OPTION_REMOTE_PORT_NUMBER, COMM, "Remote port number", 1018, E, KIND_INDENT1 | KIND_NUMERIC_TEXT, 0, "80", {}},
    {OPTION_LOCAL_PORT_NUMBER, COMM, "Local port number", 1019, E, KIND_INDENT1 | KIND_NUMERIC_TEXT, 0, "0", {}},
    {OPTION_CLIENT_INACTIVITY_TIMEOUT, COMM, "Client inactivity timeout", 1020, E,
     KIND_INDENT1 | KIND_NUMERIC_TEXT, 0, "0", {}},
    {OPTION_PORT_PARAMETERS, COMM, "Port parameters", 1021, S, KIND_HEADING | KIND_INDENT1, 0, nullptr, {}},
    {OPTION_PORT, COMM, "Port", 1023, S | M | X, KIND_INDENT2 | KIND_CHOICE, 1, nullptr, {}},
    {OPTION_PORT2, COMM, "Port2", ids::kPort2Caption, X, KIND_INDENT2 | KIND_CHOICE, 2, nullptr, {}},
    {OPTION_SPEED, COMM, "Speed", 1025, S | X, KIND_INDENT2 | KIND_CHOICE, 6, nullptr, kSpeeds},
    {OPTION_PARITY, COMM, "Parity", 1026, S | X, KIND_INDENT2 | KIND_CHOICE, 0, nullptr,
     {1135, 1136, 1137, 1138, 1139}},
    {OPTION_DATA_BITS, COMM, "Data bits", 1027, S | X, KIND_INDENT2 | KIND_CHOICE, 8, nullptr, {}},
    {OPTION_STOP_BITS, COMM, "Stop bits", 1028, S | X, KIND_INDENT2 | KIND_CHOICE, 0, nullptr, {1140, 1141, 1142}},
    {OPTION_HARDWARE_FLOW_CONTROL, COMM, "Hardware flow control", 1029, S, KIND_HEADING | KIND_INDENT1, 0, nullptr,
     {}},
    {OPTION_CTS_OUTPUT_CONTROL, COMM, "CTS output control", 1030, S, KIND_INDENT2 | KIND_CHOICE, 0, nullptr,
     kFalseTrue},
    {OPTION_DSR_OUTPUT_CONTROL, COMM, "DSR output control", 1031, S, KIND_INDENT2 | KIND_CHOICE, 0, nullptr,
     kFalseTrue},
    {OPTION_DSR_SENSITIVITY, COMM, "DSR sensitivity", 1032, S, KIND_INDENT2 | KIND_CHOICE, 0, nullptr, kFalseTrue},
    {OPTION_DTR_CONTROL, COMM, "DTR control", 1033, S, KIND_INDENT2 | KIND_CHOICE, 0, nullptr, {1143, 1144, 1145}},
    {OPTION_RTS_CONTROL, COMM, "RTS control", 1034, S, KIND_INDENT2 | KIND_CHOICE, 0, nullptr,
     {1143, 1144, 1145, 1146}},
    {OPTION_SOFTWARE_FLOW_CONTROL, COMM, "Software flow control", 1035, S, KIND_HEADING | KIND_INDENT1, 0, nullptr,
     {}},
    {OPTION_XON_XOFF_OUTPUT_CONTROL, COMM, "XON/XOFF output control", 1036, S, KIND_INDENT2 | KIND_CHOICE, 0,
     nullptr, kFalseTrue},
    {OPTION_XON_XOFF_INPUT_CONTROL, COMM, "XON/XOFF input control", 1037, S, KIND_INDENT2 | KIND_CHOICE, 0, nullptr,
     kFalseTrue},
    {OPTION_CONT_SEND_AFTER_XOFF, COMM, "Continue sending after XOFF sent", 1038, S, KIND_INDENT2 | KIND_CHOICE, 0,
     nullptr, kFalseTrue},
    {OPTION_XON_LIMIT, COMM, "XON limit", 1039, S, KIND_INDENT2 | KIND_NUMERIC_TEXT, 0, "0", {}},
    {OPTION_XOFF_LIMIT, COMM, "XOFF limit", 1040, S, KIND_INDENT2 | KIND_NUMERIC_TEXT, 0, "0", {}},
    {OPTION_XON_CHAR, COMM, "XON char", 1041, S, KIND_INDENT2 | KIND_CHARACTER_CODE, 17, nullptr, {}},
    {OPTION_XOFF_CHAR, COMM, "XOFF char", 1042, S, KIND_INDENT2 | KIND_CHARACTER_CODE, 19, nullptr, {}},
    {OPTION_MONITOR, COMM, "Monitor", 1043, M | X, KIND_INDENT2 | KIND_CHOICE, 1, nullptr, {1147, 1148, 1149}},
    {OPTION_TIMESTAMPS, COMM, "Timestamps", 1044, M | X, KIND_INDENT2 | KIND_CHOICE, 1, nullptr, kFalseTrue},
    {OPTION_INLINE_FILTER, FILT, "Inline filter", 1045, CONN_ALL, KIND_CHOICE_TEXT | KIND_CHOICE, 0, "", {}},
};

// Conversions give 0 for a value outside [0, last].
int InRangeOrZero(std::int32_t value, int last)
{
    // Worked example: a stored parity of 7 is above the last index 4 and gives 0 (none); a stored
    // -3 also gives 0; 2 passes as even.
    return value >= 0 && value <= last ? value : 0;
}

}  // namespace

// Returns the table the constructor uses; it is a namespace-scope object, so the definition
// references held by each option stay valid.
const std::vector<OptionDefinition>& OptionDefinitions()
{
    return kDefinitions;
}

// The environment is moved onto the heap so its address stays fixed; every option keeps a
// reference to *environment_ and to its row of kDefinitions.
COptions::COptions(OptionsEnvironment environment)
    : environment_(std::make_unique<OptionsEnvironment>(std::move(environment)))
{
    const OptionsEnvironment& env = *environment_;
    // Stays null until the Type row is reached; the Port and Port2 cases dereference it, so a
    // table that put them before Type would dereference null.
    const COption* type = nullptr;
    for (const OptionDefinition& definition : kDefinitions) {
        std::unique_ptr<COption> option;
        switch (definition.id) {
        // Each constructor runs COption::Load, so the stored values are read in table order as the
        // options are created.
        case OPTION_TYPE: option = std::make_unique<COptionType>(definition, env); break;
        case OPTION_DATA_BITS: option = std::make_unique<COptionDataBits>(definition, env); break;
        case OPTION_PORT: option = std::make_unique<COptionPort>(definition, env, *type); break;
        case OPTION_PORT2: option = std::make_unique<COptionPort2>(definition, env, *type); break;
        case OPTION_FILTER1: case OPTION_FILTER2: case OPTION_FILTER3: case OPTION_FILTER4:
            // Slot is id - OPTION_FILTER1 + 1: Filter1 (9) gets slot 1 and Filter4 (12) gets slot
            // 4, the range DecoderNames takes.
            option = std::make_unique<COptionFilter>(definition, env, definition.id - OPTION_FILTER1 + 1);
            break;
        case OPTION_INLINE_FILTER: option = std::make_unique<CInlineFilter>(definition, env); break;
        default: option = std::make_unique<COption>(definition, env); break;
        }
        if (definition.id == OPTION_TYPE)
            type = option.get();
        // A repeated id in the table would replace the map entry, while both options stay owned by
        // options_ and are both saved.
        byId_[definition.id] = option.get();
        options_.push_back(std::move(option));
    }
}

// Resetting in a loop fixes the save order to front to back. environment_ is declared before
// options_, so it is destroyed after this body and the options' references to it remain valid
// while they save.
COptions::~COptions()
{
    // Each option saves itself as it goes, in the order of the table.
    for (auto& option : options_)
        option.reset();
}

COption* COptions::Find(int id) const
{
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

// The result is 64-bit so that -1 stays distinct from every unsigned flag value; id -1 answers 4,
// which holds only the KIND_NUMERIC_TEXT bit.
std::int64_t COptions::GetFlags(int id) const
{
    if (const COption* o = Find(id))
        return o->GetFlags();
    return id == -1 ? 4 : -1;
}

bool COptions::IsDisabled(int id) const
{
    if (const COption* o = Find(id))
        return o->IsDisabled();
    // Unknown ids read as disabled, except -1, which reads as enabled, matching the special case
    // in GetFlags.
    return id != -1;
}

std::int32_t COptions::GetValue(int id) const
{
    const COption* o = Find(id);
    return o ? o->GetValue() : -1;
}

std::string COptions::GetCaption(int id) const
{
    const COption* o = Find(id);
    return o ? o->GetCaption() : std::string();
}

std::string COptions::GetValueText(int id) const
{
    // A non-const pointer is needed here because GetValueText is a non-const virtual; Find hands
    // one out even from a const method.
    COption* o = Find(id);
    return o ? o->GetValueText() : std::string();
}

void COptions::GetChoices(int id, std::vector<std::string>& list) const
{
    // With an unknown id the caller's list is left exactly as passed in, not cleared.
    if (COption* o = Find(id))
        o->GetChoices(list);
}

std::int64_t COptions::GetConnectionTypes(int id) const
{
    const COption* o = Find(id);
    return o ? static_cast<std::int64_t>(o->GetConnectionTypes()) : -1;
}

int COptions::GetId(int id) const
{
    const COption* o = Find(id);
    return o ? o->GetId() : -1;
}

bool COptions::IsVisible(int id) const
{
    const COption* o = Find(id);
    // Unknown ids read as hidden; a known option answers its own visible flag.
    return o && o->IsVisible();
}

int COptions::GetGroup(int id) const
{
    const COption* o = Find(id);
    return o ? o->GetGroup() : -1;
}

void COptions::SetValue(int id, std::int32_t value)
{
    if (COption* o = Find(id))
        o->SetValue(value);
}

void COptions::SetValueText(int id, const std::string& text)
{
    if (COption* o = Find(id))
        o->SetValueText(text);
}

void COptions::SetDisabled(int id, bool disabled)
{
    if (COption* o = Find(id))
        o->SetDisabled(disabled);
}

// Example: Speed index 6 gives 9600 and index 14 gives 256000; a stored 15 or -1 shows the
// message, if a handler is set, on every call and returns 0.
std::uint32_t COptions::GetBaudRate() const
{
    const std::int32_t index = GetValue(OPTION_SPEED);
    if (index >= 0 && index < static_cast<std::int32_t>(kBaudRates.size()))
        return kBaudRates[static_cast<std::size_t>(index)];
    if (environment_->showMessage)
        environment_->showMessage("Error getting speed setting!");
    return 0;
}

int COptions::GetParity() const
{
    return InRangeOrZero(GetValue(OPTION_PARITY), 4);
}

int COptions::GetDataBits() const
{
    // Data bits stores the bit count itself rather than a choice index, so only 7 and 8 pass; a
    // stored 5 or 0 gives 0.
    const std::int32_t bits = GetValue(OPTION_DATA_BITS);
    return bits == 7 || bits == 8 ? bits : 0;
}

int COptions::GetStopBits() const
{
    // Indexes 0, 1 and 2 map straight to one, one and a half and two stop bits; anything else
    // becomes one.
    return InRangeOrZero(GetValue(OPTION_STOP_BITS), 2);
}

int COptions::GetDtrControl() const
{
    // DTR accepts indexes up to 2 (handshake); a stored 3 becomes 0 (disable).
    return InRangeOrZero(GetValue(OPTION_DTR_CONTROL), 2);
}

int COptions::GetRtsControl() const
{
    // RTS accepts one more choice than DTR: index 3 (toggle) passes here, while 4 becomes 0.
    return InRangeOrZero(GetValue(OPTION_RTS_CONTROL), 3);
}

}  // namespace analyzer
