/*
 * Runs whole updates with NordicDfuClient against a simulated radio and compares what the device
 * received with the package that was written to a temporary directory. Each run goes through
 * runUpdate, which turns the client's callbacks into an Outcome, while the device's options inject
 * dropped links, corrupted bytes or refusals. Afterwards the tests read the device's side from
 * radio.targets under the application's address, even though the transfer itself goes through the
 * bootloader's address. Tests about links connect their observer to the radio before the run,
 * since those events are gone once it ends.
 */
#include "platform/nordic_dfu/nordic_dfu_client.h"
#include "platform/nordic_dfu/secure_dfu_protocol.h"
#include "tests/dfu/support/dfu_fixtures.h"
#include "tests/dfu/support/dfu_test_radio.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono_literals;

namespace {

// The values in seconds bound how long the client waits for something, and those in milliseconds
// are pauses it takes itself. Short pauses keep a run quick, and the limits stay far below the 20
// s that runUpdate waits, so a step that times out can still be reported as an error.
NordicDfuTimings fastNordicTimings()
{
    NordicDfuTimings timings;
    timings.connectTimeout = 2s;
    timings.discoverTimeout = 2s;
    timings.responseTimeout = 2s;
    timings.disconnectTimeout = 1s;
    timings.bootloaderStartDelay = 20ms;
    timings.partRestartDelay = 30ms;
    timings.reconnectDelay = 20ms;
    timings.scanTimeout = 1s;
    return timings;
}

// What one run reported. The kind stays none until a final callback arrives, and the error number,
// type and message are filled in only for the kind error.
struct Outcome {
    enum Kind { none, completed, aborted, error } kind = none;
    int errorNumber = 0;
    int errorType = 0;
    QString message;
    QList<int> percents;
    QList<int> parts;
    // True if the error callback ran before start() had returned to its caller.
    bool reportedInsideStart = false;
};

// Starts an update and spins until a final callback has set the kind, so callers can read the
// result as if the call were synchronous. The callbacks write into locals by reference, which is
// why the wait happens here. If nothing final arrives within 20 s the kind is still none, and the
// callers' assertions on the kind fail.
Outcome runUpdate(DfuTestRadio& radio, const QString& path, NordicDfuOptions options = {},
    const QString& address = QString::fromLatin1(kNordicDeviceId))
{
    NordicDfuClient client(radio.central, fastNordicTimings());
    Outcome outcome;
    bool starting = true;
    NordicDfuCallbacks callbacks;
    callbacks.onProgressChanged = [&](const QString&, int percent, double, double, int part, int) {
        outcome.percents.append(percent);
        // Progress arrives many times per part, so a part number is kept only when first seen. The
        // list then shows the order in which the parts began.
        if (!outcome.parts.contains(part))
            outcome.parts.append(part);
    };
    callbacks.onDfuCompleted = [&](const QString&) { outcome.kind = Outcome::completed; };
    callbacks.onDfuAborted = [&](const QString&) { outcome.kind = Outcome::aborted; };
    callbacks.onError = [&](const QString&, int number, int type, const QString& message) {
        // Reads the flag that is cleared right after start() returns, so it tells an error raised
        // within the call from one delivered later.
        outcome.reportedInsideStart = starting;
        outcome.kind = Outcome::error;
        outcome.errorNumber = number;
        outcome.errorType = type;
        outcome.message = message;
    };
    client.start(address, path, options, callbacks);
    starting = false;
    spinUntil([&] { return outcome.kind != Outcome::none; }, 20s);
    return outcome;
}

DfuTestRadio nordicRadio(QJsonObject options = {})
{
    return makeDfuTestRadio({firmwareDevice(kNordicDeviceId, kNordicDfuProfile, std::move(options))});
}

} // namespace

