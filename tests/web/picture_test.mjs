// The picture at any pixel ratio: the canvas's backing store is exactly the device pixels of
// its box, the browser shows it unscaled, and it holds the sharp scaling of display memory
// (the largest whole-number scale, then one blended row or column where two pixels meet).
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {launchChromium, serveFolder, untilCover, untilMachineTime} from './browser.mjs';
import {decodePng} from './png.mjs';
import {assertOnWholeDevicePixels, assertSharp, pictureNow} from './sharp_picture.mjs';

const site = process.env.ZORV_SITE;
const kView = {width: 1000, height: 700};  // CSS pixels
const kRatios = [1, 1.25, 1.5, 2, 2.625, 3];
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
