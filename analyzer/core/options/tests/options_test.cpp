/*
 * Tests the options with in-memory storage, ports and filters: defaults, neutral answers for
 * unknown ids, loading and saving, port conversions, choosing by text, and plug-in fallback. Each
 * test builds a fresh options object through Make(), so fixture fields can be set before
 * construction and inspected after the object is destroyed.
 */
#include "analyzer/options/options.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace analyzer;

namespace {

class OptionsTest : public ::testing::Test {
protected:
    MemoryOptionsStorage storage;
    FakePorts ports;
    FakeFilters filters;
    SharedAppState app;
    std::vector<std::string> messages;
    std::vector<int> typesChosen;

    std::unique_ptr<COptions> Make()
    {
        OptionsEnvironment env;
        env.storage = &storage;
        env.app = &app;
        env.ports = &ports;
        env.filters = &filters;
        // The callbacks record messages and chosen types in the fixture, so tests can check what
        // the options reported.
        env.showMessage = [this](const std::string& m) { messages.push_back(m); };
        env.typeChosen = [this](int type) { typesChosen.push_back(type); };
        return std::make_unique<COptions>(std::move(env));
    }
};

}  // namespace

TEST_F(OptionsTest, DefaultsShowTheirTexts)
{
    auto options = Make();
    // Each option's default shown as text. Speed index 6 shows as 9600, the ports as COM1 and
    // COM2, and the plug-in choices as empty because no filters are installed.
    const struct { int id; const char* text; } cases[] = {
        {OPTION_FONT, "TRZ Large, 12"}, {OPTION_AUTOSCROLL, "True"}, {OPTION_DATA_FORMAT, "Hex and ASCII"},
        {OPTION_DATA_ADDRESS_FORMAT, "Decimal"}, {OPTION_DISPLAY_WIDTH, "Fixed"}, {OPTION_NUMBER_OF_BYTES_ROW, "10"},
        {OPTION_BREAK, "When data direction change"}, {OPTION_INFO_LEVEL, "Low"},
        {OPTION_TYPE, "Serial, Send/Recieve"}, {OPTION_PROTOCOL, "TCP"}, {OPTION_SERVER_CLIENT, "Client"},
        {OPTION_IP_ADDRESS, "127.0.0.1"}, {OPTION_REMOTE_PORT_NUMBER, "80"}, {OPTION_PORT, "COM1"},
        {OPTION_PORT2, "COM2"}, {OPTION_SPEED, "9600"}, {OPTION_PARITY, "None"}, {OPTION_DATA_BITS, "8"},
        {OPTION_STOP_BITS, "1"}, {OPTION_RTS_CONTROL, "Disable"}, {OPTION_MONITOR, "Data and events"},
        {OPTION_FILTER1, ""}, {OPTION_INLINE_FILTER, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(options->GetValueText(c.id), c.text) << c.id;
    EXPECT_EQ(options->GetValue(OPTION_CHARACTER), 13);
    EXPECT_EQ(options->GetValue(OPTION_XOFF_CHAR), 19);
    EXPECT_EQ(options->GetCaption(OPTION_CLIENT_INACTIVITY_TIMEOUT), "Inactive client timeout (s), 0 = inactivated");
}

TEST_F(OptionsTest, UnknownIdsGiveNeutralAnswers)
{
    auto options = Make();
    // None of these ids names an option, so every getter gives its neutral answer and every setter
    // does nothing.
    for (int id : {6, 22, 46, 1000, -2}) {
        EXPECT_EQ(options->GetFlags(id), -1) << id;
        EXPECT_TRUE(options->IsDisabled(id)) << id;
        EXPECT_EQ(options->GetValue(id), -1) << id;
        EXPECT_EQ(options->GetCaption(id), "") << id;
        EXPECT_EQ(options->GetValueText(id), "") << id;
        std::vector<std::string> list{"kept"};
        options->GetChoices(id, list);
        EXPECT_EQ(list, std::vector<std::string>{"kept"}) << id;
        EXPECT_EQ(options->GetConnectionTypes(id), -1) << id;
        EXPECT_EQ(options->GetId(id), -1) << id;
        EXPECT_FALSE(options->IsVisible(id)) << id;
        EXPECT_EQ(options->GetGroup(id), -1) << id;
        options->SetValue(id, 3);
        options->SetValueText(id, "x");
        options->SetDisabled(id, true);
    }
    // Id -1 answers differently from the other unknown ids: flags 4, and not disabled.
    EXPECT_EQ(options->GetFlags(-1), 4);
    EXPECT_FALSE(options->IsDisabled(-1));
}

TEST_F(OptionsTest, StoredValuesReplaceDefaultsExceptAbsentOnes)
{
    storage.values = {
        {"Autoscroll", -1},              // reads as absent
        {"Speed", 15},                   // out of range, kept as stored
        {"Parity", 2},
        {"Font", std::string("")},       // empty text keeps the default
        {"IP address", std::string("10.0.0.7")},
        {"Break", std::string("1")},     // wrong type reads as absent
        {"Number of bytes/row", 32},     // wrong type reads as absent
    };
    auto options = Make();
    EXPECT_EQ(options->GetValue(OPTION_AUTOSCROLL), 1);
    // Out-of-range speed 15 is kept as the value but shown as the text Error.
    EXPECT_EQ(options->GetValue(OPTION_SPEED), 15);
    EXPECT_EQ(options->GetValueText(OPTION_SPEED), "Error");
    EXPECT_EQ(options->GetValue(OPTION_PARITY), 2);
    EXPECT_EQ(options->GetValueText(OPTION_FONT), "TRZ Large, 12");
    EXPECT_EQ(options->GetValueText(OPTION_IP_ADDRESS), "10.0.0.7");
    // 3 is Break's default, shown as "When data direction change" in the defaults test.
    EXPECT_EQ(options->GetValue(OPTION_BREAK), 3);
    EXPECT_EQ(options->GetValueText(OPTION_NUMBER_OF_BYTES_ROW), "10");
}

TEST_F(OptionsTest, SavedOnDestructionWithTheirTypesAndReadBackTheSame)
{
    {
        // The options are saved when this object goes out of scope at the closing brace.
        auto options = Make();
        options->SetValueText(OPTION_SPEED, "115200");
        options->SetValueText(OPTION_NUMBER_OF_BYTES_ROW, "24");
        options->SetValueText(OPTION_FONT, "TRZ, 9");
        options->SetValue(OPTION_CHARACTER, 10);
        options->SetValueText(OPTION_DATA_BITS, "7");
        options->SetValue(OPTION_IP_ADDRESS, 5);  // ignored: a text option
    }
    using V = std::variant<std::int32_t, std::string>;
    // Speed is stored as index 12 (115200), bytes per row and font as text, and data bits as the
    // bit count 7.
    EXPECT_EQ(storage.values.at("Speed"), V(12));
    EXPECT_EQ(storage.values.at("Number of bytes/row"), V(std::string("24")));
    EXPECT_EQ(storage.values.at("Font"), V(std::string("TRZ, 9")));
    EXPECT_EQ(storage.values.at("Character"), V(10));
    EXPECT_EQ(storage.values.at("Data bits"), V(7));
    EXPECT_EQ(storage.values.at("Port parameters"), V(0));  // headings are stored too
    // The text option ignored the integer 5 and was saved with its default address.
    EXPECT_EQ(storage.values.at("IP address"), V(std::string("127.0.0.1")));
    EXPECT_EQ(storage.values.at("Remote port number"), V(std::string("80")));
    EXPECT_EQ(storage.values.at("Filter1"), V(std::string("")));
    // Every defined option is written exactly once, so the entry count equals the definition
    // count.
    EXPECT_EQ(storage.values.size(), OptionDefinitions().size());

    // A second object on the same storage reads back what the first one saved.
    auto reloaded = Make();
    EXPECT_EQ(reloaded->GetBaudRate(), 115200u);
    EXPECT_EQ(reloaded->GetValueText(OPTION_NUMBER_OF_BYTES_ROW), "24");
    EXPECT_EQ(reloaded->GetValueText(OPTION_FONT), "TRZ, 9");
    EXPECT_EQ(reloaded->GetValue(OPTION_CHARACTER), 10);
    EXPECT_EQ(reloaded->GetDataBits(), 7);
}

TEST_F(OptionsTest, ConversionsForThePort)
{
    auto options = Make();
    const std::uint32_t rates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                   19200, 38400, 56000, 57600, 115200, 128000, 256000};
    // Index i must give rates[i], for all 15 indexes from 0 to 14.
    for (int i = 0; i < 15; ++i) {
        options->SetValue(OPTION_SPEED, i);
        EXPECT_EQ(options->GetBaudRate(), rates[i]) << i;
    }
    EXPECT_TRUE(messages.empty());
    // Each out-of-range index gives 0 and shows one error message, so two messages are expected.
    for (int bad : {15, -1}) {
        options->SetValue(OPTION_SPEED, bad);
        EXPECT_EQ(options->GetBaudRate(), 0u);
    }
    EXPECT_EQ(messages, (std::vector<std::string>(2, "Error getting speed setting!")));

    // Getters are called through member pointers. Each value just past a getter's range gives 0:
    // parity 5, data bits 6, stop bits 3, DTR 3 and RTS 4.
    struct Case { int id; std::int32_t value; int (COptions::*get)() const; int result; };
    const Case cases[] = {
        {OPTION_PARITY, 4, &COptions::GetParity, 4},       {OPTION_PARITY, 5, &COptions::GetParity, 0},
        {OPTION_PARITY, -1, &COptions::GetParity, 0},      {OPTION_DATA_BITS, 7, &COptions::GetDataBits, 7},
        {OPTION_DATA_BITS, 8, &COptions::GetDataBits, 8},  {OPTION_DATA_BITS, 6, &COptions::GetDataBits, 0},
        {OPTION_STOP_BITS, 2, &COptions::GetStopBits, 2},  {OPTION_STOP_BITS, 3, &COptions::GetStopBits, 0},
        {OPTION_DTR_CONTROL, 2, &COptions::GetDtrControl, 2}, {OPTION_DTR_CONTROL, 3, &COptions::GetDtrControl, 0},
        {OPTION_RTS_CONTROL, 3, &COptions::GetRtsControl, 3}, {OPTION_RTS_CONTROL, 4, &COptions::GetRtsControl, 0},
    };
    for (const auto& c : cases) {
        options->SetValue(c.id, c.value);
        EXPECT_EQ(((*options).*c.get)(), c.result) << c.id << " = " << c.value;
    }
}

TEST_F(OptionsTest, ChoosingByTextMatchesOfferedChoicesOnly)
{
    auto options = Make();
    std::vector<std::string> list;
    // With neither monitor driver open, only the first two types are offered, in index order.
    options->GetChoices(OPTION_TYPE, list);
    EXPECT_EQ(list, (std::vector<std::string>{"Serial, Send/Recieve", "Ethernet, Send/Recieve"}));

    // Texts that are not offered, differ only in case, or are empty leave the type at 0.
    const char* neverChosen[] = {"Serial monitor", "This is not a text.", "Error", "serial, send/recieve", ""};
    for (const char* text : neverChosen) {
        options->SetValueText(OPTION_TYPE, text);
        EXPECT_EQ(options->GetValue(OPTION_TYPE), 0) << text;
    }
    options->SetValueText(OPTION_TYPE, "Ethernet, Send/Recieve");
    EXPECT_EQ(options->GetValue(OPTION_TYPE), 1);
    // Setting the type by text reports the new type through typeChosen.
    EXPECT_EQ(typesChosen.back(), 1);

    // Opening trqmon offers indexes 3 and 4, while trzmon's index 2 stays hidden until that driver
    // opens too.
    ports.trqmon = true;
    options->GetChoices(OPTION_TYPE, list);
    EXPECT_EQ(list, (std::vector<std::string>{"Serial, Send/Recieve", "Ethernet, Send/Recieve",
                                              "Serial internal monitor", "Serial external monitor"}));
    options->SetValueText(OPTION_TYPE, "Serial external monitor");
    EXPECT_EQ(options->GetValue(OPTION_TYPE), 4);
    ports.trzmon = true;
    // Once trzmon is open, its text is matched as index 2.
    options->SetValueText(OPTION_TYPE, "Serial monitor");
    EXPECT_EQ(options->GetValue(OPTION_TYPE), 2);
}

TEST_F(OptionsTest, ChoiceListsOfOrdinaryOptions)
{
    auto options = Make();
    std::vector<std::string> list{"old"};
    // GetChoices replaces the old contents of the list.
    options->GetChoices(OPTION_STOP_BITS, list);
    EXPECT_EQ(list, (std::vector<std::string>{"1", "1,5", "2"}));
    options->SetValueText(OPTION_STOP_BITS, "1,5");
    // "1,5" is index 1, and "3" is not a choice, so the value stays at 1.
    EXPECT_EQ(options->GetStopBits(), 1);
    options->SetValueText(OPTION_STOP_BITS, "3");
    EXPECT_EQ(options->GetStopBits(), 1);

    options->GetChoices(OPTION_DATA_BITS, list);
    EXPECT_EQ(list, (std::vector<std::string>{"7", "8"}));
    options->SetValueText(OPTION_DATA_BITS, "7");
    // Data bits store the bit count itself rather than a list position.
    EXPECT_EQ(options->GetValue(OPTION_DATA_BITS), 7);
    EXPECT_EQ(options->GetValueText(OPTION_DATA_BITS), "7");

    // Options without a choice list (texts, character codes, headings) give
    // an empty list and are not chosen by text.
    for (int id : {OPTION_FONT, OPTION_CHARACTER, OPTION_PORT_PARAMETERS}) {
        list = {"old"};
        options->GetChoices(id, list);
        EXPECT_TRUE(list.empty()) << id;
    }
    options->SetValueText(OPTION_CHARACTER, "Error");
    // The text Error does not set a character option, so the default 13 remains.
    EXPECT_EQ(options->GetValue(OPTION_CHARACTER), 13);
}

TEST_F(OptionsTest, PluginChoicesFallBackToNoneWhenThePluginIsGone)
{
    // Filter2 names a plug-in that is not installed, and no inline plug-ins are installed at all.
    storage.values = {{"Filter1", std::string("Modbus RTU")},
                      {"Filter2", std::string("Gone")},
                      {"Inline filter", std::string("Comli slave")}};
    filters.decoders = {"None", "PPP", "Modbus RTU"};
    auto options = Make();
    EXPECT_EQ(options->GetValueText(OPTION_FILTER1), "Modbus RTU");
    // The missing plug-in falls back to the first installed name.
    EXPECT_EQ(options->GetValueText(OPTION_FILTER2), "None");
    EXPECT_EQ(options->GetValueText(OPTION_INLINE_FILTER), "");  // no inline plug-ins at all

    // A plug-in added after construction appears in the next choice list without rebuilding the
    // options.
    filters.decoders.push_back("IP");
    std::vector<std::string> list;
    options->GetChoices(OPTION_FILTER3, list);
    // Filter3 gets the same list as the other slots because the fake ignores the slot.
    EXPECT_EQ(list, filters.decoders);
}
