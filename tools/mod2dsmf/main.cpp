// mod2dsmf IN.mod OUT.dat: converts a module of the MOD family into a music file.
#include <cstdio>

#include "lib/dsmf/dsmf_writer.h"
#include "lib/dsmf/file_bytes.h"
#include "lib/module_conversion/module_conversion.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mod2dsmf IN.mod OUT.dat\n");
        return 2;
    }
    std::vector<uint8_t> module;
    DsmfSong song;
    std::vector<uint8_t> bytes;
    std::string error;
    std::vector<std::string> notes;
    if (!LoadBytes(argv[1], module, error)) {
        std::fprintf(stderr, "mod2dsmf: %s\n", error.c_str());
        return 1;
    }
    if (!ConvertModule(module, song, error, notes) || !EncodeDsmf(song, bytes, error)) {
        std::fprintf(stderr, "mod2dsmf: %s: %s; nothing written\n", argv[1], error.c_str());
        return 1;
    }
    for (const std::string& note : notes)
        std::fprintf(stderr, "mod2dsmf: %s: %s\n", argv[1], note.c_str());
    if (!SaveBytes(argv[2], bytes, error)) {
        std::fprintf(stderr, "mod2dsmf: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
