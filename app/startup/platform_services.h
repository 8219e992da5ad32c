#pragma once

#include "app/di/service_locator.h"

#include <QStringList>

namespace korvane {

// Registers the native back ends of the platform services in `locator`: the radio (chosen by
// `--demo` / `--scenario FILE` / `--replay FILE [--speed N]`) and the preferences store. Each registration is tried on
// its own; a failure is printed to the console and the others go on.
void registerPlatformServices(const QStringList& arguments, ServiceLocator& locator = sl());

} // namespace korvane
