/*
 * Builds the --info text from two sources: the song the session has loaded gives the header fields
 * and instrument details, while the file is read again for its chunk table. DescribeSong puts the
 * parts together, and DescribeChunks walks the raw bytes and pairs INST chunks with the loaded
 * instruments by their order in the file.
 */
#include "tools/zorv_render/song_info.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "lib/module_conversion/song_pass.h"

namespace {

constexpr uint32_t kTenMinutes = 600u * kRenderRate;

// Text past 255 characters is cut. The values go on to a C variadic function, so callers pass
// strings as c_str() and header fields cast to unsigned.
std::string Format(const char* format, auto... values)
{
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

// Little-endian, so the bytes 10 02 00 00 give 0x210. The caller makes sure that four bytes exist
// at the offset. The top byte is widened first because it would otherwise shift into the sign bit
// of an int.
uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<uint32_t>(bytes[at + 3]) << 24;
}

std::string HexList(const uint8_t* values, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += Format(i == 0 ? "%02X" : " %02X", values[i]);
    return text;
}

std::string DescribeInstrument(int number, const Instrument* instrument)
{
    // Null stands for an empty slot or a number beyond the song's slots; only the number is shown
    // then.
    if (instrument == nullptr)
        return Format("instrument %d", number);
    const InstrumentHeader& h = instrument->header;
    std::string text = Format("instrument %d: %u samples, volume %u, rate %u", number,
                              unsigned(h.length), unsigned(h.volume), unsigned(h.rate));
    if (h.flags & kInstrumentLooped)
        text += Format(", loop %u to %u", unsigned(h.loopStart), unsigned(h.loopEnd));
    text += h.flags & kInstrumentSigned ? ", signed" : ", unsigned";
    if (h.flags & kInstrumentDelta)
        text += ", delta-coded";
    return text;
}

std::string DescribeChunks(const std::string& path, const ::Song* song)
{
    std::ifstream input(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(input)),
                               std::istreambuf_iterator<char>());
    std::string text = "chunks:\n  offset      id    length  content\n";
    // Twelve bytes hold the form's id, length and type; a shorter file gets the table's heading
    // alone.
    if (bytes.size() < 12)
        return text;
    // The form's length also counts its four type bytes, so what is left is the chunks' share.
    uint32_t remaining = Read32(bytes, 4) - 4;
    size_t at = 12;
    int instruments = 0, patterns = 0;
    // Ends when the form's bytes are used up or the file has no room for another 8-byte chunk
    // header.
    while (remaining != 0 && at + 8 <= bytes.size()) {
        std::string id(reinterpret_cast<const char*>(&bytes[at]), 4);
        uint32_t length = Read32(bytes, at + 4);
        std::string content;
        if (id == "SONG") {
            content = "song header";
        } else if (id == "INST") {
            ++instruments;
            // Instruments are numbered from 1 but their slots from 0, so the third INST chunk
            // reads slot 2. Patterns below are numbered from 0.
            content = DescribeInstrument(instruments, instruments <= kSongInstrumentSlots
                                                          ? song->instruments[instruments - 1]
                                                          : nullptr);
        } else if (id == "PATT") {
            content = Format("pattern %d", patterns++);
        } else {
            content = "skipped";
        }
        // Done after the comparisons above, and only for display: unprintable bytes would upset
        // the table.
        for (char& c : id)
            if (c < 0x20 || c > 0x7E)
                c = '?';
        text +=
            Format("  %-10zu  %-4s  %-7u %s\n", at, id.c_str(), unsigned(length), content.c_str());
        remaining -= length + 8;
        // A chunk at offset 12 with length 100 takes 108 bytes, so the next begins at 120.
        at += 8 + static_cast<size_t>(length);
    }
    return text;
}

// Whether the song ends after a pass or starts again, and where.
std::string PassEnd(const ::Song& song)
{
    // The limit comes to 600 * 1000 = 600000, ten minutes in milliseconds.
    const SongPass pass = MeasureSongPass(song, kTenMinutes / kRenderRate * 1000);
    if (pass.cut)
        return "goes on past 10 minutes";
    if (pass.end.ends)
        return "ends: no order entry names a pattern";
    return Format("starts again at position %d row %d", pass.end.again.position,
                  pass.end.again.row);
}

} // namespace

std::string DescribeSong(const std::string& path, const KitSession& session)
{
    const SongHeader& h = session.Song()->header;
    // Only the low byte counts here, capped at 128 entries: 0x0105 lists 5 and 200 lists 128. The
    // orderCount line still prints the whole field.
    const uint8_t orders = (h.orderCount & 0xFF) < 128 ? h.orderCount & 0xFF : 128;
    // Counted at the session's own rate but divided by kRenderRate below, so the session must have
    // been opened at the default rate.
    const uint32_t frames = session.PassFrames(kTenMinutes);
    std::string text;
    text += Format("file          %s\n", path.c_str());
    text += Format("orderCount    %u\n", unsigned(h.orderCount));
    text += Format("channelCount  %u\n", unsigned(h.channelCount));
    text += Format("masterVolume  %u\n", unsigned(h.masterVolume));
    text += Format("initialSpeed  %u\n", unsigned(h.initialSpeed));
    text += Format("initialTempo  %u\n", unsigned(h.initialTempo));
    text += "channelPan    " + HexList(h.channelPan, 16) + "\n";
    text += "orderList     " + HexList(h.orderList, orders) + "\n";
    // 3307500 frames are 150 seconds and print as 2:30.00. PassFrames never passes its limit, so a
    // count equal to it is reported as cut.
    text += Format("one pass      %u:%05.2f (%u frames at %u Hz%s)\n",
                   unsigned(frames / kRenderRate / 60),
                   (frames % (60u * kRenderRate)) / double(kRenderRate), unsigned(frames),
                   unsigned(kRenderRate), frames == kTenMinutes ? ", cut at 10 minutes" : "");
    text += "then          " + PassEnd(*session.Song()) + "\n";
    return text + DescribeChunks(path, session.Song());
}
