#include <QGuiApplication>
#include <QTimer>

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
    const int result = RUN_ALL_TESTS();
#ifdef KORVANE_SANITIZE
    // Work still in flight when the last test ends (an operation abandoned at its time limit, a
    // background disconnect, a deferred delete) gets a moment on the event loop to end, so that
    // the leak check at exit reports only memory that nothing would ever free.
    QTimer::singleShot(200, &application, &QCoreApplication::quit);
    application.exec();
#endif
    return result;
}
