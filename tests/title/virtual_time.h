// The virtual PC's clock counts nanoseconds.
#pragma once
#include <cstdint>

inline constexpr uint64_t kMillisecond = 1'000'000;
