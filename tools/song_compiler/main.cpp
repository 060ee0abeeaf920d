// song_compiler SOURCE.txt OUT.dat: synthesises the song's instruments and writes the file.
#include <cstdio>

#include "lib/dsmf/dsmf_writer.h"
#include "lib/dsmf/file_bytes.h"
#include "tools/song_compiler/song_source.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: song_compiler SOURCE.txt OUT.dat\n");
        return 2;
    }
    std::vector<uint8_t> source;
    DsmfSong song;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!LoadBytes(argv[1], source, error)) {
        std::fprintf(stderr, "song_compiler: %s\n", error.c_str());
        return 1;
    }
    std::string_view text(reinterpret_cast<const char*>(source.data()), source.size());
    if (!CompileSong(text, song, error) || !EncodeDsmf(song, bytes, error)) {
        std::fprintf(stderr, "song_compiler: %s: %s; nothing written\n", argv[1], error.c_str());
        return 1;
    }
    if (!SaveBytes(argv[2], bytes, error)) {
        std::fprintf(stderr, "song_compiler: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
