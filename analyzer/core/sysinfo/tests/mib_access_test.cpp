/*
 * Tests CMibAccess, ReadNetworkAdapters and the OID helpers against a scripted agent library. The
 * test opens that library itself and calls ScriptMibAgent to set interface rows, address rows, an
 * interface count and the Init outcome; since dlopen of an already loaded path returns that same
 * library, the code under test reads those rows when it loads the agent by path. Each test scripts
 * the agent before it constructs CMibAccess or calls ReadNetworkAdapters. The expected texts show
 * which rows are counted, listed, paired with addresses, cut or formatted.
 */
#include "analyzer/sysinfo/network_adapters.h"
#include "scripted_agent.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

using namespace analyzer;

namespace {

// address holds the raw link-address bytes of any length, empty for a loopback.
struct Interface {
    int32_t index;
    std::string description;
    int32_t type;
    std::string address;
};

// interfaceIndex pairs the row with the Interface whose index matches.
struct Address {
    uint8_t address[4];
    uint8_t mask[4];
    int32_t interfaceIndex;
};

// The scripted agent, loaded once more by the test so that it can be told
// its rows; CMibAccess then loads the same library.
class ScriptedAgent {
public:
    // RTLD_NOW resolves every symbol at once; if the library can't be opened, handle_ stays null,
    // Ready is false and dlerror gives the reason to the test's assertion.
    ScriptedAgent() : handle_(dlopen(TRZ_SCRIPTED_MIB_AGENT, RTLD_NOW | RTLD_LOCAL))
    {
        if (handle_ != nullptr)
            script_ = reinterpret_cast<ScriptMibAgentFunction>(dlsym(handle_, "ScriptMibAgent"));
    }
    ~ScriptedAgent()
    {
        if (handle_ != nullptr)
            dlclose(handle_);
    }
    bool Ready() const { return script_ != nullptr; }

