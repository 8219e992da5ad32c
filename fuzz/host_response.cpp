// libFuzzer target: a host gateway's answers (settings record, bound-sensor list) and MAC texts
// from outside bytes.
// fuzz-links: korvane_host_device_data_bus
#include "app/features/host_device_data_bus/data/host_device_converters.h"
#include "app/features/host_device_data_bus/data/host_device_data_source.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvane;
    const QByteArray value(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto response = HostResponse::split(value);
    if (!response) {
        return 0;
    }
    const HostResponse processed = HostDeviceDataSource::processResponse(*response);
    if (processed.bytes() != value) {
        __builtin_trap();
    }
    try {
        const HostDeviceSettings settings = HostDeviceSettingsConverter().fromResponse(processed);
        // a record read back is written the same way
        if (HostDeviceSettingsConverter().toRequest(settings).bytes().mid(1) != processed.data().left(6)) {
            __builtin_trap();
        }
    } catch (const HostResponseFormatError&) {
        // too short or a mode byte out of range: refused with a message
    }
    for (const Bda& bda : HostDeviceBdaConverter().fromResponse(processed)) {
        if (Bda::fromMac(bda.toMac()) != bda) {
            __builtin_trap();
        }
    }
    try {
        (void)Bda::fromMac(QString::fromUtf8(value));
    } catch (const InvalidMacAddress&) {
    }
    return 0;
}
