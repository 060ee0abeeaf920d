#include "sound/music_file.h"

#include <string.h>

#include "platform/memory.h"
#include "sound/sound_kit.h"

uint16_t LoadError = 0;

// What KitSampleMemoryKind answers when the kit has taken its own copy of the samples, so
// that the host buffer goes at once and `data` holds the kit's handle from then on.
enum { kKitKeepsItsOwnCopy = 2 };

// A sample buffer must stay below 64 KiB, the most one read (and one real-mode block) takes.
enum { kSampleLengthLimit = 65535 };

enum ChunkKind { kChunkSong, kChunkInstrument, kChunkPattern, kChunkOther };

struct ChunkId {
    char id[4];
    ChunkKind kind;
};

static const ChunkId kChunkIds[] = {
    {{'S', 'O', 'N', 'G'}, kChunkSong},
    {{'I', 'N', 'S', 'T'}, kChunkInstrument},
    {{'P', 'A', 'T', 'T'}, kChunkPattern},
};

static bool Fail(uint16_t code)
{
    LoadError = code;
    return false;
}

static bool ReadExactly(PlatformFile* file, void* buffer, uint16_t count)
{
    return FileRead(file, buffer, count) == count;
}

static uint32_t LittleEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

// Moves the read position on by count bytes; a count past any file DOS can hold fails too.
static bool SkipBytes(PlatformFile* file, uint32_t count)
{
    if (count > uint32_t(INT32_MAX) || !FileSeek(file, int32_t(count), kSeekFromCurrent)) {
        return Fail(kLoadReadFailed);
    }
    return true;
}

static ChunkKind KindOfChunk(const uint8_t* id)
{
    for (const ChunkId& known : kChunkIds) {
        if (memcmp(known.id, id, sizeof known.id) == 0) {
            return known.kind;
        }
    }
    return kChunkOther;
}

// The header takes the payload from its first byte; bytes beyond its 192 are passed over.
static bool ReadSongHeader(PlatformFile* file, SongHeader* header, uint32_t length)
{
    uint16_t kept = length < sizeof(SongHeader) ? uint16_t(length) : uint16_t(sizeof(SongHeader));
    if (!ReadExactly(file, header, kept)) {
        return Fail(kLoadReadFailed);
    }
    return length == kept || SkipBytes(file, length - kept);
}

// Fills the slots in the order the chunks come. The chunk lengths only count the form down:
// instruments and patterns are read by their payloads' own lengths. Chunks beyond the slots
// are passed over like chunks of an unknown kind.
static bool ReadChunks(PlatformFile* file, Song* song, uint32_t remaining)
{
    uint16_t instrumentCount = 0;
    uint16_t patternCount = 0;
    while (remaining != 0) {
        uint8_t chunkHeader[8];
        if (!ReadExactly(file, chunkHeader, sizeof chunkHeader)) {
            return Fail(kLoadReadFailed);
        }
        uint32_t length = LittleEndian32(chunkHeader + 4);
        remaining -= length + 8;

        ChunkKind kind = KindOfChunk(chunkHeader);
        if ((kind == kChunkInstrument && instrumentCount == kSongInstrumentSlots) ||
            (kind == kChunkPattern && patternCount == kSongPatternSlots)) {
            kind = kChunkOther;
        }
        switch (kind) {
        case kChunkSong:
            if (!ReadSongHeader(file, &song->header, length)) {
                return false;
            }
            break;
        case kChunkInstrument:
            song->instruments[instrumentCount] = LoadInstrument(file);
            if (song->instruments[instrumentCount++] == nullptr) {
                return false;
            }
            break;
        case kChunkPattern:
            song->patterns[patternCount] = LoadPattern(file);
            if (song->patterns[patternCount++] == nullptr) {
                return false;
            }
            break;
        case kChunkOther:
            if (!SkipBytes(file, length)) {
                return false;
            }
            break;
        }
    }
    return true;
}

static bool ReadForm(PlatformFile* file, Song* song, uint32_t offset)
{
    uint8_t formHeader[12];
    if (offset > uint32_t(INT32_MAX) || !FileSeek(file, int32_t(offset), kSeekFromStart) ||
        !ReadExactly(file, formHeader, sizeof formHeader)) {
        return Fail(kLoadReadFailed);
    }
    if (memcmp(formHeader, "RIFF", 4) != 0 || memcmp(formHeader + 8, "DSMF", 4) != 0) {
        return Fail(kLoadNotDsmf);
    }
    return ReadChunks(file, song, LittleEndian32(formHeader + 4) - 4);
}

