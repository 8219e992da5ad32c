#pragma once

#include "base/errors/app_exception.h"
#include "platform/box_store/box.h"
#include "platform/box_store/box_store.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace korvane {

// The local box store with its one open box of device names, "DeviceLocalData". Open for the
// whole run; registered in sl() at start-up.
class HiveInstance {
public:
    HiveInstance(std::shared_ptr<boxstore::BoxStore> store, std::shared_ptr<boxstore::Box> box)
        : m_store(std::move(store))
        , m_box(std::move(box))
    {
    }

    boxstore::Box& box() const { return *m_box; }
    const boxstore::BoxStore& store() const { return *m_store; }

private:
    std::shared_ptr<boxstore::BoxStore> m_store;
    std::shared_ptr<boxstore::Box> m_box;
};

// The device names are already open in another running instance (the application or
// korvane-cli); opening them twice could corrupt the store.
class AnotherInstanceRunningException : public AppException {
public:
    static inline const QString defaultMessage
        = QStringLiteral("Another running instance of KORVANE already has the device name store open.");

    explicit AnotherInstanceRunningException(
        const QString& details = {}, std::optional<StackTrace> stacktrace = std::nullopt)
        : AppException(details.isEmpty() ? defaultMessage : details, std::move(stacktrace))
    {
    }
};

class HiveService {
public:
    static inline const QString deviceLocalDataBox = QStringLiteral("DeviceLocalData");

    // Opens the box store in `documentsFolder` (the application documents folder when empty),
    // registers the DeviceUserData record type and opens the box "DeviceLocalData".
    // Throws AnotherInstanceRunningException when another process has the box open, and the
    // box store's errors when the files cannot be used.
    static QCoro::Task<std::shared_ptr<HiveInstance>> init(QString documentsFolder = {});
};

} // namespace korvane
