#pragma once

#include "tests/support/quick/window_driver.h"

#include <QPoint>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>

namespace korvane::test {

// Runs real views of the application offscreen: a window of the application's size, a QML engine
// with the application's QML module and every registration of the start-up, and helpers to find
// items, click, type, wait and save screenshots (WindowDriver). See docs/ui_testing.md.
class QuickHarness : public WindowDriver {
public:
    explicit QuickHarness(QSize size = QSize(1280, 720));
    ~QuickHarness();
    QuickHarness(const QuickHarness&) = delete;
    QuickHarness& operator=(const QuickHarness&) = delete;

    // A file of the application's QML modules: "AppRoot.qml" (module Korvane) or
    // "<Module>/<File>.qml" of a module Korvane.<Module>, e.g. "Common/ErrorPage.qml" →
    // qrc:/qt/qml/Korvane/Common/ErrorPage.qml
    static QUrl appQml(const QString& relativePath);

    // Loads a component (a file of the application, or a test's own QML text) into the window,
    // filling it; gives the root item, or null (the errors are printed and kept in errors()).
    QQuickItem* load(const QUrl& url, const QVariantMap& properties = {});
    QQuickItem* loadInline(const QByteArray& qml, const QVariantMap& properties = {});
    // The application root (AppRoot.qml) as the start-up shows it.
    QQuickItem* loadAppRoot() { return load(appQml(QStringLiteral("AppRoot.qml"))); }

    QQuickItem* root() const { return m_root; }
    QQuickWindow& window() { return *m_window; }
    QQmlEngine& engine() { return *m_engine; }
    QString errors() const { return m_errors; }

    // A QML singleton of this engine, of "Korvane.Common" (Theme, L10n, Router, AppBlocs,
    // SnackBarMessenger, …) or of the module `uri`; made now when no view has used it yet.
    template <typename T> T* singleton(const char* name, const char* uri = "Korvane.Common")
    {
        return qobject_cast<T*>(singletonObject(name, uri));
    }
    QObject* singletonObject(const char* name, const char* uri = "Korvane.Common");

private:
    void attach(QObject* made);

    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQmlEngine> m_engine;
    QQuickItem* m_root = nullptr;
    QString m_errors;
};

} // namespace korvane::test
