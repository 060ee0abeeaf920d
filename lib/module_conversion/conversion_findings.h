// The tally of what a conversion changed and what the music file cannot carry, kind by
// kind, as the song plays.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "lib/module_conversion/module_conversion.h"

enum class Finding : uint8_t {
    kLoopUnrolled,
    kLoopNotPlayed,
    kDelayWritten,
    kDelayNotPlayed,
    kDelayUnderSlide,
    kOffsetReused,
    kOffsetReusedTwoWays,
    kRetriggerWithoutTicks,
    kJumpPastTheOrderList,
    kGlissando,
    kVibratoWaveform,
    kTremoloWaveform,
    kRetriggerTimed,
    kInstrumentWithoutNote,
    kSlideToNewInstrument,
    kNoteUnderSlideAndVolume,
    kSpeedAndTempo,
    kSpeedZero,
    kFilter,
    kInvertLoop,
    kUnusedExtended,
    kCount
};

class FindingTally {
  public:
    // One cell where the kind occurs; a cell counts once however often it plays.
    void Count(Finding kind, ModulePlace place);
    bool Counted(Finding kind) const { return !tallies_[Index(kind)].cells.empty(); }
    // Moves what one kind counted to another (a loop that could not be unrolled after all).
    void Move(Finding from, Finding to);
    void Drop(Finding kind) { tallies_[Index(kind)].cells.clear(); }
    // Says more after the kind's outcome ("..., and a music file holds 128").
    void Explain(Finding kind, const std::string& more) { tallies_[Index(kind)].more = more; }
    // A note on the file as a whole, such as a sample cut to the format's longest.
    void Note(const std::string& text, bool faithful);

    // The findings in the table's order, the notes first.
    std::vector<ConversionFinding> Findings() const;

  private:
    static size_t Index(Finding kind) { return static_cast<size_t>(kind); }
    struct Tally {
        std::set<uint32_t> cells;
        ModulePlace first;
        std::string more;
    };
    Tally tallies_[static_cast<size_t>(Finding::kCount)];
    std::vector<ConversionFinding> notes_;
};
