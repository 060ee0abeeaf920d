// The picture at any pixel ratio: the canvas's backing store is exactly the device pixels of
// its box, the browser shows it unscaled, and it holds the sharp scaling of display memory
// (the largest whole-number scale, then one blended row or column where two pixels meet).
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {dumpColours, launchChromium, serveFolder, untilCover, untilMachineTime} from './browser.mjs';
import {decodePng} from './png.mjs';

const site = process.env.ZORV_SITE;
const kView = {width: 1000, height: 700};  // CSS pixels
// The rows compared: the menu's, which stand still on the title screen.
const kBand = [104, 150];
const kRatios = [1, 1.25, 1.5, 2, 2.625, 3];

// One axis of the sharp scaling, from the rule itself: a target pixel's centre in the axis
// scaled up by the largest whole number, read linearly there, which blends two source pixels
// only where it straddles their boundary. For each target pixel: its source and the share of
// the next one.
function sharpAxis(targetCount, sourceCount) {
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
function sharpScaling(picture, width, height, first, last) {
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
function bandRows(height) {
    const rows = sharpAxis(height, 200);
    const first = rows.findIndex(row => row.source >= kBand[0]);
    const last = rows.findIndex(row => row.source + (row.share ? 1 : 0) >= kBand[1]);
    return [first, last];
}

// How far the canvas's band of rows (RGBA, width pixels each) stands from the sharp scaling
// of the 320 x 200 RGB picture there: the largest difference of a channel.
function distanceFromSharp(band, width, height, picture) {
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
async function pictureNow(page) {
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

// The screen's device pixels where the canvas's band of rows stands.
async function screenshot(page, picture) {
    const ratio = await page.evaluate(() => devicePixelRatio);
    const [left, top] = picture.box.map(Math.round);
    const [first, last] = picture.band;
    const clip = {x: left / ratio, y: (top + first) / ratio, width: picture.width / ratio,
        height: (last - first) / ratio, scale: 1};
    const session = await page.createCDPSession();
    const {data} = await session.send('Page.captureScreenshot', {format: 'png', clip});
    return decodePng(Buffer.from(data, 'base64'));
}

function assertOnWholeDevicePixels(picture, label) {
    for (const value of picture.box)
        assert.ok(Math.abs(value - Math.round(value)) < 0.05, `${label}: box ${picture.box}`);
    assert.deepEqual([picture.width, picture.height], picture.box.slice(2).map(Math.round),
        `${label}: the backing store is the box's device pixels`);
}

function assertSharp(picture, label) {
    const distance = distanceFromSharp(picture.pixels, picture.width, picture.height,
        dumpColours(picture.dump));
    assert.ok(distance <= 2, `${label}: ${distance} off the sharp scaling of display memory`);
}

// The screen's pixels where the canvas's band stands against the canvas's own: how many
// channels differ by more than one.
function differencesOnScreen(shot, picture) {
    assert.deepEqual([shot.width, shot.height], [picture.width, picture.band[1] - picture.band[0]]);
    let differences = 0;
    for (let i = 0; i < shot.rgba.length; ++i)
        if (i % 4 !== 3 && Math.abs(shot.rgba[i] - picture.pixels[i]) > 1)
            ++differences;
    return differences;
}

let server;

before(async () => {
    assert.ok(site, 'ZORV_SITE is given in the environment');
    server = await serveFolder(site);
});

after(() => server?.server.close());

describe('the picture at any pixel ratio', () => {
    // Each ratio is the screen's own (not emulated), in a browser of its own; they run side by
    // side, each to its title screen.
    test('the canvas stands on whole device pixels, unscaled, sharp-scaled from display memory',
        async () => {
            await Promise.all(kRatios.map(async ratio => {
                const label = `ratio ${ratio}`;
                const chromium = await launchChromium([`--force-device-scale-factor=${ratio}`,
                    `--window-size=${Math.round(kView.width * ratio)},${Math.round(kView.height * ratio)}`]);
                try {
                    const page = (await chromium.browser.pages())[0] ?? await chromium.browser.newPage();
                    await page.goto(server.address);
                    await untilCover(page);
                    await page.click('#cover');
                    await untilMachineTime(page, 3000);
                    await page.evaluate(() => new Promise(requestAnimationFrame));
                    const picture = await pictureNow(page);
                    assertOnWholeDevicePixels(picture, label);
                    assertSharp(picture, label);
                    const shot = await screenshot(page, picture);
                    assert.equal(differencesOnScreen(shot, picture), 0, `${label}: as it is on the screen`);
                } finally {
                    await chromium.close();
                }
            }));
        });

    test('a change of ratio at one size lays the picture out again', async () => {
        const chromium = await launchChromium();
        try {
            const page = await chromium.browser.newPage();
            const session = await page.createCDPSession();
            const emulate = deviceScaleFactor => session.send('Emulation.setDeviceMetricsOverride',
                {...kView, deviceScaleFactor, mobile: false});
            await emulate(1);
            await page.goto(server.address);
            await untilCover(page);
            await page.click('#cover');
            await untilMachineTime(page, 3000);
            assert.deepEqual(await page.$eval('#screen', canvas => [canvas.width, canvas.height]),
                [640, 480]);
            await emulate(3);
            await page.waitForFunction(() => document.getElementById('screen').width !== 640);
            await page.evaluate(() => new Promise(requestAnimationFrame));
            const picture = await pictureNow(page);
            assertOnWholeDevicePixels(picture, 'from 1 to 3');
            assertSharp(picture, 'from 1 to 3');
        } finally {
            await chromium.close();
        }
    });
});
