/*
 * Checks that COptionsCaptureOptions turns the text and numeric values held in a COptions into the
 * serial port and link settings the capture uses. Each case reads the settings through a new
 * COptionsCaptureOptions, so the result reflects the options as they stand at that call.
 */
#include "analyzer/app/options_capture_options.h"

#include <gtest/gtest.h>

using namespace analyzer;

TEST(OptionsCaptureOptions, LimitsAreNumbersThatFitElseZero)
{
    const struct {
        const char* text;
        // 2147483648 is one past the largest int, so it reads as 0, like the empty and partly
        // numeric texts, while 2147483647 still fits.
        int limit;
    } cases[] = {{"2048", 2048}, {"0", 0}, {"2147483647", 2147483647}, {"2147483648", 0}, {"", 0}, {"12ab", 0}};
    for (const auto& c : cases) {
        COptions options{OptionsEnvironment{}};
        options.SetValueText(OPTION_XON_LIMIT, c.text);
        options.SetValueText(OPTION_XOFF_LIMIT, c.text);
        const SerialPortOptions port = COptionsCaptureOptions(options).SerialPort();
        EXPECT_EQ(port.xonLimit, c.limit) << '"' << c.text << '"';
        EXPECT_EQ(port.xoffLimit, c.limit) << '"' << c.text << '"';
    }
}

TEST(OptionsCaptureOptions, FlowControlSwitchesAreOnForTheirSecondChoiceOnly)
{
    const int switches[] = {OPTION_CTS_OUTPUT_CONTROL, OPTION_DSR_OUTPUT_CONTROL, OPTION_DSR_SENSITIVITY,
                            OPTION_XON_XOFF_OUTPUT_CONTROL, OPTION_XON_XOFF_INPUT_CONTROL,
                            OPTION_CONT_SEND_AFTER_XOFF};
    const auto flags = [](const SerialPortOptions& o) {
        return std::vector<bool>{o.ctsOutput,     o.dsrOutput,    o.dsrSensitivity,
                                 o.xonXoffOutput, o.xonXoffInput, o.continueAfterXoff};
    };
    for (std::size_t i = 0; i < std::size(switches); ++i) {
        COptions options{OptionsEnvironment{}};
        for (const int id : switches)
            options.SetValue(id, 0);
        options.SetValue(switches[i], 1);
        std::vector<bool> expected(std::size(switches), false);
        expected[i] = true;
        EXPECT_EQ(flags(COptionsCaptureOptions(options).SerialPort()), expected) << switches[i];
    }
}

TEST(OptionsCaptureOptions, TheLinkTakesTheValueTextsAndPortsThatFit)
{
    COptions options{OptionsEnvironment{}};
    const EthernetSettings defaults = COptionsCaptureOptions(options).Ethernet();
    EXPECT_EQ(defaults.protocol, "TCP");
    EXPECT_EQ(defaults.serverClient, "Client");
    EXPECT_EQ(defaults.ipAddress, "127.0.0.1");
    EXPECT_EQ(defaults.remotePort, 80);
    EXPECT_EQ(defaults.localPort, 0);
    EXPECT_EQ(defaults.inactivityTimeout, "0");

    const struct {
        const char* text;
        std::uint16_t port;
    } cases[] = {{"1771", 1771}, {"65535", 65535}, {"65536", 0}, {"-1", 0}, {"x", 0}};
    for (const auto& c : cases) {
        options.SetValueText(OPTION_REMOTE_PORT_NUMBER, c.text);
        options.SetValueText(OPTION_LOCAL_PORT_NUMBER, c.text);
        const EthernetSettings e = COptionsCaptureOptions(options).Ethernet();
        EXPECT_EQ(e.remotePort, c.port) << '"' << c.text << '"';
        EXPECT_EQ(e.localPort, c.port) << '"' << c.text << '"';
    }
}