    // The ScriptedInterface rows point into the strings of interfaces rather than holding copies,
    // so those strings must live through the call. ifNumber and init are passed on unchanged: one
    // case sets ifNumber 1 with three rows, and InitResults passes init 0 to make Init return -3.
    void Script(const std::vector<Interface>& interfaces, const std::vector<Address>& addresses,
                int32_t ifNumber = -1, int32_t init = 1)
    {
        std::vector<ScriptedInterface> i;
        for (const Interface& x : interfaces)
            i.push_back({x.index, x.description.c_str(), x.type, reinterpret_cast<const uint8_t*>(x.address.data()),
                         static_cast<uint32_t>(x.address.size())});
        std::vector<ScriptedAddress> a;
        for (const Address& x : addresses) {
            // Zero-initialised first, so any ScriptedAddress fields besides the copied 4 address
            // and 4 mask bytes are zero.
            ScriptedAddress s{};
            std::memcpy(s.address, x.address, 4);
            std::memcpy(s.mask, x.mask, 4);
            s.interfaceIndex = x.interfaceIndex;
            a.push_back(s);
        }
        script_(i.data(), static_cast<uint32_t>(i.size()), a.data(), static_cast<uint32_t>(a.size()), ifNumber,
                init);
    }

private:
    void* handle_;
    ScriptMibAgentFunction script_ = nullptr;
};

// The length 6 is given because the first byte is zero and would otherwise end the literal.
const std::string kMac("\x00\x1A\x2B\x3C\x4D\x5E", 6);
// Six zero bytes; an adapter with this address is neither counted nor listed.
const std::string kZeros(6, '\0');

struct WalkCase {
    const char* what;
    std::vector<Interface> interfaces;
    std::vector<Address> addresses;
    int32_t ifNumber;
    // What WalkInterfaces(true, true) must return.
    int accepted;
    // What ReadNetworkAdapters must list, in order; an empty AdapterInfoText is an adapter listed
    // without texts.
    std::vector<AdapterInfoText> adapters;
};

std::vector<WalkCase> WalkCases()
{
    // Expected cut to its first 63 characters.
    const std::string longName(120, 'x');
    return {
        {"a loopback is counted but not listed; an Ethernet adapter is listed",
         {{1, "lo", 24, ""}, {2, "eth0", 6, kMac}},
         {{{127, 0, 0, 1}, {255, 0, 0, 0}, 1}, {{192, 168, 1, 10}, {255, 255, 255, 0}, 2}},
         -1,
         2,
         {{"eth0", "192.168.1.10", "255.255.255.0", "00-1A-2B-3C-4D-5E"}}},
        {"an address beginning with DEST is kept",
         {{3, "tap", 6, std::string("DEST\x01\x02", 6)}},
         {{{10, 0, 0, 1}, {255, 0, 0, 0}, 3}},
         -1,
         1,
         {{"tap", "10.0.0.1", "255.0.0.0", "44-45-53-54-01-02"}}},
        {"an address of six zero bytes is neither counted nor listed",
         {{4, "null0", 6, kZeros}, {5, "eth1", 6, kMac}},
         {{{10, 0, 0, 4}, {255, 255, 0, 0}, 4}, {{10, 0, 0, 5}, {255, 255, 0, 0}, 5}},
         -1,
         1,
         {{"eth1", "10.0.0.5", "255.255.0.0", "00-1A-2B-3C-4D-5E"}}},
        {"a description of 120 characters is cut to its first 63",
         {{6, longName, 6, kMac}},
         {{{10, 1, 1, 1}, {255, 255, 255, 252}, 6}},
         -1,
         1,
         {{std::string(63, 'x'), "10.1.1.1", "255.255.255.252", "00-1A-2B-3C-4D-5E"}}},
        {"an address row of an unknown interface ends the pairing",
         {{2, "eth0", 6, kMac}},
         {{{10, 0, 0, 1}, {255, 0, 0, 0}, 2}, {{10, 0, 0, 2}, {255, 0, 0, 0}, 9}, {{10, 0, 0, 3}, {255, 0, 0, 0}, 2}},
         -1,
         1,
         {{"eth0", "10.0.0.1", "255.0.0.0", "00-1A-2B-3C-4D-5E"}}},
        {"every address of an interface with several is listed",
         {{2, "eth0", 6, kMac}},
         {{{10, 0, 0, 1}, {255, 0, 0, 0}, 2}, {{10, 0, 0, 2}, {255, 0, 0, 0}, 2}, {{10, 0, 0, 3}, {255, 0, 0, 0}, 2}},
         -1,
         1,
         {{"eth0", "10.0.0.1", "255.0.0.0", "00-1A-2B-3C-4D-5E"},
          {"eth0", "10.0.0.2", "255.0.0.0", "00-1A-2B-3C-4D-5E"},
          {"eth0", "10.0.0.3", "255.0.0.0", "00-1A-2B-3C-4D-5E"}}},
        {"more rows than the interface count are all read",
         {{1, "a", 6, kMac}, {2, "b", 6, kMac}, {3, "c", 6, kMac}},
         {{{10, 0, 0, 1}, {255, 0, 0, 0}, 1}, {{10, 0, 0, 2}, {255, 0, 0, 0}, 2}, {{10, 0, 0, 3}, {255, 0, 0, 0}, 3}},
         1,
         3,
         {{"a", "10.0.0.1", "255.0.0.0", "00-1A-2B-3C-4D-5E"},
          {"b", "10.0.0.2", "255.0.0.0", "00-1A-2B-3C-4D-5E"},
          {"c", "10.0.0.3", "255.0.0.0", "00-1A-2B-3C-4D-5E"}}},
        {"a 20-byte address is kept to 14 bytes and shown by its first 8",
         {{7, "ib0", 199, std::string("\x80\x00\x02\x08\xfe\x80\x00\x00\x00\x00\x00\x00\x00\x02\xc9\x03\x00\x0d\x55\x62", 20)}},
         {{{172, 16, 0, 1}, {255, 255, 0, 0}, 7}},
         -1,
         1,
         {{"ib0", "172.16.0.1", "255.255.0.0", "80-00-02-08-FE-80-00-00"}}},
        {"an adapter without a description keeps its place but has no texts",
         {{8, "", 6, kMac}, {9, "eth9", 6, kMac}},
         {{{10, 0, 0, 8}, {255, 0, 0, 0}, 8}, {{10, 0, 0, 9}, {255, 0, 0, 0}, 9}},
         -1,
         2,
         {{}, {"eth9", "10.0.0.9", "255.0.0.0", "00-1A-2B-3C-4D-5E"}}},
    };
}

void ExpectSameTexts(const std::vector<AdapterInfoText>& actual, const std::vector<AdapterInfoText>& expected)
{
    // An ASSERT here leaves only this helper; each field mismatch is reported with its index.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].description, expected[i].description) << i;
        EXPECT_EQ(actual[i].ipAddress, expected[i].ipAddress) << i;
        EXPECT_EQ(actual[i].subnetMask, expected[i].subnetMask) << i;
        EXPECT_EQ(actual[i].macAddress, expected[i].macAddress) << i;
    }
}

