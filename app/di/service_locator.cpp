#include "app/di/service_locator.h"

#include <cxxabi.h>
#include <cstdlib>

namespace korvane {

QString readableTypeName(const std::type_info& type)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = (status == 0 && readable) ? QString::fromLatin1(readable) : QString::fromLatin1(type.name());
    std::free(readable);
    return name;
}

ServiceLocator& sl()
{
    static ServiceLocator locator;
    return locator;
}

} // namespace korvane
