#include "platform/host/output/picture_scaler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void MapNearest(AxisMap& map, int targetCount, int sourceCount)
{
    for (int i = 0; i < targetCount; ++i) {
        map.source[static_cast<size_t>(i)] =
            static_cast<int>((2 * static_cast<int64_t>(i) + 1) * sourceCount / (2 * targetCount));
    }
}

// The target pixel's centre in the prescaled axis, less half a pixel, in 256ths: where
// linear scaling reads between two prescaled pixels.
void MapSharp(AxisMap& map, int targetCount, int sourceCount)
{
    const int64_t prescale = std::max(1, targetCount / sourceCount);
    const int64_t prescaled = prescale * sourceCount;
    for (int i = 0; i < targetCount; ++i) {
        const int64_t position = std::clamp<int64_t>(
            (2 * static_cast<int64_t>(i) + 1) * prescaled * 256 / (2 * targetCount) - 128, 0,
            (prescaled - 1) * 256);
        const int64_t left = position >> 8;
        const int64_t right = std::min(left + 1, prescaled - 1);
        map.source[static_cast<size_t>(i)] = static_cast<int>(left / prescale);
        // Within one source pixel's run of copies the two read alike: no blend.
        if (left / prescale != right / prescale) {
            map.blend[static_cast<size_t>(i)] = static_cast<uint8_t>(position & 255);
        }
    }
}

#if defined(__SSE2__)
// 16 bytes into the target: through the cache, or past it to memory.
struct CachedStores {
    static void Put(uint32_t* at, __m128i pixels)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), pixels);
    }
};
struct StreamedStores {
    static void Put(uint32_t* at, __m128i pixels)
    {
        _mm_stream_si128(reinterpret_cast<__m128i*>(at), pixels);
    }
};

// RepeatAcross's pixels 16 bytes at a time; answers how many source pixels it did.
template <typename Stores>
size_t RepeatInFours(const uint32_t* __restrict source, size_t count, size_t repeat,
                     uint32_t* __restrict target)
{
    size_t i = 0;
    if (repeat == 2 || repeat == 3) {
        for (; i + 4 <= count; i += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
            uint32_t* at = target + i * repeat;
            if (repeat == 2) {
                Stores::Put(at, _mm_unpacklo_epi32(four, four));
                Stores::Put(at + 4, _mm_unpackhi_epi32(four, four));
            } else {
                Stores::Put(at, _mm_shuffle_epi32(four, _MM_SHUFFLE(1, 0, 0, 0)));
                Stores::Put(at + 4, _mm_shuffle_epi32(four, _MM_SHUFFLE(2, 2, 1, 1)));
                Stores::Put(at + 8, _mm_shuffle_epi32(four, _MM_SHUFFLE(3, 3, 3, 2)));
            }
        }
    } else if (repeat >= 4) {
        for (; i < count; ++i) {
            const __m128i one = _mm_set1_epi32(static_cast<int>(source[i]));
            uint32_t* at = target + i * repeat;
            size_t copy = 0;
            for (; copy + 4 <= repeat; copy += 4) {
                Stores::Put(at + copy, one);
            }
            std::fill_n(at + copy, repeat - copy, source[i]);
        }
    }
    return i;
}
#endif

// Each of count source pixels repeat times over. The target is the window's image, which the
// X server reads next and has read last, on whatever core: a store a pixel there waits on the
// cache far more than 16 bytes at a time do, and where those fall on 16-byte boundaries they
// go past the cache to memory, rather than fetching each line of the image first only to
// overwrite it, and pushing out of the cache what the program's next frame reads.
void RepeatAcross(const uint32_t* __restrict source, size_t count, size_t repeat,
                  uint32_t* __restrict target)
{
    size_t i = 0;
#if defined(__SSE2__)
    const bool onBoundaries = reinterpret_cast<uintptr_t>(target) % 16 == 0 &&
                              (repeat == 2 || repeat == 3 || repeat % 4 == 0);
    i = onBoundaries ? RepeatInFours<StreamedStores>(source, count, repeat, target)
                     : RepeatInFours<CachedStores>(source, count, repeat, target);
#endif
    for (; i < count; ++i) {
        std::fill_n(target + i * repeat, repeat, source[i]);
    }
}

