#include "app/features/dfu/data/dfu_repository.h"
#include "app/features/dfu/data/firmware_folder.h"
#include "app/features/dfu/data/firmware_samples.h"
#include "app/features/dfu/dfu_module.h"
#include "app/features/dfu/domain/argument_error.h"
#include "app/features/dfu/domain/dfu_refused.h"
#include "app/ota_updater/general_exception.h"
#include "platform/ble/ble_central_factory.h"
#include "tests/dfu/support/dfu_fixtures.h"
#include "tests/dfu/support/dfu_test_radio.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono_literals;

namespace {

const char* kNordicUuid = "fe59";
const char* kNordicLongUuid = "0000FE59-0000-1000-8000-00805F9B34FB";
const char* kOtaUuid = "1d14d6ee-fd63-4fa1-bfa4-8f47b42119f0";

SimulatedServiceConfig serviceConfig(const char* uuid, bool primary = true, QList<BleUuid> included = {})
{
    SimulatedServiceConfig service;
    service.uuid = BleUuid::parse(QString::fromLatin1(uuid));
    service.primary = primary;
    service.includedServices = std::move(included);
    return service;
}

DfuTimings fastTimings()
{
    DfuTimings timings;
    timings.ota = OtaTimings{20ms, 100ms};
    timings.nordic.bootloaderStartDelay = 20ms;
    timings.nordic.partRestartDelay = 30ms;
    timings.nordic.reconnectDelay = 20ms;
    timings.nordic.responseTimeout = 2s;
    return timings;
}

// Follows a progress stream to its end.
struct Reports {
    QList<DFUProgress> list;
    bool closed = false;
};
Reports follow(std::shared_ptr<DfuProgressChannel> channel)
{
    Reports reports;
    QObject::connect(
        channel.get(), &DfuProgressChannel::progress, [&](const DFUProgress& p) { reports.list.append(p); });
    QObject::connect(channel.get(), &DfuProgressChannel::closed, [&] { reports.closed = true; });
    reports.closed = channel->isClosed();
    spinUntil([&] { return reports.closed; }, 20s);
    QObject::disconnect(channel.get(), nullptr, nullptr, nullptr);
    return reports;
}

// Collects the reports of a stream from now on, while the test goes on.
struct Follower {
    explicit Follower(std::shared_ptr<DfuProgressChannel> followed)
        : channel(std::move(followed))
    {
        QObject::connect(channel.get(), &DfuProgressChannel::progress, channel.get(),
            [list = reports](const DFUProgress& p) { list->append(p); });
    }
    bool closed() const { return channel->isClosed(); }
    // the highest percent reported while uploading
    int uploaded() const
    {
        int most = -1;
        for (const DFUProgress& p : *reports) {
            if (p.state == DFUState::uploading)
                most = std::max(most, p.percent);
        }
        return most;
    }
    std::shared_ptr<DfuProgressChannel> channel;
    std::shared_ptr<QList<DFUProgress>> reports = std::make_shared<QList<DFUProgress>>();
};

const char* kSecondOtaDeviceId = "D4:3A:2C:A0:00:11";

} // namespace

TEST(DfuTypeDataSource, FirstCandidateNamingATechniqueDecides)
{
    struct Case {
        QString name;
        QList<SimulatedServiceConfig> services;
        DfuType type;
    };
    const QList<Case> cases = {
        {"no update service", {serviceConfig("180a")}, DfuType::none},
        {"Nordic, 16-bit", {serviceConfig("180a"), serviceConfig(kNordicUuid)}, DfuType::nordic},
        {"Nordic, 128-bit upper case", {serviceConfig(kNordicLongUuid)}, DfuType::nordic},
        {"OTA", {serviceConfig(kOtaUuid)}, DfuType::ota},
        {"both, Nordic first", {serviceConfig(kNordicUuid), serviceConfig(kOtaUuid)}, DfuType::nordic},
        {"both, OTA first", {serviceConfig(kOtaUuid), serviceConfig(kNordicUuid)}, DfuType::ota},
        {"Nordic only as an included service",
            {serviceConfig("180a", true, {BleUuid::fromShort(0xFE59)}), serviceConfig(kNordicUuid, false)},
            DfuType::nordic},
        {"a discovered OTA service comes before an included Nordic one",
            {serviceConfig("180a", true, {BleUuid::fromShort(0xFE59)}), serviceConfig(kNordicUuid, false),
                serviceConfig(kOtaUuid)},
            DfuType::ota},
    };
    for (const Case& c : cases) {
        SimulatedDeviceConfig device = firmwareDevice(kOtaDeviceId, {});
        device.services = c.services;
        auto radio = makeDfuTestRadio({device});
        DfuTypeDataSource source(radio.central);
        std::optional<bool> heardWhenLinked;
        QObject::connect(
            radio.central.get(), &BleCentral::connectionStateChanged, [&](const QString& id, BleConnectionState state) {
                if (state == BleConnectionState::Connected)
                    heardWhenLinked = radio.central->hasHeard(id);
            });
        // connects by itself when there is no link, once the radio has heard the device
        EXPECT_EQ(runTask(source.fetchDfuType(BlePeripheral{QString::fromLatin1(kOtaDeviceId), {}})), c.type)
            << c.name.toStdString();
        EXPECT_EQ(heardWhenLinked, true) << c.name.toStdString();
    }
}

