// The calls that the doubles of the kit, the timer and the platform saw, in order.
#pragma once
#include <string>
#include <vector>

namespace doubles {

// "KitStopSong", "KitSetMusicVolume 255", "Delay 5", ... since the last clear.
std::vector<std::string>& CallLog();
void Record(std::string call);

} // namespace doubles
