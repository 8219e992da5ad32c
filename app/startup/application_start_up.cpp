/*
 * Drives start-up in one window: a coroutine awaits the registration stages under a time limit,
 * then shows the application root or the error screen. The property that holds the first frame is
 * set before the stages start and cleared before either view is created. Errors from the stages
 * and the timeout meet in one catch and become a text with a stack trace. The coroutine keeps its
 * own copies and a guarded pointer to the object, so it can end after the object is gone.
 */
#include "app/startup/application_start_up.h"

#include "base/async/timeout.h"
#include "base/errors/app_exception.h"
#include "base/errors/failure.h"
#include "app/app_entry.h"
#include "app/startup/qml_types.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>

Q_LOGGING_CATEGORY(lcStartUp, "korvane.startup")

namespace korvane {
namespace {

    // "0:00:10.000000"
    QString durationText(std::chrono::milliseconds duration)
    {
        const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
        const qint64 seconds = micros / 1'000'000;
        // Hours are neither padded nor wrapped. For example, 3,725,500 ms is 3725 whole seconds,
        // which gives 1, 02 and 05 with 500000 microseconds left: "1:02:05.500000".
        return QStringLiteral("%1:%2:%3.%4")
            .arg(seconds / 3600)
            .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'))
            .arg(micros % 1'000'000, 6, 10, QLatin1Char('0'));
    }

} // namespace

// `error` must not be null, because rethrowing a null pointer is undefined. The handlers are tried
// from top to bottom, so the specific types have to stay above std::exception, which would
// otherwise take those derived from it.
StartUpError describeStartUpError(std::exception_ptr error, std::chrono::milliseconds initLimit)
{
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException& timeout) {
        return {QStringLiteral("TimeoutException after %1: %2").arg(durationText(initLimit), timeout.message()),
            timeout.stackTrace().toString()};
    } catch (const AppException& exception) {
        return {exception.toString(), exception.stackTrace().toString()};
    } catch (const Failure& failure) {
        return {failure.className() + QStringLiteral(": ") + failure.message(), failure.stackTrace().toString()};
    } catch (const std::exception& other) {
        // A standard exception carries no trace, so this one shows the current place, not the
        // place of the throw.
        return {shortClassName(typeid(other)) + QStringLiteral(": ") + QString::fromLocal8Bit(other.what()),
            StackTrace::current().toString()};
    } catch (...) {
        return {QStringLiteral("Unknown error"), StackTrace::current().toString()};
    }
}

ApplicationStartUp::ApplicationStartUp(
    QQuickWindow* window, std::vector<InitStage> stages, StartUpTimings timings, ServiceLocator& locator)
    : QObject(window)
    , m_window(window)
    , m_stages(std::move(stages))
    , m_timings(timings)
    , m_locator(&locator)
{
    m_engine = new QQmlEngine(this);
    addApplicationImportPaths(*m_engine);
}

// The engine is a child object and is destroyed later, by the QObject base. m_root is a guarded
// pointer: if the window has already destroyed the item, it is null and the delete does nothing.
ApplicationStartUp::~ApplicationStartUp()
{
    // the views go before their engine
    delete m_root.data();
}

void ApplicationStartUp::start()
{
    // A second call would run every stage again on the same locator.
    if (m_started) {
        return;
    }
    m_started = true;
    initSplashScreen();
    // The returned task is dropped, which does not cancel it: the coroutine runs up to its first
    // suspension within this call and continues from the event loop.
    run(QPointer<ApplicationStartUp>(this), m_stages, m_locator, m_timings);
}

// Static, because a member coroutine would go on using `this` after a suspension during which the
// object may have been deleted. The locator is a bare pointer and must outlive the run.
QCoro::Task<> ApplicationStartUp::run(
    QPointer<ApplicationStartUp> self, std::vector<InitStage> stages, ServiceLocator* locator, StartUpTimings timings)
{
    std::exception_ptr failure;
    try {
        // The callback throws, so a timeout reaches the same catch as the error of a failed stage.
        co_await withTimeout(initDependencies(*locator, std::move(stages)), timings.initLimit,
            [] { throw TimeoutException(initTimeoutMessage); });
    } catch (...) {
        failure = std::current_exception();
    }
    // The object may have gone with its window during the wait. Nothing below suspends again, so
    // one check is enough.
    if (!self) {
        co_return;
    }
    self->releaseSplashScreen();
    if (failure) {
        self->showInitErrorScreen(describeStartUpError(failure, timings.initLimit));
    } else {
        self->showApplicationRoot();
    }
}

void ApplicationStartUp::initSplashScreen()
{
    if (m_window) {
        m_window->setProperty(KORVANE_FIRST_FRAME_HELD_PROPERTY, true);
    }
}

void ApplicationStartUp::releaseSplashScreen()
{
    if (m_window) {
        m_window->setProperty(KORVANE_FIRST_FRAME_HELD_PROPERTY, false);
        // Changing a dynamic property does not schedule a repaint, so a frame is requested here.
        m_window->update();
    }
}

void ApplicationStartUp::showApplicationRoot()
{
    m_root = showInWindow(appRootUrl, {});
    // The error screen sets the phase to Failed, and the return keeps Running from overwriting it.
    if (m_root == nullptr) {
        showInitErrorScreen({QStringLiteral("The application root could not be loaded"), QString()});
        return;
    }
    // the first frame with the application's first page (the start-up time is measured up to it)
    QObject::connect(
        m_window, &QQuickWindow::frameSwapped, m_root.data(),
        [] { qCDebug(lcStartUp).noquote() << kFirstApplicationFrameMessage; }, Qt::SingleShotConnection);
    setPhase(Phase::Running);
}

void ApplicationStartUp::showInitErrorScreen(StartUpError error)
{
    qWarning().noquote() << "Start-up failed:" << error.text;
    // Stored before the phase changes, so that a listener of phaseChanged already finds it in
    // error().
    m_error = error;
    delete m_root.data();
    m_root = showInWindow(initErrorScreenUrl,
        {{QStringLiteral("errorText"), error.text}, {QStringLiteral("stackTrace"), error.stackTrace}});
    setPhase(Phase::Failed);
}

QQuickItem* ApplicationStartUp::showInWindow(const QUrl& url, const QVariantMap& properties)
{
    if (!m_window) {
        return nullptr;
    }
    QQmlComponent component(m_engine, url);
    if (!component.isReady()) {
        // creating from a component with errors crashes inside Qt 6.4
        qWarning().noquote() << "Cannot show" << url.toString() << component.errorString();
        return nullptr;
    }
    QObject* created = component.createWithInitialProperties(properties);
    // The cast gives null both when nothing was created and when the root object is not an item;
    // deleting a null pointer below is harmless.
    auto* item = qobject_cast<QQuickItem*>(created);
    if (item == nullptr) {
        qWarning().noquote() << "Cannot show" << url.toString() << component.errorString();
        delete created;
        return nullptr;
    }
    QQuickItem* content = m_window->contentItem();
    // The object parent makes the content item the owner, while the parent item places the view in
    // the scene; neither implies the other.
    item->setParent(content);
    item->setParentItem(content);
    item->setSize(content->size());
    // The size above is copied only once, so these connections follow later resizing. With `item`
    // as the context they end when it is deleted.
    connect(content, &QQuickItem::widthChanged, item, [item, content] { item->setWidth(content->width()); });
    connect(content, &QQuickItem::heightChanged, item, [item, content] { item->setHeight(content->height()); });
    return item;
}

void ApplicationStartUp::setPhase(Phase phase)
{
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
}

} // namespace korvane
