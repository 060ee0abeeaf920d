// A phone (390 x 844 at ratio 3, touch only) through a whole visit: the menu by swipes and
// taps, the questionnaire answered in the page's text field as a phone's keyboard fills it
// (inserted text, a composition, a word replaced), the application downloaded and equal to
// the host's for the same answers, the closing message's key a tap, and Quit by a tap.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {launchChromium, serveFolder, untilCover, untilMachineTime} from './browser.mjs';
import {assertSharp, pictureNow} from './sharp_picture.mjs';

const site = process.env.ZORV_SITE;
const zorv = process.env.ZORV && path.resolve(process.env.ZORV);
const music = process.env.ZORV_MUSIC;

const kPhone = {width: 390, height: 844, deviceScaleFactor: 3, mobile: true};
// The nickname, the 20 questions, then the two lists (an empty line ends each).
const kAnswers = ['Thumb', ...Array.from({length: 20}, (_, i) => `tap ${i + 2}`),
    'first release', '', 'because', ''];

// The host's application for the same answers, from a headless run.
async function hostApplication(folder) {
    await fs.copyFile(music, path.join(folder, 'zorv.dat'));
    const lines = ['wait 3000', 'key enter', 'wait 1000'];
    for (const answer of kAnswers) {
        if (answer)
            lines.push(`type ${answer}`);
        lines.push('key enter');
    }
    lines.push('wait 1000', 'key enter', 'wait 1000', 'key esc', 'wait 5000');
    await fs.writeFile(path.join(folder, 'visit.script'), lines.join('\n') + '\n');
    const run = spawnSync(zorv, ['--headless', '--script', 'visit.script'], {cwd: folder});
    assert.equal(run.status, 0, String(run.stderr));
    return fs.readFile(path.join(folder, 'THUMB.APP'));
}

let server, chromium, folder, page, session, downloads;

// A touch at a point of the page (CSS pixels), moved by dy before it ends.
async function touch(x, y, dy = 0) {
    await session.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
    if (dy)
        for (let step = 1; step <= 4; ++step)
            await session.send('Input.dispatchTouchEvent',
                {type: 'touchMove', touchPoints: [{x, y: y + dy * step / 4}]});
    await session.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await new Promise(resolve => setTimeout(resolve, 50));
}

// Where a point of mode 19's 320 x 200 stands on the page.
async function onPicture(x, y) {
    const box = await page.$eval('#screen', canvas => {
        const rect = canvas.getBoundingClientRect();
        return {left: rect.left, top: rect.top, width: rect.width, height: rect.height};
    });
    return [box.left + x * box.width / 320, box.top + y * box.height / 200];
}

async function tapEntry(entry) {
    const [x, y] = await onPicture(100, 110 + entry * 19 + 9);
    await touch(x, y);
}

function screenText() {
    return page.$eval('#screen-text', element => element.textContent);
}

async function untilScreenText(pattern) {
    await page.waitForFunction(source => new RegExp(source).test(
        document.getElementById('screen-text').textContent), {timeout: 10000}, pattern.source);
}

function inTextMode() {
    return page.evaluate(() => zorvPage.module._zorv_frame_width() === 640);
}

before(async () => {
    for (const [name, value] of Object.entries({site, zorv, music}))
        assert.ok(value, `${name} is given in the environment`);
    folder = await fs.mkdtemp(path.join(os.tmpdir(), 'zorv-touch-'));
    server = await serveFolder(site);
    chromium = await launchChromium();
});

after(async () => {
    await chromium?.close();
    server?.server.close();
    if (folder)
        await fs.rm(folder, {recursive: true, force: true});
});

