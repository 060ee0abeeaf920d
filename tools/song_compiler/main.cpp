// song_compiler SOURCE.txt OUT.dat: synthesises the song's instruments and writes the file.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/dsmf/dsmf_writer.h"
#include "tools/song_compiler/song_source.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: song_compiler SOURCE.txt OUT.dat\n");
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "song_compiler: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream source;
    source << input.rdbuf();
    DsmfSong song;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!CompileSong(source.str(), song, error) || !EncodeDsmf(song, bytes, error) ||
        !SaveBytes(argv[2], bytes, error)) {
        std::fprintf(stderr, "song_compiler: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
