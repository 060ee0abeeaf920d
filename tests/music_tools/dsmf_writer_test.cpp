/*
 * Checks the song encoder against exact bytes. One valid song serves as the base: some tests
 * encode it and read fields back at fixed offsets, others change it to probe the limits from both
 * sides. PackPattern is also tested alone, against row bytes put together by hand. The expected
 * numbers depend on the base song, so a change to it must be carried through to the lengths and
 * offsets below.
 */
#include "lib/dsmf/dsmf_writer.h"

#include <gtest/gtest.h>

#include "tests/music_tools/le_bytes.h"

namespace {

// The base song, valid as it stands. Its two instruments cover a plain sample with extreme values
// and a looped one that keeps the default volume; its two patterns cover an empty one and one with
// a single full event.
DsmfSong TwoInstrumentSong()
{
    DsmfSong song;
    song.name = "fixture";
    song.channelCount = 4;
    song.masterVolume = 48;
    song.initialSpeed = 5;
    song.initialTempo = 140;
    song.channelPan = {0x10, 0x70, 0x70, 0x10};
    // Only patterns 0 and 1 exist, yet 200 is valid: the encoder keeps it as an order to pass
    // over.
    song.orderList = {1, 0, 200, 1};
    DsmfInstrument plain;
    plain.name = "a name longer than twelve";
    plain.volume = 40;
    plain.rate = 16000;
    plain.samples = {0, 1, -1, 127, -128};
    DsmfInstrument looped;
    looped.rate = 8363;
    looped.samples = std::vector<int8_t>(300, 5);
    // The loop's end is exclusive, so 300 is the largest end that 300 samples allow.
    looped.loop = DsmfLoop{100, 300};
    song.instruments = {plain, looped};
    song.patterns.resize(2);
    song.patterns[1].rows[0][2] = DsmfEvent{49, 2, 33, DsmfEffect{0xA, 0x0F}};
    return song;
}

std::vector<uint8_t> Encode(const DsmfSong& song)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // A failure here does not stop the test, so callers may get an empty vector back.
    EXPECT_TRUE(EncodeDsmf(song, bytes, error)) << error;
    return bytes;
}

TEST(DsmfWriter, FormHoldsSongThenInstrumentsThenPatternsWithTheirLengths)
{
    std::vector<uint8_t> bytes = Encode(TwoInstrumentSong());
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(ReadId(bytes, 0), "RIFF");
    EXPECT_EQ(ReadId(bytes, 8), "DSMF");
    // The form length leaves out the id and the length field itself, 8 bytes together.
    EXPECT_EQ(Read32(bytes, 4), bytes.size() - 8);

    std::vector<ChunkView> chunks = Chunks(bytes);
    // Must stop the test on a mismatch, since the code below indexes five chunks.
    ASSERT_EQ(chunks.size(), 5u);
    const char* ids[] = {"SONG", "INST", "INST", "PATT", "PATT"};
    // The song is 64 header bytes plus 128 order slots. An instrument is a 64-byte header plus its
    // samples. A pattern is a 2-byte length plus one closing byte for each of 64 rows; the last
    // one adds 6 bytes for its event: flags, note, instrument, volume, command and parameter.
    const uint32_t lengths[] = {192, 64 + 5, 64 + 300, 2 + 64, 2 + 64 + 6};
    for (size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].id, ids[i]) << i;
        EXPECT_EQ(chunks[i].length, lengths[i]) << i;
    }
    // Nothing may follow the last chunk.
    EXPECT_EQ(chunks.back().payload + chunks.back().length, bytes.size());
    // A pattern's own length field equals its chunk's payload length.
    EXPECT_EQ(Read16(bytes, chunks[3].payload), chunks[3].length);
    EXPECT_EQ(Read16(bytes, chunks[4].payload), chunks[4].length);
}

TEST(DsmfWriter, SongHeaderFieldsSitAtTheirOffsets)
{
    std::vector<uint8_t> bytes = Encode(TwoInstrumentSong());
    size_t header = Chunks(bytes)[0].payload;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[header])), "fixture");
    EXPECT_EQ(Read16(bytes, header + 36), 4u); // orderCount
    EXPECT_EQ(Read16(bytes, header + 42), 4u); // channelCount
    EXPECT_EQ(bytes[header + 45], 48);
    EXPECT_EQ(bytes[header + 46], 5);
    EXPECT_EQ(bytes[header + 47], 140);
    // The twelve channels not listed are 0 in the file as well.
    const uint8_t pan[16] = {0x10, 0x70, 0x70, 0x10};
    for (int channel = 0; channel < 16; ++channel)
        EXPECT_EQ(bytes[header + 48 + channel], pan[channel]) << channel;
    // The song has four orders; the fifth byte shows that an unused slot holds 0.
    const uint8_t orders[] = {1, 0, 200, 1, 0};
    for (int position = 0; position < 5; ++position)
        EXPECT_EQ(bytes[header + 64 + position], orders[position]) << position;
}

