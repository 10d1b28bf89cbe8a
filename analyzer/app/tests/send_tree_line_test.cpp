// Sending from the send tree over a real line: a socat pair of
// pseudo-terminals, the program on one end, the test on the other.
#include "analyzer/app/capture_connection.h"
#include "analyzer/app/trz_app.h"
#include "analyzer/common/resource_ids.h"
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/workspace/tree_bar.h"
#include "analyzer/ui/workspace/tree_view_ex.h"
#include "platform/mfc/scripted_dialogs.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtTest/QTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace analyzer {
namespace {

// What arrives at the peer until count bytes came or the generous limit
// passed.
std::vector<std::uint8_t> Receive(int peer, std::size_t count)
{
    std::vector<std::uint8_t> received;
    testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        std::uint8_t buffer[256];
        const ssize_t n = ::read(peer, buffer, sizeof buffer);
        if (n > 0)
            received.insert(received.end(), buffer, buffer + n);
        return received.size() >= count;
    });
    return received;
}

TEST(SendTreeLine, EnterAndADoubleClickPutExactlyTheSelectedMessageOnTheLine)
{
    testing_support::PtyPair line;
    ASSERT_TRUE(line.ok());
    testing_support::TempDir config;
    testing_support::ScopedEnv configDir("TRZ_CONFIG_DIR", config.path());
    std::vector<std::unique_ptr<testing_support::ScopedEnv>> ports;
    testing_support::MapOnlyPorts(ports, {{1, line.a()}});
    platform::mfc::ScriptedDialogs dialogs;
    StartupServices services;
    CTrzApp app(services);
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    ASSERT_EQ(app.Run({"TRZ"}), 0);

    CTreeViewEx& tree = *app.GetMainFrame()->WorkspaceBar()->SendTree();
    // Every byte value, the zero and the line's own control characters too.
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    SendTreeItem* message = tree.Model().AddItem(SendTreeKind::Message, "all bytes", nullptr);
    message->object->Append(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    SendTreeItem* other = tree.Model().AddItem(SendTreeKind::Message, "other", nullptr);
    other->object->Append(reinterpret_cast<const std::uint8_t*>("no"), 2);
    tree.Select(message);

    const int peer = testing_support::OpenRawPeer(line.b());
    ASSERT_GE(peer, 0);
    // Not connected: nothing goes out.
    QTest::keyClick(&tree, Qt::Key_Return);
    ASSERT_TRUE(app.RouteCommand(ID_CONNECT));
    ASSERT_TRUE(app.GetConnection()->Engine().IsConnected());

    QTest::keyClick(&tree, Qt::Key_Return);
    const std::vector<std::uint8_t> expected(bytes.begin(), bytes.end());
    EXPECT_EQ(Receive(peer, expected.size()), expected);

    tree.Select(other);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(tree.Model().IndexOf(*other)).center());
    EXPECT_EQ(Receive(peer, 2), (std::vector<std::uint8_t>{'n', 'o'}));
    ::close(peer);
    app.RouteCommand(ID_CONNECT);
}

}  // namespace
}  // namespace analyzer
