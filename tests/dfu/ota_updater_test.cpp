/*
 * Runs the Silicon Labs upload end to end against a simulated radio, and checks its chunking,
 * percentage and MTU arithmetic separately. An upload test configures a simulated device, hands
 * the bytes to runOta, then compares the percentages emitted, the error if one was thrown, and
 * what the simulated target recorded. Radios are built afresh for each run, so those records start
 * empty. A device must be heard, connected and have its services discovered, in that order, before
 * updateFirmware is called.
 */
#include "app/ota_updater/ble_repository.h"
#include "app/ota_updater/general_exception.h"
#include "app/ota_updater/silicon_labs_ota_package.h"
#include "platform/ble/heard_device.h"
#include "tests/dfu/support/dfu_fixtures.h"
#include "tests/dfu/support/dfu_test_radio.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono_literals;

namespace {

constexpr OtaTimings kFastOta{20ms, 100ms};

// A null error means that the upload finished. After a failure, the percentages emitted before it
// are still here, in order.
struct OtaRun {
    QList<int> percentages;
    std::exception_ptr error;
};

// Connects, discovers (as the data source does) and runs the upload of `bytes`.
OtaRun runOta(DfuTestRadio& radio, const QByteArray& bytes, const QTemporaryDir& dir)
{
    const QString path = writeFile(dir.filePath(QStringLiteral("image.gbl")), bytes);
    auto percentages = std::make_shared<PercentageChannel>();
    SiliconLabsOtaPackage package(radio.central, percentages, kFastOta);
    OtaRun run;
    QObject::connect(percentages.get(), &PercentageChannel::percentage, [&run](int p) { run.percentages.append(p); });
    const QString id = QString::fromLatin1(kOtaDeviceId);
    // The coroutine lambda captures nothing: parameters are copied into the coroutine frame, while
    // captures would live only as long as the closure object. The package is passed as a raw
    // pointer, which holds because it outlives the blocking runTask call.
    auto task = [](std::shared_ptr<BleCentral> central, SiliconLabsOtaPackage* package, QString id,
                    QString path) -> QCoro::Task<> {
        // the stack connects only to a device it has heard
        const std::shared_ptr<Clock> clock = systemClock();
        co_await scanUntilHeard(*central, id, std::chrono::milliseconds(5000), *clock);
        co_await central->connect(id);
        co_await central->discoverServices(id, false);
        const BlePeripheral peripheral{id, {}};
        const std::shared_ptr<const FirmwareSource> source = std::make_shared<FileFirmwareSource>(path);
        co_await package->updateFirmware(peripheral, source);
    };
    try {
        runTask(task(radio.central, &package, id, path));
    } catch (...) {
        run.error = std::current_exception();
    }
    return run;
}

// The error must not be null, as std::rethrow_exception is undefined for that. Streaming this text
// after ASSERT_FALSE(run.error) is fine, because gtest evaluates streamed operands only when the
// assertion fails, and then there is an error.
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

TEST(SplitIntoChunks, SlicesInFileOrderWithAShorterLastChunk)
{
    struct Case {
        qsizetype length;
        int chunk;
        QList<qsizetype> sizes;
    };
    // Zero bytes give no chunk at all, and an exact multiple gives no empty tail. For 1000 bytes,
    // four chunks of 244 cover 976 and the last holds 24.
    const QList<Case> cases = {
        {0, 20, {}},
        {1, 20, {1}},
        {20, 20, {20}},
        {21, 20, {20, 1}},
        {1000, 244, {244, 244, 244, 244, 24}},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = patternBytes(c.length);
        const QList<QByteArray> chunks = splitIntoChunks(bytes, c.chunk);
        QList<qsizetype> sizes;
        QByteArray joined;
        for (const QByteArray& chunk : chunks) {
            sizes.append(chunk.size());
            joined += chunk;
        }
        EXPECT_EQ(sizes, c.sizes) << c.length;
        EXPECT_EQ(joined, bytes);
    }
}

TEST(SiliconLabsOtaPackage, ChunkSizeFollowsTheMtuWithATwentyByteFloor)
{
    // A chunk is the MTU less the 3 bytes of an ATT write header, but at least 20: 185 gives 182,
    // 23 lands exactly on the floor and 0 is lifted to it.
    const QList<QPair<int, int>> cases = {{23, 20}, {0, 20}, {24, 21}, {185, 182}, {247, 244}};
    for (const auto& [mtu, chunk] : cases) {
        EXPECT_EQ(SiliconLabsOtaPackage::chunkSizeForMtu(mtu), chunk) << mtu;
    }
}

TEST(SiliconLabsOtaPackage, PercentagesRoundHalvesAwayFromZero)
{
    struct Case {
        qsizetype index;
        qsizetype count;
        int percent;
    };
    // The index counts from zero, so the value is 100 * (index + 1) / count, rounded. Index 0 of 8
    // is 12.5 and becomes 13, where rounding halves to even would give 12. Index 0 of 201 is just
    // under a half and stays 0.
    const QList<Case> cases = {
        {0, 1, 100}, {0, 3, 33}, {1, 3, 67}, {0, 8, 13}, {2, 8, 38}, {0, 200, 1}, {0, 201, 0}, {4, 5, 100}, {0, 5, 20}};
    for (const Case& c : cases) {
        EXPECT_EQ(SiliconLabsOtaPackage::percentAfterChunk(c.index, c.count), c.percent) << c.index << "/" << c.count;
    }
}

TEST(BleRepository, ResolvesTheMtuFromTheStreamOrFallsBackTo23)
{
    auto radio = makeDfuTestRadio({firmwareDevice(kOtaDeviceId, kSilabsOtaProfile, {}, 23)});
    const QString id = QString::fromLatin1(kOtaDeviceId);
    ASSERT_TRUE(runTask(scanUntilHeard(*radio.central, id, 5s, *systemClock())));
    runTask(radio.central->connect(id));
    const BleRepository repository(radio.central, 300ms);

    // 23 first (not above 23, so not taken), then 185
    QTimer::singleShot(10ms, radio.central.get(), [&] {
        // This value is above 23 and comes first, so the result would be 200 if the device id were
        // not compared.
        Q_EMIT radio.central->mtuChanged(QStringLiteral("00:00:00:00:00:01"), 200); // another device
        Q_EMIT radio.central->mtuChanged(id, 23);
        Q_EMIT radio.central->mtuChanged(id, 185);
    });
    EXPECT_EQ(runTask(repository.resolveAttMtu(BlePeripheral{id, {}})), 185);
    // nothing negotiated: 23 after the wait
    EXPECT_EQ(runTask(repository.resolveAttMtu(BlePeripheral{id, {}})), 23);
}

TEST(SiliconLabsOtaPackage, UploadsADeviceAlreadyInOtaModeWithoutReboot)
{
    QTemporaryDir dir;
    auto radio = makeDfuTestRadio({firmwareDevice(kOtaDeviceId, kSilabsOtaProfile, {{"otaMode", true}}, 247)});
    const QByteArray image = gblImage(1000);
    const OtaRun run = runOta(radio, image, dir);
    ASSERT_FALSE(run.error) << errorText(run.error).toStdString();
    const auto target = radio.targets->ota(QString::fromLatin1(kOtaDeviceId));
    EXPECT_EQ(target->reboots, 0);
    ASSERT_EQ(target->receivedImages.size(), 1);
    EXPECT_EQ(target->receivedImages.first(), image);
    // MTU 247 gives 244-byte chunks, so 1000 bytes take five. Progress counts chunks, not bytes:
    // the last one adds 20 percent although it holds only 24 bytes.
    EXPECT_EQ(run.percentages, (QList<int>{20, 40, 60, 80, 100}));
    // the link is released after the end command
    EXPECT_TRUE(spinUntil([&] { return !radio.central->isConnected(QString::fromLatin1(kOtaDeviceId)); }, 2s));
}

TEST(SiliconLabsOtaPackage, RebootsADeviceInApplicationModeIntoOtaModeFirst)
{
    QTemporaryDir dir;
    auto radio = makeDfuTestRadio({firmwareDevice(kOtaDeviceId, kSilabsOtaProfile, {}, 23)});
    // Of the 45 bytes, 40 are tag overhead and 5 are program data. They go out as 20, 20 and 5
    // bytes, hence thirds in the percentages.
    const QByteArray image = gblImage(45, 3);
    const OtaRun run = runOta(radio, image, dir);
    ASSERT_FALSE(run.error) << errorText(run.error).toStdString();
    const auto target = radio.targets->ota(QString::fromLatin1(kOtaDeviceId));
    EXPECT_EQ(target->reboots, 1);
    ASSERT_EQ(target->receivedImages.size(), 1);
    EXPECT_EQ(target->receivedImages.first(), image);
    // MTU 23: chunks of 20 bytes
    EXPECT_EQ(run.percentages, (QList<int>{33, 67, 100}));
}

TEST(SiliconLabsOtaPackage, EmptyAndOneChunkFiles)
{
    // the empty and the one-byte file are no images: the loader refuses them at the end command
    struct Case {
        QByteArray image;
        QList<int> percentages;
        bool accepted;
    };
    // The empty file has no chunk and so emits no percentage, yet the upload still goes on to the
    // end command. The last case is an image that exactly fills one 244-byte chunk.
    const QList<Case> cases = {{{}, {}, false}, {patternBytes(1), {100}, false}, {gblImage(244), {100}, true}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        auto radio = makeDfuTestRadio({firmwareDevice(kOtaDeviceId, kSilabsOtaProfile, {{"otaMode", true}}, 247)});
        const OtaRun run = runOta(radio, c.image, dir);
        EXPECT_EQ(bool(run.error), !c.accepted)
            << c.image.size() << " " << (run.error ? errorText(run.error).toStdString() : "");
        EXPECT_EQ(run.percentages, c.percentages) << c.image.size();
        const auto target = radio.targets->ota(QString::fromLatin1(kOtaDeviceId));
        // start and end commands framed the upload
        EXPECT_EQ(target->image, c.image);
        // The loader either receives or refuses an image at the end command, so a sum of 1 shows
        // that it gave exactly one verdict, even for the empty file.
        EXPECT_EQ(target->receivedImages.size() + target->refusals.size(), 1) << c.image.size();
        EXPECT_EQ(target->receivedImages.size(), c.accepted ? 1 : 0);
    }
}

TEST(SiliconLabsOtaPackage, TheLoaderRefusesABadImageAtTheEndCommandWithItsReason)
{
    const QByteArray program = patternBytes(600, 5);
    QByteArray wrongCrc = gblBytes({gblHeader(), gblProgramData(program)});
    // The last four bytes store the CRC, so this changes the stored value and leaves the data it
    // covers intact.
    wrongCrc[wrongCrc.size() - 1] = char(wrongCrc.at(wrongCrc.size() - 1) ^ 0x01);
    QByteArray damagedData = gblBytes({gblHeader(), gblProgramData(program)});
    // Program data starts at offset 28, after 16 bytes of header tag, 8 of id and length and 4 of
    // flash address. Byte 100 is therefore data, and the tags stay readable while the CRC no
    // longer fits.
    damagedData[100] = char(damagedData.at(100) ^ 0x40);
    struct Case {
        const char* name;
        QByteArray image;
        QString reason;
    };
    // gblBytes computes a matching CRC even for tags in a bad order, so those cases fail for the
    // order and not for the checksum. In the cut image, the program data tag at offset 16 declares
    // 604 bytes of payload, but only 276 follow its id and length.
    const QList<Case> cases = {
        {"arbitrary bytes", patternBytes(700), "the image does not start with a header tag"},
        {"no header tag", gblBytes({gblApplication(), gblProgramData(program)}),
            "the image does not start with a header tag"},
        {"a second header", gblBytes({gblHeader(), gblProgramData(program), gblHeader()}),
            "tag 0x03A617EB is out of order"},
        {"application after the program data", gblBytes({gblHeader(), gblProgramData(program), gblApplication()}),
            "tag 0xF40A0AF4 is out of order"},
        {"no end tag", gblBytes({gblHeader(), gblProgramData(program)}, false), "the image has no end tag"},
        {"cut inside a tag", gblBytes({gblHeader(), gblProgramData(program)}).left(300),
            "tag 0xFE0101FE runs past the end of the image"},
        {"wrong CRC", wrongCrc, "the image's CRC does not match"},
        {"damaged program data", damagedData, "the image's CRC does not match"},
        {"data after the end tag", gblImage(500) + QByteArray(4, '\0'), "data follows the end tag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkGblImage(c.image), c.reason);
        QTemporaryDir dir;
        auto radio = makeDfuTestRadio({firmwareDevice(kOtaDeviceId, kSilabsOtaProfile, {{"otaMode", true}}, 247)});
        const OtaRun run = runOta(radio, c.image, dir);
        ASSERT_TRUE(run.error);
        // the whole image was sent; the write of the end command failed with the loader's reason
        EXPECT_EQ(run.percentages.value(run.percentages.size() - 1), 100);
        EXPECT_TRUE(errorText(run.error).contains(c.reason)) << errorText(run.error).toStdString();
        const auto target = radio.targets->ota(QString::fromLatin1(kOtaDeviceId));
        EXPECT_TRUE(target->receivedImages.isEmpty());
        EXPECT_EQ(target->refusals, QStringList{c.reason});
    }
    // good images, with and without the optional tags
    for (const QByteArray& good : {gblImage(40),
             gblBytes({gblHeader(), gblApplication(), gblProgramData(program), gblProgramData(program),
                 {0x12345678, "custom"}})}) {
        EXPECT_EQ(checkGblImage(good), std::nullopt);
    }
}

TEST(SiliconLabsOtaPackage, MissingServiceAndCharacteristicAreNamed)
{
    QTemporaryDir dir;
    // no OTA service at all
    auto bare = makeDfuTestRadio({firmwareDevice(kOtaDeviceId, {})});
    // An empty profile name makes firmwareDevice add no profile. The ten bytes are no valid image,
    // but the run ends before the loader could judge them.
    EXPECT_EQ(
        errorText(runOta(bare, patternBytes(10), dir).error), QStringLiteral("Exception: OTA DFU service missing"));

    // the OTA service without the control characteristic
    SimulatedDeviceConfig dataOnly = firmwareDevice(kOtaDeviceId, {});
    // This service is built by hand with the data characteristic only, so the service lookup
    // succeeds and the control characteristic is what is missing.
    SimulatedServiceConfig service;
    service.uuid = BleUuid::parse(QStringLiteral("1d14d6ee-fd63-4fa1-bfa4-8f47b42119f0"));
    SimulatedCharacteristicConfig data;
    data.uuid = BleUuid::parse(QStringLiteral("984227F3-34FC-4045-A5D0-2C581F81A153"));
    data.write = true;
    service.characteristics.append(data);
    dataOnly.services.append(service);
    auto noControl = makeDfuTestRadio({dataOnly});
    EXPECT_EQ(errorText(runOta(noControl, patternBytes(10), dir).error),
        QStringLiteral("Exception: OTA control characteristic missing"));
}

TEST(SiliconLabsOtaPackage, AFailedWriteStopsTheUploadWithoutEndCommand)
{
    QTemporaryDir dir;
    const QString id = QString::fromLatin1(kOtaDeviceId);
    // a write fails in the middle: the error propagates and no end command is sent
    auto failing = makeDfuTestRadio({firmwareDevice(kOtaDeviceId, kSilabsOtaProfile, {{"otaMode", true}}, 23)});
    failing.device(kOtaDeviceId)->faults().dropLinkAfterWrites = 3; // start command and two chunks
    const OtaRun run = runOta(failing, patternBytes(100), dir);
    ASSERT_TRUE(run.error);
    // At MTU 23 the 100 bytes make five chunks. The third chunk's write fails and no 60 appears,
    // so a percentage is emitted only once its chunk has been written.
    EXPECT_EQ(run.percentages, (QList<int>{20, 40}));
    const auto target = failing.targets->ota(id);
    EXPECT_TRUE(target->receivedImages.isEmpty());
    EXPECT_EQ(target->image, patternBytes(100).left(40));
}

TEST(SiliconLabsOtaPackage, ARejectedRebootFails)
{
    QTemporaryDir dir;
    const QString id = QString::fromLatin1(kOtaDeviceId);
    // the reboot write is rejected
    auto rejecting = makeDfuTestRadio({firmwareDevice(kOtaDeviceId, kSilabsOtaProfile, {}, 23)});
    // The device is in application mode, so the first write is the reboot command and the single
    // injected error hits it.
    rejecting.device(kOtaDeviceId)->faults().writeErrors = 1;
    EXPECT_EQ(errorText(runOta(rejecting, patternBytes(10), dir).error),
        QStringLiteral("Exception: Error rebooting to DFU mode"));
}

TEST(SiliconLabsOtaPackage, AnUnreadableFileFails)
{
    const QString id = QString::fromLatin1(kOtaDeviceId);
    // the file cannot be read
    auto missing = makeDfuTestRadio({firmwareDevice(kOtaDeviceId, kSilabsOtaProfile, {{"otaMode", true}}, 23)});
    auto percentages = std::make_shared<PercentageChannel>();
    SiliconLabsOtaPackage package(missing.central, percentages, kFastOta);
    // Repeats the steps of runOta, because runOta writes the file itself and cannot be given a
    // path that does not exist.
    auto task = [](std::shared_ptr<BleCentral> central, SiliconLabsOtaPackage* package, QString id) -> QCoro::Task<> {
        const std::shared_ptr<Clock> clock = systemClock();
        co_await scanUntilHeard(*central, id, std::chrono::milliseconds(5000), *clock);
        co_await central->connect(id);
        co_await central->discoverServices(id, false);
        // named, not temporaries: g++ 12 destroys brace-made temporaries of a throwing co_await twice
        const BlePeripheral peripheral{id, {}};
        const std::shared_ptr<const FirmwareSource> source
            = std::make_shared<FileFirmwareSource>(QStringLiteral("/nonexistent/image.gbl"));
        co_await package->updateFirmware(peripheral, source);
    };
    // The file error has to reach the caller with its own type, not converted into another
    // exception on the way.
    EXPECT_THROW(runTask(task(missing.central, &package, id)), FirmwareFileError);
}
