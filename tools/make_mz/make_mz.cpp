// make_mz IMAGE OUT.EXE ENTRY STACK_TOP [EXTRA_BYTES]: puts an MZ header in front of a flat
// real-mode image. The numbers may be given in hexadecimal with 0x.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/make_mz/mz_header.h"

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: make_mz IMAGE OUT.EXE ENTRY STACK_TOP [EXTRA_BYTES]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make_mz: cannot read %s\n", argv[1]);
        return 1;
    }
    // The parentheses around the first argument keep this from being parsed as the declaration of
    // a function.
    const std::vector<char> image((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    // Base 0 lets the prefix choose: 0x100 and 256 are the same number, while a leading 0 means
    // octal.
    const unsigned long entry = std::strtoul(argv[3], nullptr, 0);
    const unsigned long stackTop = std::strtoul(argv[4], nullptr, 0);
    MzLayout layout{};
    layout.imageBytes = uint32_t(image.size());
    layout.entry = uint16_t(entry);
    layout.stackTop = uint16_t(stackTop);
    layout.extraBytes = argc == 6 ? uint32_t(std::strtoul(argv[5], nullptr, 0)) : 0;
    uint8_t header[kMzHeaderBytes];
    // The range is tested on the wide values, because the layout holds them already cut to 16
    // bits: 0x10100 would pass as 0x0100.
    if (entry > 0xFFFF || stackTop > 0xFFFF || !MakeMzHeader(layout, header)) {
        std::fprintf(stderr,
                     "make_mz: an image of %zu bytes with entry %s and stack top %s cannot be an "
                     "MZ program\n",
                     image.size(), argv[3], argv[4]);
        return 1;
    }
    // Opened after the header is made, so a refused layout leaves an existing output file as it
    // was.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(image.data(), std::streamsize(image.size()));
    // Flushing here brings out a write error, such as a full disk, while it can still be reported.
    if (!out.flush()) {
        std::fprintf(stderr, "make_mz: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
