// libFuzzer target: a scenario file of the demo radio from outside bytes. A scenario that parses
// builds the radio; every device then installs its profiles (which read their options from the
// file) and advertises one round at the start and one later, without running the event loop.
// fuzz-links: korvane_platform
#include "platform/ble/simulated/profiles/firmware_profiles.h"
#include "platform/ble/simulated/profiles/host_gateway_profile.h"
#include "platform/ble/simulated/profiles/sensor_interval_profile.h"
#include "platform/ble/simulated/simulated_ble_central.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

using namespace korvane;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // the radio and its devices use timers: they need the application's event dispatcher
    static QCoreApplication application(*argc, *argv);
    // unknown profiles and option values out of range are reported on the console: keep quiet
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SimulatedScenario scenario;
    try {
        scenario = SimulatedScenario::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const ScenarioError&) {
        return 0;
    }
    // a registry of its own for each run: the firmware targets and gateways it makes are kept
    // per address for the registry's life
    auto profiles = std::make_shared<SimulatedProfileRegistry>();
    registerSensorIntervalProfile(*profiles);
    registerHostGatewayProfile(*profiles);
    registerFirmwareProfiles(*profiles);
    {
        SimulatedBleCentral radio(std::move(scenario), systemClock(), profiles);
        for (SimulatedPeripheral* device : radio.peripherals()) {
            device->installProfiles(*profiles);
            (void)device->describeServices();
            for (const std::int64_t elapsedMs : {std::int64_t(0), std::int64_t(5'400'000)}) {
                for (const BleScanResult& result : device->advertisingRound(elapsedMs, 0)) {
                    if (result.peripheral.remoteId != device->remoteId()) {
                        __builtin_trap();
                    }
                }
            }
        }
    }
    // objects the radio handed to deleteLater()
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
