#include "platform/dos/wait_counter.h"

#include "platform/ports.h"

enum : uint16_t {
    kChannel0Port = 0x40,
    kChannel2Port = 0x42,
    kTimerCommandPort = 0x43,
    kSystemControlPort = 0x61,
};

enum : uint8_t {
    kChannel2RateGenerator = 0xB4, // channel 2, low then high byte, mode 2, binary
    kLatchChannel2 = 0x80,
    kChannel0SquareWave = 0x36,
    kGate2 = 0x01,
    kSpeakerData = 0x02,
};

static uint8_t savedSystemControl;

void StartWaitCounter()
{
    savedSystemControl = PortIn(kSystemControlPort);
    PortOut(kSystemControlPort, uint8_t((savedSystemControl & ~kSpeakerData) | kGate2));
    PortOut(kTimerCommandPort, kChannel2RateGenerator);
    PortOut(kChannel2Port, 0); // a count of 0 is 65536
    PortOut(kChannel2Port, 0);
}

void StopWaitCounter()
{
    const uint8_t now = PortIn(kSystemControlPort);
    const uint8_t ours = kGate2 | kSpeakerData;
    PortOut(kSystemControlPort, uint8_t((now & ~ours) | (savedSystemControl & ours)));
}

uint16_t ReadWaitCounter()
{
    PortOut(kTimerCommandPort, kLatchChannel2);
    const uint8_t low = PortIn(kChannel2Port);
    const uint8_t high = PortIn(kChannel2Port);
    return uint16_t(high << 8 | low);
}

void SetStandardTimerRate()
{
    PortOut(kTimerCommandPort, kChannel0SquareWave);
    PortOut(kChannel0Port, 0);
    PortOut(kChannel0Port, 0);
}
