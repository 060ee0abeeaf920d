// The built-in logo record: a 128-byte PCX-style header, the 768-byte palette of the whole
// title screen, then 78 uncompressed rows of 198 palette indices.
#pragma once
#include <stdint.h>

enum {
    kBuiltInPictureHeaderBytes = 128,
    kBuiltInPicturePaletteBytes = 768,
    kBuiltInPictureWidth = 198,
    kBuiltInPictureHeight = 78,
    kBuiltInPictureBytes = 128 + 768 + 198 * 78,  // 16,340
};

extern const uint8_t kBuiltInPicture[kBuiltInPictureBytes];
