/*
 * Checks how the location blocs turn a location service's answers and change signals into states.
 * Most tests share a fixture in which a switchable service, off at first, feeds a
 * LocationStatusBloc through the local repository; a state can come from the change stream or from
 * an explicit check, and the tests keep the two apart. The rest cover the service back ends alone
 * and the LocationServiceBloc, which is asked directly.
 */
#include "app/common/geolocation/presentation/location_service_bloc.h"
#include "app/features/location_status/data/local_location_status_repository.h"
#include "app/features/location_status/presentation/location_status_bloc.h"
#include "platform/location/always_on_location_service.h"
#include "platform/location/switchable_location_service.h"
#include "tests/onboarding/failure_recorder.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

    using namespace std::chrono_literals;

    struct LocationFixture : ::testing::Test {
        // Declared before the bloc, whose initializer uses it.
        std::shared_ptr<SwitchableLocationService> service = std::make_shared<SwitchableLocationService>(false);
        std::shared_ptr<LocationStatusBloc> bloc
            = std::make_shared<LocationStatusBloc>(std::make_shared<LocalLocationStatusRepository>(service));
        // Also runs after the test that closes the bloc itself, so closing twice has to work.
        void TearDown() override { test::runTask(bloc->close()); }
    };

    TEST_F(LocationFixture, StaysInitialUntilTheFirstStatusThenFollowsTheService)
    {
        // The service is off from the start, yet the bloc stays Initial: the stream carries
        // changes only, so the current status has to be asked for with a check.
        test::drainEvents();
        EXPECT_TRUE(bloc->is<LocationStatusBlocInitial>());
        service->setEnabled(true);
        EXPECT_TRUE(test::spinUntil([&] { return bloc->is<LocationStatusEnabled>(); }));
        service->setEnabled(false);
        EXPECT_TRUE(test::spinUntil([&] { return bloc->is<LocationStatusDisabled>(); }));
    }

    TEST_F(LocationFixture, CheckReportsTheCurrentStatus)
    {
        bloc->add(CheckLocationStatus{});
        EXPECT_TRUE(test::spinUntil([&] { return bloc->is<LocationStatusDisabled>(); }));
    }

    TEST_F(LocationFixture, FailingCheckGivesErrorAndOneFailureReportAndTheNextStatusLeavesIt)
    {
        test::FailureRecorder failures;
        service->setQueryError("location service unavailable");
        bloc->add(CheckLocationStatus{});
        ASSERT_TRUE(test::spinUntil([&] { return bloc->is<LocationStatusError>(); }));
        // Lets a second report arrive, if there were one, before the count is taken.
        test::drainEvents();
        ASSERT_EQ(failures.types().size(), 1);
        EXPECT_EQ(failures.types().front(), "Failure");
        EXPECT_EQ(failures.messages().front(), "location service unavailable");

        service->setQueryError({});
        // No new check is sent; the way out of the error state is the change arriving on the
        // stream.
        service->setEnabled(true);
        EXPECT_TRUE(test::spinUntil([&] { return bloc->is<LocationStatusEnabled>(); }));
    }

    TEST_F(LocationFixture, EnableLocationOpensTheSettingsAndChangesNoState)
    {
        bloc->add(EnableLocation{});
        ASSERT_TRUE(test::spinUntil([&] { return service->settingsOpenedCount() == 1; }));
        // Opening the settings says nothing about the service, so the bloc must still be Initial
        // after the loop has run.
        test::drainEvents();
        EXPECT_TRUE(bloc->is<LocationStatusBlocInitial>());
    }

    TEST_F(LocationFixture, ClosingStopsFollowingTheService)
    {
        test::runTask(bloc->close());
        service->setEnabled(true);
        test::drainEvents();
        EXPECT_TRUE(bloc->is<LocationStatusBlocInitial>());
    }

    TEST(LocationServices, AlwaysOnBackEndIsOnAndSwitchableOneRaisesOnlyChanges)
    {
        AlwaysOnLocationService alwaysOn;
        EXPECT_TRUE(test::runTask(alwaysOn.isLocationServiceEnabled()));
        EXPECT_TRUE(test::runTask(alwaysOn.serviceEnabled()));
        test::runTask(alwaysOn.openLocationSettings());

        SwitchableLocationService switchable(true);
        std::vector<LocationServiceStatus> seen;
        QObject::connect(&switchable, &LocationService::serviceStatusChanged,
            [&](LocationServiceStatus status) { seen.push_back(status); });
        // Already on, so no signal. Of the four calls, the second gives disabled, the third
        // repeats it and is silent, and the fourth gives enabled: two signals.
        switchable.setEnabled(true);
        switchable.setEnabled(false);
        switchable.setEnabled(false);
        switchable.setEnabled(true);
        EXPECT_EQ(seen, (std::vector{LocationServiceStatus::disabled, LocationServiceStatus::enabled}));
    }

    TEST(LocationServiceBloc, CheckFollowsTheFacilitysAnswer)
    {
        auto service = std::make_shared<SwitchableLocationService>(false);
        auto bloc = std::make_shared<LocationServiceBloc>(service);
        EXPECT_TRUE(bloc->is<LocationServiceInitial>());
        bloc->add(CheckLocationService{});
        EXPECT_TRUE(test::spinUntil([&] { return bloc->is<LocationServiceDisabled>(); }));
        service->setEnabled(true);
        // The new value is fetched with a second check after the switch.
        bloc->add(CheckLocationService{});
        EXPECT_TRUE(test::spinUntil([&] { return bloc->is<LocationServiceEnabled>(); }));
        test::runTask(bloc->close());
    }

} // namespace
} // namespace korvane
