/*
 * Checks that a locator keyed by type hands out shared or fresh instances according to how the
 * type was registered, and that wrong use throws. The tests go through the same path of
 * registering, getting and sometimes unregistering, and tell instances apart by pointer or by the
 * id their factory gave them.
 */
#include "app/di/service_locator.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

    struct Scanner {
        int id;
    };
    struct Bloc {
        int id;
    };
    // Left unregistered on purpose, so that asking for it has to fail.
    struct Missing {};

    TEST(ServiceLocator, LifetimesGiveSharedOrFreshInstances)
    {
        ServiceLocator locator;
        // Counts the instances made by the two lambdas together: the Scanner is made once and the
        // Bloc twice, which gives the 3 checked at the end.
        int made = 0;
        auto singleton = std::make_shared<int>(7);
        locator.registerSingleton<int>(singleton);
        locator.registerLazySingleton<Scanner>([&] { return std::make_shared<Scanner>(Scanner{++made}); });
        locator.registerFactory<Bloc>([&] { return std::make_shared<Bloc>(Bloc{++made}); });

        EXPECT_EQ(made, 0) << "lazy singletons and factories are made at their first request";
        EXPECT_EQ(locator.get<int>(), singleton);
        auto scanner = locator.get<Scanner>();
        EXPECT_EQ(locator.get<Scanner>(), scanner);
        auto first = locator.get<Bloc>();
        auto second = locator.get<Bloc>();
        EXPECT_NE(first, second);
        EXPECT_EQ(made, 3);
    }

    TEST(ServiceLocator, UnregisteredTypeThrowsNamingTheType)
    {
        ServiceLocator locator;
        try {
            locator.get<Missing>();
            FAIL() << "expected an error";
        } catch (const ServiceNotRegistered& error) {
            // The message must hold the readable, qualified type name, so renaming Missing or
            // moving it to another namespace changes the expected text too.
            EXPECT_NE(std::string(error.what()).find("korvane::(anonymous namespace)::Missing"), std::string::npos)
                << error.what();
        }
    }

    TEST(ServiceLocator, UnregisterRemovesTheRegistrationButNotHeldInstances)
    {
        ServiceLocator locator;
        locator.registerLazySingleton<Scanner>([] { return std::make_shared<Scanner>(Scanner{1}); });
        auto held = locator.get<Scanner>();
        ASSERT_TRUE(locator.isRegistered<Scanner>());
        locator.unregister<Scanner>();
        EXPECT_FALSE(locator.isRegistered<Scanner>());
        EXPECT_THROW(locator.get<Scanner>(), ServiceNotRegistered);
        // The caller's shared_ptr keeps the instance alive after the locator has let go of its
        // own.
        EXPECT_EQ(held->id, 1);
        EXPECT_THROW(locator.unregister<Scanner>(), ServiceNotRegistered);
        locator.registerLazySingleton<Scanner>([] { return std::make_shared<Scanner>(Scanner{2}); });
        // An id of 2 proves that the new factory ran and that the instance from the first
        // registration was not kept.
        EXPECT_EQ(locator.get<Scanner>()->id, 2);
    }

    TEST(ServiceLocator, RegisteringTwiceIsAnError)
    {
        ServiceLocator locator;
        locator.registerSingleton<int>(std::make_shared<int>(1));
        EXPECT_THROW(locator.registerSingleton<int>(std::make_shared<int>(2)), ServiceAlreadyRegistered);
    }

} // namespace
} // namespace korvane
