#define ZX_USE_UTF8 // the decoder's texts as UTF-8

#include "app/common/router/app_state_machines.h"
#include "app/features/device/domain/repository/i_scan_repository.h"
#include "app/pages/home/mac_qr.h"
#include "app/pages/home/scan_bloc_adapter.h"
#include "tests/home/home_views_fixture.h"
#include "tests/support/spin.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#ifdef KORVANE_HAVE_ZXING
#include <ZXing/ReadBarcode.h>
#endif

#include <cmath>
#include <stdexcept>

namespace korvane {
namespace {

    using namespace std::chrono_literals;

    Device sensor(const QString& mac, int rssi)
    {
        SensorData data;
        data.mac = mac;
        data.rssi = rssi;
        return TelemetryDevice(DeviceKey{mac}, Metrics{data, QStringLiteral("Sensor"), 1});
    }

    // The scan as the scan state machine sees it, scripted: starts that are refused, a scan that
    // finds nothing until the test publishes a list, or the real scan of the demo radio.
    class ScriptedScanRepository final : public IScanRepository {
    public:
        enum class Mode { Real, Refused, Silent };

        explicit ScriptedScanRepository(std::shared_ptr<IScanRepository> real)
            : m_real(std::move(real))
        {
        }

        QCoro::Task<std::shared_ptr<DeviceListStream>> startScan() override
        {
            ++starts;
            if (mode == Mode::Refused) {
                throw std::runtime_error("the radio refused to scan");
            }
            if (mode == Mode::Silent) {
                auto made = std::make_shared<DeviceListStream>();
                stream = made;
                co_return made;
            }
            co_return co_await m_real->startScan();
        }
        QCoro::Task<> stopScan() override { co_await m_real->stopScan(); }
        void clearCache() override { m_real->clearCache(); }
        std::optional<Device> findDevice(const DeviceKey& key) const override { return m_real->findDevice(key); }
        QList<Device> lastDevices() const override { return m_real->lastDevices(); }

        Mode mode = Mode::Real;
        int starts = 0;
        // the stream of the last silent start
        std::shared_ptr<DeviceListStream> stream;

    private:
        std::shared_ptr<IScanRepository> m_real;
    };

    // The home page offscreen (HomeViewsFixture), with the means to script the scan, to reach the
    // location service and the scan's view adapter, and to pull the content down by hand.
    class HomePageTest : public test::HomeViewsFixture {
    protected:
        // Puts a scripted scan in front of the real one; before the page is loaded (the scan
        // state machine takes its repository when the application's machines are made).
        std::shared_ptr<ScriptedScanRepository> scriptScan(ScriptedScanRepository::Mode mode)
        {
            auto scripted = std::make_shared<ScriptedScanRepository>(sl().get<IScanRepository>());
            scripted->mode = mode;
            sl().unregister<IScanRepository>();
            sl().registerSingleton<IScanRepository>(scripted);
            return scripted;
        }
        SwitchableLocationService& location()
        {
            return static_cast<SwitchableLocationService&>(*sl().get<LocationService>());
        }
        ScanBlocAdapter* scan()
        {
            auto* machines = harness->singleton<AppStateMachines>("AppBlocs");
            return machines
                ? qobject_cast<ScanBlocAdapter*>(machines->value(QStringLiteral("scanBloc")).value<QObject*>())
                : nullptr;
        }
        QQuickItem* indicator() { return harness->find(QStringLiteral("refreshIndicator"), nullptr, false); }
        double indicatorPull() { return indicator()->property("pull").toDouble(); }
        // the item to pull: the placeholder, or the view of the stage shown
        QQuickItem* pullable()
        {
            if (QQuickItem* placeholder = harness->find(QStringLiteral("scanPlaceholder"))) {
                return placeholder;
            }
            return harness->find(
                QStringLiteral("stageView"), harness->find(QStringLiteral("zoomStage") + QString::number(stage())));
        }
        // Presses near the top of `item`, moves down by `distance` in steps of 10 pixels (calling
        // `step` after each) and lets go.
        void pullDown(QQuickItem* item, int distance, const std::function<void()>& step = {})
        {
            ASSERT_NE(item, nullptr);
            const QPoint start = item->mapToScene(QPointF(item->width() / 2, 40)).toPoint();
            QTest::mousePress(&harness->window(), Qt::LeftButton, Qt::NoModifier, start);
            for (int moved = 10; moved <= distance; moved += 10) {
                QTest::mouseMove(&harness->window(), start + QPoint(0, moved));
                if (step) {
                    step();
                }
            }
            QTest::mouseRelease(&harness->window(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, distance));
        }
        // the indicator gone back up and hidden, the pulled view at rest
        bool sprungBack()
        {
            return harness->waitFor([&] { return indicatorPull() == 0 && !indicator()->isVisible(); });
        }
    };

