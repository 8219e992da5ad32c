/*
 * Holds the process-wide locator, built on the first sl() call.
 */
#include "app/di/service_locator.h"

namespace korvane {

ServiceLocator& sl()
{
    static ServiceLocator locator;
    return locator;
}

} // namespace korvane
