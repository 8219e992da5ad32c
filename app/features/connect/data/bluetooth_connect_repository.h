/*
 * Declares the repository that opens and closes device links by DeviceKey, handing the key's
 * string to a shared data source that does the radio work.
 */
#pragma once

#include "app/features/connect/data/connect_data_source.h"
#include "app/features/connect/domain/i_connect_repository.h"

#include <memory>

namespace korvane {

class BluetoothConnectRepository final : public IConnectRepository {
public:
    explicit BluetoothConnectRepository(std::shared_ptr<ConnectDataSource> dataSource);

    QCoro::Task<> connect(DeviceKey key) override;
    QCoro::Task<> disconnect(DeviceKey key) override;

private:
    std::shared_ptr<ConnectDataSource> m_dataSource;
};

} // namespace korvane
