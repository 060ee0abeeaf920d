// What the page makes of a file dropped onto it, in words a visitor understands: a music file
// as the program's own loader takes it, or a module as the converter makes it one.
#pragma once
#include <string>
#include <vector>

// Whether the program's loader takes the music file at path, on a machine of its own with a
// card: "" when it does, or else why not. Leaves the machine reset for the program's run.
std::string MusicFileRefusal(const char* path);

// Converts the module in the file `from` into a music file `to`: "" when it did, with the
// converter's account of the song in summary, or else why not.
std::string ModuleRefusal(const char* from, const char* to, std::vector<std::string>& summary);
