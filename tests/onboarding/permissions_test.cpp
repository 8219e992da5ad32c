/*
 * Checks the permission path layer by layer: the data source alone, then the repository above it,
 * then the two blocs above both. A scripted service sits at the bottom, so a status or an error
 * set there travels up until it shows as a bloc state. Errors change type on the way, from a
 * service error to a location exception to the failure of the request that was made. Tasks are run
 * to their end with runTask, which also lets their exceptions out, while each bloc event is
 * followed by spinUntil or drainEvents before its effect is checked.
 */
#include "app/features/permissions/data/permissions_data_source.h"
#include "app/features/permissions/data/permissions_exceptions.h"
#include "app/features/permissions/data/permissions_repository.h"
#include "app/features/permissions/domain/permission_failures.h"
#include "app/features/permissions/presentation/bluetooth_permission_bloc.h"
#include "app/features/permissions/presentation/location_permission_bloc.h"
#include "tests/onboarding/failure_recorder.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace korvane {
namespace {

    using namespace std::chrono_literals;

    // Answers every requested permission with a fixed status, or fails.
    class ScriptedPermissionService final : public PermissionService {
    public:
        QCoro::Task<PermissionStatuses> request(std::vector<Permission> permissions) override
        {
            // Recorded before the failure check, so a request that throws is counted as well.
            requests.push_back(permissions);
            if (fails) {
                // The co_return below makes this function a coroutine, so the exception is kept in
                // the task and comes out where the task is awaited, not at the call.
                throw std::runtime_error("permission service unavailable");
            }
            PermissionStatuses statuses;
            // Gives one pair per permission in the order asked, all with the same status; an empty
            // request gives an empty list.
            for (Permission permission : permissions) {
                statuses.emplace_back(permission, answer);
            }
            co_return statuses;
        }
        PermissionStatus answer = PermissionStatus::granted;
        bool fails = false;
        std::vector<std::vector<Permission>> requests;
    };

    // A data source whose Bluetooth request fails with the location exception, as the repository
    // must also map it for Bluetooth.
    class FailingDataSource final : public PermissionsDataSource {
    public:
        QCoro::Task<PermissionStatus> requestBluetoothPermissions() override
        {
            throw LocationPermissionException();
            // Not reached, but a co_return is what makes the function a coroutine. Without it the
            // throw would leave the call itself instead of travelling inside the returned task.
            co_return PermissionStatus::granted;
        }
        QCoro::Task<PermissionStatus> requestLocationPermissions() override
        {
            // Deliberately outside the permission exceptions, to show what the repository does
            // with an error it does not know.
            throw std::logic_error("not a permission exception");
            co_return PermissionStatus::granted;
        }
    };

    TEST(LocalPermissionsDataSource, FirstStatusThatIsNotGrantedDecides)
    {
        using S = PermissionStatus;
        using P = Permission;
        struct Case {
            PermissionStatuses statuses;
            PermissionStatus expected;
        };
        // Order decides, not severity: limited wins over a later permanentlyDenied, and
        // permanentlyDenied wins over a later denied. An empty list counts as granted because
        // nothing in it was refused.
        const Case cases[] = {
            {{}, S::granted},
            {{{P::location, S::granted}, {P::bluetoothScan, S::granted}}, S::granted},
            {{{P::location, S::granted}, {P::bluetoothScan, S::limited}, {P::bluetoothConnect, S::permanentlyDenied}},
                S::limited},
            {{{P::location, S::permanentlyDenied}, {P::bluetoothScan, S::denied}}, S::permanentlyDenied},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(LocalPermissionsDataSource::checkPermissionStatuses(c.statuses), c.expected);
        }
    }

    TEST(LocalPermissionsDataSource, BluetoothIsGrantedWithoutAskingAndLocationAsksForLocationOnly)
    {
        auto service = std::make_shared<ScriptedPermissionService>();
        // Differs from granted, so the granted Bluetooth answer below cannot have come from the
        // service, while the location answer must have.
        service->answer = PermissionStatus::restricted;
        LocalPermissionsDataSource dataSource(service);
        EXPECT_EQ(test::runTask(dataSource.requestBluetoothPermissions()), PermissionStatus::granted);
        EXPECT_TRUE(service->requests.empty()) << "no prompt for Bluetooth";
        EXPECT_EQ(test::runTask(dataSource.requestLocationPermissions()), PermissionStatus::restricted);
        // An assertion that stops the test, because front() on an empty vector is undefined.
        ASSERT_EQ(service->requests.size(), 1u);
        EXPECT_EQ(service->requests.front(), std::vector<Permission>{Permission::location});
    }

    TEST(LocalPermissionsDataSource, ServiceErrorBecomesLocationPermissionException)
    {
        auto service = std::make_shared<ScriptedPermissionService>();
        service->fails = true;
        LocalPermissionsDataSource dataSource(service);
        try {
            test::runTask(dataSource.requestLocationPermissions());
            // Reached only if nothing was thrown. An exception of another type passes the catch
            // below and gtest reports it as a failure.
            FAIL() << "expected LocationPermissionException";
        } catch (const LocationPermissionException& exception) {
            EXPECT_EQ(exception.message(), "Exception requesting Location permissions");
            EXPECT_FALSE(exception.stackTrace().isEmpty());
        }
    }

