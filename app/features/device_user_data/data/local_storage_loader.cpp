/*
 * Copies records between the shared open box and a map in memory. Loading walks every key and
 * gives either the full map or an exception. Saving writes one record and turns box store errors
 * into the storage exception.
 */
#include "app/features/device_user_data/data/local_storage_loader.h"

#include "app/features/device_user_data/data/device_user_data_storage_exception.h"
#include "app/features/device_user_data/data/hive_service.h"
#include "platform/box_store/box_errors.h"

namespace korvane {

LocalStorageLoader::LocalStorageLoader(std::shared_ptr<HiveInstance> hive)
    : m_hive(std::move(hive))
{
}

QCoro::Task<DeviceUserDataMap> LocalStorageLoader::loadDeviceUserData()
{
    const boxstore::Box& box = m_hive->box();
    DeviceUserDataMap result;
    for (const boxstore::BoxKey& key : box.keys()) {
        const DeviceUserData* data = boxstore::recordOf<DeviceUserData>(*box.get(key));
        // One value of another type fails the whole load; no partial map is returned.
        if (data == nullptr) {
            throw DeviceUserDataStorageException(
                QStringLiteral("The value stored under \"%1\" is not a device name record.")
                    .arg(boxstore::keyText(key)));
        }
        result.insert(boxstore::keyText(key), *data);
    }
    co_return result;
}

QCoro::Task<> LocalStorageLoader::saveDeviceUserData(DeviceUserData userData)
{
    try {
        // Copied first, because the next call moves userData away.
        const QString key = userData.deviceKey;
        m_hive->box().putRecord(key, std::move(userData));
    } catch (const boxstore::BoxStoreError& error) {
        throw DeviceUserDataStorageException(error.message());
    }
    // Nothing is awaited above; this statement is what makes the function a coroutine.
    co_return;
}

} // namespace korvane
