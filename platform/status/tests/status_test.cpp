/*
 * Tests that each Status factory keeps its code, agrees with ok() and gives the expected
 * StatusText, using one table with a row per factory call. It also tests the text for an errno
 * with no known meaning. Finally it checks how Result carries a failure status, what value() and
 * value_or give on failure, and that a failed Result can hold a type with no default constructor.
 */
#include "platform/status/status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <netdb.h>
#include <string>

namespace {

using platform::Result;
using platform::Status;
using platform::StatusCode;

TEST(Status, EachLayersFailureKeepsItsCodeAndGivesItsText)
{
    // One row per case: the label printed when a check fails, the Status under test, and the code
    // and text expected from it.
    struct Case {
        const char* name;
        Status status;
        StatusCode code;
        std::string text;
    };
    // An empty expected text means the Status has neither a message nor an errno.
    const Case cases[] = {
        {"ok", Status::Ok(), StatusCode::Ok, ""},
        {"errno 0", Status::FromErrno(0), StatusCode::Ok, ""},
        {"busy port", Status::Busy(), StatusCode::Busy, "Device or resource busy"},
        {"closed handle", Status::FromErrno(EBADF), StatusCode::NotOpen, "Bad file descriptor"},
        {"bad value", Status::FromErrno(EINVAL), StatusCode::InvalidArgument, "Invalid argument"},
        {"missing device", Status::FromErrno(ENOENT), StatusCode::SystemError, "No such file or directory"},
        {"no modem lines", Status::NotSupportedBy(ENOTTY), StatusCode::NotSupported,
         "Inappropriate ioctl for device"},
        {"time-out", Status::TimedOut(), StatusCode::TimedOut, "Connection timed out"},
        {"time-out errno", Status::FromErrno(ETIMEDOUT), StatusCode::TimedOut, "Connection timed out"},
        {"orderly close", Status::PeerClosed(), StatusCode::Closed, "Connection closed by peer"},
        {"reset", Status::PeerReset(ECONNRESET), StatusCode::Closed, "Connection reset by peer"},
        {"unknown host", Status::FromResolver(EAI_NONAME), StatusCode::SystemError, gai_strerror(EAI_NONAME)},
        {"missing key", Status::Error(StatusCode::NotFound, "key not found: HKEY_CURRENT_USER\\A"),
         StatusCode::NotFound, "key not found: HKEY_CURRENT_USER\\A"},
        {"failed rename", Status::System(EACCES, "cannot rename /a/b"), StatusCode::SystemError,
         "cannot rename /a/b: Permission denied"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.status.code(), c.code) << c.name;
        // ok() must be true exactly when the code is Ok, so a factory that sets a failure code but
        // still reports ok() is caught.
        EXPECT_EQ(c.status.ok(), c.code == StatusCode::Ok) << c.name;
        EXPECT_EQ(StatusText(c.status), c.text) << c.name;
    }
}

TEST(Status, AnErrnoWithoutASystemTextStillNamesItsNumber)
{
    // An errno number with no meaning gets the library's fallback text, which still names the
    // number.
    EXPECT_EQ(StatusText(Status::FromErrno(100000)), "Unknown error 100000");
}

// A type with no default constructor, used to show that a failed Result of it can be built and
// holds only its status.
class NoDefault {
public:
    explicit NoDefault(int n) : n_(n) {}
    int n() const { return n_; }

private:
    int n_;
};

TEST(Result, AFailedResultCarriesItsStatusAndADefaultValueWhereTheTypeHasOne)
{
    const Result<int> failed = Status::Busy();
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.status().code(), StatusCode::Busy);
    // On failure value() gives the type's default, 0 for int, while value_or gives its argument.
    EXPECT_EQ(failed.value(), 0);
    EXPECT_EQ(failed.value_or(7), 7);

    const Result<NoDefault> none = Status::Error(StatusCode::NotFound, "no such key");
    EXPECT_FALSE(none.ok());
    EXPECT_EQ(StatusText(none.status()), "no such key");

    const Result<NoDefault> some = NoDefault(3);
    ASSERT_TRUE(some.ok());
    EXPECT_EQ(some->n(), 3);
    // On success value_or ignores its fallback.
    EXPECT_EQ(Result<int>(5).value_or(7), 5);
}

}  // namespace
