#pragma once
// The engine the runner hosts: it draws the application into a child window of the runner's
// top-level window. The production engine runs the Qt Quick application from the data folder
// (qt_engine.cpp, Windows builds with Qt); tests link a plain Win32 engine instead.

#include "project.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

namespace korvane::runner {

// One engine with its view, created for the runner's client area.
class ViewController {
public:
    virtual ~ViewController() = default; // destroying the controller shuts the engine down

    // The view's window, to be embedded as the top-level window's child content.
    virtual HWND viewWindow() const = 0;
    // Calls `callback` once, after the next frame has been drawn.
    virtual void onNextFrame(std::function<void()> callback) = 0;
    // Schedules a frame even before any input arrives.
    virtual void forceRedraw() = 0;
    // Offers a message of the top-level window to the engine first; a result means handled.
    virtual std::optional<LRESULT> handleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = 0;
    // Re-reads the system fonts after a font change.
    virtual void reloadSystemFonts() = 0;
};

class Engine {
public:
    virtual ~Engine() = default;

    // Creates the engine and its view for a client area of `width` × `height` physical pixels;
    // nothing when the engine or its view cannot be created.
    virtual std::unique_ptr<ViewController> createViewController(int width, int height, const Project& project) = 0;
};

// Names for the start failure text: the toolkit whose window could not be made, and the library
// that must lie beside the executable.
struct EngineDescription {
    const char* toolkitName; // UTF-8
    const char* engineLibraryName; // UTF-8
};

// Provided by the engine linked into the executable.
std::unique_ptr<Engine> createEngine();
EngineDescription engineDescription();
// Makes the engine's diagnostics go to the standard streams after a console has been attached.
void resyncEngineOutputStreams();

} // namespace korvane::runner
