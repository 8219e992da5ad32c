/*
 * Serves device records from a map in memory that is replaced after each successful load. A save
 * goes to the data source first and then runs the same load, which is the one place the cache
 * changes. Lookups read the cache alone and do not touch the data source.
 */
#include "app/features/device_user_data/data/device_user_data_repository.h"

#include "app/common/errors/error_handlers.h"
#include "app/features/device_user_data/domain/device_user_data_failure.h"

namespace korvane {

DeviceUserDataRepository::DeviceUserDataRepository(
    std::shared_ptr<DeviceUserDataSource> dataSource, DeviceUserDataMap cache)
    : m_dataSource(std::move(dataSource))
    , m_cache(std::move(cache))
{
}

QCoro::Task<DeviceUserDataMap> DeviceUserDataRepository::loadDeviceUserData()
{
    DeviceUserDataMap loaded;
    try {
        loaded = co_await m_dataSource->loadDeviceUserData();
    } catch (const AppException& exception) {
        AppExceptionHandler::instance().localLog(exception);
        throw DeviceUserDataFailure(exception.message());
    }
    // Reached only when the load succeeded, so a failed load leaves the earlier cache in place.
    m_cache = loaded;
    co_return loaded;
}

QCoro::Task<DeviceUserDataMap> DeviceUserDataRepository::saveDeviceUserData(DeviceUserData userData)
{
    try {
        co_await m_dataSource->saveDeviceUserData(std::move(userData));
    } catch (const AppException& exception) {
        AppExceptionHandler::instance().localLog(exception);
        throw DeviceUserDataFailure(exception.message());
    }
    // The record is already stored here, so a failure thrown by this reload does not mean that the
    // write failed.
    co_return co_await loadDeviceUserData();
}

std::optional<DeviceUserData> DeviceUserDataRepository::findDeviceUserData(const DeviceKey& deviceKey) const
{
    auto it = m_cache.constFind(deviceKey.str);
    if (it == m_cache.cend()) {
        return std::nullopt;
    }
    return *it;
}

} // namespace korvane
