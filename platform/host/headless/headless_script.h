// The headless frontend's scripts: one action a line, each at the script's current time,
// which `wait MS` moves on.
//   wait MS      the script time moves MS virtual milliseconds on
//   key NAME     one key: a printable character, or esc, enter, backspace, tab, space, up,
//                down, left, right, home, end, pgup, pgdn, ins, del, f1 to f12
//   type TEXT    each character of the rest of the line as a key
//   shot FILE    a PNG of the display as a person sees it
//   dump FILE    the display memory (or the text cells) and the DAC, raw
// A line that starts with # is a comment; blank lines are skipped.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class ScriptActionKind { kKeys, kShot, kDump };

struct ScriptAction {
    ScriptActionKind kind;
    uint64_t atMilliseconds;
    int line;
    std::vector<uint16_t> keys; // kKeys: key values as PushKey takes them
    std::string path;           // kShot, kDump
};

struct Script {
    std::vector<ScriptAction> actions;
    uint64_t endMilliseconds = 0; // the script time after its last line
};

struct ScriptError {
    int line;
    std::string message;
};

// The key value of a `key` name; nullopt for a name that is no key.
std::optional<uint16_t> ScriptKeyValue(std::string_view name);

// Parses a whole script; on an error, error names its line and the script is incomplete.
bool ParseScript(std::string_view text, Script& script, ScriptError& error);

} // namespace host
