// The environment is copied from the block the PSP names, which lies below the program, into
// the program's own memory at start-up, and looked up there.
#include "platform/environment.h"

#include "platform/dos/dos_start.h"
#include "platform/dos/real_mode.h"

namespace {

// DOSBox's environment takes a few hundred bytes; a longer one is cut at a whole string.
enum { kEnvironmentCapacity = 1024, kPspEnvironmentSegment = 0x2C };
char environment[kEnvironmentCapacity];

} // namespace

void StartEnvironment()
{
    const uint32_t psp = LinearOf(gPspSegment, 0);
    const uint16_t segment = uint16_t(PeekLinear(psp + kPspEnvironmentSegment) |
                                      PeekLinear(psp + kPspEnvironmentSegment + 1) << 8);
    const uint32_t block = LinearOf(segment, 0);
    // Strings one after another, each ending in NUL; an empty string ends the block.
    int stringStart = 0;
    for (int i = 0; i + 1 < kEnvironmentCapacity; ++i) {
        const char c = char(PeekLinear(block + uint32_t(i)));
        environment[i] = c;
        if (c != '\0') {
            continue;
        }
        if (i == stringStart) {
            return;
        }
        stringStart = i + 1;
    }
    environment[stringStart] = '\0';
}

const char* EnvironmentLookup(const char* name)
{
    for (const char* entry = environment; *entry != '\0';) {
        const char* n = name;
        const char* e = entry;
        while (*n != '\0' && *n == *e) {
            ++n;
            ++e;
        }
        if (*n == '\0' && *e == '=') {
            return e + 1;
        }
        while (*entry != '\0') {
            ++entry;
        }
        ++entry;
    }
    return nullptr;
}
