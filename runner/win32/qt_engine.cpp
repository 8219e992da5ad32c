// The production engine: the Qt Quick application of data\app.dll, drawn in a QQuickWindow that
// the runner embeds as its child content. Built only on Windows, with Qt.
#include "app/app_entry.h"
#include "engine.h"

#include <QAbstractEventDispatcher>
#include <QDebug>
#include <QGuiApplication>
#include <QLibrary>
#include <QQuickWindow>
#include <QScreen>
#include <QString>
#include <QStringList>

#include <dwmapi.h>

namespace korvane::runner {

namespace {

    class QtViewController : public ViewController {
    public:
        QtViewController(std::unique_ptr<QQuickWindow> window)
            : m_window(std::move(window))
        {
            QObject::connect(m_window.get(), &QQuickWindow::frameSwapped, m_window.get(), [this] { frameDrawn(); });
        }

        ~QtViewController() override
        {
            m_window.reset(); // the application's objects live below the window
        }

        HWND viewWindow() const override { return reinterpret_cast<HWND>(m_window->winId()); }

        void onNextFrame(std::function<void()> callback) override { m_nextFrame.push_back(std::move(callback)); }

        void forceRedraw() override
        {
            embedInHost();
            // Qt draws only windows on screen: a hidden host is put on screen cloaked (not composed
            // by the desktop) until the frame is there
            HWND host = ::GetAncestor(viewWindow(), GA_ROOT);
            if (host != viewWindow() && !::IsWindowVisible(host)) {
                const BOOL cloak = TRUE;
                if (SUCCEEDED(::DwmSetWindowAttribute(host, DWMWA_CLOAK, &cloak, sizeof(cloak)))) {
                    m_cloakedHost = host;
                    ::ShowWindow(host, SW_SHOWNOACTIVATE);
                }
            }
            m_window->show();
            m_window->requestUpdate();
        }

        std::optional<LRESULT> handleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override
        {
            auto* dispatcher = QAbstractEventDispatcher::instance();
            if (dispatcher == nullptr) {
                return std::nullopt;
            }
            MSG nativeMessage{window, message, wparam, lparam, ::GetMessageTime(), {}};
            qintptr result = 0;
            if (dispatcher->filterNativeEvent(QByteArrayLiteral("windows_generic_MSG"), &nativeMessage, &result)) {
                return static_cast<LRESULT>(result);
            }
            return std::nullopt;
        }

        void reloadSystemFonts() override
        {
            // the system tells only top-level windows; Qt's window is a child here
            ::SendMessageW(viewWindow(), WM_FONTCHANGE, 0, 0);
        }

    private:
        // Tells Qt that its window now lives inside the runner's window.
        void embedInHost()
        {
            HWND host = ::GetParent(viewWindow());
            if (host == nullptr || m_host != nullptr) {
                return;
            }
            m_host.reset(QWindow::fromWinId(reinterpret_cast<WId>(host)));
            m_window->setParent(m_host.get());
        }

        void frameDrawn()
        {
            if (m_window->property(KORVANE_FIRST_FRAME_HELD_PROPERTY).toBool()) {
                return; // the application holds its first frame back: nothing to show yet
            }
            if (m_cloakedHost != nullptr) {
                const BOOL cloak = FALSE;
                ::DwmSetWindowAttribute(m_cloakedHost, DWMWA_CLOAK, &cloak, sizeof(cloak));
                m_cloakedHost = nullptr;
            }
            std::vector<std::function<void()>> callbacks;
            callbacks.swap(m_nextFrame);
            for (auto& callback : callbacks) {
                callback();
            }
        }

        std::unique_ptr<QWindow> m_host;
        std::unique_ptr<QQuickWindow> m_window;
        std::vector<std::function<void()>> m_nextFrame;
        HWND m_cloakedHost = nullptr;
    };

    class QtEngine : public Engine {
    public:
        QtEngine()
            : m_application(m_argc, m_argv)
        {
        }

        std::unique_ptr<ViewController> createViewController(int width, int height, const Project& project) override
        {
            QLibrary library(QString::fromStdWString(project.applicationLibrary));
            if (!library.load()) {
                qWarning().noquote() << library.errorString();
                return nullptr;
            }
            auto run = reinterpret_cast<decltype(&korvane_app_run)>(library.resolve(KORVANE_APP_ENTRY_SYMBOL));
            if (run == nullptr) {
                qWarning().noquote() << library.errorString();
                return nullptr;
            }
            auto window = std::make_unique<QQuickWindow>();
            window->setFlags(Qt::FramelessWindowHint);
            const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
            window->resize(qRound(width / ratio), qRound(height / ratio));

            QStringList arguments;
            for (const std::string& argument : project.entryArguments) {
                arguments.append(QString::fromStdString(argument));
            }
            if (!run(window.get(), &arguments)) {
                return nullptr;
            }
            window->create(); // the native window the runner embeds
            return std::make_unique<QtViewController>(std::move(window));
        }

    private:
        int m_argc = 1;
        char m_programName[12] = "korvane.exe";
        char* m_argv[2] = {m_programName, nullptr};
        QGuiApplication m_application;
    };

} // namespace

std::unique_ptr<Engine> createEngine() { return std::make_unique<QtEngine>(); }

EngineDescription engineDescription() { return {"Qt Quick", "Qt6Quick.dll"}; }

void resyncEngineOutputStreams()
{
    // Qt decides once, at its first message, whether to write to the console or to the debugger
    qputenv("QT_FORCE_STDERR_LOGGING", "1");
}

} // namespace korvane::runner
