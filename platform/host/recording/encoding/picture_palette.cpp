/*
 * Reduces a picture to at most 256 colours in two passes over its pixels. The first counts each
 * colour's uses, and the commonest become the palette; the second writes the indices, through a
 * map that by then covers every colour in the picture.
 */
#include "platform/host/recording/encoding/picture_palette.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace host {

namespace {

// Squared distance over blue, green and red; alpha is left out. Differences of 3, 4 and 0 give 25.
int ColourDistance(uint32_t a, uint32_t b)
{
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference =
            static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        sum += difference * difference;
    }
    return sum;
}

// Needs at least one palette entry. On a tie the lower index stays, which is the commoner colour.
uint8_t NearestIndex(uint32_t colour, const uint32_t* palette, size_t count)
{
    size_t best = 0;
    for (size_t i = 1; i < count; ++i)
        if (ColourDistance(colour, palette[i]) < ColourDistance(colour, palette[best]))
            best = i;
    return static_cast<uint8_t>(best);
}

} // namespace

void PicturePalette(const uint32_t* pixels, int width, int height, uint8_t* indices, int pitch,
                    uint32_t* palette)
{
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::unordered_map<uint32_t, size_t> uses;
    for (size_t i = 0; i < count;) {
        // Runs of one colour, which the scaled picture is made of, are counted at once.
        size_t end = i + 1;
        // The pixels lie without gaps, so a run may go on into the next row.
        while (end < count && pixels[end] == pixels[i])
            ++end;
        uses[pixels[i]] += end - i;
        i = end;
    }
    std::vector<std::pair<size_t, uint32_t>> byUse;
    byUse.reserve(uses.size());
    for (const auto& [colour, used] : uses)
        byUse.emplace_back(used, colour);
    // The commonest first, and colours used alike in the order of their value, so that the
    // same picture always gets the same palette.
    std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    const size_t kept = std::min<size_t>(byUse.size(), 256);
    // Entries the picture doesn't need stay opaque black.
    std::fill_n(palette, 256, 0xFF000000u);
    std::unordered_map<uint32_t, uint8_t> indexOf;
    for (size_t i = 0; i < kept; ++i) {
        palette[i] = byUse[i].second;
        indexOf[byUse[i].second] = static_cast<uint8_t>(i);
    }
    for (size_t i = kept; i < byUse.size(); ++i)
        indexOf[byUse[i].second] = NearestIndex(byUse[i].second, palette, kept);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        uint8_t* out = indices + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        // Remembers the last lookup, so that a run costs one search in the map. Reading row[0]
        // needs a width of at least 1.
        uint32_t last = row[0];
        uint8_t lastIndex = indexOf[last];
        for (int x = 0; x < width; ++x) {
            if (row[x] != last) {
                last = row[x];
                lastIndex = indexOf[last];
            }
            out[x] = lastIndex;
        }
    }
}

} // namespace host
