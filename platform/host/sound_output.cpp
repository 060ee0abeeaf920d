/*
 * Connects the driver's sound calls to the virtual card held in the machine's state. Each function
 * takes the machine's lock and passes the card the machine's current time, by which the card works
 * out what has been played.
 */
#include "platform/sound_output.h"

#include "platform/host/machine/machine_state.h"

// The virtual PC's Sound Blaster Pro sits at port 0x220; a driver probing elsewhere finds
// nothing, and without an audio device there is no card at all.
static constexpr uint16_t kCardPort = 0x220;

uint16_t SoundOutputStart(uint16_t port, uint8_t, uint8_t, uint16_t rate)
{
    host::CheckExitRequest();
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    // Zero tells the driver that no card was started here.
    if (!machine.config.soundCard || port != kCardPort || rate == 0)
        return 0;
    // A rate set in the configuration overrides the driver's, and the rate returned is the one the
    // card really plays at.
    const uint16_t played = machine.config.soundCardRate != 0 ? machine.config.soundCardRate : rate;
    host::SoundCardStart(machine.sound, played, host::MachineNow(machine));
    return played;
}

void SoundOutputStop()
{
    host::CheckExitRequest();
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    host::SoundCardStop(machine.sound, host::MachineNow(machine));
}

uint32_t SoundOutputPlayedFrames()
{
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    const host::SoundCard& card = machine.sound;
    // The start time of a stopped card is stale, and counting from it would show a position that
    // still advances.
    if (!card.running)
        return 0;
    return static_cast<uint32_t>(host::SoundCardPlayedBy(card, host::MachineNow(machine)));
}

void SoundOutputWrite(const int16_t* frames, uint16_t frameCount)
{
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    host::SoundCardWrite(machine.sound, frames, frameCount, host::MachineNow(machine));
}
