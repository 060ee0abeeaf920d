#include "sound/sound_start.h"

#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>

#include "platform/environment.h"
#include "sound/music_file.h"
#include "sound/sound_kit.h"

enum { kBlasterMixingRate = 22050 };

// The entries of BLASTER that are read, and the base their numbers are written in. Every
// other letter's number is read in hexadecimal and dropped.
enum BlasterEntry { kBlasterPort, kBlasterIrq, kBlasterDma, kBlasterEntryCount };

struct BlasterLetter {
    char letter;
    int base;
    BlasterEntry entry;
};

static const BlasterLetter kBlasterLetters[] = {
    {'A', 16, kBlasterPort},
    {'I', 10, kBlasterIrq},
    {'D', 10, kBlasterDma},
};

// The number after a letter, converted as a 32-bit long converts it, so that every build
// reads the same BLASTER alike: a value past the range holds at its end, as strtol holds it.
static int32_t ReadBlasterNumber(const char* text, char** end, int base)
{
    long value = strtol(text, end, base);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

static const BlasterLetter* FindBlasterLetter(char c)
{
    for (const BlasterLetter& known : kBlasterLetters) {
        if (known.letter == toupper(static_cast<unsigned char>(c))) {
            return &known;
        }
    }
    return nullptr;
}

uint16_t ReadBlasterSettings(SoundCardSettings* settings)
{
    const char* text = EnvironmentLookup("BLASTER");
    if (text == nullptr) {
        return 0;
    }
    // -1 marks an entry not given; an entry whose low 16 bits are all ones counts as such.
    int16_t values[kBlasterEntryCount] = {-1, -1, -1};
    for (;;) {
        char c = *text++;
        if (c == '\0') {
            break;
        }
        if (c == ' ' || c == '\t') {
            continue;
        }
        const BlasterLetter* letter = FindBlasterLetter(c);
        char* end;
        int32_t value = ReadBlasterNumber(text, &end, letter != nullptr ? letter->base : 16);
        if (letter != nullptr) {
            values[letter->entry] = int16_t(uint16_t(value));
        }
        text = end;
    }
    for (int16_t value : values) {
        if (value == -1) {
            return 0;
        }
    }
    settings->kind = kCardSoundBlasterPro;
    settings->reserved = 0;
    settings->port = uint16_t(values[kBlasterPort]);
    settings->irq = uint8_t(values[kBlasterIrq]);
    settings->dma = uint8_t(values[kBlasterDma]);
    settings->mixingRate = kBlasterMixingRate;
    return 1;
}

Song* StartSound(uint16_t loadMusic)
{
    SoundCardSettings settings;
    if (ReadBlasterSettings(&settings) == 0 || KitStartDevice(&settings) != 0) {
        return nullptr;
    }
    Song* song = loadMusic != 0 ? LoadSong("zorv.dat", 0) : nullptr;
    // Nothing else would stop a device that has no song to play.
    if (song == nullptr) {
        KitStopDevice();
    }
    return song;
}
