#include "base/errors/stack_trace.h"

#include "base/errors/type_name.h"

#include <QStringList>

#include <algorithm>

// Capturing and symbolising: glibc's backtrace() where it exists; on Windows the system's stack
// walk (RtlCaptureStackBackTrace) and the debug help library for names, files and lines (from the
// program database beside the binary; a build without one gives module names and offsets).
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#include <cstdlib>
#define KORVANE_STACK_EXECINFO 1
#elif defined(_WIN32)
// the debug help header needs the declarations of windows.h before it
#include <windows.h>
#include <dbghelp.h>
#define KORVANE_STACK_WINDOWS 1
#endif

namespace korvane {

namespace {

    QString frameLine(std::size_t index, const QString& text)
    {
        return QStringLiteral("#%1      %2").arg(index).arg(text);
    }

#ifdef KORVANE_STACK_EXECINFO
    // "module(mangled+0x12) [0xaddr]" with the mangled name made readable
    QString readableFrame(const char* symbol)
    {
        const QString line = QString::fromLocal8Bit(symbol);
        const int open = line.indexOf(u'(');
        const int plus = line.indexOf(u'+', open);
        if (open < 0 || plus <= open + 1) {
            return line;
        }
        const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLocal8Bit();
        return line.left(open + 1) + demangledSymbol(mangled.constData()) + line.mid(plus);
    }
#endif

#ifdef KORVANE_STACK_WINDOWS
    // The debug help library is not thread-safe: every call goes through this lock (a system
    // lock: MinGW's run-time library in its Win32 thread model has no std::mutex).
    SRWLOCK symbolLock = SRWLOCK_INIT;

    class SymbolLockGuard {
    public:
        SymbolLockGuard() { ::AcquireSRWLockExclusive(&symbolLock); }
        ~SymbolLockGuard() { ::ReleaseSRWLockExclusive(&symbolLock); }
        SymbolLockGuard(const SymbolLockGuard&) = delete;
        SymbolLockGuard& operator=(const SymbolLockGuard&) = delete;
    };

    bool symbolsReady(HANDLE process)
    {
        static const bool ready = [process] {
            ::SymSetOptions(::SymGetOptions() | SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES);
            // the search path: the folders of the executable and its modules, then the environment's
            return ::SymInitializeW(process, nullptr, TRUE) != FALSE;
        }();
        return ready;
    }

    QString hex(quint64 value) { return QStringLiteral("0x") + QString::number(value, 16); }

    // "module!symbol+0x12 (file:line) [0xaddr]", as much of it as is known
    QString windowsFrame(HANDLE process, void* frame)
    {
        const auto address = reinterpret_cast<DWORD64>(frame);
        QString module = QStringLiteral("?");
        DWORD64 moduleBase = 0;
        HMODULE handle = nullptr;
        if (::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                static_cast<LPCWSTR>(frame), &handle)) {
            wchar_t path[MAX_PATH] = {};
            const DWORD length = ::GetModuleFileNameW(handle, path, MAX_PATH);
            const QString full = QString::fromWCharArray(path, int(length));
            module = full.mid(full.lastIndexOf(u'\\') + 1);
            moduleBase = reinterpret_cast<DWORD64>(handle);
        }
        QString text = module + u'!';
        const SymbolLockGuard guard;
        alignas(SYMBOL_INFOW) char buffer[sizeof(SYMBOL_INFOW) + MAX_SYM_NAME * sizeof(wchar_t)] = {};
        auto* symbol = reinterpret_cast<SYMBOL_INFOW*>(buffer);
        symbol->SizeOfStruct = sizeof(SYMBOL_INFOW);
        symbol->MaxNameLen = MAX_SYM_NAME;
        DWORD64 displacement = 0;
        if (symbolsReady(process) && ::SymFromAddrW(process, address, &displacement, symbol)) {
            // names a MinGW build exports keep the Itanium mangling
            const QString name = QString::fromWCharArray(symbol->Name, int(symbol->NameLen));
            text += demangledSymbol(name.toLatin1().constData()) + u'+' + hex(displacement);
            IMAGEHLP_LINEW64 line = {};
            line.SizeOfStruct = sizeof(line);
            DWORD lineDisplacement = 0;
            if (::SymGetLineFromAddrW64(process, address, &lineDisplacement, &line) && line.FileName != nullptr) {
                text += QStringLiteral(" (%1:%2)").arg(QString::fromWCharArray(line.FileName)).arg(line.LineNumber);
            }
        } else if (moduleBase != 0) {
            text += hex(address - moduleBase);
        }
        return text + QStringLiteral(" [") + hex(address) + u']';
    }
#endif

} // namespace

StackTrace StackTrace::current(int skipFrames)
{
    StackTrace trace;
    // this function's own frame is never part of the trace
    const int skip = 1 + std::max(0, skipFrames);
#if defined(KORVANE_STACK_EXECINFO)
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    const int first = std::min(count, skip);
    trace.m_frames.assign(frames + first, frames + count);
#elif defined(KORVANE_STACK_WINDOWS)
    constexpr USHORT maxFrames = 62; // the most the system's stack walk gives in one call
    void* frames[maxFrames];
    const USHORT count = ::RtlCaptureStackBackTrace(DWORD(skip), maxFrames, frames, nullptr);
    trace.m_frames.assign(frames, frames + count);
#else
    Q_UNUSED(skip);
#endif
    return trace;
}

StackTrace StackTrace::fromText(QString text)
{
    StackTrace trace;
    trace.m_text = std::move(text);
    return trace;
}

QString StackTrace::toString() const
{
    if (!m_text.isEmpty()) {
        return m_text;
    }
    QStringList lines;
#if defined(KORVANE_STACK_EXECINFO)
    if (!m_frames.empty()) {
        char** symbols = ::backtrace_symbols(m_frames.data(), int(m_frames.size()));
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            lines << frameLine(i, symbols ? readableFrame(symbols[i]) : QStringLiteral("?"));
        }
        std::free(symbols);
    }
#elif defined(KORVANE_STACK_WINDOWS)
    const HANDLE process = ::GetCurrentProcess();
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        lines << frameLine(i, windowsFrame(process, m_frames[i]));
    }
#endif
    return lines.join(u'\n');
}

} // namespace korvane
