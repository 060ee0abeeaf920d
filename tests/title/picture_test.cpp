/*
 * Checks how a picture view is created, destroyed and drawn. A view filled with 1 shows the
 * built-in picture and borrows its pixels; one filled with 0 starts without pixels and frees those
 * it is later given. Block counts measured from the start of each test show who owns what. The
 * drawing tests compare the whole screen with the source pixels, so a write outside the picture
 * fails as well.
 */
#include "title/picture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "assets/builtin_picture.h"
#include "platform/host/machine/fault_controls.h"
#include "platform/host/machine/machine.h"
#include "platform/memory.h"
#include "platform/video.h"

namespace {

constexpr uint8_t kUntouched = 0xEE;
// The pixels follow a 128-byte header and a palette of 256 colours at 3 bytes each, so they start
// at byte 896.
const uint8_t* const kBuiltInPixels = BuiltInPictureBytes() + 128 + 768;

class PictureViewTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        host::ResetMachine();
        baseline_ = host::LiveBlocks();
        std::memset(FrameBuffer(), kUntouched, kScreenWidth * kScreenHeight);
    }
    uint32_t Allocated() const { return host::LiveBlocks() - baseline_; }
    uint32_t baseline_ = 0;
};

TEST_F(PictureViewTest, BuiltInViewCopiesHeaderAndPaletteAndBorrowsThePixels)
{
    PictureView* view = PictureViewCreate(nullptr, 1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Allocated(), 1u);
    EXPECT_NE(view->builtIn, 0);
    EXPECT_EQ(std::memcmp(&view->header, BuiltInPictureBytes(), 128), 0);
    EXPECT_EQ(std::memcmp(view->palette, BuiltInPictureBytes() + 128, 768), 0);
    EXPECT_EQ(view->pixels, kBuiltInPixels);
    EXPECT_EQ(view->header.xmax, 198);
    EXPECT_EQ(view->header.ymax, 78);
    PictureViewDestroy(view, 3);
    EXPECT_EQ(Allocated(), 0u) << "the record is freed, the built-in rows are not";
}

TEST_F(PictureViewTest, EmptyViewInAGivenRecordKeepsItsHeaderAndPalette)
{
    PictureView record;
    // Fields that the create call doesn't write keep this pattern. The checks below read it back
    // from the header and from the palette's last byte.
    std::memset(&record, 0x5A, sizeof(record));
    EXPECT_EQ(PictureViewCreate(&record, 0), &record);
    EXPECT_EQ(Allocated(), 0u);
    EXPECT_EQ(record.builtIn, 0);
    EXPECT_EQ(record.pixels, nullptr);
    EXPECT_EQ(record.header.xmax, 0x5A5A);
    EXPECT_EQ(record.palette[255].b, 0x5A);
    PictureViewDestroy(&record, 0);
    EXPECT_EQ(Allocated(), 0u);
}

TEST_F(PictureViewTest, DestroyFreesOwnedPixelsAndTheRecordOnlyOnBit0)
{
    // One way to make and destroy a view, with the number of blocks that must remain. In {0, true,
    // 0, 1} the record and its pixels make two blocks; the pixels go and the record stays, as bit
    // 0 of the flags is clear.
    struct Case {
        uint16_t fill;
        bool ownPixels;
        uint16_t flags;
        uint32_t leftAllocated;
    };
    const Case cases[] = {
        {1, false, 3, 0}, {1, false, 0, 1}, {1, false, 2, 1},
        {0, true, 3, 0},  {0, true, 0, 1},  {0, false, 1, 0},
    };
    for (const Case& c : cases) {
        PictureView* view = PictureViewCreate(nullptr, c.fill);
        ASSERT_NE(view, nullptr);
        if (c.ownPixels) {
            view->pixels = static_cast<const uint8_t*>(MemoryAllocate(16));
        }
        PictureViewDestroy(view, c.flags);
        EXPECT_EQ(Allocated(), c.leftAllocated)
            << "fill " << c.fill << ", own pixels " << c.ownPixels << ", flags " << c.flags;
        // Allocated() counts from SetUp, so a record left here would be added to the next case's
        // count. Its pixels are already gone, so only the record itself is released.
        if (c.leftAllocated != 0) {
            MemoryRelease(view);
        }
    }
    PictureViewDestroy(nullptr, 3);
}

TEST_F(PictureViewTest, FailedAllocationAnswersNull)
{
    host::FailAllocation(1);
    EXPECT_EQ(PictureViewCreate(nullptr, 1), nullptr);
    EXPECT_EQ(Allocated(), 0u);
}

TEST_F(PictureViewTest, BuiltInLogoAtItsPlaceTouchesOnlyColumns61To258OfRows0To77)
{
    PictureView view;
    PictureViewCreate(&view, 1);
    PictureViewDraw(&view, 61, 0);
    const uint8_t* screen = host::DisplayMemory();
    for (int row = 0; row < kScreenHeight; ++row) {
        for (int column = 0; column < kScreenWidth; ++column) {
            // The logo is 198 x 78, so from column 61 it ends at 61 + 198 - 1 = 258. Its rows are
            // packed without padding: the pixel at row 1, column 61 is number 198.
            const bool inside = row < 78 && column >= 61 && column <= 258;
            const uint8_t expected = inside ? kBuiltInPixels[row * 198 + column - 61] : kUntouched;
            ASSERT_EQ(screen[row * kScreenWidth + column], expected)
                << "row " << row << ", column " << column;
        }
    }
}

TEST_F(PictureViewTest, DrawStepsRowsByTheHeadersWidthAndHeight)
{
    const uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
    struct Case {
        int16_t xmax, ymax;
        int rowsDrawn;
    };
    // The same six bytes are read with two widths. The second row starts at pixel 3, value 4, when
    // the width is 3, but at pixel 2, value 3, when it is 2. A height of 0 must draw nothing.
    const Case cases[] = {{3, 2, 2}, {2, 3, 3}, {3, 0, 0}};
    for (const Case& c : cases) {
        std::memset(FrameBuffer(), kUntouched, kScreenWidth * kScreenHeight);
        PictureView view;
        PictureViewCreate(&view, 0);
        view.header.xmax = c.xmax;
        view.header.ymax = c.ymax;
        // The view isn't destroyed afterwards: filled with 0, it would release these pixels, and
        // this array didn't come from MemoryAllocate.
        view.pixels = pixels;
        PictureViewDraw(&view, 5, 7);
        const uint8_t* screen = host::DisplayMemory();
        for (int row = 0; row < kScreenHeight; ++row) {
            for (int column = 0; column < kScreenWidth; ++column) {
                const int r = row - 7;
                const int x = column - 5;
                const bool inside = r >= 0 && r < c.rowsDrawn && x >= 0 && x < c.xmax;
                const uint8_t expected = inside ? pixels[r * c.xmax + x] : kUntouched;
                ASSERT_EQ(screen[row * kScreenWidth + column], expected)
                    << c.xmax << " x " << c.ymax << ": row " << row << ", column " << column;
            }
        }
    }
}

} // namespace
