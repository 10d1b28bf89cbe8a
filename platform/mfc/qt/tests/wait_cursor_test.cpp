/*
 * Checks that CWaitCursor shows the wait cursor for its scope, that nested waits keep it until the
 * outermost ends, and that an early return or a throw restores the cursor.
 */
#include "platform/mfc/qt/wait_cursor.h"

#include <QCursor>

#include <gtest/gtest.h>

#include <stdexcept>

namespace platform::mfc {
namespace {

bool Waiting()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

TEST(WaitCursor, ShownForItsScopeAndRestoredOnReturnOrThrow)
{
    // The test starts with no override cursor, so each later nullptr check proves every wait was
    // undone.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        const CWaitCursor wait;
        EXPECT_TRUE(Waiting());
        {
            const CWaitCursor inner;
            EXPECT_TRUE(Waiting());
        }
        EXPECT_TRUE(Waiting()) << "the outer wait still holds";
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    const auto leaveEarly = [](bool early) {
        const CWaitCursor wait;
        if (early)
            return;
        throw std::runtime_error("failed");
    };
    leaveEarly(true);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_THROW(leaveEarly(false), std::runtime_error);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace platform::mfc
