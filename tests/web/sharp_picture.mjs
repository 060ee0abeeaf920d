// The sharp scaling of display memory, worked out from its rule, and the canvas held to it:
// what the tests of the picture at a pixel ratio share.
import assert from 'node:assert/strict';

import {dumpColours} from './browser.mjs';

// The rows compared: the menu's, which stand still on the title screen.
export const kBand = [104, 150];

// One axis of the sharp scaling, from the rule itself: a target pixel's centre in the axis
// scaled up by the largest whole number, read linearly there, which blends two source pixels
// only where it straddles their boundary. For each target pixel: its source and the share of
// the next one.
export function sharpAxis(targetCount, sourceCount) {
    const prescale = Math.max(1, Math.floor(targetCount / sourceCount));
    const prescaled = prescale * sourceCount;
    const axis = [];
    for (let i = 0; i < targetCount; ++i) {
        const at = Math.min(Math.max((i + 0.5) * prescaled / targetCount - 0.5, 0), prescaled - 1);
        const left = Math.floor(at);
        const source = Math.floor(left / prescale);
        const straddles = Math.floor(Math.min(left + 1, prescaled - 1) / prescale) !== source;
        axis.push({source, share: straddles ? at - left : 0});
    }
    return axis;
}

// The sharp scaling of the 320 x 200 RGB picture to width x height, its rows [first, last),
// as RGB floats.
export function sharpScaling(picture, width, height, first, last) {
    const columns = sharpAxis(width, 320), rows = sharpAxis(height, 200);
    const across = new Map();  // source rows scaled across
    const scaledAcross = source => {
        if (!across.has(source)) {
            const row = new Float64Array(width * 3);
            for (let x = 0; x < width; ++x) {
                const {source: column, share} = columns[x];
                for (let c = 0; c < 3; ++c) {
                    const first = picture[(source * 320 + column) * 3 + c];
                    const next = share ? picture[(source * 320 + column + 1) * 3 + c] : 0;
                    row[x * 3 + c] = first + (next - first) * share;
                }
            }
            across.set(source, row);
        }
        return across.get(source);
    };
    const scaled = new Float64Array(width * (last - first) * 3);
    for (let y = first; y < last; ++y) {
        const {source, share} = rows[y];
        const top = scaledAcross(source), next = share ? scaledAcross(source + 1) : top;
        for (let i = 0; i < width * 3; ++i)
            scaled[(y - first) * width * 3 + i] = top[i] + (next[i] - top[i]) * share;
    }
    return scaled;
}

// The target rows [first, last) that show the band's source rows and no other.
export function bandRows(height) {
    const rows = sharpAxis(height, 200);
    const first = rows.findIndex(row => row.source >= kBand[0]);
    const last = rows.findIndex(row => row.source + (row.share ? 1 : 0) >= kBand[1]);
    return [first, last];
}

// How far the canvas's band of rows (RGBA, width pixels each) stands from the sharp scaling
// of the 320 x 200 RGB picture there: the largest difference of a channel.
export function distanceFromSharp(band, width, height, picture) {
    const [first, last] = bandRows(height);
    const scaled = sharpScaling(picture, width, height, first, last);
    let most = 0;
    for (let i = 0; i < width * (last - first); ++i)
        for (let c = 0; c < 3; ++c)
            most = Math.max(most, Math.abs(band[i * 4 + c] - scaled[i * 3 + c]));
    return most;
}

// The canvas's band of rows as the page drew it, its size and its box on the screen in device
// pixels, with display memory.
export async function pictureNow(page) {
    const size = await page.$eval('#screen', canvas => canvas.height);
    const band = bandRows(size);
    const seen = await page.evaluate(([first, last]) => {
        const base64 = bytes => {
            let binary = '';
            for (let i = 0; i < bytes.length; i += 8192)
                binary += String.fromCharCode(...bytes.subarray(i, i + 8192));
            return btoa(binary);
        };
        const canvas = document.getElementById('screen');
        const box = canvas.getBoundingClientRect();
        const module = zorvPage.module;
        const dump = module._zorv_display_dump();
        return {
            width: canvas.width, height: canvas.height,
            box: [box.left, box.top, box.width, box.height].map(value => value * devicePixelRatio),
            pixels: base64(canvas.getContext('2d').getImageData(0, first, canvas.width,
                last - first).data),
            dump: base64(module.HEAPU8.subarray(dump, dump + module._zorv_display_dump_size())),
        };
    }, band);
    return {...seen, band, pixels: Buffer.from(seen.pixels, 'base64'),
        dump: Buffer.from(seen.dump, 'base64')};
}

export function assertOnWholeDevicePixels(picture, label) {
    for (const value of picture.box)
        assert.ok(Math.abs(value - Math.round(value)) < 0.05, `${label}: box ${picture.box}`);
    assert.deepEqual([picture.width, picture.height], picture.box.slice(2).map(Math.round),
        `${label}: the backing store is the box's device pixels`);
}

export function assertSharp(picture, label) {
    const distance = distanceFromSharp(picture.pixels, picture.width, picture.height,
        dumpColours(picture.dump));
    // The scaler's 256ths and its two roundings down stand up to 3 off the exact blend.
    assert.ok(distance <= 3, `${label}: ${distance} off the sharp scaling of display memory`);
}

