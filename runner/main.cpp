// The desktop runner for Linux and the other Qt platforms: prepares the process, loads the
// application library from the data folder beside the executable, opens the window and runs the
// event loop. Windows has its own runner in win32/.
#include "app/app_entry.h"
#include "runner/start_failure_text.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMessageBox>
#include <QQuickWindow>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

using korvane::runner::kStartFailureTitle;
using korvane::runner::startFailureText;

QString applicationLibraryName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("app.dll");
#else
    return QStringLiteral("app.so");
#endif
}

// Folder of the running executable (through symbolic links), found before Qt's application
// object exists.
QString executableDirectory(const char* programName)
{
#ifdef Q_OS_LINUX
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty()) {
        return QFileInfo(self).absolutePath();
    }
#endif
    return QFileInfo(QString::fromLocal8Bit(programName)).absolutePath();
}

// Whether a message box can be shown before the application object exists: constructing one
// without a display ends the process.
bool displayAvailable()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty()) {
        return !platform.startsWith(QLatin1String("offscreen")) && !platform.startsWith(QLatin1String("minimal"));
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

bool showsWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// The start failure: the text on standard error and, with a display, in a message box.
int startFailure(int& argc, char** argv, const QString& reason)
{
    const std::string text = startFailureText("korvane", "Qt Quick", applicationLibraryName().toStdString());
    std::fprintf(stderr, "%s\n%s\n", std::string(kStartFailureTitle).c_str(), text.c_str());
    if (!reason.isEmpty()) {
        std::fprintf(stderr, "(%s)\n", reason.toLocal8Bit().constData());
    }
    std::fflush(stderr);
    const auto showBox = [&text] {
        if (showsWindows()) {
            QMessageBox::critical(nullptr, QString::fromUtf8(kStartFailureTitle.data(), kStartFailureTitle.size()),
                QString::fromStdString(text));
        }
    };
    if (qApp != nullptr) {
        showBox();
    } else if (displayAvailable()) {
        QApplication application(argc, argv);
        showBox();
    }
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    const QString libraryPath
        = QDir(executableDirectory(argv[0])).filePath(QStringLiteral("data/") + applicationLibraryName());
    QLibrary library(libraryPath);
    if (!library.load()) {
        return startFailure(argc, argv, library.errorString());
    }
    auto run = reinterpret_cast<decltype(&korvane_app_run)>(library.resolve(KORVANE_APP_ENTRY_SYMBOL));
    if (run == nullptr) {
        return startFailure(argc, argv, library.errorString());
    }

    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvane"));

    QQuickWindow window;
    window.setTitle(QStringLiteral("korvane"));
    window.setGeometry(10, 10, 1280, 720);
    // Qt draws only windows on screen: keep the window transparent until the first frame the
    // application does not hold back is drawn, so that it is first seen with content
    if (showsWindows()) {
        window.setOpacity(0.0);
        auto shown = std::make_shared<QMetaObject::Connection>();
        *shown = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&window, shown] {
            if (!window.property(KORVANE_FIRST_FRAME_HELD_PROPERTY).toBool()) {
                window.setOpacity(1.0);
                QObject::disconnect(*shown);
            }
        });
    }

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst(); // the program name
    if (!run(&window, &arguments)) {
        return startFailure(argc, argv, QString());
    }
    window.show();
    return QCoreApplication::exec();
}
