// libFuzzer target: reading a firmware package (zip archive and its manifest) from outside bytes.
#include "platform/nordic_dfu/dfu_package.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvane::DfuPackageLimits limits;
    limits.maxFirmwareBytes = 1024 * 1024;
    try {
        const auto package
            = korvane::DfuPackage::fromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), limits);
        (void)package.totalFirmwareBytes();
    } catch (const korvane::DfuPackageError&) {
        // a malformed package is refused with a message: that is the expected outcome
    }
    return 0;
}
