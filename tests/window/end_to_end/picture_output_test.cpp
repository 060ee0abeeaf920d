// Each way the window's picture reaches the X server shows the picture that was drawn: the
// image shared with the server, the image in the process's own memory that a server without
// shared memory gets, and SDL's window surface; read back from the server itself, after a
// whole frame, a frame in which a band changed, and a resize. tests/window/CMakeLists.txt
// runs them again on a server that refuses the shared memory, and the surface's conversion
// on a 16-bit display.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/window/picture_output.h"
#include "platform/host/window/window_picture.h"
#include "platform/host/window/x11_output.h"
#include "tests/window/end_to_end/x_window_pixels.h"

namespace {

struct OutputCase {
    const char* name;
    std::function<std::unique_ptr<PictureOutput>(SDL_Window*)> open;
    // Whether it is an X11 output, and whether that shares memory with the server.
    bool x11, shares;
};

void PrintTo(const OutputCase& output, std::ostream* out)
{
    *out << output.name;
}

std::unique_ptr<PictureOutput> OpenX11(SDL_Window* window, X11Memory memory)
{
    return X11Output::Open(window, memory);
}

const OutputCase kOutputs[] = {
    {"SharedImage", [](SDL_Window* window) { return OpenX11(window, X11Memory::kShared); }, true,
     true},
    {"PrivateImage", [](SDL_Window* window) { return OpenX11(window, X11Memory::kPrivate); }, true,
     false},
    {"WindowSurface", OpenSurfaceOutput, false, false},
};

// A frame in which every pixel differs from its neighbours, so that a band put one row or
// column off shows; shifted by step.
host::Presentation Pattern(int step)
{
    host::Presentation frame;
    frame.width = 320;
    frame.height = 200;
    for (int i = 0; i < frame.width * frame.height; ++i) {
        frame.pixels.push_back(0xFF000000u | (static_cast<uint32_t>(i + step) * 2654435761u >> 8));
    }
    return frame;
}

class PictureOutputTest : public testing::TestWithParam<OutputCase> {
  protected:
    void SetUp() override
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("test", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                                   SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        output_ = GetParam().open(window_);
        ASSERT_NE(output_, nullptr);
        // On a server that refuses the segment the shared image gives way to the private.
        shares_ = GetParam().shares && std::getenv("ZORV_TEST_SHARED_MEMORY_REFUSED") == nullptr;
    }
    void TearDown() override
    {
        output_.reset();
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // Draws the frame, in which these rows changed, and shows it; answers the canvas.
    PictureCanvas Present(const host::Presentation& frame, const std::vector<uint8_t>& changed,
                          bool whole)
    {
        const std::optional<PictureCanvas> canvas = output_->Canvas();
        if (!canvas) {
            ADD_FAILURE() << "no canvas";
            return {};
        }
        EXPECT_TRUE(DrawWindowPicture(picture_, *canvas, frame, changed, whole));
        output_->Show(picture_.bands);
        return *canvas;
    }

    // Whether the server shows the canvas's pixels, from the memory the case names; read on
    // the output's own connection, where the reading comes after the putting.
    void ExpectShown(const PictureCanvas& canvas)
    {
        if (GetParam().x11) {
            EXPECT_EQ(static_cast<X11Output&>(*output_).SharesMemory(), shares_);
        }
        void* connection =
            GetParam().x11 ? static_cast<X11Output&>(*output_).Connection() : nullptr;
        const std::vector<uint32_t> shown =
            XWindowPixels(connection, window_, canvas.width, canvas.height);
        ASSERT_EQ(shown.size(), static_cast<size_t>(canvas.width) * canvas.height);
        int wrong = 0;
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                const uint32_t drawn =
                    canvas.pixels[static_cast<size_t>(y) * canvas.pitch + x] & 0xFFFFFF;
                const uint32_t seen = shown[static_cast<size_t>(y * canvas.width + x)];
                if (seen != drawn && wrong++ == 0) {
                    ADD_FAILURE() << "at " << x << ", " << y << ": " << std::hex << seen
                                  << " shown, " << drawn << " drawn";
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<PictureOutput> output_;
    bool shares_ = false;
    WindowPicture picture_;
};

// Pattern(0) with these rows taken from Pattern(step).
host::Presentation WithRows(host::Presentation frame, const std::vector<int>& rows, int step)
{
    const host::Presentation moved = Pattern(step);
    for (const int row : rows) {
        std::copy_n(moved.pixels.begin() + row * 320, 320, frame.pixels.begin() + row * 320);
    }
    return frame;
}

std::vector<uint8_t> Flags(const std::vector<int>& rows)
{
    std::vector<uint8_t> flags(200, 0);
    for (const int row : rows) {
        flags[static_cast<size_t>(row)] = 1;
    }
    return flags;
}

// Whether the canvas holds the frame as a fresh canvas would have it drawn whole.
void ExpectPictureOf(const PictureCanvas& canvas, const host::Presentation& frame)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(canvas.width) * canvas.height);
    const PictureCanvas reference{pixels.data(), canvas.width, canvas.height,
                                  static_cast<size_t>(canvas.width), true};
    WindowPicture picture;
    DrawWindowPicture(picture, reference, frame, Flags({}), true);
    int wrong = 0;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            wrong += canvas.pixels[static_cast<size_t>(y) * canvas.pitch + x] !=
                     pixels[static_cast<size_t>(y) * canvas.width + x];
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels unlike the frame's";
}

TEST_P(PictureOutputTest, ShowsWhatWasDrawn)
{
    const PictureCanvas first = Present(Pattern(0), Flags({}), true);
    EXPECT_TRUE(first.fresh);
    EXPECT_EQ(first.width, 960);
    EXPECT_EQ(first.height, 720);

    // Rows 50 to 59 and 120 change: two bands. Shared images take turns, so the second frame
    // goes whole into a fresh one.
    const std::vector<int> band = {50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 120};
    const host::Presentation second = WithRows(Pattern(0), band, 7);
    const PictureCanvas secondCanvas = Present(second, Flags(band), false);
    EXPECT_EQ(secondCanvas.fresh, shares_);
    EXPECT_EQ(secondCanvas.pixels == first.pixels, !shares_);
    EXPECT_EQ(picture_.bands.size(), shares_ ? 1u : 2u);
    ExpectPictureOf(secondCanvas, second);
    ExpectShown(secondCanvas);

    // Only row 150 changes. The first frame's image, back in turn, also takes the rows it
    // missed while the other was drawn; an output of one canvas takes row 150 alone.
    const host::Presentation third = WithRows(second, {150}, 9);
    const PictureCanvas thirdCanvas = Present(third, Flags({150}), false);
    EXPECT_FALSE(thirdCanvas.fresh);
    EXPECT_EQ(thirdCanvas.pixels, first.pixels);
    EXPECT_EQ(picture_.bands.size(), shares_ ? 3u : 1u);
    ExpectPictureOf(thirdCanvas, third);
    ExpectShown(thirdCanvas);
}

TEST_P(PictureOutputTest, ShowsWhatWasDrawnAfterAResize)
{
    const std::vector<uint8_t> none(200, 0);
    Present(Pattern(0), none, true);
    SDL_SetWindowSize(window_, 640, 500);
    int width = 0;
    int height = 0;
    for (int tries = 0; tries < 100 && width != 640; ++tries) {
        SDL_PumpEvents();
        SDL_GetWindowSizeInPixels(window_, &width, &height);
        SDL_Delay(5);
    }
    ASSERT_EQ(width, 640);
    output_->WindowSized(width, height);

    const PictureCanvas resized = Present(Pattern(3), none, false);
    EXPECT_TRUE(resized.fresh);
    EXPECT_EQ(resized.width, 640);
    EXPECT_EQ(resized.height, 500);
    ExpectShown(resized);
}

// On a display whose pixels are 16 bits, as some X servers' are, the window's own output
// gives way to SDL's window surface, which converts the canvas into them. Only a 16-bit
// display runs it (tests/window/CMakeLists.txt).
TEST(PictureOutputOnSixteenBits, GivesWayToTheSurfaceWhichConvertsTheCanvas)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // As the window has it: SDL's surface in the display's pixels, not through a renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          320, 240, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    if (SDL_BITSPERPIXEL(SDL_GetWindowPixelFormat(window)) != 16) {
        SDL_DestroyWindow(window);
        SDL_Quit();
        GTEST_SKIP() << "not a 16-bit display";
    }
    EXPECT_EQ(X11Output::Open(window, X11Memory::kShared), nullptr);
    std::unique_ptr<PictureOutput> output = OpenPictureOutput(window);
    ASSERT_NE(output, nullptr);
    const std::optional<PictureCanvas> canvas = output->Canvas();
    ASSERT_TRUE(canvas);
    WindowPicture picture;
    EXPECT_TRUE(DrawWindowPicture(picture, *canvas, Pattern(0), Flags({}), true));
    output->Show(picture.bands);