TEST(DsmfWriter, InstrumentHeadersCarrySignedSamplesLoopsAndRates)
{
    std::vector<uint8_t> bytes = Encode(TwoInstrumentSong());
    std::vector<ChunkView> chunks = Chunks(bytes);
    size_t plain = chunks[1].payload;
    // The name is cut to 12 characters. Byte 12 must be 0, or the string would run on into the
    // flags at 13.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[plain])), "a name longe");
    EXPECT_EQ(Read16(bytes, plain + 13), 2u); // signed, not looped, not delta-coded
    EXPECT_EQ(bytes[plain + 15], 40);
    EXPECT_EQ(Read32(bytes, plain + 16), 5u);
    EXPECT_EQ(Read32(bytes, plain + 20), 0u);
    EXPECT_EQ(Read32(bytes, plain + 24), 0u);
    EXPECT_EQ(Read16(bytes, plain + 32), 16000u);
    // The division drops the fraction: 3579364 / 16000 is 223.7, stored as 223.
    EXPECT_EQ(Read16(bytes, plain + 34), 3579364u / 16000);
    // Samples go out in two's complement without an offset: -1 is 0xFF and -128 is 0x80.
    const uint8_t samples[] = {0x00, 0x01, 0xFF, 0x7F, 0x80};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bytes[plain + 64 + i], samples[i]) << i;

    size_t looped = chunks[2].payload;
    // 2 for signed samples plus 1 for the loop.
    EXPECT_EQ(Read16(bytes, looped + 13), 3u);
    EXPECT_EQ(bytes[looped + 15], 64);
    EXPECT_EQ(Read32(bytes, looped + 20), 100u);
    EXPECT_EQ(Read32(bytes, looped + 24), 300u);
    // 3579364 / 8363 is exactly 428.
    EXPECT_EQ(Read16(bytes, looped + 34), 428u); // note 49 at 8363 Hz
}

// One event and the bytes it must pack to. The first byte holds the channel in its low four bits
// and flags above: 0x80 note, 0x40 instrument, 0x20 volume, 0x10 effect. A full event on channel 9
// thus starts with 0xF9.
struct PackingCase {
    const char* what;
    int channel;
    DsmfEvent event;
    std::vector<uint8_t> packed;
};

TEST(DsmfWriter, EventFlagsAnnounceExactlyTheFieldsThatFollow)
{
    const PackingCase cases[] = {
        {"note only", 3, {49, 0, {}, {}}, {0x83, 49}},
        {"instrument only", 0, {0, 7, {}, {}}, {0x40, 7}},
        {"volume only, even 0", 1, {0, 0, 0, {}}, {0x21, 0}},
        {"effect only, even 0 0", 15, {0, 0, {}, DsmfEffect{0, 0}}, {0x1F, 0, 0}},
        {"note and instrument", 2, {96, 100, {}, {}}, {0xC2, 96, 100}},
        {"note and effect", 4, {1, 0, {}, DsmfEffect{3, 0x20}}, {0x94, 1, 3, 0x20}},
        {"instrument and volume", 5, {0, 2, 64, {}}, {0x65, 2, 64}},
        {"everything", 9, {37, 4, 12, DsmfEffect{0xE, 0xD3}}, {0xF9, 37, 4, 12, 0xE, 0xD3}},
    };
    for (const PackingCase& c : cases) {
        DsmfPattern pattern;
        pattern.rows[5][c.channel] = c.event;
        std::vector<uint8_t> payload = PackPattern(pattern);
        std::vector<uint8_t> expected(2, 0);
        expected.insert(expected.end(), 5, 0); // rows 0 to 4: just their closing 0
        expected.insert(expected.end(), c.packed.begin(), c.packed.end());
        // Row 5's own closing 0 and those of the 58 rows after it.
        expected.insert(expected.end(), 64 - 5, 0);
        // The total is at most 2 + 64 + 6 = 72, so the low byte of the length is enough.
        expected[0] = static_cast<uint8_t>(expected.size());
        EXPECT_EQ(payload, expected) << c.what;
    }
}