TEST(DfuTypeDataSource, ConnectErrorsPropagate)
{
    SimulatedDeviceConfig device = firmwareDevice(kOtaDeviceId, {});
    device.faults.connectFailures = 1;
    auto radio = makeDfuTestRadio({device});
    DfuTypeDataSource source(radio.central);
    EXPECT_THROW(runTask(source.fetchDfuType(BlePeripheral{QString::fromLatin1(kOtaDeviceId), {}})), BleError);
}

TEST(DfuRepository, RefusesDevicesWithoutServiceAndNordicFilesThatAreNotZip)
{
    QTemporaryDir dir;
    const QString gbl = writeFile(dir.filePath(QStringLiteral("image.gbl")), patternBytes(100));

    SimulatedDeviceConfig plain = firmwareDevice(kOtaDeviceId, {});
    plain.services = {serviceConfig("180a")};
    auto plainRadio = makeDfuTestRadio({plain});
    DfuRepository plainRepository(
        std::make_shared<DfuTypeDataSource>(plainRadio.central), plainRadio.central, fastTimings());
    try {
        runTask(plainRepository.updateFirmware(gbl, QString::fromLatin1(kOtaDeviceId)));
        FAIL() << "no refusal";
    } catch (const GeneralException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Сервис DFU на устройстве не найден"));
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Exception: Сервис DFU на устройстве не найден"));
    }

    auto nordic = makeDfuTestRadio({firmwareDevice(kNordicDeviceId, kNordicDfuProfile)});
    DfuRepository nordicRepository(std::make_shared<DfuTypeDataSource>(nordic.central), nordic.central, fastTimings());
    try {
        runTask(nordicRepository.updateFirmware(gbl, QString::fromLatin1(kNordicDeviceId)));
        FAIL() << "no refusal";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Для Nordic DFU требуется файл прошивки с расширением .zip"));
    }
    // nothing was sent
    EXPECT_TRUE(nordic.targets->nordic(QString::fromLatin1(kNordicDeviceId))->receivedImages().isEmpty());
    EXPECT_FALSE(nordic.targets->nordic(QString::fromLatin1(kNordicDeviceId))->inBootloader());
}

TEST(DfuRepository, ANordicUpdateWithAnUpperCaseZipCompletesWithTheLastPercentSeen)
{
    QTemporaryDir dir;
    const PackageFixture package = writeApplicationPackage(dir.filePath(QStringLiteral("FIRMWARE.ZIP")), 6000);
    auto radio = makeDfuTestRadio({firmwareDevice(kNordicDeviceId, kNordicDfuProfile)});
    DfuRepository repository(std::make_shared<DfuTypeDataSource>(radio.central), radio.central, fastTimings());
    const Reports reports
        = follow(runTask(repository.updateFirmware(package.path, QString::fromLatin1(kNordicDeviceId))));
    ASSERT_TRUE(reports.closed);
    ASSERT_FALSE(reports.list.isEmpty());
    EXPECT_EQ(reports.list.last().state, DFUState::completed);
    EXPECT_EQ(reports.list.last().percent, reports.list.at(reports.list.size() - 2).percent);
    EXPECT_EQ(radio.targets->nordic(QString::fromLatin1(kNordicDeviceId))->receivedImages().at(0).firmware,
        package.images.at(0).firmware);
}

