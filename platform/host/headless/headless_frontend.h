// The headless frontend: no window and no sound device, in virtual time; a script of keys
// and pictures, a time limit and a capture of the sound.
#pragma once
#include <string>

#include "platform/host/frontends.h"

struct HeadlessOptions {
    std::string script; // empty: no script
    std::string wav;    // empty: no capture
    int seconds = 0;    // the run ends after this much virtual time, status 0; 0: no such end
};
int RunHeadless(const HeadlessOptions& options, ProgramEntry entry);
