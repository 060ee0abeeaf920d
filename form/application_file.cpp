#include "form/application_file.h"

#include <ctype.h>
#include <stdio.h>

#include "platform/files.h"
#include "platform/process.h"

static const char kNameFormat[] = "%s.app";
static const char kNoCleanupReason[] = "too many exit cleanups";

// The file that an interrupted program must not leave behind; null while none is open.
static ApplicationFile* gUnfinishedApplication = 0;

static void UpperCase(char* text)
{
    for (; *text != '\0'; ++text) {
        *text = static_cast<char>(toupper(static_cast<unsigned char>(*text)));
    }
}

static void KeepReason(ApplicationFile* application, const char* reason)
{
    snprintf(application->failureReason, sizeof application->failureReason, "%s", reason);
}

static void RemoveUnfinishedApplication();

static void ForgetUnfinishedApplication()
{
    gUnfinishedApplication = 0;
    RemoveExitCleanup(RemoveUnfinishedApplication);
}

// Closes and removes the temporary file; also the last thing the program does when it is
// ended while the form writes.
static void RemoveUnfinishedApplication()
{
    ApplicationFile* application = gUnfinishedApplication;
    if (application == 0) {
        return;
    }
    if (application->file != 0) {
        FileClose(application->file);
        application->file = 0;
    }
    FileRemove(application->temporaryName);
    ForgetUnfinishedApplication();
}

bool ApplicationFileCreate(ApplicationFile* application, const char* nickname)
{
    application->file = 0;
    application->failureReason[0] = '\0';
    snprintf(application->name, sizeof application->name, kNameFormat, nickname);
    UpperCase(application->name);
    // The nickname names no directory: the application, and so its new file, lie in the
    // current one.
    application->temporaryName[0] = '\0';

    // Registered before the file exists, so that no moment leaves it unguarded.
    if (!AddExitCleanup(RemoveUnfinishedApplication)) {
        KeepReason(application, kNoCleanupReason);
        return false;
    }
    gUnfinishedApplication = application;
    application->file =
        FileCreateUnique(application->temporaryName, sizeof application->temporaryName);
    if (application->file == 0) {
        // Nothing was created, so nothing is removed.
        KeepReason(application, FileLastErrorText());
        ForgetUnfinishedApplication();
        return false;
    }
    return true;
}

void ApplicationFileAbandon(ApplicationFile* application)
{
    // Taken first: closing and removing would replace the reason of the failure.
    KeepReason(application, FileLastErrorText());
    RemoveUnfinishedApplication();
}

bool ApplicationFileFinish(ApplicationFile* application)
{
    const bool closed = FileClose(application->file);
    application->file = 0;
    if (!closed || !FileRename(application->temporaryName, application->name)) {
        ApplicationFileAbandon(application);
        return false;
    }
    ForgetUnfinishedApplication();
    return true;
}
