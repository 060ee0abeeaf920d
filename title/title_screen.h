// The program's entry: start-up, the main loop with its menu, and the shutdown.
#pragma once

// Runs the whole program; answers the exit status (0 normally).
int TitleScreenMain();
