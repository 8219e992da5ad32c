// The desktop runner: prepares the process, opens the window, loads the application library
// from the data folder beside the executable and runs the event loop.
#include "app/app_entry.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibrary>
#include <QQuickWindow>
#include <QStringList>

#include <cstdio>

namespace {

QString applicationLibraryName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("app.dll");
#else
    return QStringLiteral("app.so");
#endif
}

int startFailure(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvane"));

    const QString libraryPath =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + applicationLibraryName());
    QLibrary library(libraryPath);
    if (!library.load()) {
        return startFailure(QStringLiteral("Не удалось загрузить приложение %1: %2")
                                .arg(applicationLibraryName(), library.errorString()));
    }
    auto run = reinterpret_cast<decltype(&korvane_app_run)>(library.resolve(KORVANE_APP_ENTRY_SYMBOL));
    if (run == nullptr) {
        return startFailure(QStringLiteral("Не удалось загрузить приложение %1").arg(applicationLibraryName()));
    }

    QQuickWindow window;
    window.setTitle(QStringLiteral("korvane"));
    window.setGeometry(10, 10, 1280, 720);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&window] { window.show(); },
                     Qt::SingleShotConnection);

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (!run(&window, &arguments)) {
        return startFailure(QStringLiteral("Не удалось запустить приложение"));
    }
    window.show();
    return application.exec();
}
