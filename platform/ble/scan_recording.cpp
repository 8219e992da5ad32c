/*
 * Turns scan results into lines of JSON text and back, and appends the results of a live radio to
 * a file. When writing, the recorder puts the header first, then connects to the radio's signal,
 * and each result passes through scanRecordingLine. When reading, the whole file is split into
 * lines; each goes to checkHeader or resultFrom, which throw BadLine, and the loop in
 * parseScanRecording turns that into a problem entry. Key names and packet words are spelled out
 * on both sides, so a change to one needs the other.
 */
#include "platform/ble/scan_recording.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

    const QString kFormat = QStringLiteral("korvane-scan-recording");
    constexpr int kVersion = 1;

    // Gives the text as a JSON string with its quotes and escapes. QJsonDocument holds only an
    // array or object at the top, so the text is wrapped in an array and the brackets are cut off:
    // a"b becomes ["a\"b"], then "a\"b".
    QString quoted(const QString& text)
    {
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    }

    // An empty answer makes scanRecordingLine leave the key out; the words must match those
    // compared in resultFrom.
    QString packetName(BlePacketKind kind)
    {
        switch (kind) {
        case BlePacketKind::Advertisement:
            return QStringLiteral("advertisement");
        case BlePacketKind::ScanResponse:
            return QStringLiteral("scanResponse");
        case BlePacketKind::Unknown:
            break;
        }
        return {};
    }

    // A line that cannot be used; the message says why.
    struct BadLine {
        // Thrown without a line number, which parseScanRecording adds when it catches this.
        QString message;
    };

    // an integral JSON number within [min, max]
    std::int64_t integer(const QJsonObject& object, const QString& key, double min, double max)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined()) {
            throw BadLine{QStringLiteral("\"%1\" is missing").arg(key)};
        }
        const double number = value.toDouble(std::nan(""));
        // 1.5 fails because trunc gives 1, while -71.0 passes. The range is tested before the
        // conversion below, so the value fits and callers can narrow it without loss if they pass
        // bounds of their target type.
        if (!value.isDouble() || std::trunc(number) != number || number < min || number > max) {
            throw BadLine{QStringLiteral("\"%1\" must be a whole number from %2 to %3").arg(key).arg(min).arg(max)};
        }
        return std::int64_t(number);
    }

    RecordedScanResult resultFrom(const QJsonObject& object)
    {
        static const QRegularExpression addressPattern(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
        RecordedScanResult recorded;
        const QJsonValue offset = object.value(QStringLiteral("offsetMs"));
        if (!offset.isDouble() || !(offset.toDouble() >= 0) || !std::isfinite(offset.toDouble())) {
            throw BadLine{QStringLiteral("\"offsetMs\" must be a number of milliseconds, 0 or more")};
        }
        // Rounds rather than truncates, since the product may land just below the whole number of
        // microseconds: 412.5 ms becomes 412500.
        recorded.offsetMicros = std::llround(offset.toDouble() * 1000.0);

        BleScanResult& result = recorded.result;
        const QJsonValue address = object.value(QStringLiteral("address"));
        if (!address.isString() || !addressPattern.match(address.toString()).hasMatch()) {
            throw BadLine{QStringLiteral("\"address\" must be six hexadecimal pairs such as D4:3A:2C:10:00:01")};
        }
        // Lines that differ only in the case of the hexadecimal digits thus give the same
        // remoteId.
        result.peripheral.remoteId = address.toString().toUpper();

        const QJsonValue name = object.value(QStringLiteral("name"));
        if (!name.isUndefined() && !name.isNull() && !name.isString()) {
            throw BadLine{QStringLiteral("\"name\" must be a text")};
        }
        // A missing or null name becomes an empty string, the value for which the writer leaves
        // the key out.
        result.peripheral.platformName = name.toString();
        result.rssi = int(integer(object, QStringLiteral("rssi"), -127, 20));

        const QJsonValue packet = object.value(QStringLiteral("packet"));
        // Comparing as QJsonValue also compares the type, so a number or list ends in the error
        // below. A missing or null packet keeps the default of BleScanResult.
        if (packet == QJsonValue(QStringLiteral("advertisement"))) {
            result.packet = BlePacketKind::Advertisement;
        } else if (packet == QJsonValue(QStringLiteral("scanResponse"))) {
            result.packet = BlePacketKind::ScanResponse;
        } else if (!packet.isUndefined() && !packet.isNull()) {
            throw BadLine{QStringLiteral("\"packet\" must be \"advertisement\" or \"scanResponse\"")};
        }

        // Missing means no entries, as toArray then gives an empty list; null is rejected here,
        // unlike for the name and the packet.
        const QJsonValue data = object.value(QStringLiteral("manufacturerData"));
        if (!data.isUndefined() && !data.isArray()) {
            throw BadLine{QStringLiteral("\"manufacturerData\" must be a list")};
        }
        for (const QJsonValue& entry : data.toArray()) {
            const QJsonObject item = entry.toObject();
            if (!entry.isObject()) {
                throw BadLine{QStringLiteral("each entry of \"manufacturerData\" must be an object")};
            }
            const auto company = std::uint16_t(integer(item, QStringLiteral("company"), 0, 0xFFFF));
            const QString hex = item.value(QStringLiteral("data")).toString();
            static const QRegularExpression hexPattern(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
            // fromHex skips characters it does not know, so bad text has to be caught beforehand.
            // Empty text passes and gives empty data; "0a1" fails for its odd digit.
            if (!item.value(QStringLiteral("data")).isString() || !hexPattern.match(hex).hasMatch()) {
                throw BadLine{
                    QStringLiteral("\"data\" of company %1 must be hexadecimal text, two digits a byte").arg(company)};
            }
            // A repeated company rejects the whole line, including the entries already taken from
            // it.
            if (result.advertisement.manufacturerData.contains(company)) {
                throw BadLine{QStringLiteral("company %1 appears twice").arg(company)};
            }
            result.advertisement.manufacturerData.insert(company, QByteArray::fromHex(hex.toLatin1()));
        }
        return recorded;
    }

    void checkHeader(const QJsonObject& object)
    {
        if (object.value(QStringLiteral("format")) != QJsonValue(kFormat)) {
            throw BadLine{QStringLiteral("not a scan recording (\"format\" must be \"%1\")").arg(kFormat)};
        }
        // The version must be the JSON number 1; the text "1" is not equal to it. "started" is not
        // looked at, as offsets are relative.
        if (object.value(QStringLiteral("version")) != QJsonValue(kVersion)) {
            throw BadLine{QStringLiteral("recording version %1 is not known (this program reads version %2)")
                              .arg(object.value(QStringLiteral("version")).toVariant().toString())
                              .arg(kVersion)};
        }
    }

} // namespace

QByteArray scanRecordingLine(const RecordedScanResult& recorded)
{
    const BleScanResult& result = recorded.result;
    // The two-argument arg() fills both places in one pass, so a "%1" inside the quoted text stays
    // as it is. The shortest form writes 412500 microseconds as 412.5 and reads back as the same
    // double.
    QString line
        = QStringLiteral("{\"offsetMs\":%1,\"address\":%2")
              .arg(QString::number(double(recorded.offsetMicros) / 1000.0, 'g', QLocale::FloatingPointShortest),
                  quoted(result.peripheral.remoteId));
    if (!result.peripheral.platformName.isEmpty()) {
        line += QStringLiteral(",\"name\":") + quoted(result.peripheral.platformName);
    }
    line += QStringLiteral(",\"rssi\":%1").arg(result.rssi);
    if (const QString packet = packetName(result.packet); !packet.isEmpty()) {
        line += QStringLiteral(",\"packet\":\"%1\"").arg(packet);
    }
    QStringList entries;
    const auto& data = result.advertisement.manufacturerData;
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        entries << QStringLiteral("{\"company\":%1,\"data\":\"%2\"}")
                       .arg(it.key())
                       .arg(QString::fromLatin1(it.value().toHex()));
    }
    line += QStringLiteral(",\"manufacturerData\":[") + entries.join(QLatin1Char(',')) + QStringLiteral("]}\n");
    return line.toUtf8();
}