// The last byte is raised by one modulo 256 and the result is in upper case: 20 becomes 21, and ff
// becomes 00 while the byte before it stays as it was.
TEST(NordicDfuClient, BootloaderAddressIncrementsTheLastByteOnly)
{
    const QList<QPair<QString, QString>> cases = {
        {"D4:3A:2C:B0:00:20", "D4:3A:2C:B0:00:21"},
        // the last byte wraps; no carry into the byte before it
        {"d4:3a:2c:b0:00:ff", "D4:3A:2C:B0:00:00"},
        {"D4:3A:2C:B0:07:FF", "D4:3A:2C:B0:07:00"},
        {"FF:FF:FF:FF:FF:FF", "FF:FF:FF:FF:FF:00"},
    };
    for (const auto& [address, bootloader] : cases) {
        EXPECT_EQ(NordicDfuClient::bootloaderAddress(address), bootloader);
    }
    // Text that is not six hexadecimal bytes gives no address: five bytes, an identifier in
    // braces, or a last byte of GG.
    for (const QString& bad : {QStringLiteral(""), QStringLiteral("D4:3A:2C:B0:00"), QStringLiteral("{1234-uuid}"),
             QStringLiteral("D4:3A:2C:B0:00:GG")}) {
        EXPECT_FALSE(NordicDfuClient::bootloaderAddress(bad).has_value()) << bad.toStdString();
    }
}

