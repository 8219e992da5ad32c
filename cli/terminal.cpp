/*
 * Writes live output to a terminal and formats the numbers shown in it. StatusLine rewrites one
 * line from its start, while RedrawnBlock moves up over the lines it printed last. Both remember
 * what they left on the screen, so a caller that prints something else has to use clear() or
 * detach() to keep that state true. The formatting functions hold no state, and progressBar builds
 * its line from byteCount and clockTime.
 */
#include "cli/terminal.h"

#include <algorithm>
#include <cmath>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace korvane::cli {

bool isTerminal(std::FILE* stream)
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

void StatusLine::show(const QString& text)
{
    // back to the start of the line, the text, the rest of the line erased
    m_stream << '\r' << text << "\x1b[K";
    m_stream.flush();
    m_shown = true;
}

void StatusLine::clear()
{
    // The destructor calls this too; without the check it would erase a line this object never
    // wrote.
    if (!m_shown) {
        return;
    }
    m_stream << "\r\x1b[K";
    m_stream.flush();
    m_shown = false;
}

void RedrawnBlock::show(const QString& text)
{
    if (m_lines > 0) {
        // up to the first line shown before, and everything below it erased
        m_stream << "\x1b[" << m_lines << "F\x1b[J";
    }
    m_stream << text;
    m_stream.flush();
    m_lines = int(text.count(QLatin1Char('\n')));
}

QString daysAndHours(qint64 seconds)
{
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds / 3600 % 24;
    return days > 0 ? QStringLiteral("%1d %2h").arg(days).arg(hours) : QStringLiteral("%1h").arg(hours);
}

QString byteCount(qint64 bytes)
{
    if (bytes < 1024) {
        return QStringLiteral("%1 B").arg(bytes);
    }
    if (bytes < 1024 * 1024) {
        return QStringLiteral("%1 KiB").arg(double(bytes) / 1024.0, 0, 'f', 1);
    }
    return QStringLiteral("%1 MiB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

QString clockTime(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const qint64 rest = seconds % 60;
    if (hours > 0) {
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

QString progressBar(int percent, qint64 doneBytes, qint64 totalBytes, double bytesPerSecond, int width)
{
    const int shown = std::clamp(percent, 0, 100);
    // Integer division rounds down, so the bar is full only at 100: 45 percent of 24 places is
    // 1080 / 100 = 10 marks and 14 dashes.
    const int filled = shown * width / 100;
    QString line = QLatin1Char('[') + QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('-'))
        + QStringLiteral("] %1%").arg(shown, 3);
    if (totalBytes > 0) {
        line += QStringLiteral("  %1 of %2").arg(byteCount(doneBytes), byteCount(totalBytes));
    }
    if (bytesPerSecond > 0) {
        line += QStringLiteral("  %1/s").arg(byteCount(qint64(bytesPerSecond)));
        if (totalBytes > 0) {
            // Rounded up, so the time reads 0:00 only when nothing is left: 49 KiB at 3.1 KiB/s is
            // 15.8 seconds, shown as 0:16. The lower limit of 0 covers more bytes done than the
            // total.
            const auto left = qint64(std::ceil(double(std::max<qint64>(0, totalBytes - doneBytes)) / bytesPerSecond));
            line += QStringLiteral("  %1 left").arg(clockTime(left));
        }
    }
    return line;
}

} // namespace korvane::cli