QByteArray scanRecordingHeader(std::int64_t startedMicros)
{
    // Microseconds are cut to milliseconds; with UTC the text ends in "Z".
    const QString started = QDateTime::fromMSecsSinceEpoch(startedMicros / 1000, Qt::UTC).toString(Qt::ISODateWithMs);
    return QStringLiteral("{\"format\":\"%1\",\"version\":%2,\"started\":\"%3\"}\n")
        .arg(kFormat)
        .arg(kVersion)
        .arg(started)
        .toUtf8();
}

ScanRecording parseScanRecording(const QByteArray& text)
{
    ScanRecording recording;
    const QList<QByteArray> lines = text.split('\n');
    for (int index = 0; index < lines.size(); ++index) {
        // Trimming also removes the CR of a CRLF file. Blank lines are skipped but still counted
        // by index, so problem numbers match the file.
        const QByteArray line = lines[index].trimmed();
        if (line.isEmpty()) {
            continue;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
        // The try sits inside the loop so that a throw costs one line only. Even after a header
        // with an unknown version, the following lines are still read.
        try {
            if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
                throw BadLine{parseError.error != QJsonParseError::NoError
                        ? QStringLiteral("not JSON: %1").arg(parseError.errorString())
                        : QStringLiteral("not a JSON object")};
            }
            const QJsonObject object = document.object();
            // The "format" key alone marks a header. If two recordings are joined, the second
            // header becomes a problem, and the results after it are kept with offsets that start
            // again.
            if (object.contains(QStringLiteral("format"))) {
                if (index != 0) {
                    throw BadLine{QStringLiteral("a header is only allowed on the first line")};
                }
                checkHeader(object);
                continue;
            }
            recording.results.append(resultFrom(object));
        } catch (const BadLine& bad) {
            recording.problems.append({index + 1, bad.message});
        }
    }
    return recording;
}

