/*
 * Wraps a native top-level window in an object and routes its messages there through the window's
 * user data. create() passes the object along with the creation call; windowProcedure stores it at
 * WM_NCCREATE, forwards later messages to the virtual handleMessage and detaches it at
 * WM_NCDESTROY. Subclasses join in through onCreate and onDestroy, and onDestroy must tolerate
 * repeated calls because WM_DESTROY also leads to destroy(). A process-wide count of objects
 * decides when the shared window class is unregistered.
 */
#include "win32_window.h"

#include "process_helpers.h"

#include <dwmapi.h>

namespace korvane::runner {

namespace {

    // the window class of the runner's top-level window
    constexpr const wchar_t kWindowClassName[] = L"KORVANE_RUNNER_WINDOW";

    // resource id of the executable's icon group
    constexpr int kAppIconResource = 101;

    // DWMWA_USE_IMMERSIVE_DARK_MODE; older SDKs lack the name
    constexpr DWORD kImmersiveDarkModeAttribute = 20;

    constexpr const wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    constexpr const wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

    // live Win32Window objects of the process
    int liveWindowCount = 0;

    // Drops the fraction: 1280 at factor 1.5 gives 1920, while 10 at factor 1.25 gives 12.
    int scale(unsigned int value, double factor) { return static_cast<int>(value * factor); }

    // Lets the title bar, menus and scroll bars follow DPI changes on systems that support it.
    void enableNonClientDpiScaling(HWND window)
    {
        HMODULE user32 = ::LoadLibraryW(L"User32.dll");
        if (user32 == nullptr) {
            return;
        }
        using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
        // Looked up at run time, so the program still starts where User32 lacks the function; a
        // null result just skips the call.
        auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
            reinterpret_cast<void*>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
        if (enable != nullptr) {
            enable(window);
        }
        ::FreeLibrary(user32);
    }

} // namespace

// Registers the window class on the first window creation and unregisters it when the last
// window object is gone.
class WindowClassRegistrar {
public:
    static WindowClassRegistrar& instance()
    {
        static WindowClassRegistrar registrar;
        return registrar;
    }

    const wchar_t* className()
    {
        // The name is returned even if registration fails; the flag then stays clear, so the next
        // call tries again.
        if (!m_registered) {
            WNDCLASSW windowClass{};
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = Win32Window::windowProcedure;
            windowClass.hInstance = ::GetModuleHandleW(nullptr);
            windowClass.hIcon = ::LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kAppIconResource));
            windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
            windowClass.lpszClassName = kWindowClassName;
            m_registered = ::RegisterClassW(&windowClass) != 0;
        }
        return kWindowClassName;
    }

    void unregister()
    {
        if (m_registered) {
            ::UnregisterClassW(kWindowClassName, ::GetModuleHandleW(nullptr));
            m_registered = false;
        }
    }

private:
    bool m_registered = false;
};

Win32Window::Win32Window() { ++liveWindowCount; }

Win32Window::~Win32Window()
{
    // The count drops before destroy() so that the last object sees zero there and unregisters the
    // class. The derived part is already gone by now, so destroy() reaches this class's own
    // onDestroy, not an override.
    --liveWindowCount;
    destroy();
}

bool Win32Window::create(const std::wstring& title, const Point& origin, const Size& size)
{
    // A repeated call replaces the earlier window. This object is itself counted, so the class
    // stays registered meanwhile.
    destroy();
    const wchar_t* windowClass = WindowClassRegistrar::instance().className();

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    const HMONITOR monitor = ::MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // 96 DPI is 100 %: a monitor at 144 DPI gives 1.5, so a size of 1280 × 720 becomes 1920 ×
    // 1080.
    const double scaleFactor = monitorDpi(monitor) / 96.0;

    // The last argument hands this object to windowProcedure, which sets m_window before
    // CreateWindowW returns; onCreate can therefore use the handle. Without WS_VISIBLE in the
    // style the window starts hidden.
    HWND window = ::CreateWindowW(windowClass, title.c_str(), WS_OVERLAPPEDWINDOW, scale(origin.x, scaleFactor),
        scale(origin.y, scaleFactor), scale(size.width, scaleFactor), scale(size.height, scaleFactor), nullptr, nullptr,
        ::GetModuleHandleW(nullptr), this);
    if (window == nullptr) {
        return false;
    }
    updateTheme(window);
    return onCreate();
}

bool Win32Window::show() { return ::ShowWindow(m_window, SW_SHOWNORMAL); }

void Win32Window::destroy()
{
    // Runs while the native window still exists when the call comes from outside, so a subclass
    // can release what it embedded before its parent goes.
    onDestroy();
    if (m_window != nullptr) {
        ::DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (liveWindowCount == 0) {
        WindowClassRegistrar::instance().unregister();
    }
}

void Win32Window::setChildContent(HWND content)
{
    m_childContent = content;
    ::SetParent(content, m_window);
    const RECT frame = clientArea();
    ::MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    ::SetFocus(m_childContent);
}

RECT Win32Window::clientArea() const
{
    RECT frame{};
    ::GetClientRect(m_window, &frame);
    return frame;
}

void Win32Window::setQuitOnClose(bool quitOnClose) { m_quitOnClose = quitOnClose; }

HWND Win32Window::handle() const { return m_window; }

LRESULT CALLBACK Win32Window::windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // Messages that precede WM_NCCREATE find no stored pointer and take the default path at the
    // end. WM_NCCREATE goes there too, since its result decides whether creation continues.
    if (message == WM_NCCREATE) {
        auto* createStruct = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(createStruct->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        self->m_window = window;
    } else if (Win32Window* self = fromHandle(window)) {
        if (message == WM_NCDESTROY) {
            // the last message of the window: nothing may reach the object after it
            ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        } else {
            return self->handleMessage(window, message, wparam, lparam);
        }
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

Win32Window* Win32Window::fromHandle(HWND window) noexcept
{
    return reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT Win32Window::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // Cleared first so that destroy() does not call DestroyWindow on a window already being
        // destroyed. If destroy() started this, onDestroy runs here a second time.
        m_window = nullptr;
        destroy();
        if (m_quitOnClose) {
            ::PostQuitMessage(0);
        }
        return 0;
    case WM_DPICHANGED: {
        // The system proposes a rectangle suited to the new DPI; a changed size then arrives as
        // WM_SIZE, which refits the child.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
            suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE: {
        if (m_childContent != nullptr) {
            const RECT frame = clientArea();
            ::MoveWindow(
                m_childContent, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        }
        return 0;
    }
    case WM_ACTIVATE:
        // Activation would otherwise leave the keyboard focus on the frame instead of the content.
        if (m_childContent != nullptr) {
            ::SetFocus(m_childContent);
        }
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        updateTheme(window);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
}

bool Win32Window::onCreate() { return true; }

void Win32Window::onDestroy() {}

void Win32Window::updateTheme(HWND window)
{
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    const LSTATUS status = ::RegGetValueW(
        HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
    if (status != ERROR_SUCCESS) {
        return; // an unreadable value leaves the default title bar
    }
    // A stored 0 means dark applications and turns the dark title bar on; any other value turns it
    // off.
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    ::DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &dark, sizeof(dark));
}

} // namespace korvane::runner
