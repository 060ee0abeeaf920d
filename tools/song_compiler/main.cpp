// song_compiler SOURCE.txt OUT.dat: synthesises the song's instruments and writes the file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/command_line/command_line.h"
#include "lib/dsmf/dsmf_writer.h"
#include "lib/dsmf/file_bytes.h"
#include "tools/song_compiler/song_source.h"

namespace {

constexpr const char* kUsage = "usage: song_compiler SOURCE.txt OUT.dat\n";

constexpr const char* kHelp =
    "usage: song_compiler SOURCE.txt OUT.dat\n"
    "Compiles a zORV song source (the song's settings, its instruments as synthesis recipes\n"
    "and its patterns as rows of tracker cells) into a music file. The same source always\n"
    "gives the same bytes.\n"
    "  --help  this text\n"
    "Exit status: 0 written, 1 not read, compiled or written, 2 wrong arguments.\n";

struct Options {
    bool help = false;
    std::vector<std::string> files;
};

constexpr CommandOption<Options> kOptions[] = {
    {"--help", nullptr,
     [](const char*, Options& o) {
         o.help = true;
         return true;
     }},
};

// Arguments that are not options collect in `options.files`. Asking for help waives the count of
// two, so `--help` works by itself.
bool ParseArguments(int argc, char** argv, Options& options, std::string& complaint)
{
    if (!ReadCommandLine(argc, argv, kOptions, options, options.files, complaint))
        return false;
    if (!options.help && options.files.size() != 2) {
        complaint = "a song source and an output file, please";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string complaint;
    // Wrong arguments are answered on stderr with status 2, whereas requested help goes to stdout
    // with status 0.
    if (!ParseArguments(argc, argv, options, complaint)) {
        std::fprintf(stderr, "song_compiler: %s\n%s", complaint.c_str(), kUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    // Both pointers refer to strings held by `options`, so its file list must not change from here
    // on.
    const char* in = options.files[0].c_str();
    const char* out = options.files[1].c_str();
    std::vector<uint8_t> source;
    DsmfSong song;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!LoadBytes(in, source, error)) {
        std::fprintf(stderr, "song_compiler: %s\n", error.c_str());
        return 1;
    }
    // The view borrows the bytes of `source` without copying them, so that vector must stay alive
    // and unchanged while the song is compiled.
    std::string_view text(reinterpret_cast<const char*>(source.data()), source.size());
    // Encoding starts only after compiling has succeeded, and both steps report through the same
    // `error`. Saving comes after both, so a bad source leaves an existing output file as it was.
    if (!CompileSong(text, song, error) || !EncodeDsmf(song, bytes, error)) {
        std::fprintf(stderr, "song_compiler: %s: %s; nothing written\n", in, error.c_str());
        return 1;
    }
    if (!SaveBytes(out, bytes, error)) {
        std::fprintf(stderr, "song_compiler: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