    TEST(PermissionsRepository, LocationExceptionBecomesTheFailureOfTheRequestAndOtherErrorsPass)
    {
        auto failing = std::make_shared<PermissionsRepository>(std::make_shared<FailingDataSource>());
        // The data source throws the location exception here, yet the failure carries the
        // Bluetooth type: the method called picks the failure, not the exception caught.
        EXPECT_THROW(test::runTask(failing->checkBluetoothPermission()), BluetoothPermissionFailure);
        try {
            test::runTask(failing->requestBluetoothPermissions());
            FAIL() << "expected BluetoothPermissionFailure";
        } catch (const BluetoothPermissionFailure& failure) {
            EXPECT_EQ(failure.message(), "Failure to request Bluetooth permissions");
        }
        // A logic_error keeps its type through the repository; turning every error into a
        // permission failure would break this check.
        EXPECT_THROW(test::runTask(failing->requestLocationPermissions()), std::logic_error);

        auto service = std::make_shared<ScriptedPermissionService>();
        service->fails = true;
        // Uses the real data source, so both conversions run in a row: runtime_error becomes
        // LocationPermissionException, which becomes LocationPermissionFailure.
        PermissionsRepository repository(std::make_shared<LocalPermissionsDataSource>(service));
        try {
            test::runTask(repository.requestLocationPermissions());
            FAIL() << "expected LocationPermissionFailure";
        } catch (const LocationPermissionFailure& failure) {
            EXPECT_EQ(failure.message(), "Failure to request Location permissions");
        }
    }

    TEST(BluetoothPermissionBloc, CheckAndRequestBothEndGrantedWithoutPrompt)
    {
        auto service = std::make_shared<ScriptedPermissionService>();
        auto repository
            = std::make_shared<PermissionsRepository>(std::make_shared<LocalPermissionsDataSource>(service));
        for (BluetoothPermissionEvent event : {BluetoothPermissionEvent(CheckBluetoothPermission{}),
                 BluetoothPermissionEvent(RequestBluetoothPermission{})}) {
            // A fresh bloc for each event, since one already granted by the check would satisfy
            // the wait for the request without handling it.
            auto bloc = std::make_shared<BluetoothPermissionBloc>(repository);
            EXPECT_TRUE(bloc->is<BluetoothPermissionBlocInitial>());
            bloc->add(event);
            EXPECT_TRUE(test::spinUntil([&] { return bloc->is<BluetoothPermissionGranted>(); }));
            test::runTask(bloc->close());
        }
        // Covers both rounds, as they share the service: neither the check nor the request reached
        // it.
        EXPECT_TRUE(service->requests.empty());
    }

    TEST(BluetoothPermissionBloc, FailedRequestGivesErrorAndOneReportButAFailedCheckIsNotCaught)
    {
        // Made before the bloc so that it is in place for any failure reported from the first
        // event on.
        test::FailureRecorder failures;
        auto bloc = std::make_shared<BluetoothPermissionBloc>(
            std::make_shared<PermissionsRepository>(std::make_shared<FailingDataSource>()));
        bloc->add(CheckBluetoothPermission{});
        // Gives the event its chance to run. Otherwise the next two checks could pass merely
        // because nothing had happened yet.
        test::drainEvents();
        EXPECT_TRUE(bloc->is<BluetoothPermissionBlocInitial>());
        EXPECT_TRUE(failures.types().isEmpty());

        bloc->add(RequestBluetoothPermission{});
        ASSERT_TRUE(test::spinUntil([&] { return bloc->is<BluetoothPermissionError>(); }));
        // Lets any further report arrive, so that the exact list comparison below also proves
        // there was no second one.
        test::drainEvents();
        EXPECT_EQ(failures.types(), QStringList{"BluetoothPermissionFailure"});
        test::runTask(bloc->close());
    }

    TEST(LocationPermissionBloc, StatusMapsToState)
    {
        using S = PermissionStatus;
        struct Case {
            PermissionStatus answer;
            QString state;
        };
        // Only granted and permanentlyDenied have a state of their own; the other four statuses
        // all end in LocationPermissionDenied.
        const Case cases[] = {
            {S::granted, "LocationPermissionGranted"},
            {S::denied, "LocationPermissionDenied"},
            {S::restricted, "LocationPermissionDenied"},
            {S::limited, "LocationPermissionDenied"},
            {S::provisional, "LocationPermissionDenied"},
            {S::permanentlyDenied, "LocationPermissionPermanentlyDenied"},
        };
        for (const Case& c : cases) {
            // Service, repository and bloc are new for each row, so a state left by the previous
            // row cannot satisfy the wait.
            auto service = std::make_shared<ScriptedPermissionService>();
            service->answer = c.answer;
            auto bloc = std::make_shared<LocationPermissionBloc>(
                std::make_shared<PermissionsRepository>(std::make_shared<LocalPermissionsDataSource>(service)));
            bloc->add(RequestLocationPermission{});
            // Comparing names lets one table cover states that are different types. On a timeout
            // the message shows the state actually reached.
            EXPECT_TRUE(test::spinUntil([&] { return stateName(bloc->state()) == c.state; }))
                << c.state.toStdString() << " expected, got " << stateName(bloc->state()).toStdString();
            test::runTask(bloc->close());
        }
    }

    TEST(LocationPermissionBloc, ServiceFailureGivesErrorAndOneReport)
    {
        test::FailureRecorder failures;
        auto service = std::make_shared<ScriptedPermissionService>();
        service->fails = true;
        auto bloc = std::make_shared<LocationPermissionBloc>(
            std::make_shared<PermissionsRepository>(std::make_shared<LocalPermissionsDataSource>(service)));
        bloc->add(RequestLocationPermission{});
        ASSERT_TRUE(test::spinUntil([&] { return bloc->is<LocationPermissionError>(); }));
        test::drainEvents();
        EXPECT_EQ(failures.types(), QStringList{"LocationPermissionFailure"});
        // The report carries the repository's text for the request, not the "permission service
        // unavailable" that the service threw.
        EXPECT_EQ(failures.messages(), QStringList{"Failure to request Location permissions"});
        test::runTask(bloc->close());
    }

} // namespace
} // namespace korvane
