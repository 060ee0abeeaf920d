// The music file loader against a kit double that keeps account of every sample it holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "doubles/call_log.h"
#include "doubles/dsmf_builder.h"
#include "doubles/kit_double.h"
#include "doubles/music_fixture.h"
#include "doubles/platform_double.h"
#include "sound/music_file.h"

using namespace doubles;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

// Builds small music files in memory, loads them through LoadSong and checks the song, the error
// code and the calls the kit double logged. The tests go through LoaderTest's Load, which also
// checks after every load that the file is closed and, on failure, that no block or sample
// remains. Successful loads end in FreeAndExpectNothingLeft. Counting bytes serve as payloads, so
// a byte that lands at the wrong offset shows up as a wrong value.
std::string CountingBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // Byte i holds i + 1 and wraps at 256: offset 0 holds 1, offset 64 holds 65, offset 255
        // holds 0.
        bytes[i] = char(i + 1);
    }
    return bytes;
}

class LoaderTest : public MusicFixture {
  protected:
    // Loads the file; whatever the outcome the file is closed, and a failure leaves nothing.
    Song* Load(const std::string& path, uint32_t offset = 0)
    {
        Song* song = LoadSong(path.c_str(), offset);
        EXPECT_EQ(OpenFiles(), 0u) << "the file stays open";
        // The counts are compared with zero, not with an earlier reading, so a test must not hold
        // another song while it calls this.
        if (song == nullptr) {
            EXPECT_EQ(LiveBlocks(), 0u) << "a failed load leaves memory allocated";
            EXPECT_TRUE(Kit().held.empty()) << "a failed load leaves samples with the kit";
        }
        return song;
    }

    void FreeAndExpectNothingLeft(Song* song)
    {
        FreeSong(song);
        EXPECT_EQ(LiveBlocks(), 0u);
        EXPECT_TRUE(Kit().held.empty());
    }
};

struct FailingFile {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores only.
    const char* name;
    std::string bytes;
    uint16_t code;
};

// The last byte of the form is the last byte of the third sample, so dropping one byte from the
// end cuts that sample and nothing else.
std::string ThreeInstrumentsWithSamples()
{
    return Form(Chunk("INST", InstrumentPayload(10)) + Chunk("INST", InstrumentPayload(20)) +
                Chunk("INST", InstrumentPayload(30)));
}

// A second argument to Form overrides the stored form length. With 4 + 11 + 8 the form promises
// one more chunk header after the 11-byte XTRA chunk, where the file ends; with 4 + 8 it ends
// right after the chunk's header, so the payload lies outside the form though the file contains
// it. A pattern's length counts its own two-byte field, which puts 0 and 1 below the smallest
// valid value, 2; the two fail with different codes.
const FailingFile kFailingFiles[] = {
    {"FewerThanTwelveBytes", std::string("RIFF\4\0\0\0DSM"), kLoadReadFailed},
    {"AnotherFormType", Form("", -1, "WAVE"), kLoadNotDsmf},
    {"NotRiff", "RIFX" + LittleEndian32(4) + "DSMF", kLoadNotDsmf},
    {"ChunkHeaderCutShort", Form("INST") + "", kLoadReadFailed},
    {"FormLongerThanTheFile", Form(Chunk("XTRA", "abc"), 4 + 11 + 8), kLoadReadFailed},
    {"ChunkLengthOverrunsTheForm", Form(Chunk("XTRA", "abcdefgh"), 4 + 8), kLoadReadFailed},
    {"SongPayloadCutShort",
     Form(Chunk("SONG", CountingBytes(100), 192)).substr(0, 12 + 8 + 100 - 1), kLoadReadFailed},
    {"InstrumentHeaderCutShort", Form(Chunk("INST", InstrumentPayload(0).substr(0, 63))),
     kLoadReadFailed},
    {"SampleCutShort", Form(Chunk("INST", InstrumentPayload(100, 99))), kLoadReadFailed},
    {"SampleOf65535Bytes", Form(Chunk("INST", InstrumentPayload(65535))), kLoadReadFailed},
    {"SampleOf4GiB", Form(Chunk("INST", InstrumentPayload(0xFFFFFFFF, 16))), kLoadReadFailed},
    {"PatternLength0", Form(Chunk("PATT", PatternPayload(0, 66))), kLoadOutOfMemory},
    {"PatternLength1", Form(Chunk("PATT", PatternPayload(1, 66))), kLoadReadFailed},
    {"PatternLengthFieldCutShort", Form(Chunk("PATT", PatternPayload(66, 1))), kLoadReadFailed},
    {"PatternRowsCutShort", Form(Chunk("PATT", PatternPayload(66, 65))), kLoadReadFailed},
    {"PatternAfterTwoInstruments",
     Form(Chunk("INST", InstrumentPayload(10)) + Chunk("INST", InstrumentPayload(20)) +
          Chunk("PATT", PatternPayload(1, 66))),
     kLoadReadFailed},
};