Song* LoadSong(const char* path, uint32_t offset)
{
    Song* song = static_cast<Song*>(MemoryAllocateZeroed(sizeof(Song)));
    if (song == nullptr) {
        LoadError = kLoadOutOfMemory;
        return nullptr;
    }
    PlatformFile* file = FileOpenRead(path);
    if (file == nullptr) {
        LoadError = kLoadCannotOpen;
        FreeSong(song);
        return nullptr;
    }
    if (!ReadForm(file, song, offset)) {
        FreeSong(song);
        song = nullptr;
    }
    FileClose(file);
    return song;
}

// Gives up a half-loaded instrument: its buffer first, then the record.
static Instrument* DropInstrument(Instrument* instrument, int8_t* samples, uint16_t code)
{
    LoadError = code;
    MemoryRelease(samples);
    MemoryRelease(instrument);
    return nullptr;
}

Instrument* LoadInstrument(PlatformFile* file)
{
    Instrument* instrument = static_cast<Instrument*>(MemoryAllocate(sizeof(Instrument)));
    if (instrument == nullptr) {
        LoadError = kLoadOutOfMemory;
        return nullptr;
    }
    instrument->data = nullptr;
    if (!ReadExactly(file, &instrument->header, sizeof(InstrumentHeader))) {
        return DropInstrument(instrument, nullptr, kLoadReadFailed);
    }
    uint32_t length = instrument->header.length;
    if (length == 0) {
        return instrument;
    }
    // Refused before the buffer is asked for, so that a broken length never allocates.
    if (length >= kSampleLengthLimit) {
        return DropInstrument(instrument, nullptr, kLoadReadFailed);
    }
    int8_t* samples = static_cast<int8_t*>(MemoryAllocate(length));
    if (samples == nullptr) {
        return DropInstrument(instrument, nullptr, kLoadOutOfMemory);
    }
    instrument->data = samples;
    if (!ReadExactly(file, samples, uint16_t(length))) {
        return DropInstrument(instrument, samples, kLoadReadFailed);
    }
    if (KitUploadSample(instrument) != 0) {
        return DropInstrument(instrument, samples, kLoadSampleRefused);
    }
    // The kit may have put its handle into data: the buffer goes through our own pointer.
    if (KitSampleMemoryKind() == kKitKeepsItsOwnCopy) {
        MemoryRelease(samples);
    }
    return instrument;
}

Pattern* LoadPattern(PlatformFile* file)
{
    uint8_t lengthBytes[2];
    if (!ReadExactly(file, lengthBytes, sizeof lengthBytes)) {
        LoadError = kLoadReadFailed;
        return nullptr;
    }
    uint16_t length = uint16_t(lengthBytes[0] | lengthBytes[1] << 8);
    uint8_t* block = length == 0 ? nullptr : static_cast<uint8_t*>(MemoryAllocate(length));
    if (block == nullptr) {
        LoadError = kLoadOutOfMemory;
        return nullptr;
    }
    // A block must hold at least its own length field.
    if (length < sizeof lengthBytes ||
        !ReadExactly(file, block + sizeof lengthBytes, uint16_t(length - sizeof lengthBytes))) {
        LoadError = kLoadReadFailed;
        MemoryRelease(block);
        return nullptr;
    }
    memcpy(block, lengthBytes, sizeof lengthBytes);
    return reinterpret_cast<Pattern*>(block);
}

void FreeInstrument(Instrument* instrument)
{
    if (instrument == nullptr) {
        return;
    }
    if (instrument->data != nullptr) {
        KitReleaseSample(instrument);
        if (KitSampleMemoryKind() != kKitKeepsItsOwnCopy) {
            MemoryRelease(instrument->data);
        }
    }
    MemoryRelease(instrument);
}

void FreePattern(Pattern* pattern)
{
    MemoryRelease(pattern);
}

void FreeSong(Song* song)
{
    if (song == nullptr) {
        return;
    }
    for (Instrument* instrument : song->instruments) {
        FreeInstrument(instrument);
    }
    for (Pattern* pattern : song->patterns) {
        FreePattern(pattern);
    }
    MemoryRelease(song);
}
