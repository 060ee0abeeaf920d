// mod2dsmf [--strict] [--quiet] IN.mod OUT.dat: converts a module of the MOD family into a
// music file, and says on standard error how long the song plays and what did not carry over.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/command_line/command_line.h"
#include "lib/dsmf/dsmf_writer.h"
#include "lib/dsmf/file_bytes.h"
#include "lib/module_conversion/module_conversion.h"

namespace {

constexpr const char* kUsage = "usage: mod2dsmf [--strict] [--quiet] IN.mod OUT.dat\n";

constexpr const char* kHelp =
    "usage: mod2dsmf [--strict] [--quiet] IN.mod OUT.dat\n"
    "Converts a module of the MOD family (M.K., M!K!, FLT4, FLT8, CD81, OCTA, xCHN, xxCH and\n"
    "TDZx of up to 16 channels, or the 15-instrument layout without a tag) into a zORV music\n"
    "file. Afterwards it says on standard error how long the song plays in a tracker and in\n"
    "zORV, and what it changed or could not carry, with how often and where first.\n"
    "  --strict  write nothing when the file would not sound as the module does\n"
    "  --quiet   print only errors\n"
    "  --help    this text\n"
    "Exit status: 0 written, 1 not read, converted or written, 2 wrong arguments.\n";

// What the command line sets. The files keep their order, which main relies on: the module first,
// then the output.
struct Options {
    bool strict = false;
    bool quiet = false;
    bool help = false;
    std::vector<std::string> files;
};

// Each handler ignores its text argument and sets one flag in the Options it is handed.
constexpr CommandOption<Options> kOptions[] = {
    {"--strict", nullptr, [](const char*, Options& o) { return SetFlag(o.strict); }},
    {"--quiet", nullptr, [](const char*, Options& o) { return SetFlag(o.quiet); }},
    {"--help", nullptr, [](const char*, Options& o) { return SetFlag(o.help); }},
};

// False leaves the reason in complaint, which main prints above the usage line. The count of files
// is not checked with --help, so that the option works alone.
bool ParseArguments(int argc, char** argv, Options& options, std::string& complaint)
{
    if (!ReadCommandLine(argc, argv, kOptions, options, options.files, complaint))
        return false;
    if (!options.help && options.files.size() != 2) {
        complaint = "an input module and an output file, please";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string complaint;
    if (!ParseArguments(argc, argv, options, complaint)) {
        std::fprintf(stderr, "mod2dsmf: %s\n%s", complaint.c_str(), kUsage);
        return 2;
    }
    // Help that was asked for goes to standard output with status 0; the usage line after a wrong
    // argument goes to standard error with status 2.
    if (options.help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    const char* in = options.files[0].c_str();
    const char* out = options.files[1].c_str();
    std::vector<uint8_t> module;
    ModuleConversion conversion;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!LoadBytes(in, module, error)) {
        std::fprintf(stderr, "mod2dsmf: %s\n", error.c_str());
        return 1;
    }
    // The encoder runs only on a converted song, and the two share error, so the message comes
    // from whichever step failed. The result stays in memory: no output file has been touched yet.
    if (!ConvertModule(module, conversion, error) || !EncodeDsmf(conversion.song, bytes, error)) {
        std::fprintf(stderr, "mod2dsmf: %s: %s; nothing written\n", in, error.c_str());
        return 1;
    }
    // Printed before the strict test, so that a refusal comes after the list of what changed. With
    // --quiet the list is dropped, but the refusal below is still printed.
    if (!options.quiet)
        for (const std::string& line : ConversionSummary(conversion))
            std::fprintf(stderr, "mod2dsmf: %s: %s\n", in, line.c_str());
    // Without --strict an unfaithful conversion is still written and ends with status 0.
    if (options.strict && !ConversionFaithful(conversion)) {
        std::fprintf(stderr,
                     "mod2dsmf: %s: the music file would not sound as the module does; nothing "
                     "written (--strict)\n",
                     in);
        return 1;
    }
    // The one step that writes the output, after every check that can refuse the conversion, so an
    // earlier failure leaves an existing file alone.
    if (!SaveBytes(out, bytes, error)) {
        std::fprintf(stderr, "mod2dsmf: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