TEST(NordicDfuClient, UpdatesAnApplicationThroughTheButtonlessEntry)
{
    QTemporaryDir dir;
    const PackageFixture package = writeApplicationPackage(dir.filePath(QStringLiteral("app.zip")), 10'000);
    auto radio = nordicRadio();
    // one image runs at a time: while the bootloader has a link, the application's address is silent
    QList<bool> applicationSilentWhileBootloaderLinked;
    // Connected before the run because the state is sampled at the moment the link comes up.
    // Asking afterwards would show the application already restarting or back on the air.
    QObject::connect(
        radio.central.get(), &BleCentral::connectionStateChanged, [&](const QString& id, BleConnectionState state) {
            if (id == QLatin1String(kNordicBootloaderId) && state == BleConnectionState::Connected) {
                applicationSilentWhileBootloaderLinked.append(radio.device(kNordicDeviceId)->isSwitchedOff());
            }
        });
    const Outcome outcome = runUpdate(radio, package.path);
    ASSERT_EQ(outcome.kind, Outcome::completed) << outcome.message.toStdString();
    // Without this check the next one would also pass if the bootloader had never been linked, as
    // an empty list contains no false.
    EXPECT_FALSE(applicationSilentWhileBootloaderLinked.isEmpty());
    EXPECT_FALSE(applicationSilentWhileBootloaderLinked.contains(false));
    const auto target = radio.targets->nordic(QString::fromLatin1(kNordicDeviceId));
    // Asserted rather than expected, because the lines below index the first image.
    ASSERT_EQ(target->receivedImages().size(), 1);
    EXPECT_EQ(target->receivedImages().at(0).firmware, package.images.at(0).firmware);
    EXPECT_EQ(target->receivedImages().at(0).initPacket, package.images.at(0).initPacket);
    EXPECT_EQ(outcome.percents.last(), 100);
    // Equal neighbours count as sorted, so a percentage may repeat but may not fall back.
    EXPECT_TRUE(std::is_sorted(outcome.percents.begin(), outcome.percents.end()));
    EXPECT_FALSE(target->inBootloader()); // it runs the new application
    // the new application is back at its own address; the bootloader's address goes quiet
    SimulatedPeripheral* application = radio.device(kNordicDeviceId);
    SimulatedPeripheral* bootloader = radio.device(kNordicBootloaderId);
    ASSERT_NE(bootloader, nullptr);
    // Completion can be reported before the device has finished restarting, so the swap of the two
    // addresses is waited for instead of checked once.
    EXPECT_TRUE(spinUntil([&] { return bootloader->isSwitchedOff() && !application->isSwitchedOff(); }, 5s));
}

// The package is written from three firmware sizes but arrives as two images: SoftDevice and
// bootloader travel together as part 1, and the application follows as part 2.
TEST(NordicDfuClient, SendsSoftdeviceWithBootloaderAndThenTheApplication)
{
    QTemporaryDir dir;
    const PackageFixture package = writeFullPackage(dir.filePath(QStringLiteral("full.zip")), 6000, 3000, 5000);
    auto radio = nordicRadio();
    const Outcome outcome = runUpdate(radio, package.path);
    ASSERT_EQ(outcome.kind, Outcome::completed) << outcome.message.toStdString();
    const auto target = radio.targets->nordic(QString::fromLatin1(kNordicDeviceId));
    ASSERT_EQ(target->receivedImages().size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(target->receivedImages().at(i).firmware, package.images.at(i).firmware) << i;
    }
    EXPECT_EQ(outcome.parts, (QList<int>{1, 2}));
}

TEST(NordicDfuClient, ResumesAfterTheLinkDropsInTheMiddleOfAnObject)
{
    QTemporaryDir dir;
    const PackageFixture package = writeApplicationPackage(dir.filePath(QStringLiteral("app.zip")), 12'000);
    // With firmware objects of 4096 bytes, offset 5000 lies 904 bytes into the second object, so
    // the first is already complete when the link goes down.
    auto radio = nordicRadio({{"dropLinkAtFirmwareOffset", 5000}});
    const Outcome outcome = runUpdate(radio, package.path);
    ASSERT_EQ(outcome.kind, Outcome::completed) << outcome.message.toStdString();
    const auto target = radio.targets->nordic(QString::fromLatin1(kNordicDeviceId));
    // One image means that the interrupted attempt and the resumed one ended in a single delivery,
    // not in two.
    ASSERT_EQ(target->receivedImages().size(), 1);
    EXPECT_EQ(target->receivedImages().at(0).firmware, package.images.at(0).firmware);
}

TEST(NordicDfuClient, RetriesAnObjectOnceOnAChecksumMismatch)
{
    QTemporaryDir dir;
    const PackageFixture package = writeApplicationPackage(dir.filePath(QStringLiteral("app.zip")), 9000);
    {
        // Offset 4500 lies in the second object, 404 bytes in. It is corrupted once here, so the
        // repeated object arrives intact and the update completes.
        auto radio = nordicRadio({{"corruptFirmwareOffset", 4500}});
        const Outcome outcome = runUpdate(radio, package.path);
        ASSERT_EQ(outcome.kind, Outcome::completed) << outcome.message.toStdString();
        EXPECT_EQ(radio.targets->nordic(QString::fromLatin1(kNordicDeviceId))->receivedImages().at(0).firmware,
            package.images.at(0).firmware);
    }
    {
        // corrupted again on the retry: the update fails with a checksum error
        auto radio = nordicRadio({{"corruptFirmwareOffset", 4500}, {"corruptTimes", 2}});
        const Outcome outcome = runUpdate(radio, package.path);
        ASSERT_EQ(outcome.kind, Outcome::error);
        EXPECT_EQ(outcome.errorType, int(NordicDfuErrorType::checksum));
        // The device must not have taken over an image whose checksum never matched.
        EXPECT_TRUE(radio.targets->nordic(QString::fromLatin1(kNordicDeviceId))->receivedImages().isEmpty());
    }
}

TEST(NordicDfuClient, DecodesRefusalsOfTheDevice)
{
    // The opcode and object type choose the request the device refuses: 0x04 with 0x01 is
    // executing the init packet, 0x01 with 0x02 is creating the firmware object. The result and
    // extended codes are what it answers.
    struct Case {
        int opcode;
        int objectType;
        int result;
        int extended;
        QString message;
    };
    const QList<Case> cases = {
        {0x04, 0x01, 0x0B, 0x05,
            "Executing the init packet failed: Extended error: Firmware version check failed (downgrade refused)"},
        {0x04, 0x01, 0x0B, 0x0C,
            "Executing the init packet failed: Extended error: The firmware hash does not match the init packet"},
        {0x01, 0x02, 0x04, 0x00, "Creating the firmware object failed: Insufficient resources on the device"},
    };
    QTemporaryDir dir;
    const PackageFixture package = writeApplicationPackage(dir.filePath(QStringLiteral("app.zip")), 3000);
    for (const Case& c : cases) {
        // A new radio for each case, so that a refusal set up for one does not reach the next. The
        // package is only read and can be shared.
        auto radio = nordicRadio({{"errorOpcode", c.opcode}, {"errorObjectType", c.objectType},
            {"errorResult", c.result}, {"errorExtended", c.extended}});
        const Outcome outcome = runUpdate(radio, package.path);
        ASSERT_EQ(outcome.kind, Outcome::error) << c.message.toStdString();
        EXPECT_EQ(outcome.errorType, int(NordicDfuErrorType::remote));
        // The result goes into the high byte and the extended code into the low one: 0x0B with
        // 0x05 gives 0x0B05, and 0x04 without an extended code gives 0x0400.
        EXPECT_EQ(outcome.errorNumber, (c.result << 8) | c.extended);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_TRUE(radio.targets->nordic(QString::fromLatin1(kNordicDeviceId))->receivedImages().isEmpty());
    }
}

TEST(NordicDfuClient, AFailingStartEndsInAnErrorReportedAfterStartReturned)
{
    QTemporaryDir dir;
    auto radio = nordicRadio();
    // The first path is never written, and the second names a file of 100 pattern bytes that is no
    // archive despite its ending. Both have to end as package errors.
    const QList<QPair<QString, int>> cases = {
        {dir.filePath(QStringLiteral("missing.zip")), int(NordicDfuErrorType::package)},
        {writeFile(dir.filePath(QStringLiteral("image.zip")), patternBytes(100)), int(NordicDfuErrorType::package)},
    };
    for (const auto& [path, type] : cases) {
        const Outcome outcome = runUpdate(radio, path);
        ASSERT_EQ(outcome.kind, Outcome::error) << path.toStdString();
        EXPECT_EQ(outcome.errorType, type);
        // Callers may still be setting up their own state while start() runs, so even a failure
        // found at once has to arrive after it has returned.
        EXPECT_FALSE(outcome.reportedInsideStart);
        EXPECT_FALSE(outcome.message.isEmpty());
    }
    // a device that does not answer at all
    auto silent = makeDfuTestRadio({firmwareDevice(kNordicDeviceId, {})});
    const PackageFixture package = writeApplicationPackage(dir.filePath(QStringLiteral("app.zip")), 100);
    const Outcome outcome = runUpdate(silent, package.path);
    ASSERT_EQ(outcome.kind, Outcome::error);
    EXPECT_EQ(outcome.message, QStringLiteral("D4:3A:2C:B0:00:20 has no Secure DFU service"));
}

TEST(NordicDfuClient, FindsTheBootloaderOfAnAddressEndingInFfAtTheWrappedAddress)
{
    const char* application = "D4:3A:2C:B0:00:FF";
    const QString bootloader = QStringLiteral("D4:3A:2C:B0:00:00");
    QTemporaryDir dir;
    const PackageFixture package = writeApplicationPackage(dir.filePath(QStringLiteral("app.zip")), 5000);
    // Built directly because nordicRadio() always uses the default device address, and this test
    // needs one that ends in FF.
    auto radio = makeDfuTestRadio({firmwareDevice(application, kNordicDfuProfile)});
    const Outcome outcome = runUpdate(radio, package.path, {}, QString::fromLatin1(application));
    ASSERT_EQ(outcome.kind, Outcome::completed) << outcome.message.toStdString();
    // the simulated device put its bootloader there, and the client found it there
    EXPECT_NE(radio.central->peripheral(bootloader), nullptr);
    // The address a carry into the fifth byte would have produced. Nothing may exist there, or the
    // test could not tell wrapping from carrying.
    EXPECT_EQ(radio.central->peripheral(QStringLiteral("D4:3A:2C:B0:01:00")), nullptr);
    const auto target = radio.targets->nordic(QString::fromLatin1(application));
    ASSERT_EQ(target->receivedImages().size(), 1);
    EXPECT_EQ(target->receivedImages().at(0).firmware, package.images.at(0).firmware);
}

TEST(NordicDfuClient, ScansForTheBootloaderAndConnectsOnlyOnceItIsHeard)
{
    QTemporaryDir dir;
    const PackageFixture package = writeApplicationPackage(dir.filePath(QStringLiteral("app.zip")), 3000);
    auto radio = nordicRadio();
    // whether the radio had heard each device when a link to it came up
    QList<QPair<QString, bool>> linked;
    // Whether a device had been heard is noted as the link comes up. After the run the radio will
    // have heard the bootloader in any case, so a later query could not show the order.
    QObject::connect(
        radio.central.get(), &BleCentral::connectionStateChanged, [&](const QString& id, BleConnectionState state) {
            if (state == BleConnectionState::Connected)
                linked.append({id, radio.central->hasHeard(id)});
        });
    const Outcome outcome = runUpdate(radio, package.path);
    ASSERT_EQ(outcome.kind, Outcome::completed) << outcome.message.toStdString();
    // Makes sure the bootloader's link was recorded at all. The loop below would otherwise pass
    // with the application's link alone.
    ASSERT_TRUE(linked.contains(QPair<QString, bool>(QString::fromLatin1(kNordicBootloaderId), true)));
    for (const auto& [id, heard] : linked)
        EXPECT_TRUE(heard) << id.toStdString();
    EXPECT_FALSE(radio.central->isScanning()); // the scan the client started is over
}

TEST(NordicDfuClient, ABootloaderThatNeverAdvertisesEndsTheUpdateAsNotEntered)
{
    QTemporaryDir dir;
    const PackageFixture package = writeApplicationPackage(dir.filePath(QStringLiteral("app.zip")), 3000);
    // The device is told to enter its bootloader, which then never comes up, so the client's scan
    // has nothing to find. The run must end as a bootloader error instead of waiting on, with the
    // scan stopped.
    auto radio = nordicRadio({{"bootloaderStartFails", true}});
    const Outcome outcome = runUpdate(radio, package.path);
    ASSERT_EQ(outcome.kind, Outcome::error);
    EXPECT_EQ(outcome.errorType, int(NordicDfuErrorType::bootloader));
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("did not enter its bootloader")))
        << outcome.message.toStdString();
    EXPECT_FALSE(radio.central->isScanning());
}

