// The window's side of the presentation path: the presented frame scaled into a 960 x 720
// window's surface, sharp and nearest, for a frame in which only the scroller's band moved,
// one in which every row changed (a palette sweep), one that did not change, and the text
// screen. SDL's dummy video driver gives the window a surface in memory, so no display is
// needed.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "platform/host/window/window_picture.h"

namespace {

// The rows of mode 19 between the colour bars, where the roster scrolls.
constexpr int kBandTop = 83;
constexpr int kBandRows = 19;

class DummyWindow {
  public:
    DummyWindow()
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_Init(SDL_INIT_VIDEO);
        window_ = SDL_CreateWindow("bench", 0, 0, 960, 720, 0);
    }
    ~DummyWindow()
    {
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    SDL_Window* Get() const { return window_; }

  private:
    SDL_Window* window_ = nullptr;
};

host::Presentation Frame(int width, int height)
{
    host::Presentation frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        frame.pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    }
    return frame;
}

// Each frame changes the rows [first, first + count) from the one before.
void DrawChangingRows(benchmark::State& state, PictureScaling scaling, int width, int height,
                      int first, int count)
{
    const DummyWindow window;
    WindowPicture picture;
    picture.scaling = scaling;
    host::Presentation frame = Frame(width, height);
    DrawWindowPicture(picture, window.Get(), frame, true);
    uint32_t step = 0;
    for (auto _ : state) {
        ++step;
        for (int row = first; row < first + count; ++row) {
            frame.pixels[static_cast<size_t>(row * width)] = step;
        }
        benchmark::DoNotOptimize(DrawWindowPicture(picture, window.Get(), frame, false));
        ShowWindowPicture(picture, window.Get());
    }
}

void ScrollerBand(benchmark::State& state, PictureScaling scaling)
{
    DrawChangingRows(state, scaling, 320, 200, kBandTop, kBandRows);
}
BENCHMARK_CAPTURE(ScrollerBand, Sharp, PictureScaling::kSharp);
BENCHMARK_CAPTURE(ScrollerBand, Nearest, PictureScaling::kNearest);

void WholeGraphicsFrame(benchmark::State& state, PictureScaling scaling)
{
    DrawChangingRows(state, scaling, 320, 200, 0, 200);
}
BENCHMARK_CAPTURE(WholeGraphicsFrame, Sharp, PictureScaling::kSharp);
BENCHMARK_CAPTURE(WholeGraphicsFrame, Nearest, PictureScaling::kNearest);

void UnchangedFrame(benchmark::State& state, PictureScaling scaling)
{
    DrawChangingRows(state, scaling, 320, 200, 0, 0);
}
BENCHMARK_CAPTURE(UnchangedFrame, Sharp, PictureScaling::kSharp);

void WholeTextFrame(benchmark::State& state, PictureScaling scaling)
{
    DrawChangingRows(state, scaling, 640, 400, 0, 400);
}
BENCHMARK_CAPTURE(WholeTextFrame, Sharp, PictureScaling::kSharp);
BENCHMARK_CAPTURE(WholeTextFrame, Nearest, PictureScaling::kNearest);

} // namespace
