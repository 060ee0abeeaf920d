// The play position round the ring, where written frames go, what is silenced behind the
// card, and the underrun count.
#include <gtest/gtest.h>

#include "platform/dos/play_tracker.h"

namespace {

class PlayTrackerTest : public testing::Test {
  protected:
    void SetUp() override { PlayTrackerStart(&tracker, 1000); }
    PlayTracker tracker;
};

TEST_F(PlayTrackerTest, StartsAtTheRingsFirstFrame)
{
    tracker.underrunFrames = 5;
    tracker.fed = true;
    PlayTrackerStart(&tracker, 1000);
    EXPECT_EQ(tracker.ringFrames, 1000u);
    EXPECT_EQ(tracker.ringFrame, 0u);
    EXPECT_EQ(tracker.played, 0u);
    EXPECT_EQ(tracker.written, 0u);
    EXPECT_EQ(tracker.underrunFrames, 0u);
    EXPECT_FALSE(tracker.fed);
}

TEST_F(PlayTrackerTest, PlayedFramesAddUpRoundTheRing)
{
    const struct {
        uint16_t frame;
        uint32_t played;
        uint16_t spanFirst, spanCount;
    } steps[] = {
        {0, 0, 0, 0},                                                  // not moved
        {300, 300, 0, 300}, {999, 999, 300, 699}, {20, 1020, 999, 21}, // past the ring's end
        {20, 1020, 20, 0},  {19, 2019, 20, 999},                       // all but one frame of a lap
    };
    for (const auto& step : steps) {
        tracker.written = tracker.played + 999; // never behind, so no underruns to muddle it
        const RingSpan span = PlayTrackerAdvance(&tracker, step.frame);
        EXPECT_EQ(tracker.played, step.played) << "at " << step.frame;
        EXPECT_EQ(tracker.ringFrame, step.frame);
        EXPECT_EQ(span.first, step.spanFirst) << "at " << step.frame;
        EXPECT_EQ(span.count, step.spanCount) << "at " << step.frame;
    }
    EXPECT_EQ(tracker.underrunFrames, 0u);
}

TEST_F(PlayTrackerTest, WritesFollowOneAnotherRoundTheRing)
{
    RingWrite first = PlayTrackerWrite(&tracker, 600);
    EXPECT_EQ(first.dropped, 0u);
    EXPECT_EQ(first.span.first, 0u);
    EXPECT_EQ(first.span.count, 600u);
    PlayTrackerAdvance(&tracker, 500);
    RingWrite second = PlayTrackerWrite(&tracker, 600);
    EXPECT_EQ(second.span.first, 600u);
    EXPECT_EQ(second.span.count, 600u) << "runs past the end into the ring's start";
    PlayTrackerAdvance(&tracker, 100); // 1100 played
    RingWrite third = PlayTrackerWrite(&tracker, 50);
    EXPECT_EQ(third.span.first, 200u) << "frame 1200 of the song is ring frame 200";
    EXPECT_EQ(tracker.written, 1250u);
    EXPECT_EQ(tracker.underrunFrames, 0u);
}

// The card ran past the last frame written: those it played meanwhile are underruns, and
// frames written for them afterwards are dropped rather than played a lap late.
TEST_F(PlayTrackerTest, FramesPlayedBeforeTheyWereWrittenAreCountedAndDropped)
{
    PlayTrackerWrite(&tracker, 100);
    PlayTrackerAdvance(&tracker, 250);
    EXPECT_EQ(tracker.underrunFrames, 150u);
    PlayTrackerAdvance(&tracker, 300);
    EXPECT_EQ(tracker.underrunFrames, 200u) << "the same gap counted once";

    RingWrite late = PlayTrackerWrite(&tracker, 250); // frames 100 to 349
    EXPECT_EQ(late.dropped, 200u);
    EXPECT_EQ(late.span.first, 300u);
    EXPECT_EQ(late.span.count, 50u);
    PlayTrackerAdvance(&tracker, 340);
    EXPECT_EQ(tracker.underrunFrames, 200u) << "written in time";

    RingWrite wholly = PlayTrackerWrite(&tracker, 0);
    EXPECT_EQ(wholly.span.count, 0u);
    PlayTrackerAdvance(&tracker, 400); // 50 more than written
    RingWrite past = PlayTrackerWrite(&tracker, 30);
    EXPECT_EQ(past.dropped, 30u);
    EXPECT_EQ(past.span.count, 0u);
    EXPECT_EQ(tracker.underrunFrames, 250u);
    EXPECT_EQ(tracker.written, 380u);
}

// The card plays silence from its start until the first frame is written ahead of it: the
// writer lining up with the play position with frames wholly late is not yet feeding it.
TEST_F(PlayTrackerTest, NoUnderrunsBeforeTheFirstFrameWrittenInTime)
{
    PlayTrackerAdvance(&tracker, 400);
    RingWrite lineUp = PlayTrackerWrite(&tracker, 400);
    EXPECT_EQ(lineUp.dropped, 400u);
    PlayTrackerAdvance(&tracker, 500);
    EXPECT_EQ(tracker.underrunFrames, 0u);
    PlayTrackerWrite(&tracker, 101); // 100 late, one in time
    EXPECT_TRUE(tracker.fed);
    PlayTrackerAdvance(&tracker, 503);
    EXPECT_EQ(tracker.underrunFrames, 2u);
}

// The counters wrap at 2^32 hours into a run; their order still holds.
TEST_F(PlayTrackerTest, CountersWrap)
{
    tracker.played = 0xFFFFFF00u;
    tracker.written = 0xFFFFFF00u;
    PlayTrackerWrite(&tracker, 512);
    EXPECT_EQ(tracker.written, 0x100u);
    PlayTrackerAdvance(&tracker, 500);
    EXPECT_EQ(tracker.played, 0xF4u);
    EXPECT_EQ(tracker.underrunFrames, 0u);
    PlayTrackerAdvance(&tracker, 600);
    EXPECT_EQ(tracker.underrunFrames, 0x158u - 0x100u);
}

} // namespace
