// STATE.EXE: prints the machine's state as start-up found it, before this program changed
// anything: the vectors of the timer, the keyboard, Ctrl+Break, Ctrl+C and the critical error
// routine, the interrupt mask, the video mode and the timer's divisor, measured from channel 0's
// count; the keys waiting in the BIOS's keyboard buffer; and the output register of the Sound
// Blaster's mixer at the bench's port 220h (its stereo and filter bits). The DOSBox bench runs it
// before and after ZORV.EXE and compares the two.
#include "platform/console.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/dos_start.h"
#include "platform/dos/pit_wait.h"
#include "platform/dos/real_mode.h"
#include "platform/dos/wait_counter.h"
#include "platform/ports.h"

enum : uint8_t { kLatchChannel0 = 0x00, kMixerOutput = 0x0E };
enum : uint16_t { kMixerIndexPort = 0x224, kMixerDataPort = 0x225 };

static uint16_t ReadChannel0()
{
    PortOut(0x43, kLatchChannel0);
    const uint8_t low = PortIn(0x40);
    const uint8_t high = PortIn(0x40);
    return uint16_t(high << 8 | low);
}

// The highest count seen over two of the standard timer's periods, rounded up to 256.
static uint32_t TimerDivisor()
{
    enum : uint16_t { kTwoStandardPeriodsMs = 110 };
    uint32_t highest = 0;
    PitWait wait = PitWaitStart(PitTicksForMilliseconds(kTwoStandardPeriodsMs), ReadWaitCounter());
    while (!PitWaitOver(&wait, ReadWaitCounter())) {
        const uint16_t count = ReadChannel0();
        highest = count > highest ? count : highest;
    }
    return (highest + 0xFF) & ~uint32_t(0xFF);
}

static uint16_t PeekBiosWord(uint32_t linear)
{
    return uint16_t(PeekLinear(linear) | PeekLinear(linear + 1) << 8);
}

// The buffer's head and tail in the BIOS data area, two bytes a key, round from end to start.
static unsigned KeysWaiting()
{
    const uint16_t head = PeekBiosWord(0x41A), tail = PeekBiosWord(0x41C);
    const uint16_t start = PeekBiosWord(0x480), end = PeekBiosWord(0x482);
    return unsigned((tail >= head ? tail - head : (end - head) + (tail - start)) / 2);
}

int DosProgramMain()
{
    for (int i = 0; i < kWatchedVectorCount; ++i) {
        const uint32_t handler = gStartupState.handlers[i];
        ConsolePrintf("int %x %x:%x\n", unsigned(gStartupState.vectors[i]), unsigned(handler >> 16),
                      unsigned(handler & 0xFFFF));
    }
    ConsolePrintf("mask %x\n", unsigned(gStartupState.interruptMask));
    ConsolePrintf("video mode %x\n", unsigned(gStartupState.videoMode));
    ConsolePrintf("timer divisor %u\n", unsigned(TimerDivisor()));
    ConsolePrintf("keys waiting %u\n", KeysWaiting());
    PortOut(kMixerIndexPort, kMixerOutput);
    ConsolePrintf("sound mixer output %x\n", unsigned(PortIn(kMixerDataPort)));
    return 0;
}
