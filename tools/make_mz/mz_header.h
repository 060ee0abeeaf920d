// The header of a DOS MZ executable for a program without relocations, whose code, data and
// stack share the segment DOS loads it at: CS = SS = the load segment.
#pragma once
#include <stdint.h>

enum {
    kMzHeaderBytes = 32, // two paragraphs: the 28 bytes of fields, padded
    kMzPageBytes = 512,
    kMzParagraphBytes = 16,
};

struct MzLayout {
    uint32_t imageBytes; // what follows the header in the file
    uint32_t extraBytes; // memory the program needs beyond its image
    uint16_t entry;      // IP at the start, an offset into the image
    uint16_t stackTop;   // SP at the start
};

// Fills the header; false when the layout cannot be one (an image that does not fit in
// conventional memory, or an entry or stack top outside the image and its extra memory).
bool MakeMzHeader(const MzLayout& layout, uint8_t header[kMzHeaderBytes]);
