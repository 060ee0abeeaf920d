// The settings that start the sound card, as read from BLASTER.
#pragma once
#include <stdint.h>

// The kinds of output device the kit knows.
enum SoundCardKind : uint8_t {
    kCardNone = 0, // music timed from the BIOS user tick
    kCardSoundBlaster = 1,
    kCardSoundBlaster2 = 2,
    kCardSoundBlasterPro = 3, // stereo
    kCardSoundBlaster16 = 4,
    kCardGravisUltraSound = 5,
};

#pragma pack(push, 1)
struct SoundCardSettings {
    uint8_t kind;        // SoundCardKind; above 5 counts as none
    uint8_t reserved;    // never read
    uint16_t port;       // base I/O port
    uint8_t irq;         // interrupt line
    uint8_t dma;         // DMA channel
    uint16_t mixingRate; // frames a second
};
#pragma pack(pop)

static_assert(sizeof(SoundCardSettings) == 8,
              "the settings' fields follow each other without gaps");
