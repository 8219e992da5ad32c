#include <QGuiApplication>

#include <gtest/gtest.h>

// Every test program runs with a GUI application on the offscreen platform, so that code
// which needs an event loop, timers or Qt Quick works the same in every suite.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
