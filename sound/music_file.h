// The music file loader: reads a "DSMF" form into a Song, hands each instrument's samples to
// the sound kit, and gives everything back again. The kit's device must be started before
// LoadSong and stay started until FreeSong has returned.
#pragma once
#include "platform/files.h"
#include "sound/music_records.h"
#include <stdint.h>

// Why the last load failed; 0 at program start, and left alone by a load that succeeds.
enum LoadErrorCode : uint16_t {
    kLoadOutOfMemory = 1,   // the song, an instrument, a sample buffer or a pattern block
    kLoadSampleRefused = 2, // KitUploadSample failed
    kLoadCannotOpen = 3,    // the file cannot be opened
    kLoadNotDsmf = 4,       // the file does not start with a RIFF form of type "DSMF"
    kLoadReadFailed = 5,    // a seek or read failed or came up short, or a sample is too large
};
extern uint16_t LoadError;

// The form that starts at offset bytes into the file at path, as a Song; null with LoadError
// set when the load failed, in which case nothing stays allocated and no sample with the kit.
Song* LoadSong(const char* path, uint32_t offset);

// Releases the song, its instruments (their samples handed back to the kit first) and its
// patterns. Null does nothing.
void FreeSong(Song* song);

// One INST payload from the file's current position, its samples uploaded to the kit; null
// with LoadError set on failure, with nothing left allocated.
Instrument* LoadInstrument(PlatformFile* file);

// One PATT payload from the file's current position; null with LoadError set on failure.
Pattern* LoadPattern(PlatformFile* file);

// Each releases one record and what it owns; null does nothing.
void FreeInstrument(Instrument* instrument);
void FreePattern(Pattern* pattern);
