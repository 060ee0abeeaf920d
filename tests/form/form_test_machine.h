// The virtual PC as the form's tests drive it: a quiet console, and a whole script of keys
// typed on the keyboard.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "form/key_codes.h"
#include "platform/host/machine/machine.h"

namespace form_test {

constexpr uint64_t kMillisecond = 1'000'000;

// A machine just booted whose console output goes only to the transcript.
inline void ResetQuietMachine()
{
    host::MachineConfig config;
    config.echoConsole = false;
    host::ResetMachine(config);
}

// Appends the line's characters and Enter.
inline void AddLine(std::vector<uint16_t>& keys, const std::string& line)
{
    for (char c : line) {
        keys.push_back(static_cast<unsigned char>(c));
    }
    keys.push_back(kKeyEnter);
}

// The BIOS buffer holds only so many codes, so the keys go in in batches: the first now, the
// others 1 ms apart, each arriving when the program waits for a key and finds the buffer
// empty. Answers the time by which all of them are in.
inline uint64_t TypeKeys(const std::vector<uint16_t>& keys)
{
    constexpr size_t kBatch = 256; // extended keys take two codes: two batches still fit
    auto script = std::make_shared<const std::vector<uint16_t>>(keys);
    uint64_t at = host::NowNanoseconds();
    for (size_t first = 0; first < keys.size(); first += kBatch, at += kMillisecond) {
        auto push = [script, first] {
            const size_t end = std::min(first + kBatch, script->size());
            for (size_t i = first; i < end; ++i) {
                host::PushKey((*script)[i]);
            }
        };
        if (first == 0) {
            push();
        } else {
            host::ScheduleAt(at, push);
        }
    }
    return at;
}

} // namespace form_test
