// The application file while the form writes it. The answers go to a new file of a name no
// other file has, beside the application, and each line reaches the disk as it is written;
// the file takes the application's place only once it is complete and closed:
// an existing application of the same name is never lost to a half-written one, and a form
// that fails or is interrupted leaves no file behind.
#pragma once
#include <stdint.h>

struct PlatformFile;

enum {
    kApplicationNameCapacity = 1024,
    // The nickname's line capacity: its name, with ".app", still fits the name buffer.
    kNicknameCapacity = kApplicationNameCapacity - (sizeof(".app") - 1),
    kFailureReasonCapacity = 64,
};

struct ApplicationFile {
    PlatformFile* file;                           // the temporary file; null when not open
    char name[kApplicationNameCapacity];          // NICK.APP: what the applicant sends
    char temporaryName[kApplicationNameCapacity]; // the new file's, as the platform made it
    char failureReason[kFailureReasonCapacity];   // why the file could not be written
};

// Forms the upper-cased name from the nickname (which must fit kNicknameCapacity) and
// creates the temporary file. False on failure, with the reason kept and nothing left behind.
bool ApplicationFileCreate(ApplicationFile* application, const char* nickname);

// After a failed write: keeps the reason and removes the temporary file.
void ApplicationFileAbandon(ApplicationFile* application);

// Closes the temporary file and puts it in the application's place. False on failure, with
// the reason kept, the temporary file removed and an earlier application left as it was.
bool ApplicationFileFinish(ApplicationFile* application);
