#pragma once
// A top-level window with a child content window filling its client area, scaled for the
// monitor's DPI and following the system's light or dark title bar.

#include <windows.h>

#include <string>

namespace korvane::runner {

class Win32Window {
public:
    struct Point {
        unsigned int x;
        unsigned int y;
    };
    struct Size {
        unsigned int width;
        unsigned int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window, hidden, at `origin` with `size` in logical pixels (scaled by the DPI of
    // the monitor nearest to the origin). Gives false when the window or its content cannot be made.
    bool create(const std::wstring& title, const Point& origin, const Size& size);
    // Shows the window normally.
    bool show();
    // Destroys the window; the class is unregistered once no window object is left.
    void destroy();

    // Makes `content` the child window that fills the client area and holds the focus.
    void setChildContent(HWND content);
    RECT clientArea() const;
    // Whether closing the window ends the message loop.
    void setQuitOnClose(bool quitOnClose);
    HWND handle() const;

protected:
    // Handles a message of this window; all handled messages give 0.
    virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    // Called at the end of create(); false fails it.
    virtual bool onCreate();
    // Called by destroy() before the window goes.
    virtual void onDestroy();

private:
    friend class WindowClassRegistrar;

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    static Win32Window* fromHandle(HWND window) noexcept;
    static void updateTheme(HWND window);

    HWND m_window = nullptr;
    HWND m_childContent = nullptr;
    bool m_quitOnClose = false;
};

} // namespace korvane::runner
