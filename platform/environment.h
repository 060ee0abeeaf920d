// The DOS environment. Used to read the sound card's settings.
#pragma once

// The value of a variable, read in place; null when it is not set.
const char* EnvironmentLookup(const char* name);
