#pragma once

#include "base/errors/stack_trace.h"
#include "app/startup/init_dependencies.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QVariantMap>

#include <exception>

namespace korvane {

// Logged (category "korvane.startup", debug) when the first frame with the application's first
// page is on screen: start-up time measurements wait for it.
inline constexpr const char* kFirstApplicationFrameMessage = "first application frame";

// The error that ended start-up, as the error screen shows it.
struct StartUpError {
    QString text; // the error's text form
    QString stackTrace; // the trace of where it was raised
};

// Turns a caught start-up error into its text form and stack trace.
StartUpError describeStartUpError(std::exception_ptr error, std::chrono::milliseconds initLimit);

// Runs the application in the runner's window: holds the first frame back while the registration
// sequence runs (within the time limit; the window shows nothing meanwhile, see
// KORVANE_FIRST_FRAME_HELD_PROPERTY), then shows the application root, or, on any error or the
// timeout, the start-up error screen for the rest of the run (a registration that completes after
// the timeout changes nothing).
class ApplicationStartUp : public QObject {
    Q_OBJECT
public:
    enum class Phase { SplashHeld, Running, Failed };
    Q_ENUM(Phase)

    static inline const QUrl appRootUrl{QStringLiteral("qrc:/qt/qml/Korvane/AppRoot.qml")};
    static inline const QUrl initErrorScreenUrl{QStringLiteral("qrc:/qt/qml/Korvane/startup/InitErrorScreen.qml")};

    ApplicationStartUp(QQuickWindow* window, std::vector<InitStage> stages, StartUpTimings timings = {},
        ServiceLocator& locator = sl());
    ~ApplicationStartUp() override;

    // Holds the first frame and starts the registration; returns at once.
    void start();

    Phase phase() const { return m_phase; }
    QQmlEngine* engine() const { return m_engine; }
    // the item shown in the window (none while the first frame is held, then the application root
    // or the error screen)
    QQuickItem* rootItem() const { return m_root; }
    const StartUpError& error() const { return m_error; }

Q_SIGNALS:
    void phaseChanged(Phase phase);

private:
    static QCoro::Task<> run(QPointer<ApplicationStartUp> self, std::vector<InitStage> stages, ServiceLocator* locator,
        StartUpTimings timings);
    void initSplashScreen();
    void releaseSplashScreen();
    void showApplicationRoot();
    void showInitErrorScreen(StartUpError error);
    QQuickItem* showInWindow(const QUrl& url, const QVariantMap& properties);
    void setPhase(Phase phase);

    QPointer<QQuickWindow> m_window;
    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickItem> m_root;
    std::vector<InitStage> m_stages;
    StartUpTimings m_timings;
    ServiceLocator* m_locator;
    Phase m_phase = Phase::SplashHeld;
    StartUpError m_error;
    bool m_started = false;
};

} // namespace korvane
