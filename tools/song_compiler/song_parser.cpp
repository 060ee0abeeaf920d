/*
 * Parses the text of a song source and builds the song from it. The source is split into lines
 * with comments removed, and one shared cursor walks through them: single settings go straight
 * into the song, while instrument and pattern blocks are consumed up to their "end" and gathered
 * in maps by number. Once all lines have been read without a failure, the recipes are synthesised,
 * the patterns are put in place and the finished song is checked as a whole. The first failure
 * recorded is the one reported, and it stops the main loop.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "lib/dsmf/dsmf_writer.h"
#include "tools/song_compiler/instrument_recipe.h"
#include "tools/song_compiler/song_source.h"

namespace {

// The index is the semitone within the octave. Each name has exactly two characters, which leaves
// the third character of a note for its octave digit.
constexpr char kNoteNames[12][3] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                    "F#", "G-", "G#", "A-", "A#", "B-"};

struct WaveName {
    const char* name;
    Wave wave;
};
constexpr WaveName kWaves[] = {{"sine", Wave::kSine},   {"triangle", Wave::kTriangle},
                               {"saw", Wave::kSaw},     {"square", Wave::kSquare},
                               {"pulse", Wave::kPulse}, {"noise", Wave::kNoise}};

// Where a named setting of a recipe or a layer is kept: a real number or a whole one.
struct SettingField {
    // Exactly one of the two pointers is set, and it points into the recipe or layer being filled,
    // so a table of these must not outlive its target.
    const char* name;
    double* real;
    int* whole;
};

// A failure at a line of the source; the parser stops at the first.
struct Failure {
    int line;
    std::string message;
};

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// A comment starts with a "#" that begins a word, so that note names such as C#4 stay whole.
std::string WithoutComment(const std::string& line)
{
    for (size_t at = 0; at < line.size(); ++at) {
        // Only the start of the line, a space or a tab can come before a comment, so a "#"
        // directly after a "|" is kept as text.
        if (line[at] == '#' && (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t'))
            return line.substr(0, at);
    }
    return line;
}

// The whole word must be a number within the limits; otherwise `value` keeps what it had. A number
// too large for `long` is returned by strtol as the largest or smallest `long`, which the range
// test then refuses. With base 10 a leading zero is harmless: "08" is eight.
bool ParseNumber(const std::string& word, int base, int low, int high, int& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    long parsed = std::strtol(word.c_str(), &end, base);
    if (*end != '\0' || parsed < low || parsed > high)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Unlike ParseNumber this writes `value` even when it answers false. The finite test is needed
// because strtod also accepts "inf" and "nan".
bool ParseReal(const std::string& word, double& value)
{
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return !word.empty() && *end == '\0' && std::isfinite(value);
}

// True for a field made of dots alone, whatever their number, which is how a cell leaves a column
// blank.
bool Empty(const std::string& field)
{
    return field.find_first_not_of('.') == std::string::npos;
}

// Notes count from 1 so that 0 can mean no note: C-0 is 1, C-4 is 1 + 12 * 4 + 0 = 49 and B-7 is 1
// + 84 + 11 = 96.
bool ParseNote(const std::string& word, uint8_t& note)
{
    if (Empty(word)) {
        note = 0;
        return true;
    }
    if (word.size() != 3 || word[2] < '0' || word[2] > '7')
        return false;
    for (int semitone = 0; semitone < 12; ++semitone) {
        if (word.compare(0, 2, kNoteNames[semitone]) == 0) {
            note = static_cast<uint8_t>(1 + 12 * (word[2] - '0') + semitone);
            return true;
        }
    }
    return false;
}

class Parser {
  public:
    // Lines that hold only a comment stay in the list as empty ones, so an index plus 1 is still
    // the line number in the source.
    Parser(std::string_view source, DsmfSong& song) : song_(song)
    {
        std::istringstream stream{std::string(source)};
        for (std::string line; std::getline(stream, line);)
            lines_.push_back(WithoutComment(line));
    }

    // The song is reset before parsing, and after a failure it may be left partly filled, so its
    // contents count only when this answers true.
    bool Run(std::string& error)
    {
        song_ = DsmfSong{};
        // Channels that the source gives no pan value keep this one.
        song_.channelPan.fill(0x40);
        std::map<int, InstrumentRecipe> recipes;
        std::map<int, DsmfPattern> patterns;
        // A block moves `next_` past its "end", so this loop goes on with the line after it.
        for (next_ = 0; next_ < lines_.size() && !failure_;) {
            int line = static_cast<int>(next_) + 1;
            std::vector<std::string> words = Words(lines_[next_++]);
            if (words.empty())
                continue;
            if (words[0] == "instrument")
                ParseInstrument(words, recipes);
            else if (words[0] == "pattern")
                ParsePattern(words, patterns);
            else
                ParseSetting(words, line);
        }
        if (!failure_)
            Assemble(recipes, patterns);
        if (failure_) {
            error = failure_->line > 0 ? "line " + std::to_string(failure_->line) + ": " : "";
            error += failure_->message;
            return false;
        }
        return true;
    }

  private:
    // Later failures are dropped, since parsing may run on for a while after the first and report
    // consequences of it. Returning void lets callers leave with `return Fail(...)`.
    void Fail(int line, std::string message)
    {
        if (!failure_)
            failure_ = Failure{line, std::move(message)};
    }

    // After a failure the 0 returned is still stored in the song, which is why Run must answer
    // false. The limits passed in all fit a byte, so the callers' casts lose nothing.
    int SettingNumber(const std::vector<std::string>& words, int line, int low, int high)
    {
        int value = 0;
        if (words.size() != 2 || !ParseNumber(words[1], 10, low, high, value))
            Fail(line, words[0] + " takes one number from " + std::to_string(low) + " to " +
                           std::to_string(high));
        return value;
    }

    void ParseSetting(const std::vector<std::string>& words, int line)
    {
        const std::string& key = words[0];
        if (key == "song") {
            std::string name;
            // Words are joined with single spaces, so runs of blanks in a name shrink to one.
            for (size_t i = 1; i < words.size(); ++i)
                name += (i > 1 ? " " : "") + words[i];
            song_.name = name;
        } else if (key == "channels") {
            song_.channelCount = static_cast<uint8_t>(SettingNumber(words, line, 1, 16));
        } else if (key == "speed") {
            song_.initialSpeed = static_cast<uint8_t>(SettingNumber(words, line, 1, 31));
        } else if (key == "tempo") {
            song_.initialTempo = static_cast<uint8_t>(SettingNumber(words, line, 32, 255));
        } else if (key == "master") {
            song_.masterVolume = static_cast<uint8_t>(SettingNumber(words, line, 0, 255));
        } else if (key == "pan") {
            if (words.size() < 2 || words.size() > 17)
                Fail(line, "pan takes 1 to 16 values");
            // Fail does not leave the function, so the loop has its own bound: with too many
            // values it still writes no further than index 15.
            for (size_t i = 1; i < words.size() && i <= 16; ++i) {
                int value = 0;
                if (!ParseNumber(words[i], 16, 0, 255, value))
                    Fail(line, "pan values are hexadecimal bytes");
                song_.channelPan[i - 1] = static_cast<uint8_t>(value);
            }
        } else if (key == "order") {
            // Entries are appended, so a long order can be spread over several lines.
            for (size_t i = 1; i < words.size(); ++i) {
                int value = 0;
                if (!ParseNumber(words[i], 10, 0, 255, value))
                    Fail(line, "order entries are pattern numbers");
                song_.orderList.push_back(static_cast<uint8_t>(value));
            }
        } else {
            Fail(line, "unknown setting '" + key + "'");
        }
    }

    // Lines of a block up to its "end"; answers the line number of each.
    std::vector<std::pair<int, std::string>> Block(int openingLine)
    {
        std::vector<std::pair<int, std::string>> block;
        while (next_ < lines_.size()) {
            int line = static_cast<int>(next_) + 1;
            // The reference stays valid because `lines_` does not change after the constructor.
            const std::string& text = lines_[next_++];
            std::vector<std::string> words = Words(text);
            if (words.size() == 1 && words[0] == "end")
                return block;
            if (!words.empty())
                block.emplace_back(line, text);
        }
        // The complaint names the opening line, as the place where the "end" was forgotten cannot
        // be known. It is recorded before the caller parses the gathered lines, so it wins over
        // errors found in them.
        Fail(openingLine, "the block has no 'end'");
        return block;
    }

    void ParseInstrument(const std::vector<std::string>& words,
                         std::map<int, InstrumentRecipe>& recipes)
    {
        // Run has already stepped past the opening line, so `next_` now equals that line's number
        // counted from 1. It must be read before Block moves it on.
        int opening = static_cast<int>(next_);
        int number = 0;
        if (words.size() < 2 || !ParseNumber(words[1], 10, 1, kDsmfMaxInstruments, number))
            return Fail(opening, "instrument takes a number from 1 to 100 and a name");
        if (recipes.count(number))
            return Fail(opening, "instrument " + std::to_string(number) + " comes twice");
        InstrumentRecipe recipe;
        for (size_t i = 2; i < words.size(); ++i)
            recipe.name += (i > 2 ? " " : "") + words[i];
        for (const auto& [line, text] : Block(opening))
            ParseRecipeLine(Words(text), line, recipe);
        recipes[number] = recipe;
    }

    // A line that begins with a wave name adds a layer and sets its fields; other lines set fields
    // of the recipe itself. Two lines starting with "sine" therefore make two layers.
    void ParseRecipeLine(const std::vector<std::string>& words, int line, InstrumentRecipe& recipe)
    {
        size_t first = 0;
        Layer* layer = nullptr;
        for (const WaveName& wave : kWaves) {
            if (words[0] == wave.name) {
                recipe.layers.push_back(Layer{});
                // The pointer is good for this line only, as the next layer added may move the
                // vector's contents.
                layer = &recipe.layers.back();
                layer->wave = wave.wave;
                first = 1;
            }
        }
        // In "sine level 0.5" the wave name is skipped and two words remain, one pair. A wave name
        // alone is also valid and makes a layer with the default settings.
        if ((words.size() - first) % 2 != 0)
            return Fail(line, "settings come in pairs of name and value");
        std::vector<SettingField> fields = layer ? LayerFields(*layer) : RecipeFields(recipe);
        for (size_t i = first; i < words.size(); i += 2) {
            auto field = std::find_if(fields.begin(), fields.end(),
                                      [&](const SettingField& f) { return words[i] == f.name; });
            if (field == fields.end())
                return Fail(line, "unknown setting '" + words[i] + "'");
            double value = 0;
            if (!ParseReal(words[i + 1], value))
                return Fail(line, "'" + words[i + 1] + "' is not a number");
            if (field->real) {
                *field->real = value;
                continue;
            }
            // Whole settings are read as real numbers first, so "2.0" and "1e3" pass and "2.5"
            // does not. The limit of 1e9 keeps the cast within the range of an int.
            if (std::floor(value) != value || std::fabs(value) > 1e9)
                return Fail(line, words[i] + " takes a whole number");
            *field->whole = static_cast<int>(value);
        }
        // The volume is later cast to a byte, so a value outside the range has to be stopped here.
        if (!layer && (recipe.volume < 0 || recipe.volume > kDsmfMaxVolume))
            Fail(line, "the volume runs from 0 to 64");
    }

    static std::vector<SettingField> LayerFields(Layer& layer)
    {
        return {{"level", &layer.level, nullptr},
                {"pitch", &layer.pitch, nullptr},
                {"to", &layer.to, nullptr},
                {"sweep", &layer.sweep, nullptr},
                {"decay", &layer.decay, nullptr},
                {"lowpass", &layer.lowpass, nullptr},
                {"highpass", &layer.highpass, nullptr},
                {"width", &layer.width, nullptr},
                {"octave", nullptr, &layer.octave},
                {"detune", nullptr, &layer.detune}};
    }

    // "lowpass" and "highpass" appear in both tables: here they filter the whole sound, on a
    // layer's line just that layer.
    static std::vector<SettingField> RecipeFields(InstrumentRecipe& recipe)
    {
        return {{"gain", &recipe.gain, nullptr},       {"length", &recipe.length, nullptr},
                {"attack", &recipe.attack, nullptr},   {"sustain", &recipe.sustain, nullptr},
                {"lowpass", &recipe.lowpass, nullptr}, {"highpass", &recipe.highpass, nullptr},
                {"rate", nullptr, &recipe.rate},       {"volume", nullptr, &recipe.volume},
                {"cycle", nullptr, &recipe.cycle},     {"lead", nullptr, &recipe.lead},
                {"loop", nullptr, &recipe.loop}};
    }

    // Rows may come in any order and may be left out, in which case they keep the events of a
    // fresh pattern.
    void ParsePattern(const std::vector<std::string>& words, std::map<int, DsmfPattern>& patterns)
    {
        int opening = static_cast<int>(next_);
        int number = 0;
        if (words.size() != 2 || !ParseNumber(words[1], 10, 0, kDsmfMaxPatterns - 1, number))
            return Fail(opening, "pattern takes a number from 0 to 127");
        if (patterns.count(number))
            return Fail(opening, "pattern " + std::to_string(number) + " comes twice");
        DsmfPattern pattern;
        std::vector<bool> seen(kDsmfRows, false);
        for (const auto& [line, text] : Block(opening)) {
            std::vector<std::string> fields;
            // The first field is the row number and the rest are cells. A "|" that ends the line
            // adds no further field, while two bars with blanks between them make an empty cell
            // that still takes up its channel.
            std::istringstream stream(text);
            for (std::string field; std::getline(stream, field, '|');)
                fields.push_back(field);
            int row = 0;
            std::vector<std::string> rowWords = Words(fields[0]);
            if (rowWords.size() != 1 || !ParseNumber(rowWords[0], 10, 0, kDsmfRows - 1, row))
                return Fail(line, "a row starts with its number, 00 to 63");
            if (seen[row])
                return Fail(line, "row " + std::to_string(row) + " comes twice");
            seen[row] = true;
            // Block passes on no blank lines, so there is at least one field and the subtraction
            // cannot wrap below 0.
            if (fields.size() - 1 > kDsmfChannels)
                return Fail(line, "a row has at most 16 cells");
            // Cells fill the channels from the left; a short row leaves the remaining ones
            // untouched.
            for (size_t channel = 0; channel + 1 < fields.size(); ++channel)
                ParseCell(Words(fields[channel + 1]), line, pattern.rows[row][channel]);
        }
        patterns[number] = pattern;
    }

    // A blank cell changes nothing, and otherwise all four columns must be present. Columns of
    // dots skip their assignment, so a volume of "00" is stored as 0 while ".." leaves the field
    // as it was.
    void ParseCell(const std::vector<std::string>& words, int line, DsmfEvent& event)
    {
        if (words.empty())
            return;
        if (words.size() != 4)
            return Fail(line, "a cell is note, instrument, volume and effect");
        if (!ParseNote(words[0], event.note))
            return Fail(line, "'" + words[0] + "' is not a note from C-0 to B-7");
        int value = 0;
        if (!Empty(words[1])) {
            if (!ParseNumber(words[1], 10, 1, kDsmfMaxInstruments, value))
                return Fail(line, "'" + words[1] + "' is not an instrument number");
            event.instrument = static_cast<uint8_t>(value);
        }
        if (!Empty(words[2])) {
            if (!ParseNumber(words[2], 10, 0, kDsmfMaxVolume, value))
                return Fail(line, "'" + words[2] + "' is not a volume from 00 to 64");
            event.volume = static_cast<uint8_t>(value);
        }
        if (!Empty(words[3])) {
            // Three digits are required so that the split below is unambiguous: "C40" becomes
            // command 0x0C with parameter 0x40.
            if (words[3].size() != 3 || !ParseNumber(words[3], 16, 0, 0xFFF, value))
                return Fail(line, "'" + words[3] + "' is not an effect (command and parameter)");
            event.effect =
                DsmfEffect{static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
        }
    }

    void Assemble(const std::map<int, InstrumentRecipe>& recipes,
                  const std::map<int, DsmfPattern>& patterns)
    {
        // The map is sorted, so its last key is the highest number and sets the size. Unused
        // numbers in between keep default instruments, which preserves the numbering that the
        // cells refer to. Instruments count from 1 and sit at `number - 1`.
        if (!recipes.empty())
            song_.instruments.resize(recipes.rbegin()->first);
        for (const auto& [number, recipe] : recipes) {
            std::string problem;
            if (!SynthesiseInstrument(recipe, number, song_.instruments[number - 1], problem))
                return Fail(0, problem);
        }
        // Patterns count from 0, hence the extra 1: a highest number of 5 needs six places.
        if (!patterns.empty())
            song_.patterns.resize(patterns.rbegin()->first + 1);
        for (const auto& [number, pattern] : patterns)
            song_.patterns[number] = pattern;
        // This check needs the instruments, patterns and settings together, so it comes last.
        std::string problem = CheckDsmfSong(song_);
        if (!problem.empty())
            Fail(0, problem);
    }

    // The song belongs to the caller and must outlive the parser.
    DsmfSong& song_;
    std::vector<std::string> lines_;
    // Index of the next unread line, shared by Run and Block.
    size_t next_ = 0;
    std::optional<Failure> failure_;
};

} // namespace

bool CompileSong(std::string_view source, DsmfSong& song, std::string& error)
{
    return Parser(source, song).Run(error);
}
