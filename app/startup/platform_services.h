#pragma once

#include "app/di/service_locator.h"

#include <QStringList>

#include <exception>

namespace korvane {

// What registering the native back ends came to.
struct PlatformServicesReport {
    // why the radio could not be made (a scenario file that cannot be used, say), or null
    std::exception_ptr radioFailure;
};

// Registers the native back ends of the platform services in `locator`: the radio (chosen by
// `--demo` / `--scenario FILE` / `--replay FILE [--speed N]`) and the preferences store. Each
// registration is tried on its own; a failure is printed to the console and the others go on.
PlatformServicesReport registerPlatformServices(const QStringList& arguments, ServiceLocator& locator = sl());

} // namespace korvane
