/*
 * Shows a QML FileDialog over one of the application's windows and waits for the user's answer in
 * a coroutine. Both pick methods collect their settings in a property map and hand it to
 * askDialog(), which finds a window and its engine, builds and opens the dialog, and gives back a
 * local URL or none. pickFile() then lets describe() check the choice and read its details, while
 * pickSaveFile() returns the path unchecked, since the file need not exist yet.
 */
#include "platform/file_picker/quick_file_picker.h"
#include "base/async/signal_wait.h"
#include "platform/app_dirs/app_dirs.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QVariantMap>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace korvane {

namespace {

    // Ends the wait for the dialog: accepted, rejected, or the dialog destroyed under us.
    class DialogOutcome : public QObject {
        Q_OBJECT
    public:
        bool accepted = false;

    public Q_SLOTS:
        void accept()
        {
            // Set before the signal goes out, so that code resumed by finished() already sees the
            // answer.
            accepted = true;
            Q_EMIT finished();
        }
        void reject() { Q_EMIT finished(); }

    Q_SIGNALS:
        void finished();
    };

    // Prefers the window with the focus. When that is missing or is not a Qt Quick window, the
    // first visible Qt Quick window serves; hidden ones are passed over, and nullptr means that
    // there is none.
    QQuickWindow* hostWindow()
    {
        if (auto* focused = qobject_cast<QQuickWindow*>(QGuiApplication::focusWindow())) {
            return focused;
        }
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (auto* quick = qobject_cast<QQuickWindow*>(window); quick != nullptr && quick->isVisible()) {
                return quick;
            }
        }
        return nullptr;
    }

    // The engine of the views shown in the window.
    QQmlEngine* engineOf(QQuickWindow* window)
    {
        if (QQmlEngine* engine = qmlEngine(window)) {
            return engine;
        }
        // A window created from C++ may have no engine of its own while the items inside it do.
        // The search goes level by level, taking items from the front and adding their children at
        // the back, so the outermost item with an engine decides.
        QList<QQuickItem*> items = window->contentItem()->childItems();
        while (!items.isEmpty()) {
            QQuickItem* item = items.takeFirst();
            if (QQmlEngine* engine = qmlEngine(item)) {
                return engine;
            }
            items.append(item->childItems());
        }
        return nullptr;
    }

    // The values here are defaults that the initial properties override: pickFile() relies on
    // both, and pickSaveFile() replaces both.
    const char* const kDialogQml = R"qml(import QtQuick
import QtQuick.Dialogs
FileDialog {
    fileMode: FileDialog.OpenFile
    nameFilters: ["* (*)"]
}
)qml";

    // FileDialog.FileMode
    constexpr int kSaveFileMode = 2;

    // Shows the dialog with these properties over the application's window: the accepted file,
    // or none when the user cancels.
    QCoro::Task<std::optional<QUrl>> askDialog(QVariantMap properties)
    {
        QQuickWindow* window = hostWindow();
        if (window == nullptr) {
            throw FilePickerError(QStringLiteral("no application window to show the file dialog over"));
        }
        QQmlEngine* engine = engineOf(window);
        if (engine == nullptr) {
            throw FilePickerError(QStringLiteral("the application window shows no QML views"));
        }
        QQmlComponent component(engine);
        // The text comes from kDialogQml; the URL only serves as the component's base address and
        // as its name in error messages.
        component.setData(kDialogQml, QUrl(QStringLiteral("qrc:/korvane/file_picker/FileDialog.qml")));
        properties.insert(QStringLiteral("parentWindow"), QVariant::fromValue<QWindow*>(window));
        std::unique_ptr<QObject> dialog(component.createWithInitialProperties(properties));
        if (!dialog) {
            throw FilePickerError(QStringLiteral("the file dialog cannot be made: ") + component.errorString());
        }

        // The dialog and the outcome belong to this frame, so the wait below always ends: with the
        // user's answer, or with the dialog going away. A user's choice has no time limit.
        DialogOutcome outcome;
        // Connected by signal name because the dialog's C++ type is not known here, only that it
        // is a QObject.
        QObject::connect(dialog.get(), SIGNAL(accepted()), &outcome, SLOT(accept()));
        QObject::connect(dialog.get(), SIGNAL(rejected()), &outcome, SLOT(reject()));
        QObject::connect(dialog.get(), &QObject::destroyed, &outcome, &DialogOutcome::reject);
        // Set up before open() is called, so that the wait is in place before the dialog can
        // answer.
        SignalWait finished(&outcome, &DialogOutcome::finished);
        if (!QMetaObject::invokeMethod(dialog.get(), "open")) {
            throw FilePickerError(QStringLiteral("the file dialog cannot be opened"));
        }
        co_await finished;

        // A dialog that was destroyed ends up here as well, through reject(), and so counts as a
        // cancel.
        if (!outcome.accepted) {
            co_return std::nullopt;
        }
        const QUrl chosen = dialog->property("selectedFile").toUrl();
        if (chosen.isEmpty()) {
            co_return std::nullopt;
        }
        if (!chosen.isLocalFile()) {
            throw FilePickerError(QStringLiteral("the chosen file is not a local file: ") + chosen.toString());
        }
        co_return chosen;
    }

} // namespace

PickedFile QuickFilePicker::describe(const QString& localPath)
{
    const QFileInfo info(localPath);
    // isFile() is false for folders and for paths that do not exist, so both are refused along
    // with unreadable files.
    if (localPath.isEmpty() || !info.isFile() || !info.isReadable()) {
        throw FilePickerError(QStringLiteral("the chosen file cannot be read: ") + localPath);
    }
    return PickedFile{info.absoluteFilePath(), info.fileName(), info.size()};
}

QCoro::Task<std::optional<PickedFile>> QuickFilePicker::pickFile(QString startFolder)
{
    QVariantMap properties;
    // With no usable folder the property is left out altogether, which leaves the starting place
    // to the dialog.
    if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir()) {
        properties.insert(QStringLiteral("currentFolder"), QUrl::fromLocalFile(startFolder));
    }
    const std::optional<QUrl> chosen = co_await askDialog(properties);
    if (!chosen) {
        co_return std::nullopt;
    }
    co_return describe(chosen->toLocalFile());
}

QCoro::Task<std::optional<QString>> QuickFilePicker::pickSaveFile(QString suggestedName, QStringList nameFilters)
{
    const QString folder = appdirs::documentsFolder();
    const QVariantMap properties{
        {QStringLiteral("fileMode"), kSaveFileMode},
        {QStringLiteral("nameFilters"), nameFilters},
        {QStringLiteral("currentFolder"), QUrl::fromLocalFile(folder)},
        {QStringLiteral("selectedFile"), QUrl::fromLocalFile(folder + QLatin1Char('/') + suggestedName)},
        // Qt's own dialog of this version labels the button "Open" in every mode: "Save" in the
        // language of Qt's installed translations
        {QStringLiteral("acceptLabel"), QCoreApplication::translate("QPlatformTheme", "Save")},
    };
    const std::optional<QUrl> chosen = co_await askDialog(properties);
    if (!chosen) {
        co_return std::nullopt;
    }
    co_return chosen->toLocalFile();
}

} // namespace korvane

#include "quick_file_picker.moc"
