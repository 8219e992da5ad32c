#include "platform/nordic_dfu/dfu_package.h"
#include "tests/dfu/support/dfu_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;

TEST(DfuPackage, ReadsImagesInSendingOrder)
{
    QTemporaryDir dir;
    const PackageFixture app = writeApplicationPackage(dir.filePath(QStringLiteral("app.zip")), 5000);
    const DfuPackage appPackage = DfuPackage::fromFile(app.path);
    ASSERT_EQ(appPackage.images().size(), 1);
    EXPECT_EQ(appPackage.images().at(0).kind, DfuImageKind::Application);
    EXPECT_EQ(appPackage.images().at(0).firmware, app.images.at(0).firmware);
    EXPECT_EQ(appPackage.images().at(0).initPacket, app.images.at(0).initPacket);

    const PackageFixture full = writeFullPackage(dir.filePath(QStringLiteral("full.zip")), 4000, 2000, 3000);
    const DfuPackage fullPackage = DfuPackage::fromFile(full.path);
    ASSERT_EQ(fullPackage.images().size(), 2);
    EXPECT_EQ(fullPackage.images().at(0).kind, DfuImageKind::SoftdeviceBootloader);
    EXPECT_EQ(fullPackage.images().at(1).kind, DfuImageKind::Application);
    EXPECT_EQ(fullPackage.totalFirmwareBytes(), 9000);
}

TEST(DfuPackage, RefusesMalformedPackagesWithAClearMessage)
{
    QTemporaryDir dir;
    const QByteArray bin = patternBytes(100);
    const QByteArray dat = initPacketFor(DfuImageKind::Application, bin);
    const QByteArray goodManifest = R"({"manifest":{"application":{"bin_file":"a.bin","dat_file":"a.dat"}}})";
    struct Case {
        QString name;
        QList<QPair<QString, QByteArray>> entries;
        QString expected;
    };
    const QList<Case> cases = {
        {"no manifest", {{"a.bin", bin}, {"a.dat", dat}}, "no file \"manifest.json\""},
        {"manifest not JSON", {{"manifest.json", "{nope"}, {"a.bin", bin}, {"a.dat", dat}}, "not valid JSON"},
        {"no manifest object", {{"manifest.json", "{\"x\":1}"}}, "has no \"manifest\" object"},
        {"no image", {{"manifest.json", "{\"manifest\":{}}"}}, "names no image"},
        {"image not an object", {{"manifest.json", "{\"manifest\":{\"application\":3}}"}}, "is not an object"},
        {"no dat_file", {{"manifest.json", R"({"manifest":{"application":{"bin_file":"a.bin"}}})"}, {"a.bin", bin}},
            "has no \"dat_file\""},
        {"firmware missing", {{"manifest.json", goodManifest}, {"a.dat", dat}}, "no file \"a.bin\""},
        {"init packet missing", {{"manifest.json", goodManifest}, {"a.bin", bin}}, "no file \"a.dat\""},
        {"empty firmware", {{"manifest.json", goodManifest}, {"a.bin", {}}, {"a.dat", dat}},
            "firmware of \"application\" is empty"},
    };
    for (const Case& c : cases) {
        const QString path = writeZip(dir.filePath(QStringLiteral("case.zip")), c.entries);
        try {
            DfuPackage::fromFile(path);
            ADD_FAILURE() << "accepted: " << c.name.toStdString();
        } catch (const DfuPackageError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(c.expected))
                << c.name.toStdString() << ": " << error.what();
        }
    }
    EXPECT_THROW(DfuPackage::fromBytes(QByteArray()), DfuPackageError);
    EXPECT_THROW(DfuPackage::fromBytes(patternBytes(300)), DfuPackageError);
    EXPECT_THROW(DfuPackage::fromFile(dir.filePath(QStringLiteral("absent.zip"))), DfuPackageError);
}

TEST(DfuPackage, RefusesImagesAboveTheLimits)
{
    QTemporaryDir dir;
    const PackageFixture app = writeApplicationPackage(dir.filePath(QStringLiteral("app.zip")), 5000);
    DfuPackageLimits limits;
    limits.maxFirmwareBytes = 4999;
    try {
        DfuPackage::fromFile(app.path, limits);
        FAIL() << "accepted";
    } catch (const DfuPackageError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("too large"))) << error.what();
    }
    limits = {};
    limits.maxPackageBytes = 100;
    EXPECT_THROW(DfuPackage::fromFile(app.path, limits), DfuPackageError);
}
