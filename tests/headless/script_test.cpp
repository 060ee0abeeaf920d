// Parsing the headless frontend's scripts: the actions, their times, and the errors.
#include <gtest/gtest.h>

#include "platform/host/headless/headless_script.h"

namespace {

using host::ScriptActionKind;

// Feeds script texts straight to the parser and key lookup, with no program running. A successful
// parse gives a list of actions, each stamped with a time and its source line, and the script's
// end time; a failed one gives a line and a message. Waits yield no action of their own but move
// on the time that later actions are stamped with. The remaining tests take the key names, the
// refused lines and the empty script in turn.
TEST(ScriptTest, ActionsHappenAtTheScriptTimeThatWaitsMoveOn)
{
    host::Script script;
    host::ScriptError error;
    ASSERT_TRUE(host::ParseScript("# the title screen\n"
                                  "wait 1500\n"
                                  "\n"
                                  "key down\r\n"
                                  "  key enter\n"
                                  "wait 0\n"
                                  "type Ann Lee\n"
                                  "wait 250\n"
                                  "shot out/title.png\n"
                                  "dump title.dump\n"
                                  "wait 40",
                                  script, error))
        << error.line << ": " << error.message;
    // This has to be an assertion that stops the test: the loop indexes kExpected by the same i,
    // and the checks after it index actions directly.
    ASSERT_EQ(script.actions.size(), 5u);
    struct Expected {
        ScriptActionKind kind;
        uint64_t at;
        int line;
    };
    const Expected kExpected[] = {{ScriptActionKind::kKeys, 1500, 4},
                                  {ScriptActionKind::kKeys, 1500, 5},
                                  {ScriptActionKind::kKeys, 1500, 7},
                                  {ScriptActionKind::kShot, 1750, 9},
                                  {ScriptActionKind::kDump, 1750, 10}};
    for (size_t i = 0; i < script.actions.size(); ++i) {
        EXPECT_EQ(script.actions[i].kind, kExpected[i].kind) << i;
        EXPECT_EQ(script.actions[i].atMilliseconds, kExpected[i].at) << i;
        EXPECT_EQ(script.actions[i].line, kExpected[i].line) << i;
    }
    // Keys without a character are 256 plus their scan code, which keeps them apart from character
    // codes: down is 336, enter plain 13.
    EXPECT_EQ(script.actions[0].keys, std::vector<uint16_t>{256 + 80});
    EXPECT_EQ(script.actions[1].keys, std::vector<uint16_t>{13});
    // One type line is one action holding all its characters, the inner space included.
    EXPECT_EQ(script.actions[2].keys, (std::vector<uint16_t>{'A', 'n', 'n', ' ', 'L', 'e', 'e'}));
    EXPECT_EQ(script.actions[3].path, "out/title.png");
    // The last wait counts though no action follows it: 1500 + 0 + 250 + 40 = 1790.
    EXPECT_EQ(script.endMilliseconds, 1790u);
}

TEST(ScriptTest, KeyNamesGiveCharacterCodesOrScanCodes)
{
    struct Key {
        const char* name;
        uint16_t value;
    };
    // Letters keep their case. The scan codes run on from f1 at 59 to f10 at 68, but f11 and f12
    // jump to 133 and 134.
    const Key kKeys[] = {
        {"esc", 27},         {"enter", 13},      {"backspace", 8},   {"tab", 9},
        {"space", 32},       {"up", 256 + 72},   {"down", 256 + 80}, {"left", 256 + 75},
        {"right", 256 + 77}, {"home", 256 + 71}, {"end", 256 + 79},  {"pgup", 256 + 73},
        {"pgdn", 256 + 81},  {"ins", 256 + 82},  {"del", 256 + 83},  {"f1", 256 + 59},
        {"f10", 256 + 68},   {"f11", 256 + 133}, {"f12", 256 + 134}, {"a", 'a'},
        {"Z", 'Z'},          {"#", '#'},         {"~", '~'},         {"1", '1'},
    };
    for (const Key& key : kKeys)
        EXPECT_EQ(host::ScriptKeyValue(key.name), key.value) << key.name;
    // Near misses: names are case-sensitive, a space must be spelled "space", f0 and f13 lie
    // either side of the function keys, and 0x7f is the first code past "~".
    for (const char* notAKey : {"", " ", "f13", "f0", "ESC", "escape", "ab", "\x7f", "\xc3\xa9"})
        EXPECT_FALSE(host::ScriptKeyValue(notAKey).has_value()) << notAKey;
}

TEST(ScriptTest, ErrorsNameTheLine)
{
    struct Case {
        const char* script;
        int line;
        const char* message;
    };
    const Case kCases[] = {
        {"wait 10\njump 3\n", 2, "unknown action \"jump\""},
        {"Wait 10\n", 1, "unknown action \"Wait\""},
        {"wait\n", 1, "wait needs a whole number"},
        {"wait -5\n", 1, "wait needs a whole number"},
        {"wait 1.5\n", 1, "wait needs a whole number"},
        {"wait 12ms\n", 1, "wait needs a whole number"},
        {"wait  12\n", 1, "wait needs a whole number"},
        {"wait 99999999999999999999\n", 1, "wait needs a whole number"},
        {"wait 999999999999\nwait 999999999999\n", 2, "wait takes the script past"},
        {"# fine\n\nkey escape\n", 3, "no key is called \"escape\""},
        {"key\n", 1, "no key is called \"\""},
        {"type\n", 1, "type needs the text"},
        {"type caf\xc3\xa9\n", 1, "printable ASCII"},
        {"shot\n", 1, "shot needs a file name"},
        {"dump   \n", 1, "dump needs a file name"},
    };
    for (const Case& c : kCases) {
        host::Script script;
        host::ScriptError error;
        EXPECT_FALSE(host::ParseScript(c.script, script, error)) << c.script;
        EXPECT_EQ(error.line, c.line) << c.script;
        // Only the telling part of the message is looked for, while the line number must match
        // exactly.
        EXPECT_NE(error.message.find(c.message), std::string::npos)
            << c.script << " gave: " << error.message;
    }
}

TEST(ScriptTest, EmptyScriptHasNoActions)
{
    host::Script script;
    host::ScriptError error;
    EXPECT_TRUE(host::ParseScript("", script, error));
    EXPECT_TRUE(script.actions.empty());
    EXPECT_EQ(script.endMilliseconds, 0u);
}

} // namespace
