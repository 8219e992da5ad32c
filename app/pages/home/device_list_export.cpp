/*
 * Turns a snapshot of a device list model into a saved file. exportList checks that it can start,
 * copies rows, names and format into a Job and hands it to the coroutine run, which waits for the
 * dialog, writes and reports through signals. As run holds its own copies and a guarded pointer,
 * the export object may be destroyed during the wait: the file is still written, but no signal is
 * raised. m_busy lets one export at a time through for each object.
 */
#include "app/pages/home/device_list_export.h"

#include "app/features/device/data/export/device_export.h"
#include "app/pages/home/device_list_model.h"
#include "platform/file_picker/file_picker.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QSaveFile>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace korvane {

namespace {

    // Writes the whole file or leaves what was there; throws std::runtime_error with the reason.
    void writeWhole(const QString& path, const QByteArray& bytes)
    {
        QSaveFile file(path);
        // QSaveFile writes to a temporary file that only commit puts in place of path. The first
        // failing step ends the chain, so errorString gives its reason.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            throw std::runtime_error(file.errorString().toStdString());
        }
    }

} // namespace

DeviceListExport::DeviceListExport(std::shared_ptr<FilePicker> picker, std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent)
    , m_picker(std::move(picker))
    , m_clock(std::move(clock))
{
}

QCoro::Task<> DeviceListExport::run(QPointer<DeviceListExport> self, std::shared_ptr<FilePicker> picker, Job job)
{
    QString reason;
    try {
        const QString name = job.suggestedName;
        const QStringList filters{job.nameFilter};
        const std::optional<QString> chosen = co_await picker->pickSaveFile(name, filters);
        if (chosen) {
            QString path = *chosen;
            // A name typed as "devices" becomes "devices.csv", while "devices.txt" stays as typed
            // and still gets the content of job.format.
            if (QFileInfo(path).suffix().isEmpty()) {
                path += QLatin1Char('.') + job.extension;
            }
            writeWhole(path, exportDevices(job.devices, job.localNames, job.format));
            if (self) {
                Q_EMIT self->exported(int(job.devices.size()), path);
            }
        }
    } catch (const std::exception& error) {
        reason = QString::fromUtf8(error.what());
    }
    if (!reason.isEmpty()) {
        qWarning().noquote() << QStringLiteral("device list export failed: ") + reason;
        if (self) {
            Q_EMIT self->failed(reason);
        }
    }
    // Tested again because a handler of the signals above may have deleted the object. Busy ends
    // after them, so exportList called directly from such a handler still returns at once.
    if (self) {
        self->setBusy(false);
    }
}

QString DeviceListExport::suggestedName(const QString& extension) const
{
    // The clock counts microseconds and Qt takes milliseconds: 1500000 becomes 1500.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_clock->nowMicros() / 1000);
    return QStringLiteral("korvane-devices-%1.%2").arg(now.toString(QStringLiteral("yyyyMMdd-HHmm")), extension);
}

void DeviceListExport::exportList(QObject* model, const QString& format)
{
    auto* list = qobject_cast<DeviceListModel*>(model);
    if (m_busy) {
        return;
    }
    if (list == nullptr) {
        Q_EMIT failed(QStringLiteral("no device list"));
        return;
    }
    if (!m_picker) {
        Q_EMIT failed(QStringLiteral("no file dialog on this system"));
        return;
    }
    const bool csv = format != QLatin1String("jsonl");
    // the list as it is now: it goes on changing while the dialog is open
    Job job;
    job.devices = list->shownDevices();
    job.localNames = list->localNames();
    job.format = csv ? ExportFormat::Csv : ExportFormat::JsonLines;
    job.extension = csv ? QStringLiteral("csv") : QStringLiteral("jsonl");
    job.nameFilter = csv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("JSON lines (*.jsonl)");
    job.suggestedName = suggestedName(job.extension);
    // Set before run, which executes right here until its first wait: if it finished without
    // waiting, its setBusy(false) would otherwise come first and busy would stay on.
    setBusy(true);
    const QPointer<DeviceListExport> self(this);
    run(self, m_picker, std::move(job));
}

void DeviceListExport::setBusy(bool busy)
{
    if (m_busy != busy) {
        m_busy = busy;
        Q_EMIT busyChanged();
    }
}

} // namespace korvane
