// Mode 19 drawn straight into 4:2:0 planes: the picture that the sharp scaling draws in RGB,
// in BT.709's Y, U and V, and drawn again only where the display changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/host/recording/planar_picture.h"
#include "platform/host/recording/video_picture.h"

namespace {

// Saturated colours, so that a wrong weight or coefficient shows.
const uint8_t kPlanarColours[][3] = {{0, 0, 0},  {63, 0, 0},   {0, 63, 0},
                                     {0, 0, 63}, {63, 63, 63}, {40, 20, 5}};
// Must equal the number of rows in the table above: it bounds the loop that fills the DAC and
// wraps the pixel values, so the display shows only colours 0 to 5.
constexpr int kPlanarColourCount = 6;

// Each display row unlike the rows beside it, and stripes across.
host::DisplaySnapshot StripedDisplay()
{
    host::DisplaySnapshot display;
    display.videoMode = 0x13;
    for (int index = 0; index < kPlanarColourCount; ++index)
        for (int part = 0; part < 3; ++part)
            display.dac[index][part] = kPlanarColours[index][part];
    // Stripes are five pixels wide and each row shifts the colours by three of six: at x = 0, row
    // 0 shows colour 0 and row 1 colour 3. A picture line blended from the wrong rows therefore
    // gets visibly wrong values.
    for (int y = 0; y < host::kGraphicsHeight; ++y)
        for (int x = 0; x < host::kGraphicsWidth; ++x)
            display.memory[y * host::kGraphicsWidth + x] =
                static_cast<uint8_t>((y * 3 + x / 5) % kPlanarColourCount);
    return display;
}

// Planes with rows a little longer than the picture's, as an encoder's are.
struct TestPlanes {
    std::vector<uint8_t> data[3];
    // Points into the buffers of data, so those must not be reallocated, and a copied TestPlanes
    // would still draw into the original's planes.
    host::VideoPlanes planes;
    int width = 0, height = 0;

    TestPlanes(int pictureWidth, int pictureHeight, uint8_t fill = 0)
        : width(pictureWidth), height(pictureHeight)
    {
        for (int plane = 0; plane < 3; ++plane) {
            // U and V have half the width and half the height of Y. The 24 spare bytes a row make
            // code that takes the width for the pitch go wrong.
            const int pitch = (plane == 0 ? width : width / 2) + 24;
            const int rows = plane == 0 ? height : height / 2;
            data[plane].assign(static_cast<size_t>(pitch * rows), fill);
            planes.rows[plane] = data[plane].data();
            planes.pitch[plane] = pitch;
        }
    }
    int Width(int plane) const { return plane == 0 ? width : width / 2; }
    int Height(int plane) const { return plane == 0 ? height : height / 2; }
    uint8_t At(int plane, int x, int y) const
    {
        return data[plane][static_cast<size_t>(y * planes.pitch[plane] + x)];
    }
    void Fill(uint8_t value)
    {
        // Overwrites the spare bytes as well, which does no harm because the checks below read
        // only the picture's width.
        for (std::vector<uint8_t>& plane : data)
            std::fill(plane.begin(), plane.end(), value);
    }
    // The rows of a plane in which some pixel is not value.
    int RowsNotAll(int plane, uint8_t value) const
    {
        // Reading a row stops at its first differing pixel, and the row then adds one to the
        // count, however many pixels differ.
        int rows = 0;
        for (int y = 0; y < Height(plane); ++y) {
            bool other = false;
            for (int x = 0; x < Width(plane) && !other; ++x)
                other = At(plane, x, y) != value;
            rows += other;
        }
        return rows;
    }
    bool SamePictureAs(const TestPlanes& other) const
    {
        // Compares pixels only and leaves out the spare bytes at the row ends. Both sides must
        // have the same size, since the loops take theirs from this one.
        for (int plane = 0; plane < 3; ++plane)
            for (int y = 0; y < Height(plane); ++y)
                for (int x = 0; x < Width(plane); ++x)
                    if (At(plane, x, y) != other.At(plane, x, y))
                        return false;
        return true;
    }
};

// Y, U and V of a pixel 0xAARRGGBB, unrounded.
void ReferenceYuv(uint32_t pixel, double (&yuv)[3])
{
    const double r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
    // The weights add up to 1, so a grey has luma equal to its parts and both colour differences
    // are zero, which gives U = V = 128. White comes to Y = 16 + 219 = 235.
    const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    yuv[0] = 16 + luma * 219 / 255;
    // 1.8556 is 2 * (1 - 0.0722), which brings the difference into -127.5 to 127.5. Pure blue
    // reaches the top end: 128 + 112 = 240. The divisor for V comes from red's weight in the same
    // way.
    yuv[1] = 128 + (b - luma) / 1.8556 * 224 / 255;
    yuv[2] = 128 + (r - luma) / 1.5748 * 224 / 255;
}

host::PlanarPicture PlanarPictureAt(int scale)
{
    host::PlanarPicture picture;
    // Sized but not drawn yet, so the first draw with it covers the whole picture.
    host::SizePlanarPicture(picture, host::VideoSizeAt(scale));
    return picture;
}

TEST(PlanarPictureTest, IsTheSharpPictureInYuv)
{
    for (int scale : {2, 4, 6}) {
        SCOPED_TRACE(scale);
        const host::DisplaySnapshot display = StripedDisplay();
        const host::VideoSettings size = host::VideoSizeAt(scale);
        host::Presentation frame;
        // The reference goes the long way, from snapshot to presentation to RGB pixels, while the
        // planar picture is drawn from the same snapshot directly.
        host::PresentSnapshot(display, frame);
        host::VideoPicture rgb;
        host::SizeVideoPicture(rgb, size);
        host::DrawVideoPicture(rgb, frame);

        host::PlanarPicture picture = PlanarPictureAt(scale);
        TestPlanes planes(size.width, size.height);
        host::DrawPlanarPicture(picture, display, planes.planes);

        // The largest error over all three planes, so one limit at the end holds for Y, U and V
        // alike.
        int worst = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                double yuv[3];
                ReferenceYuv(rgb.pixels[static_cast<size_t>(y * size.width + x)], yuv);
                worst = std::max(
                    worst, std::abs(planes.At(0, x, y) - static_cast<int>(std::lround(yuv[0]))));
            }
        // Each block's colour: the mean of its four pixels.
        for (int y = 0; y < size.height / 2; ++y)
            for (int x = 0; x < size.width / 2; ++x)
                for (int plane = 1; plane < 3; ++plane) {
                    // The mean is taken over unrounded values and rounded once, so the reference
                    // adds no rounding error of its own for each pixel.
                    double sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            double yuv[3];
                            ReferenceYuv(rgb.pixels[static_cast<size_t>((2 * y + dy) * size.width +
                                                                        2 * x + dx)],
                                         yuv);
                            sum += yuv[plane];
                        }
                    worst = std::max(worst, std::abs(planes.At(plane, x, y) -
                                                     static_cast<int>(std::lround(sum / 4))));
                }
        // Rounded once in each step where the RGB picture is rounded once in all.
        EXPECT_LE(worst, 2);
    }
}

