// The two ways the virtual PC is presented. Each runs the program's entry on the machine
// and answers the process's exit status.
#pragma once
#include <string>

using ProgramEntry = int (*)();

struct HeadlessOptions {
    std::string script;  // empty: no script
    std::string wav;     // empty: no capture
    int seconds = 0;     // the run ends after this much virtual time, status 0; 0: no such end
};
int RunHeadless(const HeadlessOptions& options, ProgramEntry entry);

// How the window scales the display up: sharp blends the one target pixel that straddles
// two source pixels, after scaling by the largest whole number; nearest repeats pixels.
enum class PictureScaling { kSharp, kNearest };

struct WindowOptions {
    bool fullscreen = false;
    int scale = 0;  // window size in multiples of 320 x 240; 0: 960 x 720 or what fits
    PictureScaling scaling = PictureScaling::kSharp;
};
int RunWindow(const WindowOptions& options, ProgramEntry entry);
