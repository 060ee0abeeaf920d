// The headless script parser on any text: it either names the line it stopped at, or gives
// actions in time order, each with what it needs, all within the script's end.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/host/headless/headless_script.h"

// Hands the bytes to the parser as script text and holds whatever it answers to a contract. A
// refusal has to carry a line inside the text and a message; an accepted script has to give
// actions whose times never fall and whose lines strictly rise. The first broken check aborts
// through FuzzRequire, so reaching a return means the input passed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int lineCount = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    host::Script script;
    host::ScriptError error{};
    if (!host::ParseScript(text, script, error)) {
        FuzzRequire(error.line >= 1 && error.line <= lineCount,
                    "an error names a line of the text");
        FuzzRequire(!error.message.empty(), "an error says what is wrong");
        return 0;
    }
    uint64_t previous = 0;
    int previousLine = 0;
    for (const host::ScriptAction& action : script.actions) {
        FuzzRequire(action.atMilliseconds >= previous, "actions come in time order");
        FuzzRequire(action.atMilliseconds <= script.endMilliseconds, "actions fall before the end");
        // Strict, unlike the time check: two actions may share a millisecond but not a line.
        FuzzRequire(action.line > previousLine && action.line <= lineCount,
                    "each action comes from a line of its own, in order");
        if (action.kind == host::ScriptActionKind::kKeys) {
            FuzzRequire(!action.keys.empty(), "a key action has keys");
            for (uint16_t key : action.keys)
                FuzzRequire(key != 0 && key < 512, "every key is a key value");
        } else {
            FuzzRequire(!action.path.empty(), "a shot or dump names its file");
        }
        previous = action.atMilliseconds;
        previousLine = action.line;
    }
    return 0;
}
