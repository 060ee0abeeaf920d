// Small songs built in memory, laid out as the loader leaves them: each pattern in a block
// of exactly its length, each sample in a buffer of exactly its size, so that a read past
// either end shows under the address sanitizer.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sound/music_records.h"

namespace fixture {

// Names each case of a table by its `name`, for INSTANTIATE_TEST_SUITE_P.
struct CaseName {
    template <class Case> std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

// One event of a row. volume and command are left out when negative.
struct Event {
    uint8_t channel = 0;
    uint8_t note = 0;
    uint8_t instrument = 0;
    int volume = -1;
    int command = -1;
    uint8_t parameter = 0;
};

struct RowEvents {
    uint8_t row;
    std::vector<Event> events;
};

// The packed rows of a pattern: rowCount rows (64 for a whole pattern), each closed by 0.
inline std::vector<uint8_t> PackRows(const std::vector<RowEvents>& rows, int rowCount = 64)
{
    std::vector<uint8_t> bytes;
    for (int row = 0; row < rowCount; ++row) {
        for (const RowEvents& r : rows) {
            if (r.row != row)
                continue;
            for (const Event& e : r.events) {
                uint8_t flags = e.channel;
                if (e.note)
                    flags |= 0x80;
                if (e.instrument)
                    flags |= 0x40;
                if (e.volume >= 0)
                    flags |= 0x20;
                if (e.command >= 0)
                    flags |= 0x10;
                bytes.push_back(flags);
                if (e.note)
                    bytes.push_back(e.note);
                if (e.instrument)
                    bytes.push_back(e.instrument);
                if (e.volume >= 0)
                    bytes.push_back(static_cast<uint8_t>(e.volume));
                if (e.command >= 0) {
                    bytes.push_back(static_cast<uint8_t>(e.command));
                    bytes.push_back(e.parameter);
                }
            }
        }
        bytes.push_back(0);
    }
    return bytes;
}

class SongBuilder {
  public:
    SongBuilder()
    {
        song_ = std::make_unique<Song>();
        std::memset(song_.get(), 0, sizeof(Song));
        SongHeader& h = song_->header;
        h.orderCount = 1;
        h.channelCount = 4;
        h.masterVolume = 64;
        h.initialSpeed = 6;
        h.initialTempo = 125;
        for (int i = 0; i < 16; ++i)
            h.channelPan[i] = 0x40;
    }

    SongHeader& Header() { return song_->header; }

    SongBuilder& Orders(const std::vector<uint8_t>& orders)
    {
        song_->header.orderCount = static_cast<uint16_t>(orders.size());
        std::memcpy(song_->header.orderList, orders.data(), orders.size());
        return *this;
    }

    // Instrument number `number` (1 to 100) with these signed samples.
    SongBuilder& AddInstrument(int number, const std::vector<int8_t>& samples, uint8_t volume = 64,
                               uint16_t rate = 8363, bool looped = false, uint32_t loopStart = 0,
                               uint32_t loopEnd = 0)
    {
        auto instrument = std::make_unique<Instrument>();
        std::memset(instrument.get(), 0, sizeof(Instrument));
        InstrumentHeader& h = instrument->header;
        h.flags = kInstrumentSigned | (looped ? kInstrumentLooped : 0);
        h.volume = volume;
        h.length = static_cast<uint32_t>(samples.size());
        h.loopStart = loopStart;
        h.loopEnd = loopEnd;
        h.rate = rate;
        if (!samples.empty()) {
            samples_.push_back(std::make_unique<int8_t[]>(samples.size()));
            std::memcpy(samples_.back().get(), samples.data(), samples.size());
            instrument->data = samples_.back().get();
        }
        song_->instruments[number - 1] = instrument.get();
        instruments_.push_back(std::move(instrument));
        return *this;
    }

    // Pattern `number` from packed row bytes, in a block of exactly their size.
    SongBuilder& AddPatternBytes(int number, const std::vector<uint8_t>& rows)
    {
        size_t length = rows.size() + 2;
        blocks_.push_back(std::make_unique<uint8_t[]>(length));
        uint8_t* block = blocks_.back().get();
        block[0] = static_cast<uint8_t>(length);
        block[1] = static_cast<uint8_t>(length >> 8);
        if (!rows.empty())
            std::memcpy(block + 2, rows.data(), rows.size());
        song_->patterns[number] = reinterpret_cast<Pattern*>(block);
        return *this;
    }

    SongBuilder& AddPattern(int number, const std::vector<RowEvents>& rows, int rowCount = 64)
    {
        return AddPatternBytes(number, PackRows(rows, rowCount));
    }

    Song* Get() { return song_.get(); }

  private:
    std::unique_ptr<Song> song_;
    std::vector<std::unique_ptr<Instrument>> instruments_;
    std::vector<std::unique_ptr<int8_t[]>> samples_;
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
};

} // namespace fixture
