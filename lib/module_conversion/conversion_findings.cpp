/*
 * Gathers the places where each kind of finding occurs and turns them into worded findings. A
 * kind's cells are kept as a set of numbers, so a cell that plays again adds nothing, and an empty
 * set means the kind did not occur. Count, Move and Drop change these sets while a conversion
 * decides its course; Findings then joins what is left with the table's texts, so it is to be
 * called last.
 */
#include "lib/module_conversion/conversion_findings.h"

namespace {

struct FindingText {
    const char* what;
    const char* outcome;
    bool faithful;
};

// In the order of Finding.
constexpr FindingText kFindingTexts[] = {
    {"E6x pattern loop", "unrolled into the order list", true},
    {"E6x pattern loop", "not played", false},
    {"EEx pattern delay", "written as rows", true},
    {"EEx pattern delay", "not played", false},
    {"EEx pattern delay under a slide, vibrato or tremolo",
     "each repeat of the row slides one tick less than in a tracker", false},
    {"900 sample offset", "written out as the channel's last offset", true},
    {"900 sample offset", "reached with two different last offsets; the first is written", false},
    {"E90 retrigger", "left out, as it retriggers nothing", true},
    {"Bxx jump past position 127", "written as B00, as a tracker goes back to position 0", true},
    {"E3x glissando", "not played", false},
    {"E4x vibrato waveform", "not played: the vibrato stays a sine", false},
    {"E7x tremolo waveform", "not played: the tremolo stays a sine", false},
    {"E9x retrigger", "retriggers once on tick x, where a tracker retriggers every x ticks", false},
    {"an instrument change without a note under a sounding sample",
     "the sounding sample goes on, where a tracker changes to the new one", false},
    {"a note with 3xx or 5xy and a new instrument",
     "the slide goes on with the sounding sample, where a tracker changes to the new one", false},
    {"a note with 5xy", "starts anew, where a tracker slides to it", false},
    {"speed and tempo set on the same row", "both taken, as ProTracker does", true},
    {"F00 speed 0", "not played: ProTracker stops the song there, zORV plays on", false},
    {"E0x filter", "not played", false},
    {"EFx invert loop", "not played", false},
    {"E8x", "not played", false},
};
// This compares the number of texts alone. A new kind needs its text at the same position in the
// table, or the findings after it take the wrong words.
static_assert(std::size(kFindingTexts) == static_cast<size_t>(Finding::kCount),
              "one text for each kind of finding");

// Gives cells different numbers as long as rows stay below 64 and channels below 32: position 2,
// row 3, channel 4 becomes (2 x 64 + 3) x 32 + 4 = 4196.
uint32_t CellKey(ModulePlace place)
{
    return static_cast<uint32_t>((place.position * 64 + place.row) * 32 + place.channel);
}

} // namespace

void FindingTally::Count(Finding kind, ModulePlace place)
{
    Tally& tally = tallies_[Index(kind)];
    // The first call sets the place, so it is the earliest one if calls come in playing order.
    if (tally.cells.empty())
        tally.first = place;
    tally.cells.insert(CellKey(place));
}

void FindingTally::Move(Finding from, Finding to)
{
    Tally& source = tallies_[Index(from)];
    Tally& target = tallies_[Index(to)];
    if (source.cells.empty())
        return;
    // Must be asked before the insert, which fills the set. A target that already has cells keeps
    // its own first place, and a cell in both sets counts once.
    if (target.cells.empty())
        target.first = source.first;
    target.cells.insert(source.cells.begin(), source.cells.end());
    source.cells.clear();
}

void FindingTally::Note(const std::string& text, bool faithful)
{
    // Sets no place and no count; ConversionSummary prints a finding with 0 places as its text
    // alone.
    ConversionFinding note;
    note.what = text;
    note.faithful = faithful;
    notes_.push_back(note);
}

std::vector<ConversionFinding> FindingTally::Findings() const
{
    std::vector<ConversionFinding> findings = notes_;
    for (size_t kind = 0; kind < std::size(kFindingTexts); ++kind) {
        const Tally& tally = tallies_[kind];
        // Dropped and moved kinds are passed over here, along with any explanation they were
        // given.
        if (tally.cells.empty())
            continue;
        ConversionFinding finding;
        finding.what = kFindingTexts[kind].what;
        finding.outcome = kFindingTexts[kind].outcome + tally.more;
        finding.places = static_cast<int>(tally.cells.size());
        finding.first = tally.first;
        finding.faithful = kFindingTexts[kind].faithful;
        findings.push_back(finding);
    }
    return findings;
}
