// Mode 19's display drawn straight into the encoder's 4:2:0 planes, at an even scale, where
// each display pixel covers whole 2 x 2 blocks across: each palette index through a table of
// its colour in BT.709's Y, U and V (limited range), each display row repeated across and down
// as the sharp scaling lays it out, the rows that straddle two display rows blended in Y, U
// and V as the scaling blends them in RGB, and each block's colour the mean of its two rows.
// The planes keep the picture before, so only the rows whose display rows changed, in their
// indices or in their colours, are drawn again.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/host/output/picture_scaler.h"
#include "platform/host/recording/display_snapshot.h"
#include "platform/host/recording/video_file.h"

namespace host {

struct PlanarPicture {
    int width = 0, height = 0;
    int repeat = 0; // target columns for each display column
    AxisMap rows;   // for each target row, the display row it shows and the blend of the next
    // The display in Y, U and V (kGraphicsWidth a row), this frame's and the one the planes hold.
    std::vector<uint8_t> shown[3], held[3];
    bool planesHeld = false; // whether the planes hold the picture of held
    std::vector<uint8_t> displayRowChanged, targetRowChanged;
    std::vector<uint8_t> blendedRow; // a blended row at the display's width
};

void SizePlanarPicture(PlanarPicture& picture, const VideoSettings& size);

// Draws the snapshot of mode 19 into the planes, over the picture they hold.
void DrawPlanarPicture(PlanarPicture& picture, const DisplaySnapshot& snapshot,
                       const VideoPlanes& planes);

// The planes were drawn otherwise (text mode): the next picture is drawn whole.
void ForgetPlanarPicture(PlanarPicture& picture);

} // namespace host
