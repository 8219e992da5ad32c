#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace korvane {

// Takes the user's "back" (Escape, the keyboard's back key and the mouse's back button) while it
// is enabled and the item it belongs to is visible, in place of the router's pop, so that a page
// can ask first (unsaved changes, an update still running):
//   BackGuard { enabled: form.hasChanges; onBackRequested: leaveDialog.open() }
// When several guards could take it, the one made last does (the page on top is made after the
// pages below it).
class BackGuard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
public:
    explicit BackGuard(QObject* parent = nullptr);
    ~BackGuard() override;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // Gives a back to the guard that takes it (backRequested()); false when none does.
    static bool takeBack();

Q_SIGNALS:
    void enabledChanged();
    void backRequested();

private:
    bool takesBack() const;

    bool m_enabled = true;
};

} // namespace korvane
