#include "platform/host/window/window_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "platform/host/machine/machine.h"

namespace {

// The program mixes at 22,050 frames a second; SDL converts where the device differs.
constexpr int kSoundRate = 22050;
// 1024 frames (46 ms) a pull wake the device's thread 21.5 times a second. Each of its wakes
// costs the process about as much as a frame's presentation, so that half as many as 512
// would take are a tenth of the window's share. The way from the card to the speaker is then
// the speaker queue's lead and up to two pulls, about 115 ms: nothing on the screen follows
// the music closer than that. The device takes what the card played, so the kit's 35 ms
// lead ahead of the card does not bound the pull.
constexpr Uint16 kDeviceFrames = 1024;

// The drain looks at the speaker queue this often, a small part of a pull.
constexpr std::chrono::milliseconds kDrainLook{5};
// The longest a close waits for the device, whatever it takes.
constexpr std::chrono::seconds kLongestDrain{1};

std::chrono::microseconds FramesTime(uint64_t frames)
{
    return std::chrono::microseconds(frames * 1'000'000 / kSoundRate);
}

void PullCardFrames(void*, Uint8* stream, int length)
{
    host::PullSound(reinterpret_cast<int16_t*>(stream),
                    static_cast<uint32_t>(length) / (2 * sizeof(int16_t)));
}

using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// On a machine without a sound card ALSA, which SDL tries last, prints its own lines of
// errors while SDL looks for a device; the one line below says all the user needs. SDL loads
// the library itself at run time, so it is reached here the same way, when it is there, and
// stays loaded so that the handler holds when SDL opens it.
void QuietAlsa()
{
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) {
        return;
    }
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(IgnoreAlsaError);
    }
}

SDL_AudioDeviceID NoAudioDevice()
{
    std::fprintf(stderr, "zorv: no audio device (%s); running silently\n", SDL_GetError());
    return 0;
}

} // namespace

SDL_AudioDeviceID OpenWindowAudio()
{
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return NoAudioDevice();
    }
    SDL_AudioSpec wanted = {};
    wanted.freq = kSoundRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kDeviceFrames;
    wanted.callback = PullCardFrames;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) {
        NoAudioDevice();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return device;
}

// The device empties the speaker queue a pull at a time, the next pull a pull's time away.
// What it took, SDL's close still plays: it gives the device two buffers' time before it lets
// go. A device that took nothing for eight pulls' time has stopped pulling; one that a busy
// machine keeps late still takes the queue, and the wait goes on for it, but for a second at
// most: a card left playing fills the queue as fast as the device takes it.
void DrainWindowAudio()
{
    const auto patience = FramesTime(8ull * kDeviceFrames);
    const auto giveUp = std::chrono::steady_clock::now() + kLongestDrain;
    uint32_t queued = host::QueuedSoundFrames();
    auto lastTaken = std::chrono::steady_clock::now();
    while (queued > 0) {
        std::this_thread::sleep_for(kDrainLook);
        const uint32_t left = host::QueuedSoundFrames();
        const auto now = std::chrono::steady_clock::now();
        if (left < queued) {
            lastTaken = now;
        }
        if (now - lastTaken >= patience || now >= giveUp) {
            return;
        }
        queued = left;
    }
}

void CloseWindowAudio(SDL_AudioDeviceID device)
{
    if (device == 0) {
        return;
    }
    DrainWindowAudio();
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