    // SDL's surface waits for the server at each put: its connection reads what was put.
    const std::vector<uint32_t> shown = XWindowPixels(nullptr, window, 320, 240);
    ASSERT_EQ(shown.size(), 320u * 240u);
    int wrong = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const uint32_t drawn = canvas->pixels[static_cast<size_t>(y) * canvas->pitch + x];
            const uint32_t fiveSixFive =
                (drawn >> 19 & 0x1F) << 11 | (drawn >> 10 & 0x3F) << 5 | (drawn >> 3 & 0x1F);
            wrong += shown[static_cast<size_t>(y * 320 + x)] != fiveSixFive;
        }
    }
    EXPECT_EQ(wrong, 0);
    output.reset();
    SDL_DestroyWindow(window);
    SDL_Quit();
}

INSTANTIATE_TEST_SUITE_P(Outputs, PictureOutputTest, testing::ValuesIn(kOutputs),
                         [](const testing::TestParamInfo<OutputCase>& output) {
                             return std::string(output.param.name);
                         });

// The error codes that came to the process's Xlib handler.
std::vector<int> errorsCome;

int NoteError(Display*, XErrorEvent* error)
{
    errorsCome.push_back(error->error_code);
    return 0;
}

// A window that another client destroyed makes the puts fail: the error reaches the process's
// Xlib handler, which ends the program in the window, by the time the output hands out its
// next canvas, whichever way its connection is read. The handler is set before SDL starts,
// which puts back the one it found as it ends, and meets the window gone too.
TEST(PictureOutputErrors, AnErrorOnThePutsReachesXlibsHandler)
{
    for (const X11Memory memory : {X11Memory::kShared, X11Memory::kPrivate}) {
        SCOPED_TRACE(memory == X11Memory::kShared ? "shared" : "private");
        errorsCome.clear();
        const XErrorHandler before = XSetErrorHandler(NoteError);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_Window* window = SDL_CreateWindow("test", SDL_WINDOWPOS_CENTERED,
                                              SDL_WINDOWPOS_CENTERED, 320, 240, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        std::unique_ptr<X11Output> output = X11Output::Open(window, memory);
        ASSERT_NE(output, nullptr);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
        Display* other = XOpenDisplay(DisplayString(info.info.x11.display));
        ASSERT_NE(other, nullptr);
        XDestroyWindow(other, info.info.x11.window);
        XCloseDisplay(other);

        const std::optional<PictureCanvas> canvas = output->Canvas();
        ASSERT_TRUE(canvas);
        WindowPicture picture;
        EXPECT_TRUE(DrawWindowPicture(picture, *canvas, Pattern(0), Flags({}), true));
        output->Show(picture.bands);
        XSync(static_cast<Display*>(output->Connection()), False);
        output->Canvas();
        EXPECT_NE(std::find(errorsCome.begin(), errorsCome.end(), BadDrawable), errorsCome.end())
            << errorsCome.size() << " errors came, none of them BadDrawable";

        output.reset();
        SDL_DestroyWindow(window);
        SDL_Quit();
        XSetErrorHandler(before);
    }
}

} // namespace
