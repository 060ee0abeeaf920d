// The title screen's drawing per pass of its loop, which the 2 ms pause must dwarf: one
// scroller frame through the font, and the logo's copy into the screen.
#include <benchmark/benchmark.h>

#include "assets/texts.h"
#include "platform/host/machine/machine.h"
#include "platform/video.h"
#include "text/font.h"
#include "text/scroller.h"
#include "title/picture.h"

static void ScrollerFrameDrawing(benchmark::State& state)
{
    host::ResetMachine();
    BiosSetVideoMode(kVideoMode19);
    FontView font;
    FontViewCreate(&font, 1);
    Scroller scroller;
    ScrollerCreate(&scroller, RosterText, &font, 83);
    // The pause is not drawing: step the offset as ScrollerStep does and draw the frame only.
    for (auto _ : state) {
        if (--scroller.offset + scroller.pixelWidth <= 0) {
            scroller.offset = -1;
        }
        FontDrawString(&font, scroller.text, scroller.offset, scroller.row);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ScrollerFrameDrawing);

static void LogoDrawing(benchmark::State& state)
{
    host::ResetMachine();
    BiosSetVideoMode(kVideoMode19);
    PictureView view;
    PictureViewCreate(&view, 1);
    for (auto _ : state) {
        PictureViewDraw(&view, 61, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(LogoDrawing);
