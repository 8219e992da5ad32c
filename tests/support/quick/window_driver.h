#pragma once

#include <QPoint>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <chrono>
#include <functional>

namespace korvane::test {

// Drives a Qt Quick window as a user would: finds items by objectName or text, clicks, types,
// waits for conditions and saves screenshots. Works on any window: the offscreen harness's own
// (QuickHarness) or the application's real window (the walkthrough).
class WindowDriver {
public:
    explicit WindowDriver(QQuickWindow* window = nullptr)
        : m_driven(window)
    {
    }
    virtual ~WindowDriver() = default;

    QQuickWindow* driven() const { return m_driven; }

    // The first visible item with this objectName below `from` (the window's content when null),
    // depth first; `visibleOnly` false also finds hidden ones.
    QQuickItem* find(const QString& objectName, QQuickItem* from = nullptr, bool visibleOnly = true) const;
    // The first visible text item (Text, Label, …) whose text contains `text`.
    QQuickItem* findText(const QString& text, QQuickItem* from = nullptr) const;
    // The first visible item that satisfies the condition.
    QQuickItem* findWhere(const std::function<bool(QQuickItem*)>& wanted, QQuickItem* from = nullptr) const;

    // Left click in the middle of the item (or at `at`, in item coordinates), scrolled into view
    // first when it lies outside the window; false when the item is missing or not visible.
    bool click(QQuickItem* item, QPoint at = QPoint(-1, -1));
    bool click(const QString& objectName) { return click(find(objectName)); }
    // The same click without waiting for the window to settle: for a control whose effect keeps
    // the window moving (an update's progress bar animates until the update ends).
    bool tap(QQuickItem* item, QPoint at = QPoint(-1, -1));
    // Scrolls the nearest flickable around the item (a list, a scroll view) so that the whole item
    // is in view, as a user scrolling to it; false when no flickable holds it.
    bool scrollIntoView(QQuickItem* item);
    // Presses in the middle of `from`, moves in steps to `to` (window coordinates), releases there.
    void drag(QQuickItem* from, QPointF to);
    // Key presses to the focused item.
    void type(const QString& text);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Runs the event loop until the condition holds (true) or the limit passes (false).
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Lets queued work, page switches, transitions and finite animations of the window finish
    // (waiting at most `limit` for them), then lets the window render a frame of the result.
    void settle(std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Whether a page stack of the window switches pages, or a transition, a finite animation or
    // a behavior's animation runs.
    bool animating() const;

    // Renders the window to $KORVANE_TEST_ARTIFACTS/<suite>/<name>.png (or <build>/artifacts when the
    // variable is unset), once it has settled (at most `settleLimit`); gives the file's path, empty
    // when nothing could be grabbed.
    QString screenshot(
        const QString& suite, const QString& name, std::chrono::milliseconds settleLimit = std::chrono::seconds(5));

protected:
    void drive(QQuickWindow* window) { m_driven = window; }

private:
    QQuickWindow* m_driven;
};

// Whether the item is visible and not fully transparent.
bool shown(QQuickItem* item);

} // namespace korvane::test