class LoaderFailureTest : public LoaderTest, public ::testing::WithParamInterface<FailingFile> {};

TEST_P(LoaderFailureTest, FailsWithItsCodeAndLeavesNothing)
{
    // Cleared first, so that the code compared below can only come from this load.
    LoadError = 0;
    EXPECT_EQ(Load(WriteFile("music.dat", GetParam().bytes)), nullptr);
    EXPECT_EQ(LoadError, GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Files, LoaderFailureTest, ::testing::ValuesIn(kFailingFiles),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(LoaderTest, MissingFileGivesCode3)
{
    EXPECT_EQ(Load((folder / "absent.dat").string()), nullptr);
    EXPECT_EQ(LoadError, kLoadCannotOpen);
}

TEST_F(LoaderTest, RefusedThirdSampleHandsTheFirstTwoBack)
{
    // The third upload is attempted and refused, so the log shows three uploads but two releases:
    // a sample the kit never accepted must not be released.
    Kit().refusedUpload = 3;
    EXPECT_EQ(Load(WriteFile("music.dat", ThreeInstrumentsWithSamples())), nullptr);
    EXPECT_EQ(LoadError, kLoadSampleRefused);
    EXPECT_THAT(CallLog(), ElementsAre("KitUploadSample", "KitUploadSample", "KitUploadSample",
                                       "KitReleaseSample", "KitReleaseSample"));
}

TEST_F(LoaderTest, ReadFailureInTheThirdInstrumentHandsTheFirstTwoBack)
{
    std::string bytes = ThreeInstrumentsWithSamples();
    // The form still states its full length, but the third sample is one byte short. No third
    // upload appears in the log, because a sample has to be read completely before the kit gets
    // it.
    EXPECT_EQ(Load(WriteFile("music.dat", bytes.substr(0, bytes.size() - 1))), nullptr);
    EXPECT_EQ(LoadError, kLoadReadFailed);
    EXPECT_THAT(CallLog(), ElementsAre("KitUploadSample", "KitUploadSample", "KitReleaseSample",
                                       "KitReleaseSample"));
}

// Every allocation of a full load fails in turn; each failure must leave nothing behind.
TEST_F(LoaderTest, EachFailedAllocationGivesCode1AndLeavesNothing)
{
    // The second instrument has no samples and so costs only its record, which is why two
    // instruments add three allocations, not four.
    std::string path = WriteFile(
        "music.dat", Form(Chunk("SONG", CountingBytes(192)) + Chunk("INST", InstrumentPayload(10)) +
                          Chunk("INST", InstrumentPayload(0)) + Chunk("PATT", PatternPayload(66))));
    const uint32_t allocationsOfTheLoad = 5; // song, two records, one sample, one pattern
    for (uint32_t nth = 1; nth <= allocationsOfTheLoad; ++nth) {
        SCOPED_TRACE("allocation " + std::to_string(nth));
        LoadError = 0;
        FailAllocation(nth);
        EXPECT_EQ(Load(path), nullptr);
        EXPECT_EQ(LoadError, kLoadOutOfMemory);
    }
    // Aims the failure one past the expected count. The load succeeding here shows it makes no
    // sixth allocation, while the loop's last round shows it does make a fifth.
    FailAllocation(allocationsOfTheLoad + 1);
    Song* song = Load(path);
    ASSERT_NE(song, nullptr);
    FreeAndExpectNothingLeft(song);
}

TEST_F(LoaderTest, FormLength4GivesAnEmptySong)
{
    // An arbitrary nonzero value, so that a load which reset the code to 0 would be noticed.
    LoadError = 7;
    Song* song = Load(WriteFile("music.dat", Form("")));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(LoadError, 7) << "a load that succeeds leaves the code alone";
    const uint8_t* header = reinterpret_cast<const uint8_t*>(&song->header);
    EXPECT_EQ(std::count(header, header + sizeof(SongHeader), 0), long(sizeof(SongHeader)));
    EXPECT_THAT(song->instruments, ::testing::Each(nullptr));
    EXPECT_THAT(song->patterns, ::testing::Each(nullptr));
    // The one block is the song itself.
    EXPECT_EQ(LiveBlocks(), 1u);
    FreeAndExpectNothingLeft(song);
}

// A form in the middle of a file, its chunks in any order with an unknown one of odd length
// among them: everything lands in its slot as stored.
TEST_F(LoaderTest, ReadsEveryChunkIntoItsSlot)
{
    std::string chunks = Chunk("PATT", PatternPayload(70)) + Chunk("INST", InstrumentPayload(0)) +
                         Chunk("XTRA", "abc") + Chunk("SONG", CountingBytes(192)) +
                         Chunk("INST", InstrumentPayload(300)) + Chunk("PATT", PatternPayload(2));
    // The offset 5 skips "junk!". The eight bytes of "trailing" are long enough to pass for a
    // chunk header, so the loader must stop at the form's length and not at the end of the file.
    Song* song = Load(WriteFile("music.dat", "junk!" + Form(chunks) + "trailing"), 5);
    ASSERT_NE(song, nullptr);

    EXPECT_EQ(std::memcmp(&song->header, CountingBytes(192).data(), 192), 0);
    // The field lies at offset 42 of the header, where the counting bytes are 43 and 44. Read low
    // byte first, that is 43 + 44 * 256 = 11307.
    EXPECT_EQ(song->header.channelCount, 43 | 44 << 8);

    // Slots fill in file order, counted separately for instruments and patterns, whatever chunks
    // lie between them.
    ASSERT_NE(song->instruments[0], nullptr);
    EXPECT_EQ(song->instruments[0]->header.length, 0u);
    EXPECT_EQ(song->instruments[0]->data, nullptr) << "no samples, no buffer";
    ASSERT_NE(song->instruments[1], nullptr);
    EXPECT_EQ(std::memcmp(&song->instruments[1]->header, InstrumentPayload(300).data(), 64), 0);
    EXPECT_EQ(std::memcmp(song->instruments[1]->data, CountingBytes(300).data(), 300), 0);
    EXPECT_EQ(song->instruments[2], nullptr);
    EXPECT_THAT(CallLog(), ElementsAre("KitUploadSample")) << "only samples go to the kit";

    ASSERT_NE(song->patterns[0], nullptr);
    // The block keeps the pattern as stored, so the 70 bytes compared include the length field at
    // its start.
    EXPECT_EQ(std::memcmp(song->patterns[0], PatternPayload(70).data(), 70), 0);
    ASSERT_NE(song->patterns[1], nullptr);
    EXPECT_EQ(song->patterns[1]->length, 2u) << "a pattern without rows";
    EXPECT_EQ(song->patterns[2], nullptr);

    FreeAndExpectNothingLeft(song);
    EXPECT_THAT(CallLog(), ElementsAre("KitUploadSample", "KitReleaseSample"));
}

TEST_F(LoaderTest, ShortSongPayloadLeavesTheRestOfTheHeaderZero)
{
    Song* song = Load(WriteFile("music.dat", Form(Chunk("SONG", CountingBytes(40)))));
    ASSERT_NE(song, nullptr);
    const uint8_t* header = reinterpret_cast<const uint8_t*>(&song->header);
    EXPECT_EQ(std::memcmp(header, CountingBytes(40).data(), 40), 0);
    // 192 header bytes less the 40 supplied leave 152, all of which must be zero.
    EXPECT_EQ(std::count(header + 40, header + 192, 0), 152);
    FreeAndExpectNothingLeft(song);
}

TEST_F(LoaderTest, LongSongPayloadKeeps192BytesAndGoesOnAfterIt)
{
    // The 8 bytes past 192 must still be skipped; otherwise the loader would look for the next
    // chunk header inside the song payload and miss the pattern.
    Song* song = Load(WriteFile(
        "music.dat", Form(Chunk("SONG", CountingBytes(200)) + Chunk("PATT", PatternPayload(66)))));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(std::memcmp(&song->header, CountingBytes(192).data(), 192), 0);
    ASSERT_NE(song->patterns[0], nullptr);
    EXPECT_EQ(song->patterns[0]->length, 66u);
    FreeAndExpectNothingLeft(song);
}

// More chunks than slots are passed over by their lengths; what follows them still loads.
TEST_F(LoaderTest, ChunksBeyondTheSlotsArePassedOver)
{
    std::string chunks;
    for (int i = 0; i < kSongInstrumentSlots + 1; ++i) {
        // Only the surplus instrument has samples, so loading it by mistake would show as an
        // upload in the log.
        chunks += Chunk("INST", InstrumentPayload(i == kSongInstrumentSlots ? 8 : 0));
    }
    for (int i = 0; i < kSongPatternSlots + 1; ++i) {
        // The surplus pattern is 90 long and the others 66, so overwriting the last slot would
        // change the length checked below.
        chunks += Chunk("PATT", PatternPayload(i == kSongPatternSlots ? 90 : 66));
    }
    // Placed last, so the header is filled only if every surplus chunk was skipped by exactly its
    // length.
    chunks += Chunk("SONG", CountingBytes(192));
    Song* song = Load(WriteFile("music.dat", Form(chunks)));
    ASSERT_NE(song, nullptr);
    EXPECT_THAT(song->instruments, Not(Contains(nullptr)));
    EXPECT_THAT(song->patterns, Not(Contains(nullptr)));
    EXPECT_THAT(CallLog(), Not(Contains("KitUploadSample")));
    EXPECT_EQ(song->patterns[kSongPatternSlots - 1]->length, 66u);
    EXPECT_EQ(song->header.orderList[0], 65);
    EXPECT_EQ(LiveBlocks(), 1u + kSongInstrumentSlots + kSongPatternSlots);
    FreeAndExpectNothingLeft(song);
}

// Kind 1: the kit plays from the host buffer, which lives until the release. Kind 2: the kit
// has its own copy, so the buffer goes at once and `data` holds the kit's handle, which the
// loader must never free.
struct MemoryKindCase {
    uint16_t kind;
    // Kind 1 keeps both sample buffers: 1 + 2 + 2 = 5. Kind 2 keeps neither: 1 + 2 = 3.
    uint32_t blocksWhileLoaded; // song, two instrument records, and the sample buffers kept
};

class SampleMemoryTest : public LoaderTest, public ::testing::WithParamInterface<MemoryKindCase> {};

TEST_P(SampleMemoryTest, BuffersLiveAsLongAsTheKitNeedsThem)
{
    // Set before the load, because the kind decides what becomes of each buffer once its sample is
    // uploaded.
    Kit().memoryKind = GetParam().kind;
    Song* song = Load(WriteFile("music.dat", Form(Chunk("INST", InstrumentPayload(10)) +
                                                  Chunk("INST", InstrumentPayload(20)))));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(LiveBlocks(), GetParam().blocksWhileLoaded);
    EXPECT_EQ(Kit().held.size(), 2u);
    FreeAndExpectNothingLeft(song);
    EXPECT_THAT(CallLog(), ElementsAre("KitUploadSample", "KitUploadSample", "KitReleaseSample",
                                       "KitReleaseSample"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SampleMemoryTest,
                         ::testing::Values(MemoryKindCase{1, 5}, MemoryKindCase{2, 3}),
                         [](const auto& testCase) {
                             return "Kind" + std::to_string(testCase.param.kind);
                         });

// All three functions must accept null, and none may call the kit for it.
TEST_F(LoaderTest, FreeingNothingDoesNothing)
{
    FreeSong(nullptr);
    FreeInstrument(nullptr);
    FreePattern(nullptr);
    EXPECT_TRUE(CallLog().empty());
}

} // namespace
