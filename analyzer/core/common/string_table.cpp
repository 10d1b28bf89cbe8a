/*
 * Holds the program's own strings in a compile-time table sorted by id and serves lookups from it
 * and from the language library in use. LoadResString asks the current library first and falls
 * back to the table when the library has no text for the id. LoadProgramString reads the table
 * alone, and LoadResStringWithNumber builds on LoadResString. Each stored text that is returned
 * passes through CutToCharacters, so no entry yields more than 99 characters, though the number
 * substitution can lengthen the result afterwards.
 */
#include "analyzer/common/string_table.h"

#include "analyzer/common/resource_module.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace analyzer {
namespace {

// One table row: the string id and a view of its text literal, which lives for the whole program,
// so the views never dangle.
struct Entry {
    int id;
    std::string_view text;
};

// Sorted by id. Texts are the program's own, spelling included: other parts
// of the program and the peers compare some of them as they stand.
constexpr Entry kTable[] = {
    {101, "TCP/IP 255.255.255.255:999999"},
    {102, "Disconnected"},
    {103, "                                         "},
    {104, "Serial, Send/Recieve"},
    {105, "byte"},
    {106, "Ethernet, Send/Recieve"},
    {107, "English"},
    {108, "Ethernet, Send/Recieve"},
    {109, "Messages"},
    {110, "Status/Errors"},
    {111, "No Errors"},
    {112, "Options"},
    {113, "Control"},
    {114, "Display"},
    {116, "Disconnected"},
    {117, "Open"},
    {118, "Closed"},
    {119, "&Disconnect\tF4"},
    {120, "&Connect\tF4"},
    {121, "TRZ Files (*.trz)|*.trz||"},
    {122, "Rich text file (*.rtf)|*.rtf|Text file (*.txt)|*.txt||"},
    {123, "untitled.trz"},
    {124, "New Group"},
    {125, "New Message"},
    {126, "Error loading file."},
    {127, "Out of memory."},
    {128, "TRZ"},
    {129, "\nUntitled\nTRZ\nHex file (*.hex)\n.hex\nTRZ.Document\nTRZ Document"},
    {130, "Cu&t\tCtrl+X"},
    {131, "&Copy\tCtrl+C"},
    {132, "&Paste\tCtrl+V"},
    {133, "New &Message"},
    {134, "New &Group"},
    {135, "&Send\tF5"},
    {136, "S&end repeatedly"},
    {137, "New Send Data"},
    {138, "Open Send Data..."},
    {139, "Save Send Data"},
    {140, "Save Send Data As..."},
    {142, "Tools"},
    {143, "Program error   -   "},
    {147, "Error    -   Clearing DTR."},
    {151, "Error    -   Clearing BREAK."},
    {152, "Status   -   Break detected."},
    {153, "Error   -   Frame."},
    {154, "Error   -   Overrun."},
    {155, "Status   -   Input buffer overrun."},
    {156, "Error   -   Parity."},
    {157, "Error    -   Output buffer full."},
    {158, "Can not open port "},
    {159, "Comment"},
    {160, "Char"},
    {161, "Short name"},
    {166, "SUM8"},
    {167, "SUM16 Little endian (intel)"},
    {171, "Bad IP Address!"},
    {182, "Client"},
    {217, "Adapter %u: Description"},
    {218, "                  IP address"},
    {219, "                  Subnet mask"},
    {220, "                  MAC address"},
    {221, "None"},
    {226, "Connection was terminated by host."},
    {228, "This is not an Hex string!"},
    {229, "Can not search for an empty string!"},
    {230, "Can not find "},
    {231, "Couldn't use the language file: "},
    {232, "Property"},
    {233, "Value"},
    {235, "Error in input!"},
    {236, "Min value is "},
    {237, "Max value is "},
    {238, "Serial monitor"},
    {239, "This is not an TRZ file."},
    {242, "C&lear"},
    {247, "Error loading language DLL"},
    {249, "Status serial port"},
    {250, "Coult not save file"},
    {251, "Could not read file"},
    {252, "Unknown error 0x%08x (%d) "},
    {253, "Hex file (*.hex)||"},
    {254, "Plugins"},
    {259, "Cannot start monitor for %s."},
    {260, " is an invalid port!"},
    {261, "Info - Can not find any device driver."},
    {266, "Error"},
    {293, "7"},
    {294, "8"},
    {299, "&Rename\tF2"},
    {300, "&Delete\tDel"},
    {302, "SUM16 Big endian (motorola)"},
    {303, "SUM8 2's complement"},
    {304, "SUM16 2's complement Little endian (intel)"},
    {305, "SUM16 2's complement Big endian (motorola)"},
    {306, "CRC8"},
    {307, "CRC16 Little endian (intel)"},
    {308, "CRC16 Big endian (motorola)"},
    {309, "LRC8 (XOR)"},
    {310, "LRC16 (XOR) Little endian (intel)"},
    {311, "LRC16 (XOR) Big endian (motorola)"},
    {313, "filter"},
    {322, "Question"},
    {324, "Document buffer is full."},
    {325, "Delete"},
    {327, "ch"},
    {328, "Info"},
    {329, "                  Speed"},
    {330, "                  L1 Cache"},
    {331, "Processor"},
    {332, "                  L2 Cache"},
    {333, "                  L3 Cache"},
    {334, "Serial external monitor"},
    {335, "Port 2"},
    {336, "Port 1"},
    {338, "Info"},
    {340, "Serial internal monitor"},
    {341, "This is not a text."},
    {342, "Service could not be started."},
    {343, "Service could not be installed."},
    {344, "Service manager could not be opened."},
    {345, "Service could not be stopped."},
    {346, "Service could not be removed."},
    {347, "Service could not be opened."},
    {348, "You must restart the machine for the changes to take effect."},
    {349, "Not installed"},
    {350, "Installed and Running"},
    {351, "Installed, but not running"},
    {352, "Installed, but not running (Restart neccessary)"},
    {353, "Uninstalled, but still running (Restart neccessary)"},
    {354, "No device drivers found. Install from Tools/Options, Device Drivers tab."},
    {355, "Info - Connected to device driver TRZMON"},
    {356, "Info - Connected to device driver TRQMON"},
    {358, "Your processor seems to step down in frequency. This will affect timestamps. Do you want TRZ to "
          "fake a CPU load of 100% to get correct timestamps ?"},
    {360, "Listening..."},
    {361, "%u client"},
    {362, "%u clients"},

    // Option captions: 1000 + the option's id.
    {1000, "Font"},
    {1001, "Auto scroll"},
    {1002, "Data Format"},
    {1003, "Data address format"},
    {1004, "Display width"},
    {1005, "Number of bytes/row"},
    {1007, "Row breaking"},
    {1008, "Character"},
    {1009, "Filter 1"},
    {1010, "Filter 2"},
    {1011, "Filter 3"},
    {1012, "Filter 4"},
    {1013, "Report level"},
    {1014, "Mode"},
    {1015, "Protocol"},
    {1016, "Server/Client"},
    {1017, "IP Address"},
    {1018, "Port number"},
    {1019, "Local port number"},
    {1020, "Inactive client timeout (s), 0 = inactivated"},
    {1021, "Port parameters"},
    {1023, "Port"},
    {1025, "Baud rate"},
    {1026, "Parity"},
    {1027, "Data bits"},
    {1028, "Stop bits"},
    {1029, "Hardware flow control"},
    {1030, "CTS output control"},
    {1031, "DSR output control"},
    {1032, "DSR sensitivity"},
    {1033, "DTR control"},
    {1034, "RTS Control"},
    {1035, "Software flow control"},
    {1036, "XON/XOFF output control"},
    {1037, "XON/XOFF input control"},
    {1038, "Continue sending after XOFF sent"},
    {1039, "XON limit"},
    {1040, "XOFF limit"},
    {1041, "XON char"},
    {1042, "XOFF char"},
    {1043, "Monitor"},
    {1044, "Timestamps"},
    {1045, "Inline filter"},

    // Option choices.
    {1100, "False"},
    {1101, "True"},
    {1102, "Hex"},
    {1103, "ASCII"},
    {1104, "Hex and ASCII"},
    {1105, "Decimal"},
    {1106, "Automatic"},
    {1107, "Fixed"},
    {1108, "No"},
    {1109, "After character"},
    {1110, "Before character"},
    {1111, "When data direction change"},
    {1112, "None"},
    {1113, "Low"},
    {1114, "Medium"},
    {1115, "High"},
    {1116, "TCP"},
    {1117, "UDP"},
    {1118, "Server"},
    {1120, "110"},
    {1121, "300"},
    {1122, "600"},
    {1123, "1200"},
    {1124, "2400"},
    {1125, "4800"},
    {1126, "9600"},
    {1127, "14400"},
    {1128, "19200"},
    {1129, "38400"},
    {1130, "56000"},
    {1131, "57600"},
    {1132, "115200"},
    {1133, "128000"},
    {1134, "256000"},
    {1135, "None"},
    {1136, "Odd"},
    {1137, "Even"},
    {1138, "Mark"},
    {1139, "Space"},
    {1140, "1"},
    {1141, "1,5"},
    {1142, "2"},
    {1143, "Disable"},
    {1144, "Enable"},
    {1145, "Handshake"},
    {1146, "Toggle"},
    {1147, "Data only"},
    {1148, "Data and events"},
    {1149, "Data and events in clear text"},

    {57344, "TRZ"},
    {57345, "Ready"},
};

// Evaluated at compile time by the static_assert below. It demands strictly rising ids, so a
// duplicated id fails the build as well as a misplaced one, since the binary search in
// LoadProgramString would otherwise miss entries.
constexpr bool SortedById()
{
    for (std::size_t i = 1; i < std::size(kTable); ++i)
        if (kTable[i - 1].id >= kTable[i].id)
            return false;
    return true;
}
static_assert(SortedById(), "the string table must stay sorted by id");

// One short of the 100-character buffer that the header names.
constexpr std::size_t kMaxCharacters = 99;

// Cuts after kMaxCharacters characters, never inside a UTF-8 sequence.
std::string CutToCharacters(std::string_view text)
{
    // Counts character starts: a UTF-8 continuation byte has the form 10xxxxxx, so any byte whose
    // top two bits are not 10 opens a new character.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        // The cut falls just before the 100th character start: with 100 ASCII letters, index 99 is
        // reached with the count at 99, and the first 99 bytes are kept. A two-byte letter such as
        // é counts once and is never split, since cuts happen only at start bytes.
        if (startsCharacter && characters++ == kMaxCharacters)
            return std::string(text.substr(0, i));
    }
    // Texts of 99 characters or fewer, the empty text included, come back whole.
    return std::string(text);
}

}  // namespace

