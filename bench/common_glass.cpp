#include "app/common/controls/glass_backdrop.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// a page's background as the window shows it (a vertical gradient), `width` × `height` pixels
QImage pageBackground(int width, int height)
{
    QImage page(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&page);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, QColor(0xF5, 0xF5, 0xF7));
    gradient.setColorAt(1, QColor(0xFF, 0xFF, 0xFF, 0xB3));
    painter.fillRect(page.rect(), gradient);
    return page;
}

} // namespace

// What a glass backdrop does on the CPU each time it takes its source: the window's picture of
// the background scaled down by the backdrop's factor, then blurred. Arguments: the window's size
// in pixels (1280 × 720, and 2560 × 1440 for a window on a high-density screen).
static void BM_GlassBackdropPicture(benchmark::State& state)
{
    const QImage grabbed = pageBackground(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // the page is 1280 × 720 units in both
    const QSizeF page(1280, 720);
    for (auto _ : state) {
        const QImage picture = korvane::GlassBackdrop::frostedPicture(grabbed, page);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_GlassBackdropPicture)->Args({1280, 720})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
