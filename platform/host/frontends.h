// The three ways the virtual PC is presented, each in a folder of its own: headless/ (no
// window, virtual time: RunHeadless), window/ (an SDL2 window with sound: RunWindow) and web/
// (a web page: RunWeb). Each runs the program's entry on the machine and answers the
// process's exit status.
#pragma once

using ProgramEntry = int (*)();
