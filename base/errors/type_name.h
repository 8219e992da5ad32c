#pragma once

#include <QString>

#include <typeinfo>

namespace korvane {

// The name of a type as written in C++ ("korvane::IntervalDataBusReadFailed",
// "std::vector<int>"), whichever compiler built the program.
QString readableTypeName(const std::type_info& type);

// A symbol name as the linker sees it, made readable where the toolchain mangles names
// ("_ZN7korvane3fooEv" becomes "korvane::foo()"); any other text comes back unchanged.
QString demangledSymbol(const char* symbol);

// A type name in the form Microsoft's compiler gives it ("class korvane::Failure",
// "class std::vector<int,class std::allocator<int> >") without the class-key words.
QString withoutClassKeys(QString name);

} // namespace korvane
