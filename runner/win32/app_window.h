#pragma once
// The runner's window: hosts the engine's view as its child content.

#include "engine.h"
#include "win32_window.h"

#include <memory>

namespace korvane::runner {

class AppWindow : public Win32Window {
public:
    AppWindow(Engine& engine, const Project& project);
    ~AppWindow() override;

protected:
    LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool onCreate() override;
    void onDestroy() override;

private:
    Engine& m_engine;
    Project m_project;
    std::unique_ptr<ViewController> m_controller;
};

} // namespace korvane::runner
