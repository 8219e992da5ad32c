#include "base/errors/stack_trace.h"

#include <QStringList>

#if __has_include(<execinfo.h>)
#include <cxxabi.h>
#include <execinfo.h>
#include <cstdlib>
#define KORVANE_HAVE_EXECINFO 1
#endif

namespace korvane {

StackTrace StackTrace::current(int skipFrames)
{
    StackTrace trace;
#ifdef KORVANE_HAVE_EXECINFO
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    const int first = std::min(count, 1 + std::max(0, skipFrames));
    trace.m_frames.assign(frames + first, frames + count);
#else
    Q_UNUSED(skipFrames);
#endif
    return trace;
}

StackTrace StackTrace::fromText(QString text)
{
    StackTrace trace;
    trace.m_text = std::move(text);
    return trace;
}

#ifdef KORVANE_HAVE_EXECINFO
static QString demangledFrame(const char* symbol)
{
    // "module(mangled+0x12) [0xaddr]"
    const QString line = QString::fromLocal8Bit(symbol);
    const int open = line.indexOf(u'(');
    const int plus = line.indexOf(u'+', open);
    if (open < 0 || plus <= open + 1) {
        return line;
    }
    const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLocal8Bit();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
    if (status != 0 || readable == nullptr) {
        std::free(readable);
        return line;
    }
    QString result = line.left(open + 1) + QString::fromLocal8Bit(readable) + line.mid(plus);
    std::free(readable);
    return result;
}
#endif

QString StackTrace::toString() const
{
    if (!m_text.isEmpty()) {
        return m_text;
    }
    QStringList lines;
#ifdef KORVANE_HAVE_EXECINFO
    if (!m_frames.empty()) {
        char** symbols = ::backtrace_symbols(m_frames.data(), int(m_frames.size()));
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            lines
                << QStringLiteral("#%1      %2").arg(i).arg(symbols ? demangledFrame(symbols[i]) : QStringLiteral("?"));
        }
        std::free(symbols);
    }
#endif
    return lines.join(u'\n');
}

} // namespace korvane
