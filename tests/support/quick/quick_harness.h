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

    // "common/pages/ErrorPage.qml" → qrc:/qt/qml/Korvane/common/pages/ErrorPage.qml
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

    // A QML singleton of "Korvane.Native" 1.0 (Theme, L10n, Router, …) of this engine.
    template <typename T>
    T* singleton(const char* name)
    {
        return qobject_cast<T*>(singletonObject(name));
    }
    QObject* singletonObject(const char* name);

private:
    void attach(QObject* made);

    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQmlEngine> m_engine;
    QQuickItem* m_root = nullptr;
    QString m_errors;
};

} // namespace korvane::test