TEST(DsmfWriter, RowsKeepTheirEventsInChannelOrderAndEveryRowCloses)
{
    DsmfPattern pattern;
    // Channel 6 is set before channel 1 to show that the order of assignment does not matter.
    pattern.rows[0][6] = DsmfEvent{50, 0, {}, {}};
    pattern.rows[0][1] = DsmfEvent{0, 0, 10, {}};
    pattern.rows[63][0] = DsmfEvent{0, 0, {}, DsmfEffect{0xB, 0}};
    std::vector<uint8_t> payload = PackPattern(pattern);
    // Row 0 is channel 1's volume, then channel 6's note, then the closing 0. Rows 1 to 62 add a 0
    // each. In row 63 the first 0 after 0xB is the effect's parameter and the second closes the
    // row.
    std::vector<uint8_t> expected = {0, 0, 0x21, 10, 0x86, 50, 0};
    expected.insert(expected.end(), 62, 0);
    expected.insert(expected.end(), {0x10, 0xB, 0, 0});
    expected[0] = static_cast<uint8_t>(expected.size());
    EXPECT_EQ(payload, expected);
    EXPECT_EQ(PackPattern(DsmfPattern{}).size(), 66u); // 64 empty rows
}

TEST(DsmfWriter, RefusesSongsThatBreakTheFormat)
{
    struct Case {
        const char* what;
        void (*breakIt)(DsmfSong&);
    };
    // Most values lie one step past what is allowed: the song has patterns 0 and 1, so order 2 is
    // the first missing one, and instruments count from 1, so 3 is.
    const Case cases[] = {
        {"no channels", [](DsmfSong& s) { s.channelCount = 0; }},
        {"17 channels", [](DsmfSong& s) { s.channelCount = 17; }},
        {"speed 0", [](DsmfSong& s) { s.initialSpeed = 0; }},
        {"tempo 0", [](DsmfSong& s) { s.initialTempo = 0; }},
        {"no orders", [](DsmfSong& s) { s.orderList.clear(); }},
        {"129 orders", [](DsmfSong& s) { s.orderList.assign(129, 0); }},
        {"order names a missing pattern", [](DsmfSong& s) { s.orderList[0] = 2; }},
        {"every order passed over",
         [](DsmfSong& s) {
             // Each of these is allowed beside a real pattern, but here no order names one.
             s.orderList = {128, 255};
         }},
        {"101 instruments", [](DsmfSong& s) { s.instruments.resize(101); }},
        {"129 patterns", [](DsmfSong& s) { s.patterns.resize(129); }},
        {"sample too long", [](DsmfSong& s) { s.instruments[0].samples.resize(65535); }},
        {"loop past the end", [](DsmfSong& s) { s.instruments[1].loop->end = 301; }},
        {"empty loop", [](DsmfSong& s) { s.instruments[1].loop->start = 300; }},
        {"instrument volume 65", [](DsmfSong& s) { s.instruments[0].volume = 65; }},
        {"rate 0", [](DsmfSong& s) { s.instruments[0].rate = 0; }},
        {"note 97", [](DsmfSong& s) { s.patterns[0].rows[0][0].note = 97; }},
        {"missing instrument", [](DsmfSong& s) { s.patterns[0].rows[0][0].instrument = 3; }},
        {"volume 65", [](DsmfSong& s) { s.patterns[0].rows[0][0].volume = 65; }},
        {"command 16",
         [](DsmfSong& s) {
             s.patterns[0].rows[0][0].effect = DsmfEffect{16, 0};
         }},
        {"channel beyond the count", [](DsmfSong& s) { s.patterns[0].rows[0][4].note = 1; }},
    };
    for (const Case& c : cases) {
        // A fresh song for each case, so that only one rule is broken at a time.
        DsmfSong song = TwoInstrumentSong();
        c.breakIt(song);
        // The marker byte shows that a refused song leaves the caller's output as it was.
        std::vector<uint8_t> bytes = {42};
        std::string error;
        EXPECT_FALSE(EncodeDsmf(song, bytes, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(bytes, std::vector<uint8_t>{42}) << c.what;
    }
}

TEST(DsmfWriter, AcceptsTheLimitsOfTheFormat)
{
    DsmfSong song = TwoInstrumentSong();
    song.channelCount = 16;
    // A single order that names a pattern is enough, even in the last of 128 slots.
    song.orderList.assign(128, 255);
    song.orderList[127] = 1;
    // The 98 added instruments keep their defaults, so an instrument without samples must be
    // accepted too.
    song.instruments.resize(100);
    song.instruments[0].samples.resize(65534);
    song.instruments[1].loop = DsmfLoop{0, 300};
    song.patterns[0].rows[63][15] = DsmfEvent{96, 100, 64, DsmfEffect{15, 0xFF}};
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(EncodeDsmf(song, bytes, error)) << error;
    // The order count lies past the 12-byte form header and the 8-byte chunk header, at offset 36
    // of the song.
    EXPECT_EQ(Read16(bytes, 12 + 8 + 36), 128u);
}

} // namespace
