#include "app/features/dfu/data/dfu_repository.h"

#include "app/features/dfu/data/nordic_dfu_data_source.h"
#include "app/features/dfu/data/ota_dfu_data_source.h"
#include "app/features/dfu/domain/argument_error.h"
#include "app/ota_updater/general_exception.h"

namespace korvane {

DfuRepository::DfuRepository(std::shared_ptr<IDfuTypeDataSource> typeDataSource, std::shared_ptr<BleCentral> central,
    DfuTimings timings, std::shared_ptr<Clock> clock)
    : m_typeDataSource(std::move(typeDataSource))
    , m_central(std::move(central))
    , m_timings(timings)
    , m_clock(std::move(clock))
{
}

QCoro::Task<std::shared_ptr<DfuProgressChannel>> DfuRepository::updateFirmware(QString filePath, QString remoteId)
{
    return update(m_typeDataSource, m_central, m_timings, m_clock, std::move(filePath), std::move(remoteId));
}

QCoro::Task<std::shared_ptr<DfuProgressChannel>> DfuRepository::update(
    std::shared_ptr<IDfuTypeDataSource> typeDataSource, std::shared_ptr<BleCentral> central, DfuTimings timings,
    std::shared_ptr<Clock> clock, QString filePath, QString remoteId)
{
    const BlePeripheral handle{remoteId, {}};
    const DfuType type = co_await typeDataSource->fetchDfuType(handle);

    std::shared_ptr<DfuDataSource> dataSource;
    switch (type) {
    case DfuType::none:
        throw GeneralException(QStringLiteral("Сервис DFU на устройстве не найден"));
    case DfuType::nordic:
        if (!filePath.toLower().endsWith(QStringLiteral(".zip"))) {
            throw ArgumentError(QStringLiteral("Для Nordic DFU требуется файл прошивки с расширением .zip"));
        }
        dataSource = std::make_shared<NordicDfuDataSource>(
            std::make_shared<DfuProgressChannel>(), std::make_shared<NordicDfuClient>(central, timings.nordic, clock));
        break;
    case DfuType::ota:
        // any file is passed on: the updater sends its bytes unchanged
        dataSource = std::make_shared<OtaDfuDataSource>(central, timings.ota, timings.otaDiscoverTimeout);
        break;
    }
    // runs up to its first wait now; the caller subscribes to what it publishes after that
    dataSource->startDfu(handle, filePath);
    co_return dataSource->progress();
}

} // namespace korvane