TEST(MibAccess, RowTable)
{
    ScriptedAgent agent;
    ASSERT_TRUE(agent.Ready()) << dlerror();
    for (const WalkCase& c : WalkCases()) {
        SCOPED_TRACE(c.what);
        // Rescripts the one loaded agent for each case; init keeps its default 1.
        agent.Script(c.interfaces, c.addresses, c.ifNumber);
        {
            // Scoped so that this CMibAccess is gone before ReadNetworkAdapters loads the agent on
            // its own.
            CMibAccess mib(TRZ_SCRIPTED_MIB_AGENT);
            ASSERT_EQ(mib.Init(), 0);
            // The count may differ from the listed rows, since a loopback is counted but not
            // listed.
            EXPECT_EQ(mib.WalkInterfaces(true, true), c.accepted);
        }
        const auto adapters = ReadNetworkAdapters(TRZ_SCRIPTED_MIB_AGENT);
        ASSERT_TRUE(adapters.has_value());
        ExpectSameTexts(*adapters, c.adapters);
    }
}

TEST(MibAccess, ExcludedAddressesAreNeitherCountedNorListed)
{
    ScriptedAgent agent;
    ASSERT_TRUE(agent.Ready()) << dlerror();
    agent.Script({{1, "lo", 24, ""}, {3, "tap", 6, std::string("DEST\x01\x02", 6)}, {5, "eth1", 6, kMac}},
                 {{{10, 0, 0, 1}, {255, 0, 0, 0}, 1}, {{10, 0, 0, 3}, {255, 0, 0, 0}, 3},
                  {{10, 0, 0, 5}, {255, 0, 0, 0}, 5}});
    CMibAccess mib(TRZ_SCRIPTED_MIB_AGENT);
    ASSERT_EQ(mib.Init(), 0);
    // With both flags false only eth1 is counted; the first flag alone admits one more of lo and
    // tap, giving 2, and GetAdapters follows each count.
    EXPECT_EQ(mib.WalkInterfaces(false, false), 1);
    const auto adapters = mib.GetAdapters();
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0].description, "eth1");
    EXPECT_EQ(mib.WalkInterfaces(true, false), 2);
    EXPECT_EQ(mib.GetAdapters().size(), 2u);
}

