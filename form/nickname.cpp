#include "form/nickname.h"

#include <ctype.h>
#include <string.h>

#include "platform/files.h"

// Path separators, and the signs that DOS and Windows refuse in a file name.
static const char kRefusedSigns[] = "/\\:*?\"<>+,;=[]|";

// DOS keeps eight characters before the extension and cuts the rest without a word, and a
// dot would start an extension of its own before ".APP", cut to three letters.
enum { kLongestDosName = 8 };

static const char* const kDeviceNames[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
static const char* const kNumberedDeviceNames[] = {"COM", "LPT"}; // numbered 1 to 9

// Control codes too: DOS refuses them, though the line input never gives one.
static bool HasRefusedSign(const char* nickname)
{
    if (strpbrk(nickname, kRefusedSigns) != 0) {
        return true;
    }
    for (const char* c = nickname; *c != '\0'; ++c) {
        if (static_cast<unsigned char>(*c) < ' ') {
            return true;
        }
    }
    return false;
}

// "." and ".." would give hidden files, and DOS takes no name that begins with a dot.
static bool BeginsWithADot(const char* nickname)
{
    return nickname[0] == '.';
}

static bool SameLetters(const char* text, const char* upperCase, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (toupper(static_cast<unsigned char>(text[i])) != upperCase[i]) {
            return false;
        }
    }
    return true;
}

// DOS drops a blank from a name where the closing line would still show it, and a name of
// blanks alone is no name at all.
static bool HasBlank(const char* nickname)
{
    return strpbrk(nickname, " ") != 0;
}

// DOS opens the device for any name whose part before the first dot is the device's name,
// whatever extension follows.
static bool NamesADevice(const char* nickname)
{
    const char* end = nickname;
    while (*end != '\0' && *end != '.') {
        ++end;
    }
    const size_t length = static_cast<size_t>(end - nickname);
    for (const char* device : kDeviceNames) {
        if (length == strlen(device) && SameLetters(nickname, device, length)) {
            return true;
        }
    }
    for (const char* device : kNumberedDeviceNames) {
        const size_t stem = strlen(device);
        if (length == stem + 1 && SameLetters(nickname, device, stem) && end[-1] >= '1' &&
            end[-1] <= '9') {
            return true;
        }
    }
    return false;
}

static bool CutByDos(const char* nickname)
{
    return strlen(nickname) > kLongestDosName || strpbrk(nickname, ".") != 0;
}

struct NicknameRule {
    bool (*breaks)(const char* nickname);
    const char* refusal;
};

// Each refusal follows "Your nick names the file: " and is broken at a word where the line
// would pass 80 columns.
static const NicknameRule kNicknameRules[] = {
    {HasRefusedSign, "use letters, digits and signs except\n/ \\ : * ? \" < > + , ; = [ ] |"},
    {BeginsWithADot, "it may not begin with a dot"},
    {HasBlank, "it may hold no blanks"},
    {NamesADevice, "CON, PRN, AUX, NUL, CLOCK$, COM1 to COM9 and LPT1 to\nLPT9 name devices"},
    {CutByDos, "DOS keeps at most 8 characters, and no dot, before\nthe .APP"},
    {FileNamesDevice, "DOS keeps it for a device"},
};

const char* NicknameRefusal(const char* nickname)
{
    for (const NicknameRule& rule : kNicknameRules) {
        if (rule.breaks(nickname)) {
            return rule.refusal;
        }
    }
    return 0;
}
