#include "analyzer/app/options_capture_options.h"

#include <gtest/gtest.h>

using namespace analyzer;

TEST(OptionsCaptureOptions, LimitsAreNumbersThatFitElseZero)
{
    const struct {
        const char* text;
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
