#include "tools/make_mz/mz_header.h"

#include <cstring>

namespace {

// Below 640 KB, with the PSP and DOS itself taking some of it.
constexpr uint32_t kLargestImage = 576 * 1024;

void PutWord(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value & 0xFF);
    at[1] = uint8_t(value >> 8);
}

uint32_t Paragraphs(uint32_t bytes)
{
    return (bytes + kMzParagraphBytes - 1) / kMzParagraphBytes;
}

} // namespace

bool MakeMzHeader(const MzLayout& layout, uint8_t header[kMzHeaderBytes])
{
    const uint32_t loaded = layout.imageBytes + layout.extraBytes;
    if (layout.imageBytes == 0 || loaded > kLargestImage || layout.entry >= layout.imageBytes ||
        layout.stackTop > loaded) {
        return false;
    }
    const uint32_t fileBytes = kMzHeaderBytes + layout.imageBytes;
    // A minimum and maximum of 0 would ask DOS to load the program at the top of memory.
    const uint32_t extraParagraphs =
        Paragraphs(layout.extraBytes) == 0 ? 1 : Paragraphs(layout.extraBytes);
    std::memset(header, 0, kMzHeaderBytes);
    header[0] = 'M';
    header[1] = 'Z';
    PutWord(header + 2, fileBytes % kMzPageBytes);
    PutWord(header + 4, (fileBytes + kMzPageBytes - 1) / kMzPageBytes);
    PutWord(header + 6, 0); // relocations
    PutWord(header + 8, kMzHeaderBytes / kMzParagraphBytes);
    // The maximum equals the minimum: DOS keeps the rest of memory free for the program's heap.
    PutWord(header + 10, extraParagraphs);
    PutWord(header + 12, extraParagraphs);
    PutWord(header + 14, 0); // SS, from the load segment
    PutWord(header + 16, layout.stackTop);
    PutWord(header + 18, 0); // checksum, which DOS does not check
    PutWord(header + 20, layout.entry);
    PutWord(header + 22, 0);  // CS, from the load segment
    PutWord(header + 24, 28); // where the (empty) relocation table would start
    return true;
}
