#pragma once

namespace korvane {

// Registers the update page's view types under "Korvane.Native" 1.0 and its scoped module "dfu"
// (initializeDfuModlue / disposeDfuModlue) in the module registry. Safe to call more than once.
void registerDfuQmlTypes();

} // namespace korvane
