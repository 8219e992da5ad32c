#pragma once

#include "app/features/permissions/data/permissions_data_source.h"
#include "app/features/permissions/domain/permissions_repository.h"

#include <memory>

namespace korvane {

// Logs a LocationPermissionException of the data source and throws the failure of the request
// in its place (BluetoothPermissionFailure or LocationPermissionFailure); other errors pass.
class PermissionsRepository final : public IPermissionsRepository {
public:
    explicit PermissionsRepository(std::shared_ptr<PermissionsDataSource> dataSource);

    QCoro::Task<PermissionStatus> checkBluetoothPermission() override;
    QCoro::Task<PermissionStatus> requestBluetoothPermissions() override;
    QCoro::Task<PermissionStatus> requestLocationPermissions() override;

private:
    std::shared_ptr<PermissionsDataSource> m_dataSource;
};

} // namespace korvane