TEST(NordicDfuClient, EntersTheBootloaderThroughAnIndicationSubscription)
{
    QTemporaryDir dir;
    const PackageFixture package = writeApplicationPackage(dir.filePath(QStringLiteral("app.zip")), 3000);
    auto radio = nordicRadio();
    const Outcome outcome = runUpdate(radio, package.path);
    ASSERT_EQ(outcome.kind, Outcome::completed) << outcome.message.toStdString();
    // the buttonless entry indicates only; the control point notifies
    const BleUuid buttonless = BleUuid::parse(QStringLiteral("8ec90003-f315-4f60-9fb8-838830daea50"));
    const BleUuid controlPoint = BleUuid::parse(QStringLiteral("8ec90001-f315-4f60-9fb8-838830daea50"));
    QList<BleSubscription> entry;
    QList<BleSubscription> control;
    // The radio keeps a record of the subscriptions made, which can be sorted by characteristic
    // once the run is over.
    for (const auto& subscription : radio.central->subscriptions) {
        if (subscription.characteristic == buttonless)
            entry.append(subscription.mode);
        if (subscription.characteristic == controlPoint)
            control.append(subscription.mode);
    }
    // Compares the whole list, so a second subscription to the buttonless characteristic would
    // fail as well as a wrong mode.
    EXPECT_EQ(entry, QList<BleSubscription>{BleSubscription::Indicate});
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(control.isEmpty());
    for (BleSubscription mode : control)
        EXPECT_EQ(mode, BleSubscription::Notify);
}