describe('a phone\'s visit, by touch alone', () => {
    before(async () => {
        page = await chromium.browser.newPage();
        session = await page.createCDPSession();
        await session.send('Emulation.setDeviceMetricsOverride', kPhone);
        await session.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
        downloads = path.join(folder, 'downloads');
        await fs.mkdir(downloads);
        await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
        await page.goto(server.address);
        await untilCover(page);
    });

    after(async () => page?.close());

    test('a tap starts it, and upright the picture fills the width, sharp', async () => {
        await touch(195, 422);
        await untilMachineTime(page, 3000);
        const width = await page.$eval('#screen', canvas => canvas.width);
        assert.equal(width, kPhone.width * kPhone.deviceScaleFactor);
        await untilScreenText(/\(marked\)/);
        // 1170 pixels for 320: three times each, and a blended column where two meet.
        assertSharp(await pictureNow(page), 'upright');
        assert.equal(await screenText(), 'zORV\'s title screen. Menu: Apply to zORV (marked), Quit.');
    });

    test('a swipe down or up moves the marker', async () => {
        const [x, y] = await onPicture(160, 60);
        await touch(x, y, 80);
        await untilScreenText(/Quit \(marked\)/);
        await touch(x, y + 80, -80);
        await untilScreenText(/Apply to zORV \(marked\)/);
    });

    test('a tap on an entry chooses it; the field takes the answers as the keyboard types them',
        async () => {
            await tapEntry(1 - 1);
            await page.waitForFunction(() => zorvPage.module._zorv_frame_width() === 640);
            await page.waitForFunction(() => document.activeElement?.id === 'line');
            for (const [index, answer] of kAnswers.entries()) {
                if (index === 0) {
                    // A composition first, then what it commits.
                    await session.send('Input.imeSetComposition',
                        {text: 'Thu', selectionStart: 3, selectionEnd: 3});
                    await session.send('Input.insertText', {text: answer});
                } else if (index === 1) {
                    // A word the keyboard types and then replaces, as autocorrect does.
                    await session.send('Input.insertText', {text: 'tsp'});
                    await page.$eval('#line', line => line.setSelectionRange(0, 3));
                    await session.send('Input.insertText', {text: answer});
                } else if (answer) {
                    await session.send('Input.insertText', {text: answer});
                }
                // The keyboard's Go, which a phone sends as the Enter key.
                await session.send('Input.dispatchKeyEvent', {type: 'keyDown', key: 'Enter',
                    code: 'Enter', windowsVirtualKeyCode: 13, text: '\r'});
                await session.send('Input.dispatchKeyEvent', {type: 'keyUp', key: 'Enter',
                    code: 'Enter', windowsVirtualKeyCode: 13});
                await new Promise(resolve => setTimeout(resolve, 30));
            }
            const lines = await page.$$eval('#console-text p', spoken =>
                spoken.map(element => element.textContent));
            assert.ok(lines.some(line => line.includes('Thumb')), lines.join('\n'));
        });

    test('the application is downloaded, byte for byte the host\'s', async () => {
        const hostFolder = path.join(folder, 'host');
        await fs.mkdir(hostFolder);
        const expected = await hostApplication(hostFolder);
        const file = path.join(downloads, 'THUMB.APP');
        for (let tries = 0; tries < 100 && !await fs.stat(file).catch(() => null); ++tries)
            await new Promise(resolve => setTimeout(resolve, 50));
        assert.ok((await fs.readFile(file)).equals(expected));
    });

    test('the closing message\'s key is a tap, and Quit by a tap ends the visit', async () => {
        assert.ok(await inTextMode());
        const [x, y] = await onPicture(160, 100);
        await touch(x, y);
        await untilScreenText(/title screen/);
        await untilScreenText(/\(marked\)/);
        await tapEntry(1);
        await page.waitForFunction(() => zorvPage.ended !== null, {timeout: 15000});
        assert.equal(await page.evaluate(() => zorvPage.ended), 0);
    });

    test('on its side the picture fills the height', async () => {
        await session.send('Emulation.setDeviceMetricsOverride',
            {...kPhone, width: kPhone.height, height: kPhone.width});
        await page.waitForFunction(height => document.getElementById('screen').height === height,
            {timeout: 5000}, kPhone.width * kPhone.deviceScaleFactor);
    });
});
