/*
 * Works out where a module's parts lie from its bytes alone. The four characters at byte 1080 are
 * tried first, and TagChannels turns them into a channel count. Only when they name none does the
 * search fall back on LooksLikeFifteenInstruments, which judges by content, so a file with a known
 * tag never reaches that looser test.
 */
#include "lib/module_conversion/module_layout.h"

#include <cstring>

#include "lib/dsmf/dsmf_song.h"

namespace {

constexpr size_t kTagAt = 1080;
constexpr int kMostChannels = 32; // the most that a tag of the family names

struct FixedTag {
    char tag[5];
    int channels;
    bool halves;
};

constexpr FixedTag kFixedTags[] = {{"M.K.", 4, false}, {"M!K!", 4, false}, {"FLT4", 4, false},
                                   {"FLT8", 8, true},  {"CD81", 8, false}, {"OCTA", 8, false}};

bool Digit(char c)
{
    return c >= '0' && c <= '9';
}

// The channels that the tag names, 0 for none: the fixed tags, "xCHN", "xxCH" and "TDZx".
int TagChannels(const char* tag, bool& halves)
{
    halves = false;
    for (const FixedTag& fixed : kFixedTags) {
        if (std::memcmp(tag, fixed.tag, 4) == 0) {
            halves = fixed.halves;
            return fixed.channels;
        }
    }
    // "6CHN" gives 6, while "0CHN" gives 0, which the caller takes for no tag.
    if (Digit(tag[0]) && std::memcmp(tag + 1, "CHN", 3) == 0)
        return tag[0] - '0';
    if (Digit(tag[0]) && Digit(tag[1]) && std::memcmp(tag + 2, "CH", 2) == 0) {
        const int channels = (tag[0] - '0') * 10 + (tag[1] - '0');
        // "16CH" gives 1 * 10 + 6 = 16. A number above 32 counts as no tag, so the search goes on
        // to the 15-instrument layout instead of failing here.
        return channels <= kMostChannels ? channels : 0;
    }
    if (std::memcmp(tag, "TDZ", 3) == 0 && tag[3] >= '1' && tag[3] <= '3')
        return tag[3] - '0';
    return 0;
}

// The first trackers' files have no tag, so they are known by what they hold: a song length
// of 1 to 128, pattern numbers below 128, volumes of at most 64, finetunes of at most 15,
// and names of printable characters.
bool LooksLikeFifteenInstruments(const std::vector<uint8_t>& module, const ModuleLayout& layout)
{
    // The headers, the song length and the order table lie before the patterns, so this one test
    // keeps the reads below inside the file.
    if (module.size() < layout.patternDataAt)
        return false;
    // A name ends at its first zero byte, and what follows the zero is not looked at.
    const auto printable = [&](size_t at, size_t size) {
        for (size_t i = 0; i < size && module[at + i] != 0; ++i)
            if (module[at + i] < 0x20 || module[at + i] > 0x7E)
                return false;
        return true;
    };
    if (!printable(0, 20))
        return false;
    for (int sample = 0; sample < layout.sampleCount; ++sample) {
        const size_t at = kSampleHeadersAt + sample * kSampleHeaderSize;
        if (!printable(at, 22) || module[at + 24] > 15 || module[at + 25] > kDsmfMaxVolume)
            return false;
    }
    const int songLength = module[layout.songLengthAt];
    if (songLength < 1 || songLength > kDsmfMaxOrders)
        return false;
    for (int position = 0; position < kDsmfMaxOrders; ++position)
        if (module[layout.orderTableAt + position] >= kDsmfMaxPatterns)
            return false;
    return true;
}

} // namespace

bool FindModuleLayout(const std::vector<uint8_t>& module, ModuleLayout& layout, std::string& error)
{
    layout = ModuleLayout{};
    // The tag's four bytes end at 1084, where the patterns begin, so a file that long can be read
    // at kTagAt.
    if (module.size() >= layout.patternDataAt) {
        const char* tag = reinterpret_cast<const char*>(&module[kTagAt]);
        bool halves = false;
        const int channels = TagChannels(tag, halves);
        if (channels > kDsmfChannels) {
            error = "a module of " + std::to_string(channels) + " channels (tag " +
                    std::string(tag, 4) + "); a music file plays at most 16";
            return false;
        }
        if (channels > 0) {
            layout.channels = channels;
            layout.halves = halves;
            return true;
        }
    }
    // Fifteen headers of 30 bytes after the 20-byte name end at 470. The 128 order entries from
    // 472 end at 600, where the patterns follow at once as there is no tag. The channels stay at
    // the default 4.
    ModuleLayout fifteen;
    fifteen.sampleCount = 15;
    fifteen.songLengthAt = 470;
    fifteen.orderTableAt = 472;
    fifteen.patternDataAt = 600;
    if (LooksLikeFifteenInstruments(module, fifteen)) {
        layout = fifteen;
        return true;
    }
    if (module.size() < fifteen.patternDataAt) {
        error = "too short to be a module (" + std::to_string(module.size()) + " bytes)";
        return false;
    }
    error = "not a module of the MOD family: byte 1080 holds none of the tags M.K., M!K!, "
            "FLT4, FLT8, CD81, OCTA, xCHN, xxCH, TDZx, and the file is no 15-instrument module";
    return false;
}
