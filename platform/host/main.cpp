#include "title/title_screen.h"

int main()
{
    return TitleScreenMain();
}
