// The bookkeeping of a card playing round a DMA ring: how far it has played, where in the
// ring each frame written goes, and the frames it played before they were written (the
// underruns). A frame the card has passed is silenced in the ring, so that a lap the writer
// does not keep up with plays silence rather than the last lap again. Until a frame is first
// written ahead of the card, it plays the silence before the sound: no underrun.
#pragma once
#include <stdint.h>

struct PlayTracker {
    uint16_t ringFrames;
    uint16_t ringFrame;      // the frame of the ring the card plays next
    uint32_t played;         // frames played since the start; wraps at 2^32
    uint32_t written;        // frames written since the start; wraps the same way
    uint32_t underrunFrames; // frames played before they were written
    bool fed;                // a frame was written ahead of the card
};

// A run of frames in the ring from first on, wrapping past its end to its start.
struct RingSpan {
    uint16_t first;
    uint16_t count;
};

// The card at the ring's first frame, nothing played or written.
void PlayTrackerStart(PlayTracker* tracker, uint16_t ringFrames);

// The card plays ring frame `frame` next. The frames it passed since the last call count as
// played (so a call must come at least once a lap); the span they take, to be silenced.
RingSpan PlayTrackerAdvance(PlayTracker* tracker, uint16_t frame);

// frameCount frames follow those written before. Those the card has passed are dropped; the
// rest go into the ring from the span's first frame on.
struct RingWrite {
    uint16_t dropped; // from the front of the frames given
    RingSpan span;    // where the others go
};
RingWrite PlayTrackerWrite(PlayTracker* tracker, uint16_t frameCount);
