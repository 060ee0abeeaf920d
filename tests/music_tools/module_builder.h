// A module of the MOD family made in memory: the tag (or none, for the 15-instrument layout of
// the first trackers), the order table, samples and stored pattern blocks.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

// Keeps the header, the pattern blocks and the sample data apart until Build joins them, so a test
// may set them in any order. The header stays public so that a test can put wrong values straight
// into it. blockWidth is the channels in one stored block, which for FLT8 is 4 although the song
// has 8.
struct ModuleBuilder {
    std::vector<uint8_t> bytes;
    int blockWidth = 4;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<std::vector<int8_t>> sampleData;

    // tag null: the 15-instrument layout, whose order table stands at byte 472.
    ModuleBuilder(const char* tag, int width)
        : bytes(tag ? 1084 : 600, 0), blockWidth(width), sampleData(tag ? 31 : 15),
          songLengthAt_(tag ? 950 : 470)
    {
        std::memcpy(&bytes[0], "test tune", 9);
        if (tag)
            std::memcpy(&bytes[1080], tag, 4);
        bytes[songLengthAt_] = 1;
    }

    void Orders(std::initializer_list<uint8_t> entries)
    {
        bytes[songLengthAt_] = static_cast<uint8_t>(entries.size());
        // The table starts two bytes after the song length: 950 gives 952, 470 gives 472.
        std::copy(entries.begin(), entries.end(), bytes.begin() + songLengthAt_ + 2);
    }

    void Sample(int number, std::vector<int8_t> data, int finetune, int volume,
                int repeatStartWords, int repeatLengthWords)
    {
        size_t at = 20 + (number - 1) * 30;
        std::snprintf(reinterpret_cast<char*>(&bytes[at]), 22, "sample %d", number);
        // Lengths and repeats are stored in words, so 100 bytes are written as 50.
        PutBig16(at + 22, static_cast<uint32_t>(data.size() / 2));
        bytes[at + 24] = static_cast<uint8_t>(finetune);
        bytes[at + 25] = static_cast<uint8_t>(volume);
        PutBig16(at + 26, repeatStartWords);
        PutBig16(at + 28, repeatLengthWords);
        sampleData[number - 1] = std::move(data);
    }

    void Cell(size_t block, int row, int channel, int sample, int period, int command,
              int parameter)
    {
        if (blocks.size() <= block)
            blocks.resize(block + 1, std::vector<uint8_t>(64 * blockWidth * 4, 0));
        uint8_t* cell = &blocks[block][(row * blockWidth + channel) * 4];
        // The sample number is split over two bytes: sample 17 with period 428 (0x1AC) and command
        // 0xE gives 0x11, 0xAC, 0x1E.
        cell[0] = static_cast<uint8_t>((sample & 0xF0) | period >> 8);
        cell[1] = static_cast<uint8_t>(period);
        cell[2] = static_cast<uint8_t>((sample & 0x0F) << 4 | command);
        cell[3] = static_cast<uint8_t>(parameter);
    }

    std::vector<uint8_t> Build(size_t blockCount) const
    {
        std::vector<uint8_t> module = bytes;
        // Blocks no cell touched are written as zeros, and blocks from blockCount on are left out,
        // which lets a test make a module too short for its orders.
        for (size_t block = 0; block < blockCount; ++block) {
            if (block < blocks.size())
                module.insert(module.end(), blocks[block].begin(), blocks[block].end());
            else
                module.insert(module.end(), 64 * blockWidth * 4, 0);
        }
        // Sample data follows the last block in order of sample number, with nothing between.
        for (const std::vector<int8_t>& data : sampleData)
            module.insert(module.end(), data.begin(), data.end());
        return module;
    }

  private:
    void PutBig16(size_t at, uint32_t value)
    {
        bytes[at] = static_cast<uint8_t>(value >> 8);
        bytes[at + 1] = static_cast<uint8_t>(value);
    }

    size_t songLengthAt_;
};
