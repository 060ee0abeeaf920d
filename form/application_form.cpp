/*
 * Runs the questionnaire on the console and writes each answer to the application file as soon as
 * it is given. The nickname comes first because it names the file; one buffer then carries it and
 * every later line from the reader to the writer. A failed write abandons the file at once and
 * ends the form through false returns, up to RunApplicationForm, which prints the outcome. Only a
 * form that got through all prompts and both free-text sections is finished under its final name.
 */
#include "form/application_form.h"

#include "form/application_file.h"
#include "form/line_input.h"
#include "form/nickname.h"
#include "platform/console.h"
#include "platform/files.h"

const char* const ApplicationPrompts[kApplicationPromptCount] = {
    "Dude, enter your Nick (hit Enter to abort): ",
    "How old are you: ",
    "Area Code: ",
    "City: ",
    "Country: ",
    "Voice Phone: ",
    "Group Affils: ",
    "Personal Affils: ",
    "What position are you applying for: ",
    "Can you supply calling cards (yes/no): ",
    "Can you supply releases (yes/no): ",
    "Can you supply anon sites (yes/no): ",
    "Can you code/crack/art (yes/no): ",
    "Do you run a site (yes/no): ",
    "if yes give ip, login and pass: ",
    "Do you run a board (yes/no): ",
    "if yes give boardname, phone # and nup: ",
    "Boards you Frequent: ",
    "Average Uploads/Week (MB): ",
    "Email Address: ",
    "Anon Address: ",
};

// Must be at least kNicknameCapacity (1024 - 4 = 1020), because the nickname is read into the same
// buffer.
enum { kAnswerCapacity = 1024 };

static const char kFormHeader[] = "-=zORV-1996=- Application Generator...\n\n";
static const char kAnswerLineFormat[] = "%s: %s\n";
static const char kFreeTextLineFormat[] = "%s\n";
static const char* const kSectionHeadings[] = {
    "List your newest warez (empty line to finish):\n",
    "Impress us (WhY ShoulD WE Talk to yoU?:\n",
};
static const char kClosingMessage[] =
    "\nApplication complete.  /dcc send %s to z3k, vorn-q, or MirGoLaN...\n";
static const char kFailureMessage[] = "\nCould not write %s: %s\n";

static const char kRefusedNickname[] = "Your nick names the file: %s\n";

// Answers the nickname's length, 0 when the applicant left it empty; asks again while the
// nickname would not give a plain file name.
static uint16_t ReadNickname(char* nickname)
{
    for (;;) {
        const uint16_t length = ReadLine(ApplicationPrompts[0], nickname, kNicknameCapacity);
        // An empty nickname means abort, so it skips the check instead of being refused.
        const char* refusal = length == 0 ? 0 : NicknameRefusal(nickname);
        if (refusal == 0) {
            return length;
        }
        ConsolePrintf(kRefusedNickname, refusal);
    }
}

// A failed write gives the file up.
static bool Written(ApplicationFile* application, bool written)
{
    // Abandoning comes before any other file call, as it takes its reason from the platform's last
    // error.
    if (!written) {
        ApplicationFileAbandon(application);
    }
    return written;
}

// The nickname is the first answer; the answer buffer is reused for the others.
static bool WriteAnswers(ApplicationFile* application, char* answer)
{
    for (int prompt = 0; prompt < kApplicationPromptCount; ++prompt) {
        // For prompt 0 the buffer still holds the nickname from ReadNickname, so it is written
        // without asking again.
        if (prompt > 0) {
            ReadLine(ApplicationPrompts[prompt], answer, kAnswerCapacity);
        }
        if (!Written(application, FilePrintf(application->file, kAnswerLineFormat,
                                             ApplicationPrompts[prompt], answer))) {
            return false;
        }
    }
    return true;
}

// A heading on the console and in the file, then lines until an empty one, which ends the
// section and is not written.
static bool WriteSection(ApplicationFile* application, const char* heading, char* line)
{
    ConsolePrintf("%s", heading);
    if (!Written(application, FilePrintf(application->file, "%s", heading))) {
        return false;
    }
    while (ReadLine("", line, kAnswerCapacity) > 0) {
        if (!Written(application, FilePrintf(application->file, kFreeTextLineFormat, line))) {
            return false;
        }
    }
    return true;
}

static bool WriteApplication(ApplicationFile* application, char* answer)
{
    // Creation must come first: it needs the nickname still in the buffer, which the second answer
    // overwrites. On failure it cleans up after itself, so no abandon is needed here.
    if (!ApplicationFileCreate(application, answer) || !WriteAnswers(application, answer)) {
        return false;
    }
    for (const char* heading : kSectionHeadings) {
        if (!WriteSection(application, heading, answer)) {
            return false;
        }
    }
    return ApplicationFileFinish(application);
}

void RunApplicationForm()
{
    char answer[kAnswerCapacity];
    ConsolePrintf("%s", kFormHeader);
    if (ReadNickname(answer) == 0) {
        return;
    }
    // Left uninitialised here: ApplicationFileCreate sets the name and an empty reason before it
    // can fail, so both messages below have text to print.
    ApplicationFile application;
    if (WriteApplication(&application, answer)) {
        ConsolePrintf(kClosingMessage, application.name);
    } else {
        ConsolePrintf(kFailureMessage, application.name, application.failureReason);
    }
    // Holds the result on the screen until a key is pressed, after success and failure alike.
    ReadKey();
}
