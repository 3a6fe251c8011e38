// Drawing a background tile enlarged onto a page-sized image, and the colour
// processing of a background picture.
#include "pictures/drawdib.h"
#include "pictures/picproc.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// Builds a 200 × 200 (or other size) test dib. At 8 bits it gets a 256-entry palette whose first
// component rises with the index, whose second falls and whose third is half the index; each pixel
// is (x + y) & 0xFF, so palette indices repeat along diagonals. At other depths no palette is
// passed and each pixel is (x * 977 + y * 131) & 0xFFFFFF; pixel (1, 1), for example, holds 1108.
dib Picture(int bits, int width, int height)
{
    TDibInfo info{};
    for (int i = 0; i < 256; ++i)
        info.colors[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    dib d = newdib(width, height, bits, bits == 8 ? &info : nullptr, bits == 8 ? 256 : 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            setpixel(d, x, y, bits == 8 ? uint32_t(x + y) & 0xFF : uint32_t(x * 977 + y * 131) & 0xFFFFFF);
    return d;
}

// A 200 × 200 picture enlarged to 1000 × 1000 pixels.
template <void (*Output)(QPainter &, int, int, int, int, const dib &, int, int, int, int)>
void BM_Enlarge(benchmark::State &state)
{
    // state.range(0) is the bit depth from each registration's Arg. StretchRows24 gets a 24-bit
    // picture, StretchRows8 an 8-bit one, and StretchImageAnew runs once with each.
    dib d = Picture(int(state.range(0)), 200, 200);
    QImage canvas(1000, 1000, QImage::Format_RGB32);
    QPainter painter(&canvas);
    for (auto _ : state)
        Output(painter, 0, 0, 1000, 1000, d, 0, 0, 200, 200);
    painter.end();
    // Reading the canvas bits after end() keeps the drawing from being dropped as unused.
    benchmark::DoNotOptimize(canvas.constBits());
    FreeDib(d);
    // One item is one destination pixel, 1000 × 1000 per iteration, so the rate reads as pixels
    // per second.
    state.SetItemsProcessed(state.iterations() * 1000 * 1000);
}

// Each picture converted anew, as outside a print job.
void StretchImageAnew(QPainter &device, int x, int y, int width, int height, const dib &d, int sx, int sy, int sw,
                      int sh)
{
    // A plain function with exactly the Output signature, so StretchImage can be given as the
    // template argument.
    StretchImage(device, x, y, width, height, d, sx, sy, sw, sh);
}

BENCHMARK_TEMPLATE(BM_Enlarge, StretchRows24)->Arg(24)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Enlarge, StretchRows8)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Enlarge, StretchImageAnew)->Arg(24)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GrayAndLighten(benchmark::State &state)
{
    dib d = Picture(24, 1000, 1000);
    for (auto _ : state) {
        // Both steps work on the same dib in place, so from the second iteration on they process
        // an already grey, lightened picture.
        MakeGrayscale(d);
        LightenTexture(d, 50, 20);
    }
    benchmark::DoNotOptimize(d.poi[0]);
    FreeDib(d);
    state.SetItemsProcessed(state.iterations() * 1000 * 1000);
}
BENCHMARK(BM_GrayAndLighten)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