TEST(NordicDfuClient, ResumesAtTheObjectBoundaryTheDeviceReportsWhereverTheLinkDrops)
{
    // firmware objects of 4096 bytes: 0–4096, 4096–8192, 8192–10000; the link runs at MTU 23 so
    // the init packet takes several packets
    QTemporaryDir dir;
    // 10,000 bytes split into two full objects of 4096 and a last one of 1808, so the cases can
    // also reach an object shorter than the others.
    const PackageFixture package = writeApplicationPackage(dir.filePath(QStringLiteral("app.zip")), 10'000);
    const qsizetype initSize = package.images.at(0).initPacket.size();
    // Keeps the first case honest: at 40 bytes or fewer, a drop at offset 40 would no longer fall
    // inside the init packet.
    ASSERT_GT(initSize, 40);
    // links: to the bootloader, counting the one after the drop
    struct Case {
        const char* name;
        QJsonObject options;
        int links = 2;
    };
    // Equal offsets can mean different states. At 4096, the first option drops the link with the
    // object received but not executed, while the other drops it after execution, when only the
    // answer is lost. The client can't tell these apart by itself and has to go by what the device
    // reports on reconnecting.
    const QList<Case> cases = {
        {"in the middle of the init packet", {{"dropLinkAtInitOffset", 40}}},
        {"with the init packet complete, not executed", {{"dropLinkAtInitOffset", initSize}}},
        {"with the init packet executed, its answer lost", {{"dropLinkAfterExecutingInit", true}}},
        {"in the middle of a firmware object", {{"dropLinkAtFirmwareOffset", 5000}}},
        {"with a firmware object complete, not executed", {{"dropLinkAtFirmwareOffset", 4096}}},
        {"with a firmware object executed, its answer lost", {{"dropLinkAfterExecutingAt", 4096}}},
        {"with the second object executed, its answer lost", {{"dropLinkAfterExecutingAt", 8192}}},
        {"with the last, shorter object complete, not executed", {{"dropLinkAtFirmwareOffset", 10'000}}},
        // the device activated the image and restarts: nothing to resume
        {"with the last object executed, its answer lost", {{"dropLinkAfterExecutingAt", 10'000}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An MTU of 23 leaves 20 bytes for the data of one write, so offset 40 is reached after
        // two full packets.
        auto radio = makeDfuTestRadio({firmwareDevice(kNordicDeviceId, kNordicDfuProfile, c.options, 23)});
        int links = 0;
        QObject::connect(
            radio.central.get(), &BleCentral::connectionStateChanged, [&](const QString& id, BleConnectionState state) {
                // Only links to the bootloader count. The first link, to the application for the
                // buttonless entry, has another address and is left out.
                if (id == QLatin1String(kNordicBootloaderId) && state == BleConnectionState::Connected)
                    ++links;
            });
        const Outcome outcome = runUpdate(radio, package.path);
        ASSERT_EQ(outcome.kind, Outcome::completed) << outcome.message.toStdString();
        // Proves that the drop really happened: two links mean one reconnection. After the last
        // object was executed there must be just one, as the device is already restarting into the
        // new image.
        EXPECT_EQ(links, c.links);
        const auto target = radio.targets->nordic(QString::fromLatin1(kNordicDeviceId));
        ASSERT_EQ(target->receivedImages().size(), 1);
        // Compared byte for byte, since a resume at a wrong offset would leave bytes doubled or
        // missing in the init packet or the firmware.
        EXPECT_EQ(target->receivedImages().at(0).initPacket, package.images.at(0).initPacket);
        EXPECT_EQ(target->receivedImages().at(0).firmware, package.images.at(0).firmware);
        EXPECT_FALSE(target->inBootloader());
    }
}
