/*
 * Counts the frames written against the frames played: the caller asks how many to mix, writes
 * them, then reports back, which may begin a rest.
 */
#include "sound/kit_pace.h"

void KitPaceStart(KitPace* pace, uint16_t lead)
{
    pace->lead = lead;
    pace->written = 0;
    pace->ranDry = false;
    pace->resting = false;
    pace->restUntil = 0;
}

uint32_t KitPaceFramesToMix(KitPace* pace, uint32_t played, uint32_t* passed)
{
    *passed = 0;
    pace->ranDry = false;
    if (pace->resting) {
        // The signed difference keeps the order right across a wrap: restUntil 5 against played
        // 0xFFFFFFFB still leaves 10 frames to rest.
        if (static_cast<int32_t>(pace->restUntil - played) > 0)
            return 0;
        pace->resting = false;
    }
    const int32_t behind = static_cast<int32_t>(played - pace->written);
    if (behind > 0) {
        *passed = static_cast<uint32_t>(behind);
        pace->written = played;
        pace->ranDry = true;
    }
    const int32_t owed = static_cast<int32_t>(played + pace->lead - pace->written);
    return owed > 0 ? static_cast<uint32_t>(owed) : 0;
}

void KitPaceMixed(KitPace* pace, uint32_t mixed, uint32_t playedBefore, uint32_t playedNow)
{
    pace->written += mixed;
    if (!pace->ranDry)
        return;
    pace->resting = true;
    // Mixing that lasted from 1000 to 1400 rests until 1800.
    pace->restUntil = playedNow + (playedNow - playedBefore);
}
