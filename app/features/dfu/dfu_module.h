#pragma once

#include "app/di/module_registry.h"
#include "app/di/service_locator.h"

#include <qcoro/qcorotask.h>

namespace korvane {

// Set-up and tear-down of the firmware update page's scoped module: the repository exists only
// while the page is open, so each visit gets a fresh one, with the page's DfuBloc. Needs BleCentral
// and FilePicker in the locator.
QCoro::Task<> initializeDfuModlue(ServiceLocator& locator);
void disposeDfuModlue(ServiceLocator& locator);

// Adds "dfu" (the two above) to the registry.
void registerDfuModule(ModuleRegistry& registry = ModuleRegistry::instance());

} // namespace korvane