std::string LoadResString(int id)
{
    // A library text is used only when the library carries a non-null text for the id; any other
    // id comes from the program's table, so a library may translate just some of the strings.
    if (const TrzLanguageResources* module = CurrentResourceModule())
        if (auto text = ModuleString(*module, id))
            return CutToCharacters(*text);
    // This path also serves every id while no library is set.
    return LoadProgramString(id);
}

std::string LoadProgramString(int id)
{
    const auto* end = std::end(kTable);
    // lower_bound yields the first entry whose id is not below the key; the id check below then
    // tells a hit from a gap.
    const auto* it = std::lower_bound(std::begin(kTable), end, id,
                                      [](const Entry& e, int key) { return e.id < key; });
    // Ids absent from the table, such as 115 between 114 and 116, give an empty string.
    if (it == end || it->id != id)
        return {};
    return CutToCharacters(it->text);
}

std::string LoadResStringWithNumber(int id, unsigned number)
{
    std::string text = LoadResString(id);
    // Only the first "%u" is filled: entry 362 "%u clients" with 3 gives "3 clients".
    const std::size_t field = text.find("%u");
    // An entry without "%u" comes back unchanged, including one like 252, whose fields are %08x
    // and %d.
    if (field != std::string::npos)
        text.replace(field, 2, std::to_string(number));
    return text;
}

}  // namespace analyzer
