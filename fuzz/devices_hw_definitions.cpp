// libFuzzer target: the devices configuration (hardware definitions) from outside bytes. A text
// that parses gives definitions that are used once, as the device list uses them: every MAC
// pattern is compiled and searched, and the first matching definition clears the readings it
// hides. A definition written back as JSON reads back equal.
// fuzz-links: korvane_device
#include "app/features/device/data/hw_definitions/hw_definitions.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace korvane;

namespace {

SensorData fullReadings()
{
    SensorData data;
    data.mac = QStringLiteral("C8:FD:19:00:00:07");
    data.temp = 21.5;
    data.lux = 300;
    data.hall = 7;
    data.hw = 1;
    data.sw = 9;
    return data;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // a malformed element is reported on the console: keep the run quiet and fast
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QList<HWDefinition> definitions;
    try {
        definitions = hwDefenitionsFromString(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const HwDefinitionsFormatError&) {
        return 0;
    }
    for (const HWDefinition& definition : definitions) {
        if (HWDefinition::fromJson(definition.toJson()) != definition) {
            std::abort();
        }
        (void)definition.toString();
        (void)qHash(definition);
    }
    try {
        const auto match = findMatchingHwDefinition(
            definitions, QStringLiteral("C8:FD:19:00:00:07"), QStringLiteral("KORVANE HOST"), std::int64_t(1));
        if (match) {
            (void)nullifyHiddenSensorDataFields(nullifySensorDataFields(fullReadings(), *match), *match);
        }
    } catch (const MacPatternError&) {
        // a pattern that does not compile fails the walk with its error, as documented
    }
    return 0;
}
