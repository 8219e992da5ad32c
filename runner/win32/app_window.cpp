/*
 * Ties the engine's view to the life of a top-level window. Creation asks the engine for a
 * controller sized to the client area, embeds its window and shows the top level only after a
 * frame is drawn. While a controller exists it sees messages before the base class does, and
 * teardown releases it first.
 */
#include "app_window.h"

namespace korvane::runner {

AppWindow::AppWindow(Engine& engine, const Project& project)
    : m_engine(engine)
    , m_project(project)
{
}

AppWindow::~AppWindow() = default;

bool AppWindow::onCreate()
{
    if (!Win32Window::onCreate()) {
        return false;
    }
    const RECT frame = clientArea();
    m_controller = m_engine.createViewController(frame.right - frame.left, frame.bottom - frame.top, m_project);
    if (m_controller == nullptr || m_controller->viewWindow() == nullptr) {
        m_controller.reset();
        return false; // the window is never shown
    }
    setChildContent(m_controller->viewWindow());
    // first shown with content
    m_controller->onNextFrame([this] { show(); });
    // The top-level window is still hidden here, so without a requested frame the callback above
    // might never run.
    m_controller->forceRedraw();
    return true;
}

void AppWindow::onDestroy()
{
    m_controller.reset(); // shuts the engine down
    Win32Window::onDestroy();
}

LRESULT AppWindow::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (m_controller != nullptr) {
        if (const std::optional<LRESULT> result
            = m_controller->handleTopLevelMessage(window, message, wparam, lparam)) {
            return *result;
        }
        if (message == WM_FONTCHANGE) {
            m_controller->reloadSystemFonts();
        }
    }
    return Win32Window::handleMessage(window, message, wparam, lparam);
}

} // namespace korvane::runner
