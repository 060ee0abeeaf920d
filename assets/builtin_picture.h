// The built-in logo: "zORV" with the palette of the whole title screen.
#pragma once
#include <stdint.h>

#include "title/picture.h"

enum {
    kBuiltInPictureHeaderBytes = sizeof(PictureHeader),
    kBuiltInPicturePaletteBytes = sizeof(DacColour) * kPaletteEntries,
    kBuiltInPictureWidth = kPictureWidth,
    kBuiltInPictureHeight = kPictureHeight,
    kBuiltInPictureBytes = sizeof(Picture),
};

extern const Picture kBuiltInPicture;

// The record's bytes as the program carries them, for checks of its layout.
inline const uint8_t* BuiltInPictureBytes()
{
    return reinterpret_cast<const uint8_t*>(&kBuiltInPicture);
}
