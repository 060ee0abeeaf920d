#include "platform/host/headless/headless_script.h"

#include <charconv>
#include <string>

namespace host {

namespace {

constexpr uint16_t kExtended = 256;
// Far beyond any run, and far from overflowing the machine's nanosecond clock.
constexpr uint64_t kLongestScript = 1'000'000'000'000;

struct NamedKey {
    std::string_view name;
    uint16_t value;
};

// Extended keys are 256 + their scan code, as the BIOS reports them after a 0.
constexpr NamedKey kNamedKeys[] = {
    {"esc", 27},
    {"enter", 13},
    {"backspace", 8},
    {"tab", 9},
    {"space", 32},
    {"up", kExtended + 72},
    {"down", kExtended + 80},
    {"left", kExtended + 75},
    {"right", kExtended + 77},
    {"home", kExtended + 71},
    {"end", kExtended + 79},
    {"pgup", kExtended + 73},
    {"pgdn", kExtended + 81},
    {"ins", kExtended + 82},
    {"del", kExtended + 83},
    {"f1", kExtended + 59},
    {"f2", kExtended + 60},
    {"f3", kExtended + 61},
    {"f4", kExtended + 62},
    {"f5", kExtended + 63},
    {"f6", kExtended + 64},
    {"f7", kExtended + 65},
    {"f8", kExtended + 66},
    {"f9", kExtended + 67},
    {"f10", kExtended + 68},
    {"f11", kExtended + 133},
    {"f12", kExtended + 134},
};

bool Printable(char character)
{
    return character >= 32 && character <= 126;
}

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

std::optional<uint16_t> ScriptKeyValue(std::string_view name)
{
    if (name.size() == 1 && Printable(name[0]) && name[0] != ' ')
        return static_cast<uint8_t>(name[0]);
    for (const NamedKey& key : kNamedKeys)
        if (key.name == name)
            return key.value;
    return std::nullopt;
}

bool ParseScript(std::string_view text, Script& script, ScriptError& error)
{
    script = Script{};
    uint64_t now = 0;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = WithoutLineEnd(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        const size_t start = line.find_first_not_of(" \t");
        if (Blank(line) || line[start] == '#')
            continue;
        const std::string_view body = line.substr(start);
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
            const auto [stop, result] = std::from_chars(first, last, ms);
            if (argument.empty() || result != std::errc{} || stop != last)
                return fail("wait needs a whole number of milliseconds, not \"" +
                            std::string(argument) + "\"");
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
            for (const char character : argument) {
                if (!Printable(character))
                    return fail("type takes printable ASCII characters only");
                action.keys.push_back(static_cast<uint8_t>(character));
            }
        } else if (word == "shot" || word == "dump") {
            if (Blank(argument))
                return fail(std::string(word) + " needs a file name");
            action.kind = word == "shot" ? ScriptActionKind::kShot : ScriptActionKind::kDump;
            action.path = argument;
        } else {
            return fail("unknown action \"" + std::string(word) + "\"");
        }
        script.actions.push_back(std::move(action));
    }
    script.endMilliseconds = now;
    return true;
}

} // namespace host
