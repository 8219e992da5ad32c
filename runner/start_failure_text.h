#pragma once
// The message shown when the application's window cannot be made, the same on every platform.
// Texts are UTF-8 (sources are compiled as UTF-8).

#include <string>
#include <string_view>

namespace korvane::runner {

inline constexpr std::string_view kStartFailureTitle = "KORVANE — ошибка";

// Two paragraphs: what failed, and what must lie beside the executable.
inline std::string startFailureText(
    std::string_view executableName, std::string_view toolkitName, std::string_view engineLibraryName)
{
    std::string text = "Не удалось создать окно ";
    text += toolkitName;
    text += ".\n\nУбедитесь, что ";
    text += executableName;
    text += " запущен из папки Release вместе с ";
    text += engineLibraryName;
    text += " и папкой data (не копируйте только exe).";
    return text;
}

} // namespace korvane::runner
