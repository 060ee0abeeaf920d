// A 16-bit stereo PCM WAV file written a block at a time as the frames are rendered, so that
// a render of hours holds no more than one block in memory.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Fills frames with the next count interleaved stereo frames.
using FrameSource = std::function<void(int16_t* frames, uint32_t count)>;

// Writes frameCount frames from source to path at rate. On failure says why in error and
// removes the part written, when path names a plain file (never a device such as /dev/full).
bool WriteWavStream(const std::string& path, uint32_t frameCount, uint32_t rate,
                    const FrameSource& source, std::string& error);
