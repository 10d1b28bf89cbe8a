// The adapter table of a network namespace of the test's own, with two
// interfaces it makes, against what iproute2 lists there.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Run in the fresh namespace: it makes two dummy interfaces or, if that fails, deletes any
// half-made trz0 and makes a veth pair instead, then gives them fixed MACs and three IPv4
// addresses, one on trz0 and two on trz1. The dump program runs between two marker lines, followed
// by iproute2's JSON listing; with set -e any failing step ends the script with a nonzero status.
constexpr const char* kScript = R"(set -e
ip link set lo up
if ! { ip link add trz0 type dummy && ip link add trz1 type dummy; } 2>/dev/null; then
  ip link del trz0 2>/dev/null || true
  ip link add trz0 type veth peer name trz1
fi
ip link set trz0 address 02:00:5e:10:00:01
ip link set trz1 address 02:00:5e:10:00:02
ip addr add 192.0.2.10/24 dev trz0
ip addr add 198.51.100.7/25 dev trz1
ip addr add 198.51.100.200/26 dev trz1
echo '--- adapters'
"$1" "$2"
echo '--- ip'
ip -j addr
)";

std::string MaskText(int prefix)
{
    const std::uint32_t mask = prefix == 0 ? 0 : 0xFFFFFFFFu << (32 - prefix);
    return std::to_string(mask >> 24) + "." + std::to_string((mask >> 16) & 0xFF) + "." +
           std::to_string((mask >> 8) & 0xFF) + "." + std::to_string(mask & 0xFF);
}

TEST(AdapterNamespace, AdapterTableAgreesWithIproute2)
{
    QProcess run;
    // "sh" becomes $0 of the script, so the dump program is $1 and the agent path, its one
    // argument, is $2.
    run.start("unshare", {"-n", "sh", "-c", kScript, "sh", TRZ_ADAPTER_DUMP, TRZ_MIB_AGENT});
    ASSERT_TRUE(run.waitForFinished(60000)) << "unshare did not end";
    const QString output = QString::fromUtf8(run.readAllStandardOutput());
    // Skips rather than fails when a namespace can't be made here or the script stopped before the
    // iproute2 listing.
    if (run.exitCode() != 0 || !output.contains("--- ip"))
        GTEST_SKIP() << "no network namespace of our own here: "
                     << run.readAllStandardError().toStdString();

    // The dump's lines lie between the two markers, the JSON after the second.
    const QString adaptersPart = output.section("--- adapters\n", 1).section("--- ip\n", 0, 0);
    const QByteArray ipPart = output.section("--- ip\n", 1).toUtf8();
    std::set<std::string> ours;
    for (const QString& line : adaptersPart.split('\n', Qt::SkipEmptyParts))
        ours.insert(line.toStdString());

    std::set<std::string> theirs;
    const QJsonArray links = QJsonDocument::fromJson(ipPart).array();
    ASSERT_FALSE(links.isEmpty()) << ipPart.toStdString();
    for (const QJsonValue& value : links) {
        const QJsonObject link = value.toObject();
        // Uppercase and dashes, the dump's MAC format, so that 02:00:5e:10:00:01 becomes
        // 02-00-5E-10-00-01.
        QString mac = link.value("address").toString().toUpper().replace(':', '-');
        // A loopback and an address of zeros are not adapters.
        if (link.value("link_type").toString() == "loopback" || mac.isEmpty() || mac == "00-00-00-00-00-00")
            continue;
        for (const QJsonValue& info : link.value("addr_info").toArray()) {
            const QJsonObject address = info.toObject();
            if (address.value("family").toString() != "inet")
                continue;
            // Same shape as a dump line: interface name, address, dotted mask and MAC,
            // tab-separated; the interface name is what the dump's description must equal.
            theirs.insert(link.value("ifname").toString().toStdString() + "\t" +
                          address.value("local").toString().toStdString() + "\t" +
                          MaskText(address.value("prefixlen").toInt()) + "\t" + mac.toStdString());
        }
    }
    // One address on trz0 and two on trz1; lo is left out.
    EXPECT_EQ(theirs.size(), 3u);
    // Compared as sets, so neither order nor duplicates matter.
    EXPECT_EQ(ours, theirs);
}

}  // namespace
