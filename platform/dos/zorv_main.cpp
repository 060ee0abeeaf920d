/*
 * Hands the run to TitleScreenMain and returns its result.
 */
#include "platform/dos/dos_process.h"
#include "title/title_screen.h"

int DosProgramMain()
{
    return TitleScreenMain();
}
