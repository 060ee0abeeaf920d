/*
 * Turns a script's text into a list of timed actions without running any of them. ParseScript goes
 * through the text line by line with a running time that only wait moves on, and stamps the other
 * actions with that time and their line number, so the list comes out in time order.
 * ScriptKeyValue translates the key names, and the first bad line ends the parse with a message.
 */
#include "platform/host/headless/headless_script.h"

#include <charconv>
#include <string>

#include "platform/host/chips/pc_keyboard.h"

namespace host {

namespace {

// Far beyond any run, and far from overflowing the machine's nanosecond clock.
constexpr uint64_t kLongestScript = 1'000'000'000'000;

struct NamedKey {
    std::string_view name;
    PcKey key;
};

// Each named key gives its plain value, with no modifier held.
constexpr NamedKey kNamedKeys[] = {
    {"esc", PcKey::kEscape},    {"enter", PcKey::kEnter}, {"backspace", PcKey::kBackspace},
    {"tab", PcKey::kTab},       {"space", PcKey::kSpace}, {"up", PcKey::kUp},
    {"down", PcKey::kDown},     {"left", PcKey::kLeft},   {"right", PcKey::kRight},
    {"home", PcKey::kHome},     {"end", PcKey::kEnd},     {"pgup", PcKey::kPageUp},
    {"pgdn", PcKey::kPageDown}, {"ins", PcKey::kInsert},  {"del", PcKey::kDelete},
    {"f1", PcKey::kF1},         {"f2", PcKey::kF2},       {"f3", PcKey::kF3},
    {"f4", PcKey::kF4},         {"f5", PcKey::kF5},       {"f6", PcKey::kF6},
    {"f7", PcKey::kF7},         {"f8", PcKey::kF8},       {"f9", PcKey::kF9},
    {"f10", PcKey::kF10},       {"f11", PcKey::kF11},     {"f12", PcKey::kF12},
};

// Bytes from 128 up fail whether char is signed or not: they are either negative or above 126.
bool Printable(char character)
{
    return character >= 32 && character <= 126;
}

// The "\n" is already cut off; this drops the "\r" that a file with DOS line ends leaves before
// it.
std::string_view WithoutLineEnd(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

bool Blank(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

// A single printable character stands for itself, so "A" gives 65 and "1" gives 49. A space has to
// be written as its name, and names must match exactly: "Esc" is no key.
std::optional<uint16_t> ScriptKeyValue(std::string_view name)
{
    if (name.size() == 1 && Printable(name[0]) && name[0] != ' ')
        return static_cast<uint8_t>(name[0]);
    for (const NamedKey& key : kNamedKeys)
        if (key.name == name)
            return PcKeyValue(key.key, 0);
    return std::nullopt;
}

bool ParseScript(std::string_view text, Script& script, ScriptError& error)
{
    // Whatever the script held before goes. After an error it holds the actions above the bad
    // line, and endMilliseconds is still 0.
    script = Script{};
    uint64_t now = 0;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = WithoutLineEnd(text.substr(0, end));
        // A last line without "\n" has no end to find, so the rest of the text is taken and the
        // loop stops.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank lines and comments count too, so the numbers match the file.
        ++lineNumber;
        const size_t start = line.find_first_not_of(" \t");
        // Blank comes first because start is npos on a blank line and must not be used as an
        // index.
        if (Blank(line) || line[start] == '#')
            continue;
        const std::string_view body = line.substr(start);
        // One space ends the word and the rest is argument, further spaces included: "type  hi"
        // types a space, then h and i. A tab does not end the word.
        const size_t space = body.find(' ');
        const std::string_view word = body.substr(0, space);
        const std::string_view argument =
            space == std::string_view::npos ? std::string_view{} : body.substr(space + 1);
        auto fail = [&](std::string message) {
            error = {lineNumber, std::move(message)};
            return false;
        };
        ScriptAction action{ScriptActionKind::kKeys, now, lineNumber, {}, {}};
        if (word == "wait") {
            uint64_t ms = 0;
            const char* first = argument.data();
            const char* last = first + argument.size();
            // from_chars takes no sign or leading space here, and stop must reach the end, so "-5"
            // and "10ms" are both refused, as is a number too large for 64 bits.
            const auto [stop, result] = std::from_chars(first, last, ms);
            if (argument.empty() || result != std::errc{} || stop != last)
                return fail("wait needs a whole number of milliseconds, not \"" +
                            std::string(argument) + "\"");
            // Subtracting cannot wrap, since now stays within the limit, while now + ms could. At
            // 999,999,999,000 a wait of 1,000 passes and one of 1,001 fails.
            if (ms > kLongestScript - now)
                return fail("wait takes the script past " + std::to_string(kLongestScript) + " ms");
            now += ms;
            continue;
        }
        if (word == "key") {
            const std::optional<uint16_t> value = ScriptKeyValue(argument);
            if (!value)
                return fail("no key is called \"" + std::string(argument) + "\"");
            action.keys.push_back(*value);
        } else if (word == "type") {
            if (argument.empty())
                return fail("type needs the text to type");
            // The whole text becomes one action at one time: "type hi" holds the keys 104 and 105.
            for (const char character : argument) {
                if (!Printable(character))
                    return fail("type takes printable ASCII characters only");
                action.keys.push_back(static_cast<uint8_t>(character));
            }
        } else if (word == "shot" || word == "dump") {
            if (Blank(argument))
                return fail(std::string(word) + " needs a file name");
            action.kind = word == "shot" ? ScriptActionKind::kShot : ScriptActionKind::kDump;
            // Taken as written, so a file name may contain spaces.
            action.path = argument;
        } else {
            return fail("unknown action \"" + std::string(word) + "\"");
        }
        script.actions.push_back(std::move(action));
    }
    // A wait on the last line counts here although it makes no action.
    script.endMilliseconds = now;
    return true;
}

} // namespace host
