#pragma once

#include "base/async/clock.h"
#include "app/features/device/data/export/device_export.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace korvane {

class DeviceListModel;
class FilePicker;

// The home page's export: the devices the list shows (after the search), with their local names,
// written as CSV or JSON lines (exportDevices) to a file the user chooses in a save dialog. The
// file is replaced only once it is written whole.
class DeviceListExport : public QObject {
    Q_OBJECT
    // an export is waiting for the dialog or writing
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    // `picker` may be null: an export then fails with a clear reason
    explicit DeviceListExport(
        std::shared_ptr<FilePicker> picker, std::shared_ptr<Clock> clock = systemClock(), QObject* parent = nullptr);

    bool busy() const { return m_busy; }

    // Exports the model's rows; `format` "csv" or "jsonl". Ends with exported, failed, or nothing
    // when the user cancels the dialog.
    Q_INVOKABLE void exportList(QObject* model, const QString& format);

    // the name the dialog offers: "korvane-devices-20261216-0754.csv"
    QString suggestedName(const QString& extension) const;

Q_SIGNALS:
    void busyChanged();
    void exported(int count, const QString& path);
    void failed(const QString& reason);

private:
    struct Job {
        QList<Device> devices;
        QHash<QString, QString> localNames;
        ExportFormat format = ExportFormat::Csv;
        QString extension;
        QString nameFilter;
        QString suggestedName;
    };
    // asks for the path, writes, reports; `self` may go while the dialog is open
    static QCoro::Task<> run(QPointer<DeviceListExport> self, std::shared_ptr<FilePicker> picker, Job job);
    void setBusy(bool busy);

    std::shared_ptr<FilePicker> m_picker;
    std::shared_ptr<Clock> m_clock;
    bool m_busy = false;
};

} // namespace korvane
