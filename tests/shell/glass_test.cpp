#include "app/common/controls/glass_backdrop.h"
#include "app/di/service_locator.h"
#include "tests/support/quick/quick_harness.h"
#include "tests/support/spin.h"

#include <QImage>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono_literals;

namespace {

int redAt(const QImage& image, int x, int y) { return qRed(image.pixel(x, y)); }

// --- the blur itself --------------------------------------------------------------------------

// A black | white edge blurred: the values across it follow the normal distribution's curve, the
// lines stay alike, and far from the edge nothing changes.
TEST(GaussianBlur, SpreadsAnEdgeAsTheNormalCurve)
{
    QImage edge(64, 4, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < edge.height(); ++y) {
        for (int x = 0; x < edge.width(); ++x) {
            edge.setPixel(x, y, x < 32 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    const double sigma = 3;
    const QImage blurred = gaussianBlurred(edge, sigma);
    ASSERT_EQ(blurred.size(), edge.size());
    for (int x = 0; x < edge.width(); ++x) {
        // the edge lies between pixels 31 and 32
        const double expected = 255 * 0.5 * std::erfc(-(x - 31.5) / (sigma * std::sqrt(2.0)));
        for (int y = 0; y < edge.height(); ++y) {
            EXPECT_NEAR(redAt(blurred, x, y), expected, 2.0) << "x " << x << " y " << y;
            EXPECT_EQ(qAlpha(blurred.pixel(x, y)), 255);
        }
    }
}

// What the blur must keep: a flat colour (also translucent, premultiplied) stays as it is, a dot
// keeps its light (spread, not lost), and no blur leaves the picture alone.
TEST(GaussianBlur, KeepsFlatColoursAndTheLightOfADot)
{
    QImage flat(20, 10, QImage::Format_ARGB32_Premultiplied);
    flat.fill(qRgba(64, 32, 16, 128));
    EXPECT_EQ(gaussianBlurred(flat, 5), flat);

    QImage dot(41, 41, QImage::Format_ARGB32_Premultiplied);
    dot.fill(qRgba(0, 0, 0, 0));
    dot.setPixel(20, 20, qRgba(255, 255, 255, 255));
    const QImage spread = gaussianBlurred(dot, 1.5);
    long light = 0;
    for (int y = 0; y < spread.height(); ++y) {
        for (int x = 0; x < spread.width(); ++x) {
            light += qAlpha(spread.pixel(x, y));
            EXPECT_LE(qRed(spread.pixel(x, y)), qAlpha(spread.pixel(x, y))) << "premultiplied";
        }
    }
    EXPECT_NEAR(light, 255, 25);
    EXPECT_LT(qAlpha(spread.pixel(20, 20)), 255 / 4);

    EXPECT_EQ(gaussianBlurred(dot, 0), dot);
}

// --- cards in a window ------------------------------------------------------------------------

// A glass card over a sharp backdrop: thin red stripes above, black | white halves below. The
// suite runs this offscreen (the software renderer: no frost, the card's plain fill over the sharp
// backdrop) and, as the check "shell_gpu", in a window on a virtual display with OpenGL, where
// KORVANE_EXPECT_GPU is set: there the card shows the backdrop blurred, cut to its corners, and
// the blur follows the card when it moves.
const char* const glassScene = R"(
import QtQuick
import Korvane.Common

Item {
    id: scene
    Item {
        id: backdrop
        anchors.fill: parent
        Rectangle { width: 640; height: scene.height; color: "black" }
        Rectangle { x: 640; width: scene.width - 640; height: scene.height; color: "white" }
        Repeater {
            model: 160
            Rectangle { required property int index; x: index * 8; width: 4; height: 200; color: "#ff0000" }
        }
    }
    GlassBackdrop { id: frost; objectName: "frost"; source: backdrop }
    GlassCard {
        objectName: "card"
        x: 40; y: 20; width: 400; height: 160
        backdrop: frost
    }
    GlassCard {
        objectName: "edgeCard"
        x: 440; y: 300; width: 400; height: 160
        backdrop: frost
    }
}
)";

class GlassCards : public ::testing::Test {
protected:
    void SetUp() override
    {
        sl().reset();
        harness = std::make_unique<QuickHarness>();
        ASSERT_NE(harness->loadInline(glassScene), nullptr) << harness->errors().toStdString();
        harness->settle();
    }
    void TearDown() override
    {
        harness.reset();
        sl().reset();
    }

    bool gpu() { return harness->window().rendererInterface()->graphicsApi() != QSGRendererInterface::Software; }
    QImage shot(const QString& name)
    {
        const QString path = harness->screenshot(QStringLiteral("shell"), name);
        return path.isEmpty() ? QImage() : QImage(path).convertToFormat(QImage::Format_RGB32);
    }
    // the spread of the red channel along a line of the picture, from x to x + length
    static int redSpread(const QImage& image, int x, int y, int length)
    {
        int least = 255;
        int most = 0;
        for (int at = x; at < x + length; ++at) {
            least = std::min(least, redAt(image, at, y));
            most = std::max(most, redAt(image, at, y));
        }
        return most - least;
    }

    std::unique_ptr<QuickHarness> harness;
};

TEST_F(GlassCards, ShowTheBackdropBlurredWhereTheRendererCan)
{
    if (qEnvironmentVariableIsSet("KORVANE_EXPECT_GPU")) {
        ASSERT_TRUE(gpu()) << "this run was meant to draw with OpenGL";
    }
    RecordProperty("renderer", gpu() ? "hardware" : "software");
    QObject* frost = harness->root()->findChild<QObject*>(QStringLiteral("frost"));
    QQuickItem* card = harness->find(QStringLiteral("card"));
    QQuickItem* edgeCard = harness->find(QStringLiteral("edgeCard"));
    ASSERT_NE(frost, nullptr);
    ASSERT_NE(card, nullptr);
    QQuickItem* cardFrost = harness->find(QStringLiteral("glassCardFrost"), card, false);
    ASSERT_NE(cardFrost, nullptr);
    ASSERT_NE(harness->find(QStringLiteral("glassCardSurface"), card), nullptr) << "the fill stays";

    if (!gpu()) {
        // the window has drawn (settle): what the backdrop makes of that is queued work
        test::drainEvents();
        EXPECT_FALSE(frost->property("ready").toBool());
        EXPECT_FALSE(cardFrost->property("shown").toBool());
        const QImage plain = shot(QStringLiteral("glass_software"));
        ASSERT_FALSE(plain.isNull());
        EXPECT_GT(redSpread(plain, 100, 100, 200), 150) << "the stripes show sharp through the plain fill";
        return;
    }

    ASSERT_TRUE(harness->waitFor([&] { return cardFrost->property("shown").toBool(); }, 10s)) << "the picture is made";
    const QImage frosted = shot(QStringLiteral("glass_frosted"));
    ASSERT_FALSE(frosted.isNull());
    EXPECT_LT(redSpread(frosted, 100, 100, 200), 40) << "under the card the stripes are blurred away";
    EXPECT_GT(redSpread(frosted, 500, 100, 200), 150) << "beside the card they stay sharp";
    // the top left corner is round: just inside the card's box but outside its corner the
    // stripe (x 40–43) shows unblurred
    EXPECT_GT(redAt(frosted, 41, 21), 200) << "the corner is cut";

    // the black | white edge at x 640 under the second card: blurred where it lies on the page,
    // also after the card has moved
    const auto edgeProfile = [](const QImage& image) {
        return std::array<int, 3>{redAt(image, 628, 380), redAt(image, 640, 380), redAt(image, 652, 380)};
    };
    const std::array<int, 3> before = edgeProfile(frosted);
    EXPECT_LT(before[0], before[1]);
    EXPECT_LT(before[1], before[2]);
    // a sharp edge under the plain fill would read about 40 and 255 there, one sigma (12) to
    // each side of it
    EXPECT_GT(before[0], 55) << "the white spreads into the black";
    EXPECT_LT(before[2], 240) << "and the black into the white";
    edgeCard->setX(500);
    const QImage moved = shot(QStringLiteral("glass_frosted_moved"));
    const std::array<int, 3> after = edgeProfile(moved);
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_NEAR(after[i], before[i], 6) << "the blur stays where the edge is (" << i << ")";
    }
}

} // namespace
