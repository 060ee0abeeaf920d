// The mixer and the whole render on a minute of an eight-channel song made here: every
// channel keeps a looped sample sounding, with new notes, slides, vibrato and arpeggios.
// BM_RenderOneMinute reports seconds of music rendered a second (how many times faster
// than real time the render runs);
// BM_MixerOneMinute runs once, for bench/mixer_instructions.sh to count its instructions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "sound/kit_render.h"

namespace {

constexpr uint16_t kRate = 22050;
// 60 x 22,050 = 1,323,000 stereo frames, so the output buffer holds twice as many samples.
constexpr uint32_t kOneMinute = 60u * kRate;
constexpr int kChannels = 8;

// Builds the song in memory. The song points into this object's own instruments, samples and
// pattern blocks, so the object must outlive playback, and a copy would still point into the
// original.
class EightChannelSong {
  public:
    EightChannelSong()
    {
        // Clears the slots that are not filled below, so their pointers are null.
        std::memset(&song_, 0, sizeof song_);
        SongHeader& h = song_.header;
        h.orderCount = 8;
        h.channelCount = kChannels;
        h.masterVolume = 40;
        h.initialSpeed = 6;
        h.initialTempo = 125;
        const uint8_t pans[kChannels] = {0x10, 0x70, 0x30, 0x50, 0x20, 0x60, 0x40, 0x90};
        std::memcpy(h.channelPan, pans, sizeof pans);
        for (int i = 0; i < 8; ++i)
            h.orderList[i] = static_cast<uint8_t>(i % 4);
        for (int i = 0; i < 4; ++i)
            AddInstrument(i, 2000 + 1500 * i, 2 + i);
        for (int p = 0; p < 4; ++p)
            AddPattern(p);
    }
    const Song* Get() const { return &song_; }

  private:
    // A looped tone of `length` samples holding `harmonics` partials.
    void AddInstrument(int slot, uint32_t length, int harmonics)
    {
        samples_.emplace_back(length);
        // Later growth of samples_ moves the inner vectors but not their heap buffers, so the data
        // pointer stored below stays valid. Resizing this inner vector would break it.
        std::vector<int8_t>& data = samples_.back();
        for (uint32_t i = 0; i < length; ++i) {
            double value = 0;
            for (int k = 1; k <= harmonics; ++k)
                value += std::sin(2 * M_PI * k * 16 * i / length) / k;
            // Partial k has a weight of 1/k. The richest tone, with five partials, peaks near
            // 1.58, and 70 times that is about 111, which still fits a signed byte.
            data[i] = static_cast<int8_t>(std::lround(70 * value));
        }
        instruments_[slot] = Instrument{};
        InstrumentHeader& h = instruments_[slot].header;
        h.flags = kInstrumentSigned | kInstrumentLooped;
        h.volume = 48;
        h.length = length;
        // The tone has 16 periods in its length, so a loop over the last three quarters holds 12
        // whole ones and joins without a jump: 2000 samples loop from 500 to 2000.
        h.loopStart = length / 4;
        h.loopEnd = length;
        h.rate = 8363;
        instruments_[slot].data = data.data();
        song_.instruments[slot] = &instruments_[slot];
    }

    void AddPattern(int number)
    {
        static const uint8_t kEffects[][2] = {{0x0, 0x37}, {0x4, 0x46}, {0x1, 0x02},
                                              {0x2, 0x02}, {0xA, 0x01}, {0x0, 0x00}};
        std::vector<uint8_t> rows;
        for (int row = 0; row < 64; ++row) {
            for (int channel = 0; channel < kChannels; ++channel) {
                // Two of the eight channels get an event in each row, and a channel gets one every
                // fourth row: row 0 serves channels 0 and 4, row 1 channels 3 and 7.
                if ((row + channel) % 4 != 0)
                    continue;
                const uint8_t* effect = kEffects[(row / 4 + channel + number) % 6];
                // An event is five bytes: the channel in the low bits of the first, then note (25
                // to 60), instrument (1 to 4) and two effect bytes.
                rows.push_back(static_cast<uint8_t>(0xD0 | channel));
                rows.push_back(static_cast<uint8_t>(25 + (row * 7 + channel * 5 + number) % 36));
                rows.push_back(static_cast<uint8_t>(1 + channel % 4));
                rows.push_back(effect[0]);
                rows.push_back(effect[1]);
            }
            // A zero byte ends the row, so a row takes 2 x 5 + 1 = 11 bytes.
            rows.push_back(0);
        }
        blocks_.emplace_back(rows.size() + 2);
        std::vector<uint8_t>& block = blocks_.back();
        // The size comes low byte first and counts its own two bytes: 64 x 11 + 2 = 706 is stored
        // as 194, 2.
        block[0] = static_cast<uint8_t>(block.size());
        block[1] = static_cast<uint8_t>(block.size() >> 8);
        std::memcpy(block.data() + 2, rows.data(), rows.size());
        song_.patterns[number] = reinterpret_cast<Pattern*>(block.data());
    }

    Song song_;
    Instrument instruments_[4];
    std::vector<std::vector<int8_t>> samples_;
    std::vector<std::vector<uint8_t>> blocks_;
};

void RenderOneMinute(benchmark::State& state)
{
    EightChannelSong song;
    auto renderer = std::make_unique<KitRenderer>();
    std::vector<int16_t> frames(2 * kOneMinute);
    for (auto _ : state) {
        // Setting up the renderer again in each iteration makes every one render the same minute
        // from the song's start.
        KitRendererInit(renderer.get(), kRate);
        KitMixerSetup(&renderer->mixer, kChannels, song.Get()->header.masterVolume);
        KitRendererPlay(renderer.get(), song.Get());
        KitRendererMix(renderer.get(), frames.data(), kOneMinute);
        benchmark::DoNotOptimize(frames.data());
    }
    state.counters["seconds_of_music"] = benchmark::Counter(
        60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["voice_frames"] = benchmark::Counter(
        static_cast<double>(kChannels) * kOneMinute * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

BENCHMARK(RenderOneMinute)->Name("BM_RenderOneMinute")->Unit(benchmark::kMillisecond);
BENCHMARK(RenderOneMinute)->Name("BM_MixerOneMinute")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