TEST(DfuRepository, ANordicFailureReportsTheLastPercentWithoutMessage)
{
    QTemporaryDir dir;
    const PackageFixture package = writeApplicationPackage(dir.filePath(QStringLiteral("app.zip")), 20'000);
    // refused at the third firmware object
    auto radio = makeDfuTestRadio(
        {firmwareDevice(kNordicDeviceId, kNordicDfuProfile, {{"corruptFirmwareOffset", 9000}, {"corruptTimes", 2}})});
    DfuRepository repository(std::make_shared<DfuTypeDataSource>(radio.central), radio.central, fastTimings());
    const Reports reports
        = follow(runTask(repository.updateFirmware(package.path, QString::fromLatin1(kNordicDeviceId))));
    ASSERT_TRUE(reports.closed);
    ASSERT_GE(reports.list.size(), 2);
    const DFUProgress last = reports.list.last();
    EXPECT_EQ(last.state, DFUState::failed);
    EXPECT_FALSE(last.message.has_value());
    EXPECT_EQ(last.reason, DfuFailureReason::checksum);
    EXPECT_EQ(last.percent, reports.list.at(reports.list.size() - 2).percent);
    EXPECT_GT(last.percent, 0);
}

TEST(DfuRepository, AnOtaUpdateReportsPercentagesThenCompletedAt100OrFailedWithTheErrorText)
{
    QTemporaryDir dir;
    const QByteArray image = gblImage(1000);
    const QString path = writeFile(dir.filePath(QStringLiteral("image.bin")), image);
    {
        auto radio = makeDfuTestRadio({firmwareDevice(kOtaDeviceId, kSilabsOtaProfile, {{"otaMode", true}})});
        DfuRepository repository(std::make_shared<DfuTypeDataSource>(radio.central), radio.central, fastTimings());
        const Reports reports = follow(runTask(repository.updateFirmware(path, QString::fromLatin1(kOtaDeviceId))));
        QList<int> uploading;
        for (const DFUProgress& p : reports.list) {
            if (p.state == DFUState::uploading)
                uploading.append(p.percent);
        }
        EXPECT_EQ(uploading, (QList<int>{20, 40, 60, 80, 100}));
        EXPECT_EQ(reports.list.last(), (DFUProgress{DFUState::completed, 100, std::nullopt, std::nullopt}));
        EXPECT_EQ(radio.targets->ota(QString::fromLatin1(kOtaDeviceId))->receivedImages.at(0), image);
    }
    {
        auto radio = makeDfuTestRadio({firmwareDevice(kOtaDeviceId, kSilabsOtaProfile, {{"otaMode", true}})});
        radio.device(kOtaDeviceId)->faults().dropLinkAfterWrites = 2;
        DfuRepository repository(std::make_shared<DfuTypeDataSource>(radio.central), radio.central, fastTimings());
        const Reports reports = follow(runTask(repository.updateFirmware(path, QString::fromLatin1(kOtaDeviceId))));
        ASSERT_TRUE(reports.closed);
        EXPECT_EQ(reports.list.last().state, DFUState::failed);
        EXPECT_EQ(reports.list.last().percent, 0);
        ASSERT_TRUE(reports.list.last().message.has_value());
        EXPECT_TRUE(reports.list.last().message->contains(QStringLiteral("write")))
            << reports.list.last().message->toStdString();
    }
}

TEST(DfuModule, RegistersAFreshRepositoryPerVisit)
{
    ServiceLocator locator;
    auto radio = makeDfuTestRadio({});
    locator.registerSingleton<BleCentral>(radio.central);
    runTask(initializeDfuModlue(locator));
    runTask(initializeDfuModlue(locator)); // a second set-up keeps the registration
    const auto first = locator.get<IDfuRepository>();
    EXPECT_EQ(locator.get<IDfuRepository>(), first);
    disposeDfuModlue(locator);
    EXPECT_FALSE(locator.isRegistered<IDfuRepository>());
    disposeDfuModlue(locator); // nothing left to remove
    runTask(initializeDfuModlue(locator));
    EXPECT_NE(locator.get<IDfuRepository>(), first);
}

// What outlives a visit of the page stays registered: the devices being updated (an update
// stopped on leaving may still be ending at the next visit) and the file dialog's folder.
TEST(DfuModule, KeepsTheRunningUpdatesAndTheFileFolderAcrossVisits)
{
    ServiceLocator locator;
    auto radio = makeDfuTestRadio({});
    locator.registerSingleton<BleCentral>(radio.central);
    runTask(initializeDfuModlue(locator));
    const auto running = locator.get<RunningUpdates>();
    const auto folder = locator.get<FirmwareFolder>();
    const auto claim = running->claim(QString::fromLatin1(kOtaDeviceId));
    disposeDfuModlue(locator);
    runTask(initializeDfuModlue(locator));
    EXPECT_EQ(locator.get<RunningUpdates>(), running);
    EXPECT_EQ(locator.get<FirmwareFolder>(), folder);
    EXPECT_TRUE(locator.get<RunningUpdates>()->isRunning(QString::fromLatin1(kOtaDeviceId)));
}

// A file the device cannot take is refused before anything is sent: an OTA device is not even
// rebooted into its loader for a package or for an image its loader would refuse, a Nordic device
// does not enter its bootloader for an image.
TEST(DfuRepository, RefusesAFileTheDeviceDoesNotTakeBeforeSendingAnything)
{
    QTemporaryDir dir;
    const PackageFixture package = writeApplicationPackage(dir.filePath(QStringLiteral("app.zip")), 2000);
    QByteArray damaged = gblImage(2000);
    damaged[500] = char(damaged.at(500) ^ 0x01);
    struct Case {
        const char* name;
        const char* device;
        QString path;
        DfuFailureReason reason;
        std::optional<GblFault> fault;
    };
    const QList<Case> cases = {
        {"OTA device, a package", kOtaDeviceId, package.path, DfuFailureReason::needsImage, std::nullopt},
        {"OTA device, random bytes named .gbl", kOtaDeviceId,
            writeFile(dir.filePath(QStringLiteral("noise.gbl")), patternBytes(3000)), DfuFailureReason::invalidImage,
            GblFault{GblProblem::noHeaderTag}},
        {"OTA device, a damaged image", kOtaDeviceId, writeFile(dir.filePath(QStringLiteral("damaged.gbl")), damaged),
            DfuFailureReason::invalidImage, GblFault{GblProblem::crcMismatch}},
        {"Nordic device, an image", kNordicDeviceId,
            writeFile(dir.filePath(QStringLiteral("image.gbl")), gblImage(2000)), DfuFailureReason::needsPackage,
            std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto radio = makeDfuTestRadio(
            {firmwareDevice(kOtaDeviceId, kSilabsOtaProfile), firmwareDevice(kNordicDeviceId, kNordicDfuProfile)});
        DfuRepository repository(std::make_shared<DfuTypeDataSource>(radio.central), radio.central, fastTimings());
        try {
            runTask(repository.updateFirmware(c.path, QString::fromLatin1(c.device)));
            ADD_FAILURE() << "not refused";
        } catch (const DfuRefused& refusal) {
            EXPECT_EQ(refusal.reason(), c.reason) << refusal.text().toStdString();
            EXPECT_EQ(refusal.fault(), c.fault) << refusal.text().toStdString();
        }
        const auto ota = radio.targets->ota(QString::fromLatin1(kOtaDeviceId));
        EXPECT_TRUE(ota == nullptr || (ota->reboots == 0 && !ota->otaMode && ota->image.isEmpty()));
        const auto nordic = radio.targets->nordic(QString::fromLatin1(kNordicDeviceId));
        EXPECT_TRUE(nordic == nullptr || !nordic->inBootloader());
    }
}

// One update per device at a time, whichever page visit asks: a second one is refused while the
// first runs (the address in any case), another device is not held up, and once the first has
// ended the device can be updated again.
TEST(DfuRepository, ASecondUpdateOfADeviceStillUpdatingIsRefused)
{
    QTemporaryDir dir;
    const QString image = writeFile(dir.filePath(QStringLiteral("relay.gbl")), gblImage(4000));
    auto radio = makeDfuTestRadio({firmwareDevice(kOtaDeviceId, kSilabsOtaProfile, {{"otaMode", true}}),
        firmwareDevice(kSecondOtaDeviceId, kSilabsOtaProfile, {{"otaMode", true}})});
    auto running = std::make_shared<RunningUpdates>();
    auto visit = [&] {
        return std::make_shared<DfuRepository>(
            std::make_shared<DfuTypeDataSource>(radio.central), radio.central, fastTimings(), systemClock(), running);
    };
    const Follower first(runTask(visit()->updateFirmware(image, QString::fromLatin1(kOtaDeviceId))));
    ASSERT_FALSE(first.closed());
    for (const QString& id : {QString::fromLatin1(kOtaDeviceId), QString::fromLatin1(kOtaDeviceId).toLower()}) {
        try {
            runTask(visit()->updateFirmware(image, id));
            ADD_FAILURE() << "a second update of " << id.toStdString();
        } catch (const DfuRefused& refusal) {
            EXPECT_EQ(refusal.reason(), DfuFailureReason::busy);
        }
    }
    const Follower other(runTask(visit()->updateFirmware(image, QString::fromLatin1(kSecondOtaDeviceId))));
    ASSERT_TRUE(spinUntil([&] { return first.closed() && other.closed(); }, 20s));
    EXPECT_EQ(first.reports->last().state, DFUState::completed);
    EXPECT_EQ(other.reports->last().state, DFUState::completed);
    const Follower again(runTask(visit()->updateFirmware(image, QString::fromLatin1(kOtaDeviceId))));
    ASSERT_TRUE(spinUntil([&] { return again.closed(); }, 20s));
    EXPECT_EQ(again.reports->last().state, DFUState::completed);
}

// A stop request ends an update of either kind before its end with the reason "aborted", sends
// nothing more, and leaves the device where a new update starts from: the OTA loader waits
// without the image, the Nordic bootloader drops what it received and the application comes back
// at its address. The next update then completes.
TEST(DfuRepository, AStoppedUpdateSendsNothingMoreAndTheDeviceCanBeUpdatedAgain)
{
    QTemporaryDir dir;
    const QString image = writeFile(dir.filePath(QStringLiteral("relay.gbl")), gblImage(30'000));
    const PackageFixture package = writeApplicationPackage(dir.filePath(QStringLiteral("probe.zip")), 30'000);
    struct Case {
        const char* name;
        const char* device;
        QString path;
    };
    const QList<Case> cases = {
        {"OTA", kOtaDeviceId, image},
        {"Nordic", kNordicDeviceId, package.path},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString::fromLatin1(c.device);
        auto radio = makeDfuTestRadio(
            {firmwareDevice(kOtaDeviceId, kSilabsOtaProfile), firmwareDevice(kNordicDeviceId, kNordicDfuProfile)});
        auto running = std::make_shared<RunningUpdates>();
        DfuRepository repository(
            std::make_shared<DfuTypeDataSource>(radio.central), radio.central, fastTimings(), systemClock(), running);
        const Follower stopped(runTask(repository.updateFirmware(c.path, id)));
        ASSERT_TRUE(spinUntil([&] { return stopped.uploaded() > 0 || stopped.closed(); }, 20s));
        stopped.channel->requestStop();
        ASSERT_TRUE(spinUntil([&] { return stopped.closed(); }, 20s));
        EXPECT_EQ(stopped.reports->last().state, DFUState::failed);
        EXPECT_EQ(stopped.reports->last().reason, DfuFailureReason::aborted);
        EXPECT_LT(stopped.uploaded(), 100);
        if (auto ota = radio.targets->ota(id)) {
            EXPECT_TRUE(ota->receivedImages.isEmpty());
            EXPECT_TRUE(ota->refusals.isEmpty()) << "no end command";
            const qsizetype received = ota->image.size();
            drainEvents();
            EXPECT_EQ(ota->image.size(), received) << "nothing more sent";
        }
        if (auto nordic = radio.targets->nordic(id)) {
            EXPECT_TRUE(nordic->receivedImages().isEmpty());
            EXPECT_TRUE(spinUntil([&] { return !nordic->inBootloader(); }, 5s)) << "the bootloader dropped the update";
            EXPECT_TRUE(nordic->firmwareInProgress().isEmpty());
        }
        EXPECT_FALSE(running->isRunning(id));

        const Follower next(runTask(repository.updateFirmware(c.path, id)));
        ASSERT_TRUE(spinUntil([&] { return next.closed(); }, 20s));
        EXPECT_EQ(next.reports->last().state, DFUState::completed);
        if (auto ota = radio.targets->ota(id)) {
            EXPECT_EQ(ota->receivedImages.value(0), gblImage(30'000));
        }
        if (auto nordic = radio.targets->nordic(id)) {
            ASSERT_EQ(nordic->receivedImages().size(), 1);
            EXPECT_EQ(nordic->receivedImages().at(0).firmware, package.images.at(0).firmware);
        }
    }
}

// A package of several parts reports the whole update, each part weighed by its size, so the
// percent never falls when the next part starts, with the part being sent.
TEST(DfuRepository, APackageOfSeveralPartsReportsTheWholeUpdateAndItsPart)
{
    QTemporaryDir dir;
    // the system part is a quarter of the whole
    const PackageFixture package = writeFullPackage(dir.filePath(QStringLiteral("full.zip")), 3000, 1000, 12'000);
    auto radio = makeDfuTestRadio({firmwareDevice(kNordicDeviceId, kNordicDfuProfile)});
    DfuRepository repository(std::make_shared<DfuTypeDataSource>(radio.central), radio.central, fastTimings());
    const Reports reports
        = follow(runTask(repository.updateFirmware(package.path, QString::fromLatin1(kNordicDeviceId))));
    ASSERT_TRUE(reports.closed);
    EXPECT_EQ(reports.list.last().state, DFUState::completed);
    int last = 0;
    QList<int> parts;
    for (const DFUProgress& p : reports.list) {
        if (p.state != DFUState::uploading)
            continue;
        EXPECT_GE(p.percent, last) << "part " << p.part;
        last = p.percent;
        EXPECT_EQ(p.parts, 2);
        if (parts.isEmpty() || parts.last() != p.part)
            parts.append(p.part);
        EXPECT_LE(p.percent, p.part == 1 ? 25 : 100) << "part " << p.part;
        EXPECT_GE(p.percent, p.part == 1 ? 0 : 25) << "part " << p.part;
    }
    EXPECT_EQ(parts, (QList<int>{1, 2}));
    EXPECT_EQ(last, 100);
}

// The samples that come with the application are taken whole by the demo radio's updatable
// devices (the relay's OTA loader and the probe's Nordic bootloader, as the built-in scenario
// makes them, both in range for good), written where the file dialog can offer them.
TEST(FirmwareSamples, AreTakenByTheDemoRadiosUpdatableDevices)
{
    QTemporaryDir dir;
    const QString folder = writeFirmwareSamples(dir.filePath(QStringLiteral("samples")));
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
        (QStringList{QStringLiteral("probe-1.8.zip"), QStringLiteral("relay-2.1.gbl")}));
    EXPECT_EQ(writeFirmwareSamples(folder), folder) << "written again over themselves";

    SimulatedScenario demo = SimulatedScenario::fromFile(QString::fromLatin1(kBuiltInDemoScenario));
    QList<SimulatedDeviceConfig> updatable;
    for (const SimulatedDeviceConfig& device : demo.devices) {
        for (const SimulatedProfileConfig& profile : device.profiles) {
            if (profile.name == kSilabsOtaProfile || profile.name == kNordicDfuProfile) {
                EXPECT_FALSE(device.vanishAtMs.has_value()) << device.id.toStdString() << " leaves range";
                updatable.append(device);
            }
        }
    }
    auto radio = makeDfuTestRadio(updatable);
    DfuRepository repository(std::make_shared<DfuTypeDataSource>(radio.central), radio.central, fastTimings());
    const struct {
        const char* device;
        const char* sample;
    } samples[] = {{kOtaDeviceId, "relay-2.1.gbl"}, {kNordicDeviceId, "probe-1.8.zip"}};
    for (const auto& s : samples) {
        SCOPED_TRACE(s.sample);
        const QString path = QDir(folder).filePath(QString::fromLatin1(s.sample));
        QFile resource(
            QString::fromLatin1(kFirmwareSamplesResource) + QLatin1Char('/') + QString::fromLatin1(s.sample));
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), resource.readAll());
        const Reports reports = follow(runTask(repository.updateFirmware(path, QString::fromLatin1(s.device))));
        ASSERT_TRUE(reports.closed);
        EXPECT_EQ(reports.list.last().state, DFUState::completed);
    }
    QFile relay(QDir(folder).filePath(QStringLiteral("relay-2.1.gbl")));
    ASSERT_TRUE(relay.open(QIODevice::ReadOnly));
    const auto ota = radio.targets->ota(QString::fromLatin1(kOtaDeviceId));
    ASSERT_NE(ota, nullptr);
    EXPECT_EQ(ota->receivedImages, QList<QByteArray>{relay.readAll()});
    const auto nordic = radio.targets->nordic(QString::fromLatin1(kNordicDeviceId));
    ASSERT_NE(nordic, nullptr);
    ASSERT_EQ(nordic->receivedImages().size(), 1);
    EXPECT_EQ(nordic->receivedImages().at(0).firmware,
        DfuPackage::fromFile(QDir(folder).filePath(QStringLiteral("probe-1.8.zip"))).images().at(0).firmware);
}