    // Bluetooth on, location off (switched off, or its status cannot be read): the location panel
    // stands in for the scan, and no scan runs; "Open settings" opens the system's settings and
    // changes nothing by itself.
    TEST_F(HomePageTest, LocationOffShowsItsPanelAndStartsNoScan)
    {
        struct Case {
            const char* name;
            bool switchedOff;
            QString queryError;
        };
        const Case cases[] = {
            {"switched off", true, {}},
            {"status unreadable", false, QStringLiteral("location service not reachable")},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            makeHarness(QStringLiteral("light"));
            location().setEnabled(!c.switchedOff);
            location().setQueryError(c.queryError);
            ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
            ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("locationServiceErrorWidget")); }));
            EXPECT_NE(harness->findText(QStringLiteral("Location service is disabled")), nullptr);
            test::drainEvents();
            EXPECT_FALSE(radio->isScanning());
            EXPECT_EQ(harness->find(QStringLiteral("scanContent")), nullptr);
            EXPECT_EQ(harness->findText(QStringLiteral("Searching for BLE devices")), nullptr);

            ASSERT_TRUE(harness->click(QStringLiteral("openLocationSettingsButton")));
            EXPECT_TRUE(harness->waitFor([&] { return location().settingsOpenedCount() == 1; }));
            test::drainEvents();
            EXPECT_NE(harness->find(QStringLiteral("locationServiceErrorWidget")), nullptr);
            EXPECT_FALSE(radio->isScanning());
        }
    }

    // Location switched on while the page is open: the scan content comes and starts one fresh
    // scan (one start of the radio), which finds the demo devices.
    TEST_F(HomePageTest, LocationSwitchedOnStartsOneScan)
    {
        location().setEnabled(false);
        ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
        ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("locationServiceErrorWidget")); }));
        QSignalSpy starts(radio.get(), &BleCentral::scanningChanged);

        location().setEnabled(true);
        ASSERT_TRUE(waitForCards(1));
        test::drainEvents();
        EXPECT_EQ(harness->find(QStringLiteral("locationServiceErrorWidget")), nullptr);
        ASSERT_EQ(starts.count(), 1) << "one ScanRefresh: one start, no stop before it";
        EXPECT_TRUE(starts.at(0).at(0).toBool());
        EXPECT_TRUE(radio->isScanning());
    }

    // Until the scan has a device, the page says that it searches (in either language), under a
    // progress indicator; the first device replaces the placeholder with the list.
    TEST_F(HomePageTest, SearchingPlaceholderUntilTheFirstDevice)
    {
        struct Case {
            QString language;
            QString searching;
        };
        const Case cases[] = {
            {QStringLiteral("en"), QStringLiteral("Searching for BLE devices")},
            {QStringLiteral("ru"), QStringLiteral("Идет поиск BLE устройств")},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.language.toStdString());
            makeHarness(QStringLiteral("light"), c.language);
            auto scripted = scriptScan(ScriptedScanRepository::Mode::Silent);
            ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
            ASSERT_TRUE(harness->waitFor([&] { return harness->findText(c.searching) != nullptr; }));
            QQuickItem* placeholder = harness->find(QStringLiteral("scanPlaceholder"));
            ASSERT_NE(placeholder, nullptr);
            EXPECT_NE(harness->find(QStringLiteral("progressIndicator"), placeholder), nullptr);
            EXPECT_EQ(harness->find(QStringLiteral("scanErrorWidget")), nullptr);
            EXPECT_EQ(harness->find(QStringLiteral("devicesList")), nullptr);
            EXPECT_EQ(scripted->starts, 1) << "the scan content starts one scan";
            if (c.language == QStringLiteral("en")) {
                harness->screenshot(QStringLiteral("home"), QStringLiteral("home_searching"));
            }

            ASSERT_TRUE(scripted->stream);
            scripted->stream->publish({sensor(QStringLiteral("D4:3A:2C:10:00:01"), -60)});
            ASSERT_TRUE(waitForCards(1));
            EXPECT_EQ(harness->find(QStringLiteral("scanPlaceholder")), nullptr);
            EXPECT_EQ(harness->findText(c.searching), nullptr);
        }
    }

    // A scan that cannot start shows the error panel (not the searching placeholder); a pull
    // down on it scans again, and the devices the new scan finds replace it.
    TEST_F(HomePageTest, FailedScanShowsTheErrorAndAPullScansAgain)
    {
        auto scripted = scriptScan(ScriptedScanRepository::Mode::Refused);
        ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
        ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("scanErrorWidget")) != nullptr; }));
        EXPECT_NE(harness->findText(QStringLiteral("Failed to scan devices")), nullptr);
        EXPECT_NE(harness->findText(QStringLiteral("the radio refused to scan")), nullptr) << "the reason";
        EXPECT_NE(harness->find(QStringLiteral("scanRetryButton")), nullptr);
        EXPECT_EQ(harness->findText(QStringLiteral("Searching for BLE devices")), nullptr);
        EXPECT_EQ(harness->find(QStringLiteral("progressIndicator")), nullptr);
        harness->screenshot(QStringLiteral("home"), QStringLiteral("home_scan_error"));

        scripted->mode = ScriptedScanRepository::Mode::Real;
        pullDown(pullable(), 300);
        EXPECT_EQ(scripted->starts, 2);
        ASSERT_TRUE(waitForCards(1));
        EXPECT_EQ(harness->find(QStringLiteral("scanErrorWidget")), nullptr);
        EXPECT_TRUE(harness->waitFor([&] { return !scan()->refreshing(); }));
    }

    // The radio stops scanning while devices are listed (BlueZ refuses, the service goes): the page
    // shows the error with the radio's reason instead of a list that is no longer live, "Try again"
    // scans afresh, and the list is back once the radio scans again.
    TEST_F(HomePageTest, ARadioFailureDuringTheScanShowsItsReasonUntilTheRadioScansAgain)
    {
        auto scripted = scriptScan(ScriptedScanRepository::Mode::Silent);
        ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
        ASSERT_TRUE(harness->waitFor([&] { return scripted->stream != nullptr; }));
        scripted->stream->publish({sensor(QStringLiteral("D4:3A:2C:00:00:01"), -50)});
        ASSERT_TRUE(waitForCards(1));

        const QString reason
            = QStringLiteral("Bluetooth refused to scan: Resource Not Ready (org.bluez.Error.NotReady)");
        scripted->stream->fail(reason);
        ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("scanErrorWidget")) != nullptr; }));
        EXPECT_NE(harness->findText(reason), nullptr);
        scripted->stream->publish({sensor(QStringLiteral("D4:3A:2C:00:00:01"), -51)});
        harness->settle();
        EXPECT_NE(harness->find(QStringLiteral("scanErrorWidget")), nullptr) << "a list heard before is not live";
        harness->screenshot(QStringLiteral("home"), QStringLiteral("home_scan_refused"));

        scripted->stream->resume();
        scripted->stream->publish({sensor(QStringLiteral("D4:3A:2C:00:00:01"), -52)});
        ASSERT_TRUE(waitForCards(1));
        EXPECT_EQ(harness->find(QStringLiteral("scanErrorWidget")), nullptr);

        // "Try again" scans afresh
        scripted->stream->fail(reason);
        ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("scanRetryButton")) != nullptr; }));
        const int starts = scripted->starts;
        ASSERT_TRUE(harness->click(QStringLiteral("scanRetryButton")));
        EXPECT_TRUE(harness->waitFor([&] { return scripted->starts > starts; }));
    }

    // While the list is pulled down the indicator comes down and fills with the pull; let go
    // short of the threshold, everything springs back and nothing refreshes; let go past it, the
    // scan starts afresh and the indicator spins until the new list comes.
    TEST_F(HomePageTest, PullFeedbackFollowsTheDragAndOnlyAFullPullRefreshes)
    {
        ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
        ASSERT_TRUE(waitForCards(1));
        ASSERT_NE(indicator(), nullptr);
        EXPECT_FALSE(indicator()->isVisible());
        const double threshold = indicator()->property("threshold").toDouble();
        QSignalSpy scanning(radio.get(), &BleCentral::scanningChanged);

        // with the list's height: devices that arrive during the pull make the view move its content
        // (the toolkit's own doing), so steps are compared only while the list stays the same
        struct Step {
            double pull, y, progress, listHeight;
        };
        QList<Step> steps;
        const auto record = [&] {
            if (indicatorPull() > 0) {
                steps << Step{indicatorPull(), indicator()->y(), indicator()->property("progress").toDouble(),
                    pullable()->property("contentHeight").toDouble()};
            }
        };
        pullDown(pullable(), 120, record);
        ASSERT_GE(steps.size(), 3) << "the indicator follows the pull from its start";
        for (qsizetype i = 1; i < steps.size(); ++i) {
            if (steps[i].listHeight != steps[i - 1].listHeight) {
                continue;
            }
            SCOPED_TRACE(i);
            EXPECT_GT(steps[i].pull, steps[i - 1].pull);
            EXPECT_GT(steps[i].y, steps[i - 1].y) << "it comes down with the pull";
            EXPECT_GT(steps[i].progress, steps[i - 1].progress) << "its arc grows with the pull";
        }
        EXPECT_LT(steps.last().pull, threshold);
        ASSERT_TRUE(sprungBack());
        test::drainEvents();
        EXPECT_EQ(scanning.count(), 0) << "a short pull refreshes nothing";
        EXPECT_FALSE(scan()->refreshing());

        bool armed = false;
        pullDown(pullable(), 300, [&] {
            if (!armed && indicator()->property("armed").toBool()) {
                armed = true;
                harness->screenshot(QStringLiteral("home"), QStringLiteral("home_pull_armed"));
            }
        });
        EXPECT_TRUE(armed) << "past the threshold before the finger lets go";
        ASSERT_TRUE(harness->waitFor([&] { return scanning.count() == 2; })) << "the scan stopped and started again";
        if (scan()->refreshing()) {
            harness->screenshot(QStringLiteral("home"), QStringLiteral("home_refreshing"));
        }
        ASSERT_TRUE(waitForCards(1));
        EXPECT_TRUE(harness->waitFor([&] { return !scan()->refreshing(); }));
        EXPECT_TRUE(sprungBack());
        EXPECT_EQ(scanning.count(), 2);
    }

    // The refresh waits for the scan's next list at most its limit (8 s, scaled down here): a scan
    // that finds nothing ends the refresh silently, the placeholder staying; a list that comes
    // within the limit ends it at once.
    TEST_F(HomePageTest, PullToRefreshEndsAtItsLimitOrWithTheNextList)
    {
        auto scripted = scriptScan(ScriptedScanRepository::Mode::Silent);
        ASSERT_NE(loadHome(), nullptr) << harness->errors().toStdString();
        ASSERT_TRUE(harness->waitFor([&] { return harness->find(QStringLiteral("scanPlaceholder")) != nullptr; }));
        ASSERT_NE(scan(), nullptr);
        scan()->setTimings(ScanRefreshTimings{200ms});

        pullDown(pullable(), 300);
        ASSERT_TRUE(harness->waitFor([&] { return scan()->refreshing(); }));
        EXPECT_TRUE(indicator()->isVisible());
        EXPECT_EQ(scripted->starts, 2);
        ASSERT_TRUE(harness->waitFor([&] { return !scan()->refreshing(); })) << "the limit ends the wait";
        EXPECT_TRUE(sprungBack());
        EXPECT_NE(harness->findText(QStringLiteral("Searching for BLE devices")), nullptr);
        EXPECT_EQ(harness->find(QStringLiteral("scanErrorWidget")), nullptr);
        EXPECT_EQ(scripted->starts, 2) << "the limit starts no scan";

        scan()->setTimings(ScanRefreshTimings{});
        pullDown(pullable(), 300);
        ASSERT_TRUE(harness->waitFor([&] { return scan()->refreshing(); }));
        test::drainEvents();
        EXPECT_TRUE(scan()->refreshing()) << "the wait lasts until its limit";
        scripted->stream->publish({sensor(QStringLiteral("D4:3A:2C:10:00:01"), -60)});
        EXPECT_TRUE(harness->waitFor([&] { return !scan()->refreshing(); }));
        EXPECT_TRUE(waitForCards(1));
        EXPECT_EQ(scripted->starts, 3);
    }

    // ---- the QR code of the MAC

    struct QrMeasure {
        int modules = 0; // per side
        bool blackAndWhite = true;
    };

    // The symbol's side in modules, read off the picture: the top-left finder pattern is 7 modules
    // wide and starts at `left`, `top`; the symbol spans `side` pixels.
    QrMeasure measure(const QImage& image, int left, int top, int side)
    {
        QrMeasure m;
        int run = 0;
        while (left + run < image.width() && qGray(image.pixel(left + run, top + 1)) < 128) {
            ++run;
        }
        if (run > 0) {
            m.modules = int(std::lround(side / (run / 7.0)));
        }
        for (int y = top; y < top + side; ++y) {
            for (int x = left; x < left + side; ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (pixel != qRgb(0, 0, 0) && pixel != qRgb(255, 255, 255)) {
                    m.blackAndWhite = false;
                }
            }
        }
        return m;
    }

