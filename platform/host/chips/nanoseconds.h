// The virtual PC's clocks, and the host's where it keeps real time, count nanoseconds.
#pragma once
#include <cstdint>

namespace host {

constexpr uint64_t kNanosecondsPerSecond = 1'000'000'000;

} // namespace host
