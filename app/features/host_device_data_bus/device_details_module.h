#pragma once

#include "app/di/module_registry.h"
#include "app/features/device/domain/entities/device.h"

#include <qcoro/qcorotask.h>

namespace korvane {

// The host settings page's scoped module "deviceDetails": the host's data source, its repository
// and the page's state machine live only while the page is open. Needs BleCentral in the locator. Each service is
// registered (as a lazy singleton) only if its type is not registered yet.
QCoro::Task<> initializeDeviceDetailsModule(ServiceLocator& locator, DeviceKey deviceKey);
// Removes what initializeDeviceDetailsModule registered, each only if registered.
void disposeDeviceDetailsModule(ServiceLocator& locator);

inline const QString kDeviceDetailsModule = QStringLiteral("deviceDetails");

// Adds "deviceDetails" to the registry. Its view argument is the host's MAC text (or a map with
// "str", the form of a DeviceKey in JSON).
void registerDeviceDetailsModule(ModuleRegistry& registry = ModuleRegistry::instance());

} // namespace korvane
