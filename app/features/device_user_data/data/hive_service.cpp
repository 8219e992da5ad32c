/*
 * Resolves the folder, builds a box store for it and opens one box there. The store and the box
 * are returned together in one shared object. Only a locked box gets its own exception; other
 * errors from the open pass through unchanged.
 */
#include "app/features/device_user_data/data/hive_service.h"

#include "app/features/device_user_data/data/device_user_data_adapter.h"
#include "platform/app_dirs/app_dirs.h"
#include "platform/box_store/box_errors.h"

#include <QDir>

namespace korvane {

QCoro::Task<std::shared_ptr<HiveInstance>> HiveService::init(QString documentsFolder)
{
    if (documentsFolder.isEmpty()) {
        documentsFolder = appdirs::documentsFolder();
    }
    auto store = std::make_shared<boxstore::BoxStore>(documentsFolder);
    // Registered before the box is opened, so the store knows the record type by the time it meets
    // stored records.
    store->registerAdapter(std::make_shared<DeviceUserDataAdapter>());
    std::shared_ptr<boxstore::Box> box;
    try {
        box = store->openBox(deviceLocalDataBox);
    } catch (const boxstore::BoxLockedError& error) {
        throw AnotherInstanceRunningException(
            QStringLiteral("Another running instance of KORVANE (its window or korvane-cli) already has the device "
                           "name store in \"%1\" open. Close that instance and start again.")
                .arg(QDir::toNativeSeparators(documentsFolder)));
    }
    co_return std::make_shared<HiveInstance>(std::move(store), std::move(box));
}

} // namespace korvane
