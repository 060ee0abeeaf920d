// The effect commands of the music file's cells, and the sub-commands of command E (the
// parameter's high nibble), as the player and the module converter both read them.
#pragma once
#include <stdint.h>

enum Command : uint8_t {
    kArpeggio = 0x0,
    kSlideUp = 0x1,
    kSlideDown = 0x2,
    kTonePortamento = 0x3,
    kVibrato = 0x4,
    kPortamentoVolumeSlide = 0x5,
    kVibratoVolumeSlide = 0x6,
    kTremolo = 0x7,
    kSetPan = 0x8,
    kSampleOffset = 0x9,
    kVolumeSlide = 0xA,
    kPositionJump = 0xB,
    kSetVolume = 0xC,
    kPatternBreak = 0xD,
    kExtended = 0xE,
    kSetSpeed = 0xF,
};

// The player acts on the fine slides, finetune, retrigger, note cut and note delay; a
// pattern loop and a pattern delay are the converter's to write out.
enum ExtendedCommand : uint8_t {
    kFineSlideUp = 0x1,
    kFineSlideDown = 0x2,
    kFinetune = 0x5,
    kPatternLoop = 0x6,
    kRetrigger = 0x9,
    kFineVolumeUp = 0xA,
    kFineVolumeDown = 0xB,
    kNoteCut = 0xC,
    kNoteDelay = 0xD,
    kPatternDelay = 0xE,
};
