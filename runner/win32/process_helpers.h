#pragma once
// Process preparation shared by the runner's entry point.

#include <windows.h>

#include <string>
#include <vector>

namespace korvane::runner {

// Attaches to the console of the parent process (a command prompt that started the program) and
// sends the standard streams that the parent did not redirect there. False without one.
bool attachParentConsole();

// Opens a new console, points the standard output and error streams at it and makes the engine
// write there too.
void attachConsole();

// The process's command-line arguments without the program name, each as UTF-8 text;
// empty when the command line cannot be split.
std::vector<std::string> commandLineArguments();

// UTF-8 form of a UTF-16 text; empty for no text or text that is not valid UTF-16.
std::string utf8FromUtf16(const wchar_t* text);
// UTF-16 form of a UTF-8 text; empty for text that is not valid UTF-8.
std::wstring utf16FromUtf8(const std::string& text);

// Folder of the running executable, without a trailing separator.
std::wstring executableDirectory();

// DPI of a monitor (96 = 100 %); 96 when the system cannot tell.
UINT monitorDpi(HMONITOR monitor);

} // namespace korvane::runner
