// The sound kit on a freshly reset virtual PC, with one music file loaded: what zorv-render
// plays and describes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sound/music_records.h"

constexpr uint16_t kRenderRate = 22050;

class KitSession {
  public:
    // Resets the virtual PC, starts the Sound Blaster Pro at rate frames a second and loads
    // the file. On failure Song() is null and Error() says why, with the loader's code.
    explicit KitSession(const std::string& path, uint16_t rate = kRenderRate);
    ~KitSession();
    KitSession(const KitSession&) = delete;
    KitSession& operator=(const KitSession&) = delete;

    const ::Song* Song() const { return song_; }
    const std::string& Error() const { return error_; }

    // Frames of one pass through the order list, at most limit.
    uint32_t PassFrames(uint32_t limit) const;

    // Starts the song from its beginning at music volume 255.
    void Play();

    // The next frameCount frames (interleaved left, right) into frames.
    void Mix(int16_t* frames, uint32_t frameCount);

    // Plays the song from its start for frameCount frames.
    std::vector<int16_t> Render(uint32_t frameCount);

  private:
    uint16_t rate_;
    ::Song* song_ = nullptr;
    bool started_ = false;
    std::string error_;
};

// What the loader's code means.
const char* LoadErrorText(uint16_t code);
