// LEAVE.EXE: ends with everything the program could leave behind still in place: the timer
// service hooked at 70 Hz, IRQ 7 unmasked, the display in mode 19. The platform's way out
// must give each of them back, as the STATE.EXE after it shows.
#include "platform/dos/dos_process.h"
#include "platform/ports.h"
#include "platform/video.h"
#include "sound/timer_service.h"

int DosProgramMain()
{
    enum : uint16_t { kInterruptMaskPort = 0x21 };
    enum : uint8_t { kIrq7 = 0x80 };
    TimerInstall();
    TimerSetRate(70);
    PortOut(kInterruptMaskPort, uint8_t(PortIn(kInterruptMaskPort) & ~kIrq7));
    BiosSetVideoMode(kVideoMode19);
    return 0;
}
