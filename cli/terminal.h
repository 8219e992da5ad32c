#pragma once

#include <QString>
#include <QTextStream>

#include <cstdio>

namespace korvane::cli {

// whether the standard stream is a terminal (rather than a file or a pipe)
bool isTerminal(std::FILE* stream);

// One terminal line redrawn in place (a countdown, a progress bar). Whatever else is printed to the
// same terminal goes above it: clear() first, then show() again.
class StatusLine {
public:
    explicit StatusLine(QTextStream& stream)
        : m_stream(stream)
    {
    }
    ~StatusLine() { clear(); }
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    void show(const QString& text);
    void clear();

private:
    QTextStream& m_stream;
    bool m_shown = false;
};

// Lines of text redrawn in place on a terminal (a table that changes): each show() moves back over
// the lines shown before, erases them and prints the new ones. Nothing else may be printed to the
// same terminal between two calls but a StatusLine that is cleared first.
class RedrawnBlock {
public:
    explicit RedrawnBlock(QTextStream& stream)
        : m_stream(stream)
    {
    }
    // `text` ends with a line break
    void show(const QString& text);
    // something else was printed below: the next show() starts afresh under it
    void detach() { m_lines = 0; }

private:
    QTextStream& m_stream;
    int m_lines = 0;
};

// "3d 4h", "5h", "0h": a lifetime in whole days and hours
QString daysAndHours(qint64 seconds);

// "1.5 KiB", "812 B", "2.0 MiB"
QString byteCount(qint64 bytes);
// "0:07", "12:03", "1:02:03"
QString clockTime(qint64 seconds);

// A progress bar line: "[#########-----------]  45%  40.0 KiB of 89.0 KiB  3.1 KiB/s  0:16 left".
// The byte counts are left out when the total is unknown (0), the speed and the time left while
// no speed is known (0).
QString progressBar(int percent, qint64 doneBytes, qint64 totalBytes, double bytesPerSecond, int width = 24);

} // namespace korvane::cli