// A row across by the column map, where the scale is no whole number.
void ScaleAcross(const AxisMap& columns, const uint32_t* __restrict source,
                 uint32_t* __restrict target)
{
    const size_t width = columns.source.size();
    const int* from = columns.source.data();
    for (size_t x = 0; x < width; ++x) {
        target[x] = source[from[x]];
    }
    for (const int x : columns.blended) {
        const size_t at = static_cast<size_t>(x);
        target[at] = BlendPixels(source[from[at]], source[from[at] + 1], columns.blend[at]);
    }
}

// BlendPixels along two rows, a byte at a time: the same sums, in a form the compiler
// does 16 bytes at once.
void BlendRows(const uint32_t* first, const uint32_t* next, uint32_t weight, uint32_t* target,
               size_t width)
{
    const uint8_t* __restrict from = reinterpret_cast<const uint8_t*>(first);
    const uint8_t* __restrict to = reinterpret_cast<const uint8_t*>(next);
    uint8_t* __restrict out = reinterpret_cast<uint8_t*>(target);
    const uint16_t nextShare = static_cast<uint16_t>(weight);
    const uint16_t keep = static_cast<uint16_t>(256 - weight);
    for (size_t i = 0; i < width * sizeof(uint32_t); ++i) {
        out[i] =
            static_cast<uint8_t>(static_cast<uint16_t>(from[i] * keep + to[i] * nextShare) >> 8);
    }
}

// Where a source row is scaled across for the band [first, last): its first target row there
// that shows it unblended, or nowhere in the band (null).
uint32_t* HomeRow(const PictureScaler& scaler, int sourceRow, int first, int last, uint32_t* target,
                  size_t pitch)
{
    const AxisMap& rows = scaler.rows;
    const int y = std::max(scaler.firstExactRow[static_cast<size_t>(sourceRow)], first);
    const size_t at = static_cast<size_t>(y);
    if (scaler.firstExactRow[static_cast<size_t>(sourceRow)] < 0 || y >= last ||
        rows.source[at] != sourceRow || rows.blend[at] != 0) {
        return nullptr;
    }
    return target + at * pitch;
}

// The slot that holds source row sourceRow scaled across: one kept, or else one other than
// the slot in use (-1: none), now scaled into home, or into the slot's own row without one.
int ScaledSource(PictureScaler& scaler, const uint32_t* frame, int sourceRow, int slotInUse,
                 uint32_t* home)
{
    for (int slot = 0; slot < 2; ++slot) {
        if (scaler.scaled[slot].source == sourceRow) {
            return slot;
        }
    }
    // Rows are asked for from the top down: the one to give up is the one further up.
    int slot = scaler.scaled[0].source < scaler.scaled[1].source ? 0 : 1;
    if (slot == slotInUse) {
        slot = 1 - slot;
    }
    PictureScaler::ScaledSourceRow& row = scaler.scaled[slot];
    row.source = sourceRow;
    row.pixels = home != nullptr ? home : row.own.data();
    ScaleAcross(scaler.columns, frame + static_cast<size_t>(sourceRow) * scaler.sourceWidth,
                row.pixels);
    return slot;
}

