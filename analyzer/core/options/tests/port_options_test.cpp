/*
 * Checks how COptions shows, parses, captions and lists the serial port options. Each COptions is
 * built over the fixture's memory storage, fake port probe and shared app state. Those fields
 * outlive every COptions made from them, so values written back on destruction can be read from
 * storage afterwards.
 */
#include "analyzer/options/options.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace analyzer;

namespace {

class PortOptionsTest : public ::testing::Test {
protected:
    MemoryOptionsStorage storage;
    FakePorts ports;
    SharedAppState app;

    std::unique_ptr<COptions> Make()
    {
        OptionsEnvironment env;
        env.storage = &storage;
        env.app = &app;
        env.ports = &ports;
        return std::make_unique<COptions>(std::move(env));
    }
    std::vector<std::string> Choices(COptions& options, int id)
    {
        // Seeded with a stale entry so that each expectation also shows GetChoices replaces the
        // list rather than appending to it.
        std::vector<std::string> list{"old"};
        options.GetChoices(id, list);
        return list;
    }
};

}  // namespace

TEST_F(PortOptionsTest, PortZeroShowsAsCom1AndIsSavedAsOne)
{
    // Out-of-range stored ports: 0 shows as COM1 and 300 as COM255, and the end of the inner scope
    // writes those clamped values, 1 and 255, back to storage.
    storage.values = {{"Port", 0}, {"Port2", 300}};
    {
        auto options = Make();
        EXPECT_EQ(options->GetValueText(OPTION_PORT), "COM1");
        EXPECT_EQ(options->GetValueText(OPTION_PORT2), "COM255");
    }
    EXPECT_EQ(std::get<std::int32_t>(storage.values.at("Port")), 1);
    EXPECT_EQ(std::get<std::int32_t>(storage.values.at("Port2")), 255);
}

TEST_F(PortOptionsTest, PortIsChosenByItsExactName)
{
    auto options = Make();
    // After COM7 sets 7, every malformed name (leading zeros, 0, 256, lower case, a trailing
    // space) leaves 7 in place; only exact names from COM1 to COM255 change the value.
    const struct { const char* text; int value; } cases[] = {
        {"COM7", 7}, {"COM007", 7}, {"COM0", 7}, {"COM256", 7}, {"com3", 7}, {"COM3 ", 7}, {"COM255", 255},
        {"COM1", 1},
    };
    for (const auto& c : cases) {
        options->SetValueText(OPTION_PORT, c.text);
        EXPECT_EQ(options->GetValue(OPTION_PORT), c.value) << c.text;
    }
}

TEST_F(PortOptionsTest, CaptionsFollowTheType)
{
    auto options = Make();
    EXPECT_EQ(options->GetCaption(OPTION_PORT), "Port");
    EXPECT_EQ(options->GetCaption(OPTION_PORT2), "Port 2");
    options->SetValue(OPTION_TYPE, 4);
    EXPECT_EQ(options->GetCaption(OPTION_PORT), "Port 1");
}

TEST_F(PortOptionsTest, SerialChoicesAreTheOpenablePortsOrAllWhenAsked)
{
    ports.openable = {1, 4, 255};
    auto options = Make();
    EXPECT_EQ(Choices(*options, OPTION_PORT), (std::vector<std::string>{"COM1", "COM4", "COM255"}));
    // One probe per candidate from COM1 to COM255, however many of them opened.
    EXPECT_EQ(ports.probes, 255);

    app.listAllPorts = true;
    const auto all = Choices(*options, OPTION_PORT);
    ASSERT_EQ(all.size(), 255u);
    EXPECT_EQ(all.front(), "COM1");
    EXPECT_EQ(all.back(), "COM255");
    EXPECT_EQ(ports.probes, 255);  // listed unprobed
    EXPECT_TRUE(Choices(*options, OPTION_PORT2).empty());
}

TEST_F(PortOptionsTest, MonitorChoicesComeFromTheDrivers)
{
    ports.trzmonPorts = {2, 32, 33};
    ports.trqmonIndexes = {1, 2, 3};
    ports.comOfIndex = {{0, 5}, {2, 9}};  // index 1 has no COM number
    auto options = Make();

    options->SetValue(OPTION_TYPE, 2);
    EXPECT_TRUE(Choices(*options, OPTION_PORT).empty());  // driver closed
    ports.trzmon = true;
    EXPECT_EQ(Choices(*options, OPTION_PORT), (std::vector<std::string>{"COM2", "COM32"}));

    options->SetValue(OPTION_TYPE, 3);
    EXPECT_TRUE(Choices(*options, OPTION_PORT).empty());
    ports.trqmon = true;
    // The index with no COM number is left out of the list.
    EXPECT_EQ(Choices(*options, OPTION_PORT), (std::vector<std::string>{"COM5", "COM9"}));
    EXPECT_TRUE(Choices(*options, OPTION_PORT2).empty());  // only in the external monitor

    // Type 4 offers the same driver list for the second port, and the caption test shows it calls
    // the first port Port 1.
    options->SetValue(OPTION_TYPE, 4);
    EXPECT_EQ(Choices(*options, OPTION_PORT2), (std::vector<std::string>{"COM5", "COM9"}));

    options->SetValue(OPTION_TYPE, 1);
    EXPECT_TRUE(Choices(*options, OPTION_PORT).empty());
}
