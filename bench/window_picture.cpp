// The window's side of the presentation path, each frame as the window takes it: the
// machine's display presented where it changed (PresentDisplayChanges) and drawn, sharp or
// nearest, into a 960 x 720 window's canvas, here in memory as an image shared with the X
// server is. Frames in which only the scroller's band moved, in which the palette changed (a
// sweep: every row again), in which nothing changed, and the text screen's palette changing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/output/presentation.h"
#include "platform/host/window/window_picture.h"
#include "platform/ports.h"
#include "platform/video.h"

namespace {

// The rows of mode 19 between the colour bars, where the roster scrolls.
constexpr int kBandTop = 83;
constexpr int kBandRows = 19;
// The text mode the machine starts in.
constexpr uint8_t kTextMode = 3;

constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 720;

enum class Change { kBand, kPalette, kNothing };

// A machine in the mode with every pixel or cell of its own, its frame drawn once, then each
// iteration one more frame after the change.
void DrawFrames(benchmark::State& state, PictureScaling scaling, uint8_t mode, Change change)
{
    host::ResetMachine();
    uint8_t* memory = nullptr;
    if (mode == kVideoMode19) {
        BiosSetVideoMode(mode);
        memory = FrameBuffer();
        for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
            memory[i] = static_cast<uint8_t>(i * 7 + i / kScreenWidth);
        }
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(kWindowWidth) * kWindowHeight);
    PictureCanvas canvas = {pixels.data(), kWindowWidth, kWindowHeight, kWindowWidth, true};
    WindowPicture picture;
    picture.scaling = scaling;
    host::Presentation frame;
    host::PresentedSource source;
    std::vector<uint8_t> changedRows;
    host::PresentDisplayChanges(frame, source, changedRows);
    DrawWindowPicture(picture, canvas, frame, changedRows, true);
    canvas.fresh = false;
    uint8_t step = 0;
    for (auto _ : state) {
        ++step;
        if (change == Change::kBand) {
            std::memset(memory + kBandTop * kScreenWidth, step, kBandRows * kScreenWidth);
        } else if (change == Change::kPalette) {
            PortOut(0x3C8, 7);
            PortOut(0x3C9, step & 63);
            PortOut(0x3C9, 0);
            PortOut(0x3C9, 0);
        }
        host::PresentDisplayChanges(frame, source, changedRows);
        benchmark::DoNotOptimize(DrawWindowPicture(picture, canvas, frame, changedRows, false));
        benchmark::ClobberMemory();
    }
    host::ResetMachine();
}

void ScrollerBand(benchmark::State& state, PictureScaling scaling)
{
    DrawFrames(state, scaling, kVideoMode19, Change::kBand);
}
BENCHMARK_CAPTURE(ScrollerBand, Sharp, PictureScaling::kSharp);
BENCHMARK_CAPTURE(ScrollerBand, Nearest, PictureScaling::kNearest);

void WholeGraphicsFrame(benchmark::State& state, PictureScaling scaling)
{
    DrawFrames(state, scaling, kVideoMode19, Change::kPalette);
}
BENCHMARK_CAPTURE(WholeGraphicsFrame, Sharp, PictureScaling::kSharp);
BENCHMARK_CAPTURE(WholeGraphicsFrame, Nearest, PictureScaling::kNearest);

void UnchangedFrame(benchmark::State& state)
{
    DrawFrames(state, PictureScaling::kSharp, kVideoMode19, Change::kNothing);
}
BENCHMARK(UnchangedFrame);

void WholeTextFrame(benchmark::State& state, PictureScaling scaling)
{
    DrawFrames(state, scaling, kTextMode, Change::kPalette);
}
BENCHMARK_CAPTURE(WholeTextFrame, Sharp, PictureScaling::kSharp);
BENCHMARK_CAPTURE(WholeTextFrame, Nearest, PictureScaling::kNearest);

} // namespace
