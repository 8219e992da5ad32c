/*
 * Defines the events, states and state machine for Bluetooth permission. An event leads to a
 * repository call, and the status it returns is turned into one of the state types. The states
 * carry no data, so the type held by the variant is the whole state.
 */
#pragma once

#include "base/bloc/bloc.h"
#include "app/features/permissions/domain/permissions_repository.h"

#include <QString>

#include <memory>
#include <variant>

namespace korvane {

struct CheckBluetoothPermission {};
struct RequestBluetoothPermission {};
using BluetoothPermissionEvent = std::variant<CheckBluetoothPermission, RequestBluetoothPermission>;

struct BluetoothPermissionBlocInitial {
    // With no members to compare, two values of this type are equal; two variants are therefore
    // equal exactly when they hold the same alternative.
    bool operator==(const BluetoothPermissionBlocInitial&) const = default;
};
struct BluetoothPermissionGranted {
    bool operator==(const BluetoothPermissionGranted&) const = default;
};
struct BluetoothPermissionDenied {
    bool operator==(const BluetoothPermissionDenied&) const = default;
};
struct BluetoothPermissionPermanentlyDenied {
    bool operator==(const BluetoothPermissionPermanentlyDenied&) const = default;
};
// Means that no status was obtained, unlike BluetoothPermissionDenied, which stands for a status
// that was returned.
struct BluetoothPermissionError {
    bool operator==(const BluetoothPermissionError&) const = default;
};
using BluetoothPermissionState = std::variant<BluetoothPermissionBlocInitial, BluetoothPermissionGranted,
    BluetoothPermissionDenied, BluetoothPermissionPermanentlyDenied, BluetoothPermissionError>;

// The name is looked up by variant index, so a change in the order of the alternatives must be
// repeated in the name table.
QString stateName(const BluetoothPermissionState& state);

// The Bluetooth permissions that scanning needs. A failed request gives BluetoothPermissionError
// and one failure report; a failed check is not caught here.
class BluetoothPermissionBloc final : public Bloc<BluetoothPermissionEvent, BluetoothPermissionState> {
public:
    explicit BluetoothPermissionBloc(std::shared_ptr<IPermissionsRepository> repository);

private:
    void handleBluetoothStatus(PermissionStatus status);

    std::shared_ptr<IPermissionsRepository> m_repository;
};

} // namespace korvane
