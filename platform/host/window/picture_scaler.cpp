#include "platform/host/window/picture_scaler.h"

#include <algorithm>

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

void ScaleAcross(const AxisMap& columns, const uint32_t* __restrict source,
                 uint32_t* __restrict target)
{
    const size_t width = columns.source.size();
    if (columns.repeat != 0) {
        const size_t repeat = static_cast<size_t>(columns.repeat);
        for (size_t x = 0; x < width; x += repeat) {
            std::fill_n(target + x, repeat, source[x / repeat]);
        }
        return;
    }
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

// Source row sourceRow scaled across, from the rows kept or scaled now into a slot other
// than the one kept for the row in use (-1: none in use).
int ScaledSource(PictureScaler& scaler, const uint32_t* frame, int sourceRow, int slotInUse)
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
    ScaleAcross(scaler.columns, frame + static_cast<size_t>(sourceRow) * scaler.sourceWidth,
                row.pixels.data());
    return slot;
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
    for (PictureScaler::ScaledSourceRow& row : scaler.scaled) {
        row.pixels.resize(scaler.columns.source.size());
    }
    scaler.blended.resize(scaler.columns.source.size());
    BeginScaledFrame(scaler);
}

void BeginScaledFrame(PictureScaler& scaler)
{
    for (PictureScaler::ScaledSourceRow& row : scaler.scaled) {
        row.source = -1;
    }
}

const uint32_t* ScaledRow(PictureScaler& scaler, const uint32_t* frame, int y)
{
    const int source = scaler.rows.source[static_cast<size_t>(y)];
    const uint32_t weight = scaler.rows.blend[static_cast<size_t>(y)];
    const int firstSlot = ScaledSource(scaler, frame, source, -1);
    const uint32_t* first = scaler.scaled[firstSlot].pixels.data();
    if (weight == 0) {
        return first;
    }
    const uint32_t* next =
        scaler.scaled[ScaledSource(scaler, frame, source + 1, firstSlot)].pixels.data();
    BlendRows(first, next, weight, scaler.blended.data(), scaler.blended.size());
    return scaler.blended.data();
}
