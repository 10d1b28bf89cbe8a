/*
 * Checks that ParseIpv4 accepts only plain dotted four-part addresses and formats them with the
 * port, and that Resolve turns such an address into the same Endpoint.
 */
#include "platform/net/endpoint.h"

#include <gtest/gtest.h>

using namespace platform::net;
using platform::Status;
using platform::StatusCode;

TEST(Endpoint, OnlyDottedIpv4IsAnAddress)
{
    struct Case { const char* text; const char* want; };
    // Out-of-range parts, wrong part counts, names, padding, hex and IPv6 text all give no
    // Endpoint.
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1:1771"}, {"192.168.0.200", "192.168.0.200:1771"},
        {"0.0.0.0", "0.0.0.0:1771"}, {"999.1.1.1", nullptr}, {"1.2.3", nullptr},
        {"1.2.3.4.5", nullptr}, {"localhost", nullptr}, {"", nullptr}, {" 1.2.3.4", nullptr},
        {"1.2.3.4 ", nullptr}, {"0x7f.0.0.1", nullptr}, {"::1", nullptr},
    };
    for (const auto& c : cases) {
        const auto endpoint = ParseIpv4(c.text, 1771);
        if (c.want == nullptr) {
            EXPECT_FALSE(endpoint) << c.text;
        } else {
            ASSERT_TRUE(endpoint) << c.text;
            EXPECT_EQ(endpoint->ToString(), c.want);
            EXPECT_EQ(endpoint->port(), 1771);
        }
    }
}

TEST(Endpoint, ResolvingADottedAddressNeedsNoLookUp)
{
    const auto resolved = Resolve("127.0.0.1", 502);
    ASSERT_TRUE(resolved.status().ok()) << StatusText(resolved.status());
    EXPECT_EQ(resolved.value(), *ParseIpv4("127.0.0.1", 502));
}