// Where the scale across is a whole number each target row is drawn from the frame alone: its
// source row repeated across, or the two it blends blended first, a third of the sums at 3 x.
// No row of the target is read back, so its stores may go past the cache; they are done
// before the X server is told of them.
void DrawRowsRepeatedAcross(PictureScaler& scaler, const uint32_t* frame, int first, int last,
                            uint32_t* target, size_t pitch)
{
    const size_t sourceWidth = static_cast<size_t>(scaler.sourceWidth);
    const size_t repeat = static_cast<size_t>(scaler.columns.repeat);
    for (int y = first; y < last; ++y) {
        const size_t at = static_cast<size_t>(y);
        const uint32_t* pixels = frame + static_cast<size_t>(scaler.rows.source[at]) * sourceWidth;
        if (scaler.rows.blend[at] != 0) {
            BlendRows(pixels, pixels + sourceWidth, scaler.rows.blend[at],
                      scaler.blendedSource.data(), sourceWidth);
            pixels = scaler.blendedSource.data();
        }
        RepeatAcross(pixels, sourceWidth, repeat, target + at * pitch);
    }
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace

void MapAxis(AxisMap& map, PictureScaling scaling, int targetCount, int sourceCount)
{
    map.source.assign(static_cast<size_t>(std::max(0, targetCount)), 0);
    map.blend.assign(map.source.size(), 0);
    map.blended.clear();
    map.repeat = 0;
    if (targetCount <= 0 || sourceCount <= 0) {
        return;
    }
    switch (scaling) {
    case PictureScaling::kSharp:
        MapSharp(map, targetCount, sourceCount);
        break;
    case PictureScaling::kNearest:
        MapNearest(map, targetCount, sourceCount);
        break;
    }
    for (int i = 0; i < targetCount; ++i) {
        if (map.blend[static_cast<size_t>(i)] != 0) {
            map.blended.push_back(i);
        }
    }
    map.repeat =
        targetCount % sourceCount == 0 && map.blended.empty() ? targetCount / sourceCount : 0;
}

void LayOutScaler(PictureScaler& scaler, PictureScaling scaling, int targetWidth, int targetHeight,
                  int sourceWidth, int sourceHeight)
{
    MapAxis(scaler.columns, scaling, targetWidth, sourceWidth);
    MapAxis(scaler.rows, scaling, targetHeight, sourceHeight);
    scaler.sourceWidth = sourceWidth;
    scaler.firstExactRow.assign(static_cast<size_t>(std::max(0, sourceHeight)), -1);
    for (int y = sourceHeight > 0 ? targetHeight - 1 : -1; y >= 0; --y) {
        const size_t at = static_cast<size_t>(y);
        if (scaler.rows.blend[at] == 0) {
            scaler.firstExactRow[static_cast<size_t>(scaler.rows.source[at])] = y;
        }
    }
    for (PictureScaler::ScaledSourceRow& row : scaler.scaled) {
        row.own.resize(scaler.columns.source.size());
    }
    scaler.blendedSource.resize(static_cast<size_t>(std::max(0, sourceWidth)));
    BeginScaledFrame(scaler);
}

void BeginScaledFrame(PictureScaler& scaler)
{
    for (PictureScaler::ScaledSourceRow& row : scaler.scaled) {
        row.source = -1;
        row.pixels = nullptr;
    }
}

void DrawScaledRows(PictureScaler& scaler, const uint32_t* frame, int first, int last,
                    uint32_t* target, size_t pitch)
{
    if (scaler.columns.repeat != 0) {
        DrawRowsRepeatedAcross(scaler, frame, first, last, target, pitch);
        return;
    }
    const size_t width = scaler.columns.source.size();
    for (int y = first; y < last; ++y) {
        const size_t at = static_cast<size_t>(y);
        const int source = scaler.rows.source[at];
        const uint32_t weight = scaler.rows.blend[at];
        uint32_t* row = target + at * pitch;
        const int firstSlot = ScaledSource(scaler, frame, source, -1,
                                           HomeRow(scaler, source, first, last, target, pitch));
        const uint32_t* scaled = scaler.scaled[firstSlot].pixels;
        if (weight == 0) {
            if (scaled != row) {
                std::memcpy(row, scaled, width * sizeof(uint32_t));
            }
            continue;
        }
        const int nextSlot = ScaledSource(scaler, frame, source + 1, firstSlot,
                                          HomeRow(scaler, source + 1, first, last, target, pitch));
        BlendRows(scaled, scaler.scaled[nextSlot].pixels, weight, row, width);
    }
}
