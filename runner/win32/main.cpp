// korvane.exe: prepares the process, opens the window that hosts the engine and runs the
// message loop until the window is closed.
#include "app_window.h"
#include "engine.h"
#include "process_helpers.h"
#include "runner/start_failure_text.h"

#include <objbase.h>
#include <windows.h>

namespace {

using namespace korvane::runner;

void showStartFailure()
{
    const EngineDescription engine = engineDescription();
    const std::wstring title = utf16FromUtf8(std::string(kStartFailureTitle));
    const std::wstring text
        = utf16FromUtf8(startFailureText("korvane.exe", engine.toolkitName, engine.engineLibraryName));
    ::MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

int runMessageLoop()
{
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}

} // namespace

int APIENTRY wWinMain(_In_ HINSTANCE, _In_opt_ HINSTANCE, _In_ wchar_t*, _In_ int)
{
    // output goes to the console of a command prompt that started the program; a debugger
    // without a console gets a new one
    if (!attachParentConsole() && ::IsDebuggerPresent()) {
        attachConsole();
    }
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    Project project(L"data");
    project.entryArguments = commandLineArguments();

    const std::unique_ptr<Engine> engine = createEngine();
    AppWindow window(*engine, project);
    if (!window.create(L"korvane", {10, 10}, {1280, 720})) {
        showStartFailure();
        return 1; // the window object goes before the process returns
    }
    window.setQuitOnClose(true);
    const int exitCode = runMessageLoop();
    ::CoUninitialize();
    return exitCode;
}
