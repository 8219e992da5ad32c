#pragma once

#include "base/async/clock.h"
#include "platform/ble/ble_central.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMetaObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace korvane {

// A recording of what the radio received while scanning, one JSON object per line (UTF-8, LF),
// described in docs/recording.md:
//
//   {"format":"korvane-scan-recording","version":1,"started":"2026-12-16T07:49:44.123Z"}
//   {"offsetMs":412,"address":"D4:3A:2C:10:00:01","name":"…","rssi":-71,"packet":"advertisement",
//    "manufacturerData":[{"company":65535,"data":"0000010209…"}]}
//
// The first line (the header) is optional when reading. Per scan result: the time since the
// recording started in milliseconds, the address, the name the stack knew for it (left out when
// none), the signal in dBm, which packet it was ("advertisement", "scanResponse"; left out when
// the stack did not say) and the manufacturer data per company as hexadecimal text.

// One received scan result and when, after the start of the recording.
struct RecordedScanResult {
    std::int64_t offsetMicros = 0;
    BleScanResult result;
};

// A line of a recording that could not be used.
struct ScanRecordingProblem {
    int line = 0; // counted from 1
    QString message;
};

struct ScanRecording {
    // in the order of the file
    QList<RecordedScanResult> results;
    QList<ScanRecordingProblem> problems;
};

// A recording file that cannot be read at all (missing, unreadable).
class ScanRecordingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The line of one result, with its line end.
QByteArray scanRecordingLine(const RecordedScanResult& recorded);
// The header line, with its line end; `startedMicros` is the wall-clock time of the start.
QByteArray scanRecordingHeader(std::int64_t startedMicros);

// Reads a recording: every usable line becomes a result, every other non-blank line a problem
// with its line number; a bad line never stops the lines after it.
ScanRecording parseScanRecording(const QByteArray& text);
// Throws ScanRecordingError when the file cannot be read.
ScanRecording readScanRecording(const QString& path);

// Writes every scan result of a radio to a recording file while it lives. Each line is flushed
// when written, so what was received before a crash or an interruption is kept.
class ScanRecorder {
public:
    // Creates (or empties) the file and writes the header; throws ScanRecordingError when it
    // cannot. Offsets count from now.
    ScanRecorder(
        std::shared_ptr<BleCentral> central, const QString& path, std::shared_ptr<Clock> clock = systemClock());
    ~ScanRecorder();
    ScanRecorder(const ScanRecorder&) = delete;
    ScanRecorder& operator=(const ScanRecorder&) = delete;

    // how many results were written
    int count() const { return m_count; }
    // the first write failure, empty when none (writing stops at the first one)
    const QString& error() const { return m_error; }

private:
    void record(const BleScanResult& result);

    std::shared_ptr<BleCentral> m_central;
    std::shared_ptr<Clock> m_clock;
    std::int64_t m_startedMicros = 0;
    QFile m_file;
    QMetaObject::Connection m_connection;
    int m_count = 0;
    QString m_error;
};

} // namespace korvane
