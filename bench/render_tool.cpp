// The zorv-render process as a user runs it: a minute of an eight-channel song, from the
// music file to the WAV file written, start-up included. BM_RenderToolOneMinute reports
// seconds of music a second (how many times faster than real time the whole tool runs).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/dsmf/dsmf_writer.h"
#include "lib/dsmf/file_bytes.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kChannels = 8;

// A looped wave of `length` samples: a fundamental with `partials` overtones.
DsmfInstrument LoopedWave(uint32_t length, int partials)
{
    DsmfInstrument instrument;
    instrument.volume = 40;
    for (uint32_t i = 0; i < length; ++i) {
        double value = 0;
        for (int k = 1; k <= partials; ++k)
            value += std::sin(2 * M_PI * k * 8 * i / length) / k;
        instrument.samples.push_back(static_cast<int8_t>(std::lround(60 * value)));
    }
    instrument.loop = DsmfLoop{length / 8, length};
    return instrument;
}

// Every channel sounds from the first row to the last: each holds its own looped wave and
// takes a new note every eight rows, with an arpeggio, a vibrato, slides or a tone
// portamento on the rows between.
DsmfSong EightVoiceSong()
{
    DsmfSong song;
    song.name = "eight voices";
    song.channelCount = kChannels;
    song.masterVolume = 40;
    song.channelPan = {0x10, 0x70, 0x30, 0x50, 0x20, 0x60, 0x40, 0x90};
    for (int i = 0; i < kChannels; ++i)
        song.instruments.push_back(LoopedWave(1024 + 640 * i, 1 + i % 4));
    const DsmfEffect kEffects[] = {{0x0, 0x37}, {0x4, 0x46}, {0x1, 0x02}, {0x2, 0x02}, {0x3, 0x08}};
    for (int number = 0; number < 4; ++number) {
        DsmfPattern pattern;
        for (int row = 0; row < kDsmfRows; ++row) {
            for (int channel = 0; channel < kChannels; ++channel) {
                DsmfEvent& event = pattern.rows[row][channel];
                if (row % 8 == 0 || (row % 8 == 4 && channel % 2 == 0)) {
                    event.note = static_cast<uint8_t>(25 + (row * 5 + channel * 7 + number) % 40);
                    event.instrument = static_cast<uint8_t>(channel + 1);
                }
                event.effect = kEffects[(row / 2 + channel + number) % 5];
            }
        }
        song.patterns.push_back(pattern);
    }
    song.orderList = {0, 1, 2, 3};
    return song;
}

// Runs the tool and waits for it; false unless it ended with status 0.
bool RunTool(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RenderToolOneMinute(benchmark::State& state)
{
    const fs::path folder =
        fs::temp_directory_path() / ("zorv_bench_render_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string song = (folder / "eight.dat").string();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!EncodeDsmf(EightVoiceSong(), bytes, error) || !SaveBytes(song, bytes, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const fs::path wav = folder / "eight.wav";
    const std::vector<std::string> command = {ZORV_BINARY_DIR "/zorv-render", song, wav.string(),
                                              "--seconds", "60"};
    for (auto _ : state) {
        // A new file each time, as a user's render makes, rather than one replaced.
        state.PauseTiming();
        fs::remove(wav);
        state.ResumeTiming();
        if (!RunTool(command)) {
            state.SkipWithError("zorv-render failed");
            break;
        }
    }
    fs::remove_all(folder);
    state.counters["seconds_of_music"] = benchmark::Counter(
        60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(RenderToolOneMinute)
    ->Name("BM_RenderToolOneMinute")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
