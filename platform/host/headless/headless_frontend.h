// The headless frontend: no window and no sound device, in virtual time; a script of keys
// and pictures, a time limit and a capture of the sound.
#pragma once
#include <string>

#include "platform/host/frontends.h"

struct HeadlessOptions {
    std::string script; // empty: no script
    std::string wav;    // empty: no capture
    int seconds = 0;    // the run ends after this much virtual time, status 0; 0: no such end
    std::string video;  // empty: no recording
    int videoScale = 4; // the video at this many times 320 x 240 (1: 320 x 200)
};
int RunHeadless(const HeadlessOptions& options, ProgramEntry entry);