TEST(MibAccess, ManyAdaptersAreAllListed)
{
    ScriptedAgent agent;
    ASSERT_TRUE(agent.Ready()) << dlerror();
    std::vector<Interface> interfaces;
    std::vector<Address> addresses;
    for (int i = 1; i <= 600; ++i) {
        interfaces.push_back({i, "if" + std::to_string(i), 6, kMac});
        // Address 10.(i>>8).(i&0xFF).1: for i = 600, 600>>8 is 2 and 600&0xFF is 88, hence
        // 10.2.88.1.
        addresses.push_back({{10, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i & 0xFF), 1}, {255, 0, 0, 0}, i});
    }
    agent.Script(interfaces, addresses);
    const auto adapters = ReadNetworkAdapters(TRZ_SCRIPTED_MIB_AGENT);
    ASSERT_TRUE(adapters.has_value());
    ASSERT_EQ(adapters->size(), 600u);
    // The last interface comes last, with its own address.
    EXPECT_EQ(adapters->back().description, "if600");
    EXPECT_EQ(adapters->back().ipAddress, "10.2.88.1");
}

TEST(MibAccess, InitResults)
{
    ScriptedAgent agent;
    ASSERT_TRUE(agent.Ready()) << dlerror();
    // init 0 makes Init fail with -3, and ReadNetworkAdapters then has no value.
    agent.Script({}, {}, -1, 0);
    EXPECT_EQ(CMibAccess(TRZ_SCRIPTED_MIB_AGENT).Init(), -3);
    EXPECT_FALSE(ReadNetworkAdapters(TRZ_SCRIPTED_MIB_AGENT).has_value());
    // A path that cannot be loaded gives -1.
    EXPECT_EQ(CMibAccess("/nonexistent/inetmib1.so").Init(), -1);
    // Never looked for on a search path or in the current folder.
    EXPECT_EQ(CMibAccess("inetmib1.so").Init(), -1);
    EXPECT_FALSE(ReadNetworkAdapters("inetmib1.so").has_value());
    // No interfaces: nothing read.
    agent.Script({}, {});
    EXPECT_FALSE(ReadNetworkAdapters(TRZ_SCRIPTED_MIB_AGENT).has_value());
}

TEST(MibOid, Operations)
{
    std::uint32_t a[] = {1, 3, 6, 1, 2};
    std::uint32_t b[] = {1, 3, 7};
    const AsnObjectIdentifier oa{5, a}, ob{3, b}, empty{0, nullptr};
    struct {
        const AsnObjectIdentifier* x;
        const AsnObjectIdentifier* y;
        std::uint32_t n;
        int sign;
    } compares[] = {{&oa, &ob, 2, 0}, {&oa, &ob, 3, -1}, {&ob, &oa, 10, 1}, {&oa, &empty, 10, 0}, {&oa, &oa, 0, 0}};
    for (const auto& c : compares) {
        const int r = MibOidCompare(c.x, c.y, c.n);
        // Only the sign is checked, folded to -1, 0 or 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.n;
    }
    AsnObjectIdentifier copy{};
    // 1 means success; the copy has its own id array, which the differing pointer confirms.
    ASSERT_EQ(MibOidCopy(&copy, &oa), 1);
    EXPECT_EQ(copy.idLength, 5u);
    EXPECT_NE(copy.ids, a);
    EXPECT_EQ(MibOidCompare(&copy, &oa, 5), 0);
    // Freeing leaves an empty identifier: length 0 and null ids.
    MibOidFree(&copy);
    EXPECT_EQ(copy.idLength, 0u);
    EXPECT_EQ(copy.ids, nullptr);

    SnmpVarBind binding{};
    ASSERT_EQ(MibOidCopy(&binding.name, &oa), 1);
    binding.value.asnType = ASN_OCTETSTRING;
    binding.value.asnValue.string = {static_cast<std::uint8_t*>(std::malloc(3)), 3, 1};
    // Expected to release both name and value and leave the value typed ASN_NULL.
    MibVarBindFree(&binding);
    EXPECT_EQ(binding.value.asnType, ASN_NULL);
    EXPECT_EQ(binding.name.idLength, 0u);
}

}  // namespace
