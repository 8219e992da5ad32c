#pragma once

#include "app/features/dfu/domain/dfu_progress.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace korvane {

// Starts firmware updates.
class IDfuRepository {
public:
    virtual ~IDfuRepository() = default;

    // Detects the update technique of the device named by `remoteId` (the `str` of its device key, the MAC text),
    // checks the file against it, starts the update and gives its progress stream (requestStop() on it stops the
    // update). Throws before anything is sent: DfuRefused (an ArgumentError) while an update of the device still
    // runs, when a Nordic device is given a file that is not a ".zip", and when an OTA device is given a ".zip" or an
    // image its loader would refuse; GeneralException when the device has no update service; the radio's errors
    // of the connect and discovery.
    virtual QCoro::Task<std::shared_ptr<DfuProgressChannel>> updateFirmware(QString filePath, QString remoteId) = 0;
};

} // namespace korvane
