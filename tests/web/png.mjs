// A PNG as Chromium's screenshots write it (8-bit RGB or RGBA, not interlaced), decoded to
// RGBA bytes: what the screen showed, device pixel by device pixel.
import zlib from 'node:zlib';

const kChannels = {2: 3, 6: 4};

export function decodePng(bytes) {
    let at = 8, width = 0, height = 0, channels = 0;
    const data = [];
    while (at < bytes.length) {
        const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
        const body = bytes.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            channels = kChannels[body[9]];
            if (body[8] !== 8 || !channels || body[12] !== 0)
                throw new Error('a PNG of a kind the screenshots do not write');
        } else if (type === 'IDAT') {
            data.push(body);
        }
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const rows = new Uint8Array(height * stride);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const out = rows.subarray(y * stride, (y + 1) * stride);
        const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : new Uint8Array(stride);
        for (let i = 0; i < stride; ++i) {
            const left = i >= channels ? out[i - channels] : 0;
            const upLeft = i >= channels ? up[i - channels] : 0;
            let predicted = 0;
            if (filter === 1) predicted = left;
            else if (filter === 2) predicted = up[i];
            else if (filter === 3) predicted = (left + up[i]) >> 1;
            else if (filter === 4) {
                const p = left + up[i] - upLeft;
                const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up[i]), Math.abs(p - upLeft)];
                predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up[i] : upLeft;
            }
            out[i] = (line[i] + predicted) & 0xFF;
        }
    }
    const rgba = new Uint8Array(width * height * 4);
    for (let i = 0; i < width * height; ++i) {
        rgba.set(rows.subarray(i * channels, i * channels + 3), i * 4);
        rgba[i * 4 + 3] = channels === 4 ? rows[i * channels + 3] : 255;
    }
    return {width, height, rgba};
}