#ifdef KORVANE_HAVE_ZXING
    struct Decoded {
        bool valid = false;
        QString text;
        QString ecLevel;
    };

    // Decodes the picture's QR code with a real reader, the picture set on white with a quiet
    // zone of `margin` pixels (a reader needs one; the shared picture has none of its own).
    Decoded decode(const QImage& picture, int margin)
    {
        QImage framed(picture.width() + 2 * margin, picture.height() + 2 * margin, QImage::Format_RGB32);
        framed.fill(Qt::white);
        {
            QPainter painter(&framed);
            painter.drawImage(margin, margin, picture);
        }
        const QImage grey = framed.convertToFormat(QImage::Format_Grayscale8);
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        const ZXing::Result result = ZXing::ReadBarcode(ZXing::ImageView(grey.constBits(), grey.width(), grey.height(),
                                                            ZXing::ImageFormat::Lum, int(grey.bytesPerLine())),
            hints);
        return Decoded{
            result.isValid(), QString::fromStdString(result.text()), QString::fromStdString(result.ecLevel())};
    }
#endif

    // The shared picture of a MAC: a 512 × 512 PNG, black on white, of a version 5 code (37
    // modules a side) with error correction L that a reader decodes back to the MAC, as written
    // to the file that is shared.
    TEST(MacQrPicture, DecodesBackToTheMacAsAVersion5CodeWithLowCorrection)
    {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        MacQrShare qr(nullptr, std::make_shared<ManualClock>());
        const QString macs[] = {
            QStringLiteral("D4:3A:2C:10:00:01"), // what the scan shows
            QStringLiteral("d4:3a:2c:10:00:01"), // lower case: not the alphanumeric set, bytes
            QStringLiteral("F4:5E:00:00:00:00"),
        };
        for (const QString& mac : macs) {
            SCOPED_TRACE(mac.toStdString());
            const QString path = qr.writeQrImage(mac, folder.path());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray png = file.readAll();
            ASSERT_TRUE(png.startsWith("\x89PNG"));
            const QImage picture = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(picture.size(), QSize(512, 512));
            const QrMeasure m = measure(picture, 0, 0, 512);
            EXPECT_EQ(m.modules, 37) << "version 5: 4 × 5 + 17 modules";
            EXPECT_TRUE(m.blackAndWhite);
            EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0)) << "the symbol fills the picture";
