// The monitor drivers' answers to the port probe, against stand-in control
// devices that accept a chosen set of ports and record every request.
#include "analyzer/app/driver_port_probe.h"

#include "driver/monitor_protocol.h"
#include "platform/clock/clock.h"
#include "platform/devices/device.h"
#include "testing/pty_pair.h"
#include "testing/runtime_sweep.h"
#include "testing/scoped_env.h"
#include "testing/source_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace analyzer {
namespace {

// The answer FakeDevice gives to a start on a port outside its accepted set.
constexpr std::uint32_t kNoSuchDevice = 0xC000000E;

struct Request {
    std::uint32_t code;
    std::vector<std::uint8_t> input;
};

// Accepts a start whose first input byte (the port, or the first index of a
// select record) is in the set.
struct FakeDevice {
    // Ports or replacement-driver indexes whose start the fake answers with 0. Every other start
    // gets kNoSuchDevice.
    std::set<int> accepted;
    // Every request in order, whatever its code, so a test can check that nothing was sent or that
    // exactly a start and then a stop was sent.
    std::vector<Request> requests;

    MonitorDeviceControl Control()
    {
        // The lambda captures this, so the FakeDevice must outlive any probe holding the control
        // it returns.
        return [this](std::uint32_t code, const void* input, std::uint32_t length) -> std::uint32_t {
            const auto* bytes = static_cast<const std::uint8_t*>(input);
            requests.push_back({code, std::vector<std::uint8_t>(bytes, bytes + length)});
            // Requests other than a start, such as the stop, are always answered with 0.
            if (code != trzmon::IOCTL_MONITOR_START)
                return 0;
            // An empty input has no first byte to look up, so it is refused.
            return length > 0 && accepted.count(bytes[0]) ? 0 : kNoSuchDevice;
        };
    }
};

ComPortMap MapOf(std::initializer_list<std::pair<int, int>> entries)
{
    ComPortMap map;
    // Every index starts as kNoPort, so MapOf({}) names no port at all.
    map.fill(kNoPort);
    for (const auto& [index, com] : entries)
        map[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(com);
    return map;
}

TEST(DriverPortProbe, WhileAMonitorCapturesNothingIsSentToTheDrivers)
{
    FakeDevice trzmon{{3}, {}};
    FakeDevice trqmon{{1}, {}};
    DriverPortProbe probe(MapOf({{0, 1}}), trzmon.Control(), trqmon.Control());
    bool capturing = true;
    // The callback is asked at each probe, so flipping capturing later takes effect without
    // building a new probe.
    probe.SetCapturing([&] { return capturing; });
    EXPECT_FALSE(probe.ProbeTrzmonPort(3));
    EXPECT_FALSE(probe.ProbeTrqmonIndex(1));
    EXPECT_TRUE(trzmon.requests.empty()) << "a start would move the running capture's port";
    EXPECT_TRUE(trqmon.requests.empty());

    capturing = false;
    // Once nothing captures, the same probes reach the fakes, and port 3 and index 1 are both
    // accepted.
    EXPECT_TRUE(probe.ProbeTrzmonPort(3));
    EXPECT_TRUE(probe.ProbeTrqmonIndex(1));
}

TEST(DriverPortProbe, ClosedDevicesOfferNothingAndSendNothing)
{
    // Empty controls stand for control devices that are not open.
    DriverPortProbe probe(MapOf({{0, 1}}), {}, {});
    EXPECT_FALSE(probe.IsTrzmonOpen());
    EXPECT_FALSE(probe.IsTrqmonOpen());
    EXPECT_FALSE(probe.ProbeTrzmonPort(1));
    EXPECT_FALSE(probe.ProbeTrqmonIndex(1));
}

TEST(DriverPortProbe, AMonitorPortIsOfferedWhenTheDriverStartsWatchingItAndIsStoppedAgain)
{
    FakeDevice trzmon;
    trzmon.accepted = {3};
    DriverPortProbe probe(MapOf({}), trzmon.Control(), {});
    ASSERT_TRUE(probe.IsTrzmonOpen());
    EXPECT_FALSE(probe.IsTrqmonOpen());

    struct Case {
        int port;
        bool offered;
        std::size_t requests;  // a refused start is not stopped
    };
    // Only 3 is in the accepted set {3}. It gives a start and a stop; ports 4 and 1 give a start
    // alone.
    for (const Case& c : {Case{3, true, 2}, Case{4, false, 1}, Case{1, false, 1}}) {
        SCOPED_TRACE(c.port);
        trzmon.requests.clear();
        EXPECT_EQ(probe.ProbeTrzmonPort(c.port), c.offered);
        ASSERT_EQ(trzmon.requests.size(), c.requests);
        EXPECT_EQ(trzmon.requests[0].code, trzmon::IOCTL_MONITOR_START);
        std::uint32_t sent = 0;
        // The start carries the port as a four-byte value. It is copied out with memcpy because
        // the byte vector gives no alignment for a uint32_t.
        ASSERT_EQ(trzmon.requests[0].input.size(), sizeof sent);
        std::memcpy(&sent, trzmon.requests[0].input.data(), sizeof sent);
        EXPECT_EQ(sent, static_cast<std::uint32_t>(c.port));
        if (c.offered) {
            EXPECT_EQ(trzmon.requests[1].code, trzmon::IOCTL_MONITOR_STOP);
            EXPECT_TRUE(trzmon.requests[1].input.empty());
        }
    }
}

TEST(DriverPortProbe, AReplacementDriverIndexIsProbedWithASelectRecordOfItselfTwice)
{
    FakeDevice trqmon;
    trqmon.accepted = {1, 255};
    DriverPortProbe probe(MapOf({}), {}, trqmon.Control());
    ASSERT_TRUE(probe.IsTrqmonOpen());

    struct Case {
        int index;
        bool offered;
        std::vector<std::uint8_t> select;  // empty: nothing sent
    };
    // The select record is the index twice followed by two zero bytes; for example, index 2 gives
    // {2, 2, 0, 0}. Index 255, the largest byte value, is still sent and accepted.
    const Case cases[] = {
        {1, true, {1, 1, 0, 0}},
        {2, false, {2, 2, 0, 0}},
        {255, true, {255, 255, 0, 0}},
        // No select byte holds these: the driver would watch another port.
        {0, false, {}},
        {256, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        trqmon.requests.clear();
        EXPECT_EQ(probe.ProbeTrqmonIndex(c.index), c.offered);
        if (c.select.empty()) {
            EXPECT_TRUE(trqmon.requests.empty());
            continue;
        }
        ASSERT_FALSE(trqmon.requests.empty());
        EXPECT_EQ(trqmon.requests[0].input, c.select);
        // An offered index is followed by a stop, which makes two requests. A refused one leaves
        // only the start.
        EXPECT_EQ(trqmon.requests.size(), c.offered ? 2u : 1u);
    }
}

TEST(DriverPortProbe, AnIndexIsNamedByThePortMap)
{
    // Index 4 is mapped to COM 0, and the probe answers it as no port, the same as the unset index
    // 2.
    DriverPortProbe probe(MapOf({{0, 1}, {1, 7}, {4, 0}, {254, 200}}), {}, {});
    struct Case {
        int index;
        std::optional<int> com;
    };
    // Index -1 lies outside the map and index 255 is never set, so both are answered with nullopt.
    const Case cases[] = {
        {0, 1}, {1, 7}, {2, std::nullopt}, {4, std::nullopt}, {254, 200}, {-1, std::nullopt}, {255, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(probe.ComNumberOfIndex(c.index), c.com);
    }
}

class MapServices : public StartupServices {
public:
    explicit MapServices(ComPortMap map) : map_(map) {}
    // Answers only the reverse lookup from a fixed map, which is all PortMapOf needs to rebuild
    // the map.
    int ComNumberToIndex(int com) const override { return analyzer::ComNumberToIndex(map_, com); }

private:
    ComPortMap map_;
};

TEST(DriverPortProbe, ThePortMapIsRebuiltFromTheStartupServices)
{
    const ComPortMap map = MapOf({{0, 3}, {2, 1}, {9, 255 - 1}});
    // The map must come back entry for entry through ComNumberToIndex alone, including index 9
    // holding the COM number 254.
    EXPECT_EQ(PortMapOf(MapServices(map)), map);
    // Services without a map name no port.
    EXPECT_EQ(PortMapOf(StartupServices()), MapOf({}));
}

// The real monitor driver host, which publishes the one port that exists
// when it loads.
TEST(DriverPortProbeWithHost, OffersOnlyThePortTheMonitorDriverPublished)
{
    testing_support::PtyPair line;
    ASSERT_TRUE(line.ok());
    testing_support::TempDir hive;
    testing_support::TempDir runtime;
    testing_support::RuntimeSweep sweep(runtime.path());
    std::vector<std::unique_ptr<testing_support::ScopedEnv>> env;
    // The runtime folder points at a temporary one, so the host's pid file, log and published
    // ports stay inside the test's own folders.
    env.push_back(std::make_unique<testing_support::ScopedEnv>("XDG_RUNTIME_DIR", runtime.path()));
    // Only port 3 is mapped, to one end of the pseudo-terminal, so it is the one port the host can
    // publish.
    testing_support::MapOnlyPorts(env, {{3, line.a()}});
    const std::string drivers = testing_support::BinaryDir() + "/bin/drivers";
    platform::settings::Store store(hive.path());
    platform::devices::ServiceManager services(store, drivers, runtime.path() + "/trz",
                                               platform::SystemClock::Instance());
    MonitorDriverControl control(store, services, drivers);
    ASSERT_EQ(control.InstallMonitorDriver(), 0);
    // The install starts the host, but its control device appears only once the host is up, so the
    // open is polled.
    ASSERT_TRUE(testing_support::waitFor([] { return platform::devices::Device::Open("TrzMon").valid(); }));

    {
        // The probe lives in its own scope, so it is destroyed before RemoveMonitorDriver runs.
        const auto probe = DriverPortProbe::Open(MonitorDevices{true, false}, MapOf({}));
        ASSERT_TRUE(probe->IsTrzmonOpen());
        EXPECT_FALSE(probe->IsTrqmonOpen());
        // Of ports 1 to 32, only port 3 must be offered.
        for (int port = 1; port <= 32; ++port)
            EXPECT_EQ(probe->ProbeTrzmonPort(port), port == 3) << port;
    }
    EXPECT_EQ(control.RemoveMonitorDriver(), 0);
}

}  // namespace
}  // namespace analyzer
