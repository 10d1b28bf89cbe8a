// Terminal typing over the TCP/UDP link: a typed character goes out as it
// is, against a real loopback peer, and the typing view is told to show it
// only when the link took it.
#include "analyzer/capture/capture_engine.h"
#include "analyzer/document/trz_doc.h"
#include "engine_fixture.h"
#include "loopback_peer.h"
#include "polling_socket_watcher.h"

#include <gtest/gtest.h>

namespace analyzer {
namespace {

using Echo = CaptureEngine::TypedEcho;

TEST(TerminalTypingLink, ACharacterGoesOutAsADatagramAndOnlyWhatWentOutIsShown)
{
    testing::PollingSocketWatcher watcher;
    testing::EngineFixture f{[] { return nullptr; }, std::chrono::milliseconds(5000), &watcher};
    f.options.type = TYPE_ETHERNET;
    f.frame.active = nullptr;
    f.options.ethernet.protocol = "UDP";
    f.options.ethernet.localPort = 0;
    loopback::Fd peer = loopback::boundSocket(SOCK_DGRAM, -1);
    f.options.ethernet.ipAddress = "127.0.0.1";
    f.options.ethernet.remotePort = loopback::portOf(peer.get());
    f.engine.OnConnect();
    ASSERT_TRUE(f.engine.IsConnected());

    EXPECT_EQ(f.engine.SendTypedByte('A'), Echo::View);
    EXPECT_EQ(f.engine.SendTypedByte('\r'), Echo::View);
    EXPECT_EQ(loopback::receive(peer, 2), "A\r");
    EXPECT_EQ(f.frame.docs[0]->GetData().GetCount(), 0) << "the typing view shows it, not the engine";

    f.options.ethernet.ipAddress = "999.1.1.1";
    EXPECT_EQ(f.engine.SendTypedByte('B'), Echo::NotSent);
    f.engine.OnConnect();
}

}  // namespace
}  // namespace analyzer
