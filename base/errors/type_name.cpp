#include "base/errors/type_name.h"

#include <QRegularExpression>

// The Itanium C++ ABI's demangler comes with GCC's and LLVM's run-time libraries, MinGW's
// included; Microsoft's compiler has no such header and gives readable type names itself.
#if !defined(_MSC_VER) && __has_include(<cxxabi.h>)
#include <cxxabi.h>
#include <cstdlib>
#define KORVANE_ITANIUM_DEMANGLER 1
#endif

namespace korvane {

QString demangledSymbol(const char* symbol)
{
    if (symbol == nullptr) {
        return {};
    }
#ifdef KORVANE_ITANIUM_DEMANGLER
    int status = 0;
    char* readable = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
    if (status == 0 && readable != nullptr) {
        QString name = QString::fromLatin1(readable);
        std::free(readable);
        return name;
    }
    std::free(readable);
#endif
    return QString::fromLatin1(symbol);
}

QString withoutClassKeys(QString name)
{
    static const QRegularExpression classKey(QStringLiteral("\\b(?:class|struct|union|enum) "));
    name.remove(classKey);
    return name;
}

QString readableTypeName(const std::type_info& type)
{
#ifdef KORVANE_ITANIUM_DEMANGLER
    return demangledSymbol(type.name());
#else
    return withoutClassKeys(QString::fromLatin1(type.name()));
#endif
}

} // namespace korvane