#ifdef KORVANE_HAVE_ZXING
            const Decoded decoded = decode(picture, 4 * 512 / 37);
            ASSERT_TRUE(decoded.valid);
            EXPECT_EQ(decoded.text, mac);
            EXPECT_EQ(decoded.ecLevel, QStringLiteral("L"));
#endif
        }
#ifndef KORVANE_HAVE_ZXING
        GTEST_SKIP() << "built without a QR reader: size and colours checked, not the decode";
#endif
    }

    // The code drawn on the card: the smallest version that holds the MAC (a MAC of capitals,
    // digits and colons fits version 1, 21 modules), error correction L, `quietZone` pixels of
    // free space, readable back to the MAC.
    TEST_F(HomePageTest, OnScreenCodeIsTheSmallestVersionAndReadsBack)
    {
        const QString mac = QStringLiteral("D4:3A:2C:10:00:01");
        QQuickItem* root = harness->loadInline(
            "import QtQuick\nimport Korvane.Pages\n"
            "Rectangle { color: \"white\"\n"
            "  QrCode { objectName: \"code\"; x: 20; y: 20; width: 250; height: 250; quietZone: 10; text: \""
            + mac.toUtf8() + "\" } }");
        ASSERT_NE(root, nullptr) << harness->errors().toStdString();
        harness->settle();
        const QImage screen = harness->window().grabWindow().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(screen.isNull());
        const double scale = screen.width() / double(harness->window().width());
        const int origin = int(std::lround(30 * scale)); // item at 20 plus the quiet zone of 10
        const int side = int(std::lround(230 * scale));
        EXPECT_EQ(screen.pixel(origin - 2, origin - 2), qRgb(255, 255, 255)) << "the quiet zone is free";
        EXPECT_EQ(measure(screen, origin, origin, side).modules, 21);
#ifdef KORVANE_HAVE_ZXING
        const Decoded decoded = decode(screen, 0);
        ASSERT_TRUE(decoded.valid);
        EXPECT_EQ(decoded.text, mac);
        EXPECT_EQ(decoded.ecLevel, QStringLiteral("L"));
#else
        GTEST_SKIP() << "built without a QR reader: size checked, not the decode";
#endif
    }

} // namespace
} // namespace korvane
