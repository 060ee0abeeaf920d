#include "title/title_screen.h"

#include "platform/console.h"

int TitleScreenMain()
{
    ConsolePrintf("zORV\n");
    return 0;
}
