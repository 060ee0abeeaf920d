// Turns an 8 x 16 PSF console font (version 1 or 2, gzip-compressed or not) into the text
// console's glyph table: 256 glyphs in the order of the PC's character set (code page 437),
// chosen through the font's Unicode table. A character the font lacks is left blank.
// Writes the C++ source on standard output, the font's license notice at its top.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The PC's character set: the Unicode character each of the 256 codes shows.
constexpr std::array<uint16_t, 256> kCodePage437 = [] {
    std::array<uint16_t, 256> table{};
    // Codes 0 to 31 are control characters in ASCII, but the PC's screen memory shows pictures for
    // them, such as 0x263A, a smiling face, for code 1. Entry 0 only fills its place: main prints
    // code 0 blank whatever the font maps.
    constexpr uint16_t kLow[32] = {0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                   0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                   0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                   0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    // Indexed by code - 128, so code 255 takes the last entry, 0x00A0, the no-break space.
    constexpr uint16_t kHigh[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
        0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
        0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
        0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
        0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
        0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
        0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
        0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
        0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
        0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
        0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
        0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
    for (int i = 0; i < 32; ++i)
        table[i] = kLow[i];
    // Codes 32 to 126 are the same in ASCII, code page 437 and Unicode. The loop stops before 127,
    // which ASCII gives to a control character and the PC to a house, 0x2302.
    for (int i = 32; i < 127; ++i)
        table[i] = static_cast<uint16_t>(i);
    table[127] = 0x2302;
    for (int i = 0; i < 128; ++i)
        table[128 + i] = kHigh[i];
    return table;
}();

// One byte for each of the 16 rows, since a row is 8 pixels wide.
constexpr int kGlyphBytes = 16;

// Appends the file's contents to bytes; false when it cannot be opened or a read fails. An empty
// file counts as read, and ParsePsf then turns it down as a font.
bool ReadWhole(const char* path, std::vector<uint8_t>& bytes)
{
    // gzopen also reads a file that is not in gzip format, passing its bytes through unchanged, so
    // plain and compressed input share this path.
    gzFile file = gzopen(path, "rb");
    if (file == nullptr)
        return false;
    uint8_t chunk[4096];
    int count;
    // gzread answers 0 at the end and -1 on an error. Both end the loop, and the last count tells
    // them apart in the result.
    while ((count = gzread(file, chunk, sizeof chunk)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + count);
    gzclose(file);
    return count == 0;
}

// Reads four bytes, lowest first, without a bounds check, so the caller must know that at + 3 is
// inside the vector; ParsePsf tests for 32 bytes first. The bytes 72 B5 4A 86 give 0x864AB572. The
// top byte is widened to unsigned before its shift, because 0x86 << 24 does not fit in an int.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The font's glyphs and, for each character it maps, the glyph that shows it.
struct Font {
    std::vector<std::array<uint8_t, kGlyphBytes>> glyphs;
    // Filled with emplace, which leaves an existing key alone: when several glyphs claim a
    // character, the lowest glyph index keeps it.
    std::map<uint32_t, size_t> glyphOf;
};

// One UTF-8 character from the table; false at a table marker or a broken sequence.
bool DecodeUtf8(const std::vector<uint8_t>& bytes, size_t& at, uint32_t& character)
{
    const uint8_t lead = bytes[at];
    // The lead byte's high bits give the length: 110 starts two bytes, 1110 three and 11110 four.
    // A continuation byte (10) and the markers 0xFE and 0xFF match none of these and get 0. The
    // caller must make sure that at is inside the vector.
    const int length = lead < 0x80         ? 1
                       : (lead >> 5) == 6  ? 2
                       : (lead >> 4) == 14 ? 3
                       : (lead >> 3) == 30 ? 4
                                           : 0;
    if (length == 0 || at + length > bytes.size())
        return false;
    // The mask drops the length bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. For E2 98
    // BA the lead leaves 2, the next byte makes it 0x98 and the last 0x263A.
    character = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        character = character << 6 | (bytes[at + i] & 0x3F);
    // The position moves on success alone; after a failure it still points at the lead byte.
    at += length;
    return true;
}

// Reads either header into the same few variables, so that the glyph copy below serves both
// versions. On false, problem holds the reason, and font may already hold glyphs if the Unicode
// table was what failed.
bool ParsePsf(const std::vector<uint8_t>& bytes, Font& font, std::string& problem)
{
    size_t glyphStart, glyphCount, glyphSize, tableStart;
    bool hasTable, utf8;
    // Version 1 has a 4-byte header: two magic bytes, the mode and the glyph height. Its glyphs
    // are 8 pixels wide by definition, so the height is also the size in bytes and no width needs
    // checking.
    if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
        glyphStart = 4;
        glyphCount = (bytes[2] & 1) ? 512 : 256;
        glyphSize = bytes[3];
        hasTable = (bytes[2] & 2) != 0;
        utf8 = false;
    } else if (bytes.size() >= 32 && Le32(bytes, 0) == 0x864AB572) {
        // The bitmaps start where the header says it ends, not at a fixed 32, so a longer header
        // is skipped correctly.
        glyphStart = Le32(bytes, 8);
        glyphCount = Le32(bytes, 16);
        glyphSize = Le32(bytes, 20);
        hasTable = (Le32(bytes, 12) & 1) != 0;
        utf8 = true;
        // The height is at offset 24 and the width at 28. The size check below cannot replace this
        // one: a glyph 16 pixels wide and 8 high also takes 16 bytes.
        if (Le32(bytes, 24) != 16 || Le32(bytes, 28) != 8) {
            problem = "the font is not 8 x 16";
            return false;
        }
    } else {
        problem = "not a PSF font";
        return false;
    }
    if (glyphSize != kGlyphBytes) {
        problem = "the font's glyphs are not 16 bytes";
        return false;
    }
    // The Unicode table follows the bitmaps directly. A version 1 font of 512 glyphs has it at 4 +
    // 512 * 16 = 8196. A file that ends before this point would make the copy loop read past the
    // vector.
    tableStart = glyphStart + glyphCount * glyphSize;
    if (bytes.size() < tableStart) {
        problem = "the font is cut short";
        return false;
    }
    for (size_t g = 0; g < glyphCount; ++g) {
        std::array<uint8_t, kGlyphBytes> glyph;
        for (int row = 0; row < kGlyphBytes; ++row)
            glyph[row] = bytes[glyphStart + g * glyphSize + row];
        font.glyphs.push_back(glyph);
    }
    // Without a table the glyphs are taken to stand in code page 437 order. In a font of 512,
    // glyph 256 maps to the same character as glyph 0, and emplace keeps glyph 0.
    if (!hasTable) {
        for (size_t g = 0; g < glyphCount; ++g)
            font.glyphOf.emplace(kCodePage437[g % 256], g);
        return true;
    }
    // Each glyph's entry lists the characters it shows, then sequences (which are skipped),
    // up to its terminator.
    size_t at = tableStart;
    for (size_t g = 0; g < glyphCount && at < bytes.size(); ++g) {
        bool inSequence = false;
        for (;;) {
            if (utf8) {
                // A table that ends without its last terminator is accepted; glyphs it does not
                // reach get no characters.
                if (at >= bytes.size())
                    break;
                // 0xFF ends the glyph's entry and 0xFE opens a sequence. Neither byte occurs in
                // UTF-8, but both must be tested before decoding, which would report them as a
                // broken table.
                if (bytes[at] == 0xFF) {
                    ++at;
                    break;
                }
                if (bytes[at] == 0xFE) {
                    inSequence = true;
                    ++at;
                    continue;
                }
                uint32_t character;
                if (!DecodeUtf8(bytes, at, character)) {
                    problem = "a broken Unicode table";
                    return false;
                }
                if (!inSequence)
                    font.glyphOf.emplace(character, g);
            } else {
                if (at + 2 > bytes.size())
                    break;
                // Version 1 stores 16-bit units, low byte first, with 0xFFFF as the terminator and
                // 0xFFFE opening a sequence.
                const uint16_t character = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
                at += 2;
                if (character == 0xFFFF)
                    break;
                if (character == 0xFFFE) {
                    inSequence = true;
                    continue;
                }
                if (!inSequence)
                    font.glyphOf.emplace(character, g);
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(
            stderr,
            "usage: zorv-console-font FONT.psf[.gz] LICENSE[.gz] > console_font_data.cpp\n");
        return 2;
    }
    std::vector<uint8_t> fontBytes, licenseBytes;
    if (!ReadWhole(argv[1], fontBytes) || !ReadWhole(argv[2], licenseBytes)) {
        std::fprintf(stderr, "zorv-console-font: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    Font font;
    std::string problem;
    if (!ParsePsf(fontBytes, font, problem)) {
        std::fprintf(stderr, "zorv-console-font: %s: %s\n", argv[1], problem.c_str());
        return 1;
    }
    // Without a slash rfind answers npos, and npos + 1 wraps to 0, which keeps the whole argument
    // as the name.
    const std::string fontName = std::string(argv[1]).substr(std::string(argv[1]).rfind('/') + 1);
    std::printf(
        "// The text console's glyphs: 256 characters of 8 x 16 pixels in the PC's character set,\n"
        "// the top row first, the leftmost pixel in the high bit. Made by tools/console_font "
        "from\n"
        "// %s of Debian's console-setup-linux package, whose notice follows.\n//\n",
        fontName.c_str());
    std::string license(licenseBytes.begin(), licenseBytes.end());
    size_t lineStart = 0;
    while (lineStart < license.size()) {
        size_t lineEnd = license.find('\n', lineStart);
        // A last line without a newline runs to the end of the text; lineStart then becomes size +
        // 1 and the loop stops.
        if (lineEnd == std::string::npos)
            lineEnd = license.size();
        const std::string line = license.substr(lineStart, lineEnd - lineStart);
        std::printf("//%s%s\n", line.empty() ? "" : " ", line.c_str());
        lineStart = lineEnd + 1;
    }
    std::printf("\n#include \"platform/host/chips/console_font.h\"\n\nnamespace host {\n\n"
                "// clang-format off\n"
                "const uint8_t kConsoleFont[256][16] = {\n");
    int missing = 0;
    for (int code = 0; code < 256; ++code) {
        const auto found = font.glyphOf.find(kCodePage437[code]);
        std::array<uint8_t, kGlyphBytes> glyph{};
        // A character that is not found keeps the zeroed glyph, so its row is still printed and
        // the table stays indexed by code. Code 0 is blank by choice and does not count as
        // missing.
        if (found != font.glyphOf.end() && code != 0)
            glyph = font.glyphs[found->second];
        else if (code != 0)
            ++missing;
        std::printf("    {");
        for (int row = 0; row < kGlyphBytes; ++row)
            std::printf("0x%02X%s", glyph[row], row + 1 < kGlyphBytes ? "," : "");
        std::printf("},  // %d\n", code);
    }
    std::printf("};\n// clang-format on\n\n}  // namespace host\n");
    // Missing characters are a notice, not a failure: the status stays 0, and the text goes to
    // standard error, outside the generated source.
    if (missing > 0)
        std::fprintf(stderr,
                     "zorv-console-font: %d characters are not in the font and stay blank\n",
                     missing);
    return 0;
}
