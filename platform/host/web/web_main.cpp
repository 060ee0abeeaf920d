// The page's program: zORV on the virtual PC in the browser. The page passes --silent when
// it has no audio.
#include <cstring>

#include "platform/host/web/web_frontend.h"
#include "title/title_screen.h"

int main(int argc, char** argv)
{
    WebOptions options;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--silent") == 0)
            options.sound = false;
    return RunWeb(options, TitleScreenMain);
}
