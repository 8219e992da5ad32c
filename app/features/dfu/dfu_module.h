#pragma once

#include "app/di/module_registry.h"
#include "app/di/service_locator.h"

#include <qcoro/qcorotask.h>

namespace korvane {

// Set-up and tear-down of the firmware update page's scoped module: the repository exists only
// while the page is open, so each visit gets a fresh one, with the page's DfuBloc. Needs BleCentral
// and FilePicker in the locator (SharedPreferencesWithCache when there, for the file dialog's
// folder). The set-up also registers, unless present, what outlives the page and the tear-down
// leaves: RunningUpdates (an update stopped on leaving may still be ending at the next visit) and
// FirmwareFolder.
QCoro::Task<> initializeDfuModlue(ServiceLocator& locator);
void disposeDfuModlue(ServiceLocator& locator);

// Adds "dfu" (the two above) to the registry.
void registerDfuModule(ModuleRegistry& registry = ModuleRegistry::instance());

} // namespace korvane
