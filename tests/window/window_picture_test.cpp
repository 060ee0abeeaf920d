// Drawing the presented frame into a window's surface. SDL's dummy video driver gives the
// window a surface in memory, so these run without a display.
#include "platform/host/window/window_picture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

constexpr uint32_t kBlack = 0xFF000000u;

host::Presentation Filled(int width, int height, uint32_t colour)
{
    host::Presentation frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), colour);
    return frame;
}

void PaintRow(host::Presentation& frame, int row, uint32_t colour)
{
    for (int x = 0; x < frame.width; ++x) {
        frame.pixels[static_cast<size_t>(row * frame.width + x)] = colour;
    }
}

class WindowPictureTest : public testing::Test {
  protected:
    void SetUp() override
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("test", 0, 0, 1000, 720, 0);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        // The rows that the tests count are those that nearest gives; the sharp ones say so.
        picture_.scaling = PictureScaling::kNearest;
    }
    void TearDown() override
    {
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // Draws the frame in which these rows changed since the frame drawn before.
    bool Draw(const host::Presentation& frame, std::initializer_list<int> changed = {},
              bool whole = false)
    {
        std::vector<uint8_t> changedRows(static_cast<size_t>(frame.height), 0);
        for (const int row : changed) {
            changedRows[static_cast<size_t>(row)] = 1;
        }
        return DrawWindowPicture(picture_, window_, frame, changedRows, whole);
    }

    // The surface's pixel at (x, y) as 0xAARRGGBB.
    uint32_t Pixel(int x, int y) const
    {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        uint32_t pixel = 0;
        SDL_ConvertPixels(1, 1, surface->format->format,
                          static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch +
                              x * surface->format->BytesPerPixel,
                          surface->pitch, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        return pixel;
    }

    SDL_Window* window_ = nullptr;
    WindowPicture picture_;
};

// 1000 x 720 holds 960 x 720: the picture starts 20 pixels in, with bars at both sides.
TEST_F(WindowPictureTest, DrawsTheWholeFrameLetterboxedAtFirst)
{
    host::Presentation frame = Filled(320, 200, 0xFFFF0000u);
    PaintRow(frame, 199, 0xFF00FF00u);

    ASSERT_TRUE(Draw(frame));
    ASSERT_EQ(picture_.bands.size(), 1u);
    EXPECT_EQ(picture_.bands[0].w, 1000);
    EXPECT_EQ(picture_.bands[0].h, 720);
    EXPECT_EQ(Pixel(19, 360), kBlack);
    EXPECT_EQ(Pixel(20, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(979, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(980, 360), kBlack);
    // 720 rows show 200, 3.6 each: the last one, by the rows' centres, gets 716 to 719.
    EXPECT_EQ(Pixel(500, 715), 0xFFFF0000u);
    EXPECT_EQ(Pixel(500, 716), 0xFF00FF00u);
    EXPECT_EQ(Pixel(500, 719), 0xFF00FF00u);
}

// A changed row is drawn as one band over exactly the window rows that show it; the rows
// around it are left as they were.
TEST_F(WindowPictureTest, DrawsOnlyTheRowsThatChanged)
{
    host::Presentation frame = Filled(320, 200, 0xFF000080u);
    ASSERT_TRUE(Draw(frame));
    PaintRow(frame, 100, 0xFFFFFFFFu);
    PaintRow(frame, 101, 0xFFFFFFFFu);

    ASSERT_TRUE(Draw(frame, {100, 101}));
    ASSERT_EQ(picture_.bands.size(), 1u);
    const SDL_Rect band = picture_.bands[0];
    EXPECT_EQ(band.x, 20);
    EXPECT_EQ(band.w, 960);
    // Frame rows 100 and 101 cover window rows 360 to 366 (3.6 rows each, by their centres).
    EXPECT_EQ(band.y, 360);
    EXPECT_EQ(band.h, 7);
    EXPECT_EQ(Pixel(500, 359), 0xFF000080u);
    EXPECT_EQ(Pixel(500, 360), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(500, 366), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(500, 367), 0xFF000080u);
}

TEST_F(WindowPictureTest, TwoBandsForTwoChangesApart)
{
    host::Presentation frame = Filled(320, 200, 0xFF000080u);
    ASSERT_TRUE(Draw(frame));
    PaintRow(frame, 0, 0xFFFFFFFFu);
    PaintRow(frame, 150, 0xFFFFFFFFu);

    ASSERT_TRUE(Draw(frame, {0, 150}));
    ASSERT_EQ(picture_.bands.size(), 2u);
    EXPECT_EQ(picture_.bands[0].y, 0);
    EXPECT_EQ(picture_.bands[1].y, 540);
}

TEST_F(WindowPictureTest, AFrameWithoutChangesDrawsNothingUnlessAskedForWhole)
{
    const host::Presentation frame = Filled(320, 200, 0xFF123456u);
    ASSERT_TRUE(Draw(frame));

    EXPECT_FALSE(Draw(frame));
    EXPECT_TRUE(picture_.bands.empty());
    EXPECT_TRUE(Draw(frame, {}, true));
    EXPECT_EQ(picture_.bands.size(), 1u);
}

// A switch to the text screen's 640 x 400 lays the picture out anew and draws all of it.
TEST_F(WindowPictureTest, AModeChangeDrawsTheWholeNewFrame)
{
    ASSERT_TRUE(Draw(Filled(320, 200, 0xFFFF0000u)));
    host::Presentation text = Filled(640, 400, 0xFFAAAAAAu);
    PaintRow(text, 399, 0xFF0000AAu);

    ASSERT_TRUE(Draw(text));
    ASSERT_EQ(picture_.bands.size(), 1u);
    EXPECT_EQ(picture_.bands[0].h, 720);
    EXPECT_EQ(Pixel(20, 0), 0xFFAAAAAAu);
    EXPECT_EQ(Pixel(500, 719), 0xFF0000AAu);
    EXPECT_EQ(Pixel(19, 0), kBlack);
}

// A window resized after a frame gets the picture placed for its new size.
TEST_F(WindowPictureTest, AResizedWindowGetsTheWholePictureAgain)
{
    const host::Presentation frame = Filled(320, 200, 0xFFFF0000u);
    ASSERT_TRUE(Draw(frame));
    SDL_SetWindowSize(window_, 640, 600);

    ASSERT_TRUE(Draw(frame));
    // 640 x 480 in 640 x 600: bars of 60 rows above and below.
    EXPECT_EQ(Pixel(320, 59), kBlack);
    EXPECT_EQ(Pixel(320, 60), 0xFFFF0000u);
    EXPECT_EQ(Pixel(320, 539), 0xFFFF0000u);
    EXPECT_EQ(Pixel(320, 540), kBlack);
}

// Sharp scaling at 3.6 rows a frame row: the fourth window row straddles frame rows 0 and 1,
// its centre (3.5 window rows, 2.917 rows of the frame scaled by 3) 0.417 of the way from
// the one's last prescaled row to the other's first.
TEST_F(WindowPictureTest, SharpScalingBlendsTheRowThatStraddlesTwoFrameRows)
{
    picture_.scaling = PictureScaling::kSharp;
    host::Presentation frame = Filled(320, 200, 0xFF00FF00u);
    PaintRow(frame, 0, 0xFFFF0000u);

    ASSERT_TRUE(Draw(frame));
    EXPECT_EQ(Pixel(500, 2), 0xFFFF0000u);
    const uint32_t blended = Pixel(500, 3);
    const double next = 3.5 * 200 / 720 * 3 - 0.5 - 2;
    // Within 2 levels: the weight is kept in 256ths, and the blend rounds down.
    EXPECT_NEAR(blended >> 16 & 0xFF, 255 * (1 - next), 2);
    EXPECT_NEAR(blended >> 8 & 0xFF, 255 * next, 2);
    EXPECT_EQ(blended & 0xFF, 0u);
    EXPECT_EQ(Pixel(500, 4), 0xFF00FF00u);
    // 320 columns into 960 are a whole number: no blend across.
    EXPECT_EQ(Pixel(20, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(979, 0), 0xFFFF0000u);
}

// A changed frame row is drawn again wherever it shows, blended rows included: frame rows
// 100 and 101 show in window rows 360 to 366 and blend into 359 and 367.
TEST_F(WindowPictureTest, SharpScalingRedrawsTheRowsBlendingAChangedRow)
{
    picture_.scaling = PictureScaling::kSharp;
    host::Presentation frame = Filled(320, 200, 0xFF000080u);
    ASSERT_TRUE(Draw(frame));
    const uint32_t before = Pixel(500, 359);
    PaintRow(frame, 100, 0xFFFFFFFFu);
    PaintRow(frame, 101, 0xFFFFFFFFu);

    ASSERT_TRUE(Draw(frame, {100, 101}));
    ASSERT_EQ(picture_.bands.size(), 1u);
    EXPECT_EQ(picture_.bands[0].y, 359);
    EXPECT_EQ(picture_.bands[0].h, 9);
    EXPECT_NE(Pixel(500, 359), before);
    EXPECT_NE(Pixel(500, 367), 0xFF000080u);
    EXPECT_EQ(Pixel(500, 358), 0xFF000080u);
    EXPECT_EQ(Pixel(500, 368), 0xFF000080u);
}

} // namespace
