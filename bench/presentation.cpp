// The presentation path the window runs every frame: 64,000 palette indices through the
// pixel mask and the DAC to RGB, and the text screen through the console font.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/host/output/presentation.h"

namespace {

struct Display {
    uint8_t pixels[320 * 200];
    uint8_t cells[80 * 25 * 2];
    uint8_t dac[256][3];
    Display()
    {
        // Neighbours differ by 7, which is odd, so any 256 pixels in a row of the screen use every
        // palette index once.
        for (int i = 0; i < 320 * 200; ++i)
            pixels[i] = static_cast<uint8_t>(i * 7 + i / 320);
        for (int i = 0; i < 80 * 25; ++i) {
            // Characters run from 32 to 126, and attributes from 0 to 127, leaving the top bit
            // clear.
            cells[i * 2] = static_cast<uint8_t>(32 + i % 95);
            cells[i * 2 + 1] = static_cast<uint8_t>(i % 128);
        }
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                dac[i][c] = static_cast<uint8_t>((i >> c) & 63);
    }
};

void GraphicsFrame(benchmark::State& state)
{
    static const Display display;
    std::vector<uint32_t> out(320 * 200);
    for (auto _ : state) {
        uint32_t table[256];
        // Built inside the loop, so the colour conversion counts as part of each frame. The mask
        // 0xFF lets every index through unchanged.
        host::BuildColourTable(display.dac, 0xFF, table);
        host::PresentGraphics(display.pixels, table, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 320 * 200);
}
BENCHMARK(GraphicsFrame);

void TextFrame(benchmark::State& state)
{
    static const Display display;
    std::vector<uint32_t> out(640 * 400);
    const host::TextCursor cursor{12, 40};
    for (auto _ : state) {
        uint32_t table[256];
        host::BuildColourTable(display.dac, 0xFF, table);
        host::PresentText(display.cells, table, &cursor, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Items here are character cells, 2,000 a frame, not the 256,000 pixels written, so the rate
    // does not compare directly with GraphicsFrame's.
    state.SetItemsProcessed(state.iterations() * 80 * 25);
}
BENCHMARK(TextFrame);

} // namespace
