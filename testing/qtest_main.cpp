// GoogleTest main for tests that need a QApplication (widgets, timers, event
// loops). CTest sets QT_QPA_PLATFORM=offscreen; test discovery only lists the
// tests, so it creates no application.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
