#include "app/features/dfu/data/dfu_repository.h"
#include "app/features/dfu/dfu_module.h"
#include "app/features/dfu/domain/argument_error.h"
#include "app/ota_updater/general_exception.h"
#include "tests/dfu/support/dfu_fixtures.h"
#include "tests/dfu/support/dfu_test_radio.h"
#include "tests/support/run_task.h"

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
    {
        // an arbitrary file is sent whole, then refused by the loader: failed with its reason
        const QString arbitrary = writeFile(dir.filePath(QStringLiteral("notes.gbl")), patternBytes(1000));
        auto radio = makeDfuTestRadio({firmwareDevice(kOtaDeviceId, kSilabsOtaProfile, {{"otaMode", true}})});
        DfuRepository repository(std::make_shared<DfuTypeDataSource>(radio.central), radio.central, fastTimings());
        const Reports reports
            = follow(runTask(repository.updateFirmware(arbitrary, QString::fromLatin1(kOtaDeviceId))));
        ASSERT_TRUE(reports.closed);
        ASSERT_FALSE(reports.list.isEmpty());
        EXPECT_EQ(reports.list.last().state, DFUState::failed);
        ASSERT_TRUE(reports.list.last().message.has_value());
        EXPECT_TRUE(reports.list.last().message->contains(QStringLiteral("the image does not start with a header tag")))
            << reports.list.last().message->toStdString();
        EXPECT_TRUE(radio.targets->ota(QString::fromLatin1(kOtaDeviceId))->receivedImages.isEmpty());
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
