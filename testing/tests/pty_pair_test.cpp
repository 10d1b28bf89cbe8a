// The cable stand-in must pass bytes both ways, unchanged, or every serial
// test built on it measures the harness instead of the code.
#include "testing/pty_pair.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

std::string readSome(int fd, size_t want)
{
    std::string got;
    testing_support::waitFor([&] {
        char buf[64];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            got.append(buf, static_cast<size_t>(n));
        return got.size() >= want;
    });
    return got;
}

TEST(PtyPair, PassesBytesBothWaysUnchanged)
{
    testing_support::PtyPair pair;
    ASSERT_TRUE(pair.ok()) << "socat did not create the pair";
    int a = ::open(pair.a().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    int b = ::open(pair.b().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const std::string there("\x00\x01(?A80)\r\n\xff", 11);
    ASSERT_EQ(::write(a, there.data(), there.size()), static_cast<ssize_t>(there.size()));
    EXPECT_EQ(readSome(b, there.size()), there);
    ASSERT_EQ(::write(b, "back", 4), 4);
    EXPECT_EQ(readSome(a, 4), "back");
    ::close(a);
    ::close(b);
}

}  // namespace
