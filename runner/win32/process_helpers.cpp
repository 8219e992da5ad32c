#include "process_helpers.h"

#include "engine.h"

#include <shellapi.h>
#include <shellscalingapi.h>

#include <io.h>

#include <cstdio>
#include <iostream>

namespace korvane::runner {

namespace {

    // Points a C stream at the console. `keepBound` leaves a stream that already has a file, such
    // as one the parent redirected to a file or a pipe.
    void bindToConsole(FILE* stream, int descriptor, bool keepBound)
    {
        if (keepBound && ::_fileno(stream) >= 0) {
            return;
        }
        FILE* unused = nullptr;
        if (::freopen_s(&unused, "CONOUT$", "w", stream) == 0) {
            ::_dup2(::_fileno(stream), descriptor);
        }
    }

} // namespace

void attachConsole()
{
    if (!::AllocConsole()) {
        return;
    }
    bindToConsole(stdout, 1, false);
    bindToConsole(stderr, 2, false);
    std::ios::sync_with_stdio();
    resyncEngineOutputStreams();
}

bool attachParentConsole()
{
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) {
        return false;
    }
    // a GUI program's streams are not bound to the console it attaches to
    bindToConsole(stdout, 1, true);
    bindToConsole(stderr, 2, true);
    std::ios::sync_with_stdio();
    return true;
}

std::vector<std::string> commandLineArguments()
{
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr) {
        return {};
    }
    std::vector<std::string> result;
    // the first element is the program name
    for (int i = 1; i < count; ++i) {
        result.push_back(utf8FromUtf16(arguments[i]));
    }
    ::LocalFree(arguments);
    return result;
}

std::string utf8FromUtf16(const wchar_t* text)
{
    if (text == nullptr) {
        return {};
    }
    const int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return {};
    }
    std::string result(static_cast<size_t>(length), '\0');
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, result.data(), length, nullptr, nullptr) == 0) {
        return {};
    }
    result.resize(static_cast<size_t>(length) - 1); // the terminating zero
    return result;
}

std::wstring utf16FromUtf8(const std::string& text)
{
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring result(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, result.data(), length);
    return result;
}

std::wstring executableDirectory()
{
    // long paths do not fit MAX_PATH: grow until the whole name fits
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

UINT monitorDpi(HMONITOR monitor)
{
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (monitor == nullptr || FAILED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0) {
        return USER_DEFAULT_SCREEN_DPI;
    }
    return dpiX;
}

} // namespace korvane::runner