TEST(PlanarPictureTest, DrawsAgainOnlyWhatChanged)
{
    constexpr int kScale = 4;
    struct Case {
        const char* name;
        void (*change)(host::DisplaySnapshot&);
        // The lower limit catches a change that is missed, the upper one a redraw of too much. If
        // 200 display rows spread evenly over 960 lines, row 57 covers 273.6 to 278.4 and touches
        // six lines, within the limit of eight.
        int fewestRows, mostRows; // of the Y plane drawn again
    };
    // Each pixel change must really alter the display: the pixel at row 57, column 100 holds (171
    // + 20) % 6 = 5 before it becomes 4. Colour 200 is out of reach of the stripes, so no line may
    // be drawn for it.
    const Case cases[] = {
        {"nothing", [](host::DisplaySnapshot&) {}, 0, 0},
        {"a row's pixels", [](host::DisplaySnapshot& d) { d.memory[57 * 320 + 100] = 4; }, 1,
         2 * kScale},
        {"the last row", [](host::DisplaySnapshot& d) { d.memory[199 * 320] ^= 1; }, 1, 2 * kScale},
        {"the first row", [](host::DisplaySnapshot& d) { d.memory[319] ^= 1; }, 1, 2 * kScale},
        {"a colour", [](host::DisplaySnapshot& d) { d.dac[5][0] = 10; }, 960, 960},
        {"a colour no pixel shows", [](host::DisplaySnapshot& d) { d.dac[200][1] = 30; }, 0, 0},
    };
    const host::VideoSettings size = host::VideoSizeAt(kScale);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const host::DisplaySnapshot before = StripedDisplay();
        host::DisplaySnapshot after = before;
        c.change(after);

        // Over the picture before, the same planes as the picture after drawn whole.
        host::PlanarPicture picture = PlanarPictureAt(kScale);
        TestPlanes planes(size.width, size.height);
        host::DrawPlanarPicture(picture, before, planes.planes);
        // Draws into the planes that still hold the earlier picture, so a changed row left out
        // here would differ from the whole drawing below.
        host::DrawPlanarPicture(picture, after, planes.planes);
        host::PlanarPicture fresh = PlanarPictureAt(kScale);
        TestPlanes whole(size.width, size.height);
        host::DrawPlanarPicture(fresh, after, whole.planes);
        EXPECT_TRUE(planes.SamePictureAs(whole));

        // And no more than that is drawn.
        host::PlanarPicture counted = PlanarPictureAt(kScale);
        TestPlanes marked(size.width, size.height);
        host::DrawPlanarPicture(counted, before, marked.planes);
        // The picture still takes the planes to hold the display before, so rows it considers
        // unchanged keep the mark. A drawn row cannot pass for a marked one, because its stripes
        // have several colours.
        marked.Fill(0x5A);
        host::DrawPlanarPicture(counted, after, marked.planes);
        const int rows = marked.RowsNotAll(0, 0x5A);
        EXPECT_GE(rows, c.fewestRows);
        EXPECT_LE(rows, c.mostRows);
        // A colour row spans two Y rows, and a run that starts on an odd row touches one more: Y
        // rows 273 to 278 reach colour rows 136 to 139, four, and the limit is (6 + 1) / 2 + 1 =
        // 4.
        EXPECT_LE(marked.RowsNotAll(1, 0x5A), (rows + 1) / 2 + 1);
    }
}

TEST(PlanarPictureTest, AForgottenPictureIsDrawnWhole)
{
    const host::VideoSettings size = host::VideoSizeAt(2);
    host::PlanarPicture picture = PlanarPictureAt(2);
    TestPlanes planes(size.width, size.height);
    const host::DisplaySnapshot display = StripedDisplay();
    host::DrawPlanarPicture(picture, display, planes.planes);
    planes.Fill(0x5A);
    // The display has not changed, so without this call the next draw would leave the marked
    // planes as they are.
    host::ForgetPlanarPicture(picture);
    host::DrawPlanarPicture(picture, display, planes.planes);
    for (int plane = 0; plane < 3; ++plane)
        EXPECT_EQ(planes.RowsNotAll(plane, 0x5A), planes.Height(plane)) << plane;
}

} // namespace
