// An engine for checking the Win32 runner: a plain Win32 child window that "draws a frame" when
// asked, and reports what it sees of the runner to the file named by KORVANE_TEST_ENGINE_REPORT
// (UTF-8, one "key=value" a line). With a report file it closes the window after its first
// frame, and it dismisses the runner's error box on its own, so runs end without a person.
#include "runner/start_failure_text.h"
#include "runner/win32/engine.h"
#include "runner/win32/process_helpers.h"

#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace korvane::runner {

namespace {

    constexpr const wchar_t kViewClassName[] = L"KORVANE_TEST_VIEW";
    // Lies in the range Windows leaves to applications, so no system message can be mistaken for
    // it.
    constexpr UINT kDrawFrameMessage = WM_APP + 1;

    // An empty result means no report is wanted, which also turns off the automatic closing and
    // the dismissing of the error box.
    std::wstring reportPath()
    {
        wchar_t buffer[4096];
        const DWORD length = ::GetEnvironmentVariableW(L"KORVANE_TEST_ENGINE_REPORT", buffer, 4096);
        // On success the length excludes the terminator; when the buffer is too small it is the
        // size needed, which is 4096 or more. A path of 4095 characters therefore still fits, and
        // a longer one is treated as unset.
        return length > 0 && length < 4096 ? std::wstring(buffer, length) : std::wstring();
    }

    // newlines inside a value are written as "\n" to keep one entry a line
    std::string escaped(const std::string& value)
    {
        // Carriage returns are dropped, so a Windows line break becomes a single "\n" mark: "a",
        // CR, LF, "b" is written as a\nb on one line.
        std::string result;
        for (char c : value) {
            if (c == '\n') {
                result += "\\n";
            } else if (c != '\r') {
                result += c;
            }
        }
        return result;
    }

    void report(const std::string& key, const std::string& value)
    {
        const std::wstring path = reportPath();
        if (path.empty()) {
            return;
        }
        // Append keeps the entries of earlier calls, and also of earlier runs if the file was not
        // removed. Binary mode stops "\n" from being written as CR LF. Closing after each entry
        // means what was reported survives an abrupt end of the process.
        FILE* file = ::_wfopen(path.c_str(), L"ab");
        if (file == nullptr) {
            return;
        }
        const std::string line = key + "=" + escaped(value) + "\n";
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }

    std::string windowText(HWND window)
    {
        const int length = ::GetWindowTextLengthW(window);
        // One character more than the length, for the terminator. Reading back through c_str()
        // stops at that terminator, so a text shorter than announced leaves no trailing nulls.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        ::GetWindowTextW(window, text.data(), length + 1);
        return utf8FromUtf16(text.c_str());
    }

    std::string className(HWND window)
    {
        // Zeroed, so a failed call yields an empty name instead of stray memory.
        wchar_t name[256] = {};
        ::GetClassNameW(window, name, 256);
        return utf8FromUtf16(name);
    }

    std::string rectText(const RECT& rect)
    {
        return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + ","
            + std::to_string(rect.bottom);
    }

    std::string versionValue(const std::vector<char>& block, const wchar_t* name)
    {
        // Looks in this one language and code page table only; a string stored under another table
        // is reported as "(none)".
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
        void* value = nullptr;
        UINT length = 0;
        if (!::VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) {
            return "(none)";
        }
        // The value points into the block, so it is copied into a string while the block is still
        // alive.
        return utf8FromUtf16(static_cast<const wchar_t*>(value));
    }

