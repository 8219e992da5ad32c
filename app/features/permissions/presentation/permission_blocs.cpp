/*
 * Runs the Bluetooth and location permission machines, which share one rule for turning a status
 * into a state. Each constructor registers its event handlers; a handler awaits the repository and
 * then emits one state. In the request handlers a PermissionFailure goes to the FailureHandler and
 * leaves the status empty, which selects the error state. Errors of other types are not caught
 * here.
 */
#include "app/common/errors/error_handlers.h"
#include "app/features/permissions/domain/permission_failures.h"
#include "app/features/permissions/presentation/bluetooth_permission_bloc.h"
#include "app/features/permissions/presentation/location_permission_bloc.h"

#include <optional>

namespace korvane {
namespace {

    // Granted, permanently denied, and everything else as denied: the same rule for both machines.
    template <typename State, typename Granted, typename PermanentlyDenied, typename Denied>
    State stateFor(PermissionStatus status)
    {
        switch (status) {
        case PermissionStatus::granted:
            return Granted{};
        case PermissionStatus::permanentlyDenied:
            return PermanentlyDenied{};
        // Any status without its own case counts as denied, so a value added to PermissionStatus
        // later would end up here without a compiler error.
        default:
            return Denied{};
        }
    }

} // namespace

QString stateName(const BluetoothPermissionState& state)
{
    // The order must match the alternatives of BluetoothPermissionState: index 3, for example,
    // gives "BluetoothPermissionPermanentlyDenied". A state added to the variant without a name
    // here would read past the end of the table.
    static const char* const names[] = {"BluetoothPermissionBlocInitial", "BluetoothPermissionGranted",
        "BluetoothPermissionDenied", "BluetoothPermissionPermanentlyDenied", "BluetoothPermissionError"};
    return QString::fromLatin1(names[state.index()]);
}

QString stateName(const LocationPermissionState& state)
{
    // Same order as the alternatives of LocationPermissionState, since the variant index picks the
    // entry: index 1 gives "LocationPermissionGranted".
    static const char* const names[] = {"LocationPermissionBlocInitial", "LocationPermissionGranted",
        "LocationPermissionDenied", "LocationPermissionPermanentlyDenied", "LocationPermissionError"};
    return QString::fromLatin1(names[state.index()]);
}

BluetoothPermissionBloc::BluetoothPermissionBloc(std::shared_ptr<IPermissionsRepository> repository)
    : Bloc(BluetoothPermissionBlocInitial{})
    , m_repository(std::move(repository))
{
    on<CheckBluetoothPermission>([this](CheckBluetoothPermission) -> QCoro::Task<> {
        handleBluetoothStatus(co_await m_repository->checkBluetoothPermission());
    });
    on<RequestBluetoothPermission>([this](RequestBluetoothPermission) -> QCoro::Task<> {
        // Stays empty only if a PermissionFailure is caught below; an empty value therefore means
        // failure, not denial.
        std::optional<PermissionStatus> status;
        try {
            status = co_await m_repository->requestBluetoothPermissions();
        } catch (const PermissionFailure& failure) {
            // The report comes before the state change, so the failure has been handed over by the
            // time listeners see BluetoothPermissionError.
            FailureHandler::instance().handleFailure(failure);
        }
        if (status) {
            handleBluetoothStatus(*status);
        } else {
            emit(BluetoothPermissionError{});
        }
    });
}

void BluetoothPermissionBloc::handleBluetoothStatus(PermissionStatus status)
{
    emit(stateFor<BluetoothPermissionState, BluetoothPermissionGranted, BluetoothPermissionPermanentlyDenied,
        BluetoothPermissionDenied>(status));
}

LocationPermissionBloc::LocationPermissionBloc(std::shared_ptr<IPermissionsRepository> repository)
    : Bloc(LocationPermissionBlocInitial{})
    , m_repository(std::move(repository))
{
    on<RequestLocationPermission>([this](RequestLocationPermission) -> QCoro::Task<> {
        std::optional<PermissionStatus> status;
        try {
            status = co_await m_repository->requestLocationPermissions();
        } catch (const PermissionFailure& failure) {
            // Once the failure is reported, the handler carries on with an empty status and ends
            // in LocationPermissionError.
            FailureHandler::instance().handleFailure(failure);
        }
        if (status) {
            emit(stateFor<LocationPermissionState, LocationPermissionGranted, LocationPermissionPermanentlyDenied,
                LocationPermissionDenied>(*status));
        } else {
            emit(LocationPermissionError{});
        }
    });
}

} // namespace korvane
