// The whole program on the virtual PC in virtual time, in a folder of its own with the music
// file and a Sound Blaster in BLASTER, and keys typed at chosen moments of its run.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "form/key_codes.h"
#include "platform/host/machine/fault_controls.h"
#include "platform/host/machine/machine.h"
#include "tests/whole_file.h"

namespace faults {

constexpr uint64_t kMillisecond = 1'000'000;

// The moments of a run that starts with music: the music fades in over the first 1.28 s,
// the palette reveal takes the next 1.28 s, and the title screen is up after that.
constexpr uint64_t kInFadeIn = 600;
constexpr uint64_t kInReveal = 2000;
constexpr uint64_t kTitleScreenUp = 3000;

// The nickname, 20 answers, a line in each list and the key that ends the form.
inline std::vector<uint16_t> FormKeys(const std::string& nickname)
{
    std::vector<std::string> lines{nickname};
    lines.insert(lines.end(), 20, "an answer");
    lines.insert(lines.end(), {"warez", "", "because", ""});
    std::vector<uint16_t> keys;
    for (const std::string& line : lines) {
        keys.insert(keys.end(), line.begin(), line.end());
        keys.push_back(kKeyEnter);
    }
    keys.push_back(' ');
    return keys;
}

// Pushes keys from next on while the keyboard buffer takes them; the rest a millisecond later.
inline void TypeFrom(std::shared_ptr<const std::vector<uint16_t>> keys, size_t next)
{
    while (next < keys->size() && host::PushKey((*keys)[next]))
        ++next;
    if (next < keys->size())
        host::ScheduleAt(host::NowNanoseconds() + kMillisecond,
                         [keys, next] { TypeFrom(keys, next); });
}

// The keys go in when the run reaches atMilliseconds.
inline void TypeAt(uint64_t atMilliseconds, std::vector<uint16_t> keys)
{
    auto shared = std::make_shared<const std::vector<uint16_t>>(std::move(keys));
    host::ScheduleAt(atMilliseconds * kMillisecond, [shared] { TypeFrom(shared, 0); });
}

// The names in the run's folder.
// The files in the current directory; the form's unfinished file, whose name the platform
// draws, shows as "*.$$$".
inline std::set<std::string> Files()
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::filesystem::path& path = entry.path();
        names.insert(path.extension() == ".$$$" ? "*.$$$" : path.filename().string());
    }
    return names;
}

inline std::string Joined(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

// A machine just booted, quiet on standard output, with a Sound Blaster in BLASTER.
inline void ResetQuietMachine(bool soundCard = true)
{
    host::MachineConfig config;
    config.echoConsole = false;
    config.soundCard = soundCard;
    host::ResetMachine(config);
    host::SetEnvironment("BLASTER", "A220 I5 D1 T4");
}

class ProgramRunTest : public testing::Test {
  protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        folder_ =
            std::filesystem::path(testing::TempDir()) / ("zorv_faults_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::copy_file(ZORV_SOURCE_DIR "/assets/zorv.dat", folder_ / "zorv.dat");
        std::filesystem::current_path(folder_);
        ResetQuietMachine();
    }
    void TearDown() override
    {
        host::ResetMachine();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

} // namespace faults
