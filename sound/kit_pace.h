// How far a poll mixes ahead of the card. A poll mixes up to the lead ahead of the card's
// play position and never the frames the card has already played: after a stall, or on a
// machine too slow to mix the music as fast as it plays, the card runs dry and plays silence,
// and the song goes on from the frame where it stopped. A poll that found the card dry is
// followed by a rest as long as its own mixing took, so that a machine too slow for the music
// keeps at least half of its time for the main flow, and its keys are still read.
#pragma once
#include <stdint.h>

struct KitPace {
    uint16_t lead;    // frames mixed ahead of the play position
    uint32_t written; // frames handed to the card since it started; wraps like its position
    bool ranDry;      // the poll under way found the card past the frames written
    bool resting;     // no mixing until the card has played up to restUntil
    uint32_t restUntil;
};

void KitPaceStart(KitPace* pace, uint16_t lead);

// What a poll does with the card at this play position: none while resting; else the frames
// the card has passed unwritten (*passed, counted as written: the card played silence for
// them), and the answer, the frames to mix after them, at most the lead.
uint32_t KitPaceFramesToMix(KitPace* pace, uint32_t played, uint32_t* passed);

// The poll has written its frames: the play position before it mixed and now. After a poll
// that found the card dry, the next ones mix nothing until the card has played as long again.
void KitPaceMixed(KitPace* pace, uint32_t mixed, uint32_t playedBefore, uint32_t playedNow);
