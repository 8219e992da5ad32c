#pragma once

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
// items, click, type, wait and save screenshots. See docs/ui_testing.md.
class QuickHarness {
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

    // The first visible item with this objectName below `from` (the root when null), depth first;
    // `visibleOnly` false also finds hidden ones.
    QQuickItem* find(const QString& objectName, QQuickItem* from = nullptr, bool visibleOnly = true) const;
    // The visible text items (Text, Label, …) whose text contains `text`.
    QQuickItem* findText(const QString& text, QQuickItem* from = nullptr) const;

    // A QML singleton of "Korvane.Native" 1.0 (Theme, L10n, Router, …) of this engine.
    template <typename T>
    T* singleton(const char* name)
    {
        return qobject_cast<T*>(singletonObject(name));
    }
    QObject* singletonObject(const char* name);

    // Left click in the middle of the item (or at `at`, in item coordinates); false when the item
    // is missing or not visible.
    bool click(QQuickItem* item, QPoint at = QPoint(-1, -1));
    bool click(const QString& objectName) { return click(find(objectName)); }
    // Key presses to the focused item.
    void type(const QString& text);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Runs the event loop until the condition holds (true) or the limit passes (false).
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Lets queued work and running animations finish (at most `limit`).
    void settle(std::chrono::milliseconds limit = std::chrono::milliseconds(50));

    // Renders the window to $KORVANE_TEST_ARTIFACTS/<suite>/<name>.png (or <build>/artifacts when the
    // variable is unset); gives the file's path, empty when nothing could be grabbed.
    QString screenshot(const QString& suite, const QString& name);

private:
    void attach(QObject* made);

    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQmlEngine> m_engine;
    QQuickItem* m_root = nullptr;
    QString m_errors;
};

} // namespace korvane::test
