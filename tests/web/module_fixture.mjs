// The smallest module worth converting: four channels (M.K.), one pattern, one short sample
// of a square wave that the first row plays.
export function makeModule() {
    const kHeader = 1084, kPattern = 64 * 4 * 4, kSampleBytes = 32;
    const bytes = new Uint8Array(kHeader + kPattern + kSampleBytes);
    const text = (at, value) => bytes.set([...value].map(c => c.charCodeAt(0)), at);
    text(0, 'web drop');
    text(20, 'square');
    bytes.set([0, kSampleBytes / 2, 0, 64, 0, 0, 0, 1], 42);  // length in words, volume 64, no loop
    bytes[950] = 1;    // one order
    bytes[951] = 127;
    text(1080, 'M.K.');
    const period = 428;  // C-2, with sample 1
    bytes.set([period >> 8, period & 0xFF, 0x10, 0], kHeader);
    for (let i = 0; i < kSampleBytes; ++i)
        bytes[kHeader + kPattern + i] = i < kSampleBytes / 2 ? 64 : 256 - 64;
    return bytes;
}
