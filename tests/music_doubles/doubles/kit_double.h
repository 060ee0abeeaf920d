// A sound kit that plays nothing: it answers as it is told, records its calls and keeps
// account of the samples handed to it.
#pragma once
#include <cstdint>
#include <set>

#include "sound/music_records.h"
#include "sound/sound_card_settings.h"

namespace doubles {

struct KitDouble {
    int16_t startAnswer = 0; // what KitStartDevice answers
    uint16_t memoryKind = 1; // what KitSampleMemoryKind answers while started
    int refusedUpload = 0;   // the upload with this number (1: the first) fails; 0: none
    bool started = false;
    int uploads = 0;
    std::set<const Instrument*> held; // instruments whose samples the kit holds
    SoundCardSettings settings{};     // as KitStartDevice last copied them
};

// Started fresh by ResetKit; with memory kind 2 the kit puts a handle of its own into `data`.
KitDouble& Kit();
void ResetKit();

} // namespace doubles
