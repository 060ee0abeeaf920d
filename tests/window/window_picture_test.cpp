// Drawing the presented frame into a window's canvas, here memory of the test's own whose
// rows stand further apart than the canvas is wide, as an image's may.
#include "platform/host/window/window_picture.h"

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

// A colour the picture never draws, in the canvas before the first frame and in the pixels
// past each row's end.
constexpr uint32_t kUntouched = 0x12345678u;
constexpr size_t kRowPadding = 16;

class WindowPictureTest : public testing::Test {
  protected:
    void SetUp() override
    {
        Resize(1000, 720);
        // The rows that the tests count are those that nearest gives; the sharp ones say so.
        picture_.scaling = PictureScaling::kNearest;
    }

    // A fresh canvas of this size.
    void Resize(int width, int height)
    {
        canvas_.width = width;
        canvas_.height = height;
        canvas_.pitch = static_cast<size_t>(width) + kRowPadding;
        pixels_.assign(canvas_.pitch * static_cast<size_t>(height), kUntouched);
        canvas_.pixels = pixels_.data();
        canvas_.fresh = true;
    }

    // Draws the frame in which these rows changed since the frame drawn before.
    bool Draw(const host::Presentation& frame, std::initializer_list<int> changed = {},
              bool whole = false)
    {
        std::vector<uint8_t> changedRows(static_cast<size_t>(frame.height), 0);
        for (const int row : changed) {
            changedRows[static_cast<size_t>(row)] = 1;
        }
        const bool drawn = DrawWindowPicture(picture_, canvas_, frame, changedRows, whole);
        canvas_.fresh = false;
        return drawn;
    }

    uint32_t Pixel(int x, int y) const
    {
        return pixels_[static_cast<size_t>(y) * canvas_.pitch + static_cast<size_t>(x)];
    }

    std::vector<uint32_t> pixels_;
    PictureCanvas canvas_;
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
    EXPECT_EQ(Pixel(1000, 0), kUntouched);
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
    Resize(640, 600);

    ASSERT_TRUE(Draw(frame));
    // 640 x 480 in 640 x 600: bars of 60 rows above and below.
    EXPECT_EQ(Pixel(320, 59), kBlack);
    EXPECT_EQ(Pixel(320, 60), 0xFFFF0000u);
    EXPECT_EQ(Pixel(320, 539), 0xFFFF0000u);
    EXPECT_EQ(Pixel(320, 540), kBlack);
    EXPECT_EQ(Pixel(0, 0), kBlack);
    EXPECT_EQ(Pixel(639, 599), kBlack);
    EXPECT_EQ(Pixel(640, 300), kUntouched);
}

// New pixels of the same size (an image made anew) hold no picture: all of it is drawn,
// though no row of the frame changed.
TEST_F(WindowPictureTest, AFreshCanvasGetsTheWholePicture)
{
    const host::Presentation frame = Filled(320, 200, 0xFF00FF00u);
    ASSERT_TRUE(Draw(frame));
    Resize(1000, 720);

    ASSERT_TRUE(Draw(frame));
    ASSERT_EQ(picture_.bands.size(), 1u);
    EXPECT_EQ(picture_.bands[0].h, 720);
    EXPECT_EQ(Pixel(0, 0), kBlack);
    EXPECT_EQ(Pixel(500, 360), 0xFF00FF00u);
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

// Two canvases that take turns, as the images shared with the X server do: each gets, at
// its turn, the rows that changed while the other was drawn as well as this frame's.
TEST_F(WindowPictureTest, CanvasesTakingTurnsGetTheRowsTheyMissed)
{
    const uint32_t kFill = 0xFFFF0000u, kChange = 0xFF0000FFu;
    host::Presentation frame = Filled(320, 200, kFill);
    std::vector<uint32_t> otherPixels(pixels_.size(), kUntouched);
    PictureCanvas first = canvas_;
    PictureCanvas other = canvas_;
    other.pixels = otherPixels.data();
    const auto draw = [&](PictureCanvas& canvas, std::vector<uint8_t> changedRows) {
        DrawWindowPicture(picture_, canvas, frame, changedRows, false);
        canvas.fresh = false;
    };
    std::vector<uint8_t> none(200, 0);
    draw(first, none);
    draw(other, none);
    PaintRow(frame, 40, kChange);
    std::vector<uint8_t> row40 = none;
    row40[40] = 1;
    draw(first, row40);
    EXPECT_EQ(picture_.bands.size(), 1u);
    PaintRow(frame, 160, kChange);
    std::vector<uint8_t> row160 = none;
    row160[160] = 1;
    draw(other, row160); // row 160 now, and row 40 missed
    EXPECT_EQ(picture_.bands.size(), 2u);
    draw(first, none); // row 160 missed
    EXPECT_EQ(picture_.bands.size(), 1u);
    // Both canvases now hold the frame as drawn whole.
    std::vector<uint32_t> wholePixels(pixels_.size(), kUntouched);
    PictureCanvas whole = canvas_;
    whole.pixels = wholePixels.data();
    WindowPicture reference;
    reference.scaling = picture_.scaling;
    DrawWindowPicture(reference, whole, frame, none, true);
    EXPECT_EQ(pixels_, wholePixels);
    EXPECT_EQ(otherPixels, wholePixels);
}

} // namespace
