#include "platform/host/output/vga_cadence.h"

#include "platform/host/chips/nanoseconds.h"

namespace host {

uint64_t FrameStart(FrameRate rate, uint64_t frame)
{
    const unsigned __int128 scaled =
        static_cast<unsigned __int128>(frame) * rate.seconds * kNanosecondsPerSecond;
    return static_cast<uint64_t>((scaled + rate.frames - 1) / rate.frames);
}

uint64_t FramesBegunBefore(FrameRate rate, uint64_t nanoseconds)
{
    if (nanoseconds == 0)
        return 0;
    // Frame n begins before t when n * seconds * 1e9 / frames < t, that is when
    // n * seconds * 1e9 <= (t - 1) * frames, with the start rounded up to whole nanoseconds.
    const unsigned __int128 last =
        static_cast<unsigned __int128>(nanoseconds - 1) * rate.frames /
        (static_cast<unsigned __int128>(rate.seconds) * kNanosecondsPerSecond);
    return static_cast<uint64_t>(last) + 1;
}

} // namespace host