    // The version block of the running executable.
    void reportVersionBlock()
    {
        wchar_t path[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        DWORD unused = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(path, &unused);
        std::vector<char> block(size);
        // The size is tested first, so an executable without version data never gets as far as
        // reading into an empty block.
        if (size == 0 || !::GetFileVersionInfoW(path, 0, size, block.data())) {
            report("version_block", "(none)");
            return;
        }
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        if (::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed != nullptr) {
            // Each 32-bit half holds two numbers, high word first. With 0x00010002 and 0x00030004
            // the entry reads 1.2.3.4.
            report("file_version_number",
                std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS))
                    + "." + std::to_string(HIWORD(fixed->dwFileVersionLS)) + "."
                    + std::to_string(LOWORD(fixed->dwFileVersionLS)));
        }
        for (const wchar_t* name : {L"FileVersion", L"ProductVersion", L"ProductName", L"FileDescription",
                 L"InternalName", L"OriginalFilename", L"CompanyName"}) {
            report(utf8FromUtf16(name), versionValue(block, name));
        }
    }

    // Everything the runner's window shows of itself once it is on screen.
    void reportWindow(HWND view)
    {
        // Climbs to the top-level window, so the view must already sit inside the runner's window
        // when this runs.
        HWND window = ::GetAncestor(view, GA_ROOT);
        RECT frame{};
        ::GetWindowRect(window, &frame);
        RECT client{};
        ::GetClientRect(window, &client);
        // Taken in screen coordinates, then mapped as two points to the window's client area. A
        // view that fills an 800x600 client area is reported as 0,0,800,600 wherever the window
        // stands.
        RECT viewFrame{};
        ::GetWindowRect(view, &viewFrame);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&viewFrame), 2);
        report("title", windowText(window));
        report("class", className(window));
        report("window_rect", rectText(frame));
        // A client rectangle starts at 0,0, so right and bottom are already its width and height.
        report("client_size", std::to_string(client.right) + "x" + std::to_string(client.bottom));
        report("view_rect", rectText(viewFrame));
        // GetFocus sees only the calling thread's windows, which suffices because this runs on the
        // thread that owns the view.
        report("view_has_focus", ::GetFocus() == view ? "1" : "0");
        report("dpi", std::to_string(::GetDpiForWindow(window)));
        report(
            "dpi_awareness", std::to_string(::GetAwarenessFromDpiAwarenessContext(::GetThreadDpiAwarenessContext())));
        report("class_icon", ::GetClassLongPtrW(window, GCLP_HICON) != 0 ? "1" : "0");
        // Used as a probe: S_FALSE means the thread had already joined a single-threaded
        // apartment. S_OK means COM was not set up before, and an error means another apartment
        // model; both are reported as "none". Every success, S_FALSE included, must be paired with
        // CoUninitialize.
        const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        report("com_apartment", com == S_FALSE ? "sta" : "none");
        if (SUCCEEDED(com)) {
            ::CoUninitialize();
        }
        reportVersionBlock();
    }

    class TestViewController;

    LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    // Owns the view window and finds its way back from window messages through the pointer kept in
    // the window's user data, so the object must stay at one address. A frame request is posted as
    // a message, which viewProcedure hands to drawFrame.
    class TestViewController : public ViewController {
    public:
        explicit TestViewController(HWND view)
            : m_view(view)
        {
            ::SetWindowLongPtrW(m_view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        }

        // The pointer is cleared before the window is destroyed, because DestroyWindow sends
        // messages to viewProcedure, which must not reach an object that is going away.
        ~TestViewController() override
        {
            ::SetWindowLongPtrW(m_view, GWLP_USERDATA, 0);
            ::DestroyWindow(m_view);
            report("engine", "destroyed");
        }

        HWND viewWindow() const override { return m_view; }

        void onNextFrame(std::function<void()> callback) override { m_nextFrame.push_back(std::move(callback)); }

        // Posting returns at once and draws later from the message loop. It also works while the
        // window is hidden, when Windows sends no WM_PAINT, so a first frame can come before the
        // window is shown.
        void forceRedraw() override { ::PostMessageW(m_view, kDrawFrameMessage, 0, 0); }

        std::optional<LRESULT> handleTopLevelMessage(HWND, UINT, WPARAM, LPARAM) override
        {
            // Only counted; the empty result tells the caller that the message was not handled
            // here.
            ++m_topLevelMessages;
            return std::nullopt;
        }

        // Nothing to do, as a frame here is a plain fill without text.
        void reloadSystemFonts() override {}

        // Draws into the view whether or not it is on screen, then runs the frame callbacks.
        void drawFrame()
        {
            // GetDC gives the whole client area, while BeginPaint would clip to the part marked
            // for repainting, which may be empty for a posted request.
            HDC context = ::GetDC(m_view);
            RECT area{};
            ::GetClientRect(m_view, &area);
            HBRUSH brush = ::CreateSolidBrush(RGB(0x1e, 0x88, 0xe5));
            ::FillRect(context, &area, brush);
            ::DeleteObject(brush);
            ::ReleaseDC(m_view, context);

            HWND window = ::GetAncestor(m_view, GA_ROOT);
            const bool first = !m_frameDrawn;
            // Set before the callbacks run, so a frame drawn from within one of them would not
            // count as the first again.
            m_frameDrawn = true;
            if (first) {
                report("visible_before_first_frame", ::IsWindowVisible(window) ? "1" : "0");
            }
            std::vector<std::function<void()>> callbacks;
            // The list is emptied before running it. A callback that asks for another frame then
            // adds to the next round instead of growing the vector being walked.
            callbacks.swap(m_nextFrame);
            for (auto& callback : callbacks) {
                callback();
            }
            if (first) {
                // Read after the callbacks, so together with the earlier entry it shows whether a
                // callback made the window visible.
                report("visible_after_first_frame", ::IsWindowVisible(window) ? "1" : "0");
                report("top_level_messages_offered", m_topLevelMessages > 0 ? "1" : "0");
                reportWindow(m_view);
                // The close is posted, not sent, so this function returns before closing can
                // destroy the controller it runs in.
                if (!reportPath().empty()) {
                    ::PostMessageW(window, WM_CLOSE, 0, 0);
                }
            }
        }

    private:
        HWND m_view;
        std::vector<std::function<void()>> m_nextFrame;
        bool m_frameDrawn = false;
        int m_topLevelMessages = 0;
    };

    LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        // Null while the window is being created and again once the destructor has cleared it;
        // such messages go to the default handling.
        auto* controller = reinterpret_cast<TestViewController*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == kDrawFrameMessage && controller != nullptr) {
            controller->drawFrame();
            return 0;
        }
        if (message == WM_PAINT && controller != nullptr) {
            // Begin and end mark the area as painted; without them Windows would keep sending
            // WM_PAINT. The drawing itself goes through the posted message, so there is one path
            // for every frame.
            PAINTSTRUCT paint;
            ::BeginPaint(window, &paint);
            ::EndPaint(window, &paint);
            controller->forceRedraw();
            return 0;
        }
        return ::DefWindowProcW(window, message, wparam, lparam);
    }

    BOOL CALLBACK collectStaticText(HWND child, LPARAM texts)
    {
        if (className(child) == "Static") {
            const std::string text = windowText(child);
            // A message box also holds its icon in a static control, which has no text and would
            // only add an empty entry.
            if (!text.empty()) {
                reinterpret_cast<std::vector<std::string>*>(texts)->push_back(text);
            }
        }
        return TRUE;
    }

    BOOL CALLBACK dismissErrorBox(HWND window, LPARAM found)
    {
        // Returning TRUE moves on to the thread's next window; the title is the only mark by which
        // the box is recognised.
        if (windowText(window) != kStartFailureTitle) {
            return TRUE;
        }
        std::vector<std::string> texts;
        ::EnumChildWindows(window, collectStaticText, reinterpret_cast<LPARAM>(&texts));
        // Title and texts are reported before OK is posted, while the box and its controls still
        // exist.
        report("box_title", windowText(window));
        for (const std::string& text : texts) {
            report("box_text", text);
        }
        ::PostMessageW(window, WM_COMMAND, IDOK, 0);
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }

    // Runs inside the message box's own loop: finds the box of this thread, reports it, presses OK.
    void CALLBACK dismissErrorBoxTimer(HWND, UINT, UINT_PTR timer, DWORD)
    {
        // Until the box is found the timer stays alive and looks again on its next tick, since the
        // box may not be open at the first one.
        bool found = false;
        ::EnumThreadWindows(::GetCurrentThreadId(), dismissErrorBox, reinterpret_cast<LPARAM>(&found));
        if (found) {
            ::KillTimer(nullptr, timer);
        }
    }

    class TestEngine : public Engine {
    public:
        // Returns null when the data folder is missing or the view cannot be made, and reports
        // which of the two it was. The size and the arguments are reported first, so they appear
        // in failed runs too.
        std::unique_ptr<ViewController> createViewController(int width, int height, const Project& project) override
        {
            report("controller_size", std::to_string(width) + "x" + std::to_string(height));
            for (const std::string& argument : project.entryArguments) {
                report("argument", argument);
            }
            // like the real engine, nothing runs without the data folder
            const DWORD attributes = ::GetFileAttributesW(project.dataDirectory.c_str());
            // An existing plain file of that name is rejected as well, not just a missing path.
            if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                report("engine", "no data folder");
                // Must start before returning, since the box opens later and blocks in its own
                // loop. A timer without a window belongs to the thread, so that loop delivers its
                // ticks, 50 ms apart.
                if (!reportPath().empty()) {
                    ::SetTimer(nullptr, 0, 50, dismissErrorBoxTimer);
                }
                return nullptr;
            }
            // On a later call the class already exists and registering fails; the result is
            // ignored because CreateWindowW then uses the class registered earlier.
            WNDCLASSW viewClass{};
            viewClass.lpfnWndProc = viewProcedure;
            viewClass.hInstance = ::GetModuleHandleW(nullptr);
            viewClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
            viewClass.lpszClassName = kViewClassName;
            ::RegisterClassW(&viewClass);
            // The message-only parent keeps the view off the screen despite WS_VISIBLE, until it
            // is given a real parent.
            HWND view = ::CreateWindowW(kViewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE,
                nullptr, ::GetModuleHandleW(nullptr), nullptr);
            if (view == nullptr) {
                report("engine", "no view");
                return nullptr;
            }
            report("engine", "created");
            // From here the controller owns the view and destroys it in its destructor.
            return std::make_unique<TestViewController>(view);
        }
    };

} // namespace

std::unique_ptr<Engine> createEngine() { return std::make_unique<TestEngine>(); }

// The first text is Russian in the genitive case, "of the test engine", so it fits only where a
// sentence needs that form.
EngineDescription engineDescription() { return {"тестового движка", "korvane_test_engine"}; }

// Empty because reports go to a file opened anew for each entry, so no engine stream has to follow
// a change of the process's output.
void resyncEngineOutputStreams() {}

} // namespace korvane::runner