ScanRecording readScanRecording(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ScanRecordingError(
            QStringLiteral("Cannot read the recording \"%1\": %2").arg(path, file.errorString()).toStdString());
    }
    return parseScanRecording(file.readAll());
}

ScanRecorder::ScanRecorder(std::shared_ptr<BleCentral> central, const QString& path, std::shared_ptr<Clock> clock)
    : m_central(std::move(central))
    , m_clock(std::move(clock))
    , m_startedMicros(m_clock->nowMicros())
    , m_file(path)
{
    // Done before connecting, so a throw leaves no connection behind; the destructor does not run
    // for an object whose constructor threw.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || m_file.write(scanRecordingHeader(m_startedMicros)) < 0 || !m_file.flush()) {
        throw ScanRecordingError(
            QStringLiteral("Cannot write the recording \"%1\": %2").arg(path, m_file.errorString()).toStdString());
    }
    m_connection = QObject::connect(m_central.get(), &BleCentral::scanResult, m_central.get(),
        [this](const BleScanResult& result) { record(result); });
}

// The recorder is not a QObject and the radio may outlive it, so without this the lambda would be
// called with a dangling pointer.
ScanRecorder::~ScanRecorder() { QObject::disconnect(m_connection); }

void ScanRecorder::record(const BleScanResult& result)
{
    // Keeps the first error and adds nothing after a line that may be half written.
    if (!m_error.isEmpty()) {
        return;
    }
    // The result's own time is preferred over the time of handling. It must count from the same
    // zero as m_clock, because the start is subtracted from it.
    const std::int64_t received = result.timeStampMicros > 0 ? result.timeStampMicros : m_clock->nowMicros();
    // A result stamped before the start gets offset 0: 1000 against a start of 1500 would give
    // -500, which resultFrom rejects.
    const QByteArray line = scanRecordingLine({std::max<std::int64_t>(0, received - m_startedMicros), result});
    if (m_file.write(line) != line.size() || !m_file.flush()) {
        m_error = m_file.errorString();
        return;
    }
    // Reached only after a full write and flush, so a failed line is not counted.
    ++m_count;
}

} // namespace korvane
