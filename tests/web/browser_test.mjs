// The web page in headless Chromium against the host: the same screens and file as a headless
// run of zorv fed the same keys at the same machine times, the credits at the end, and the
// sound the page played against zorv-render of the song.
// Run by tests/web/run_browser_tests.sh, which builds the page with its sound tapped.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {dumpColours, launchChromium, openPage, pressKey, serveFolder, typeText, untilMachineTime}
    from './browser.mjs';
import {makeModule} from './module_fixture.mjs';

const site = process.env.ZORV_SITE;
const zorv = process.env.ZORV;
const zorvRender = process.env.ZORV_RENDER;
const mod2dsmf = process.env.ZORV_MOD2DSMF;
const music = process.env.ZORV_MUSIC;

const kScrollerRows = [83, 102];  // the band the scroller moves in, which timing may shift
const kSoundRate = 22050;

// The questionnaire's answers, the nickname first, then the two lists (an empty line ends each).
const kAnswers = ['Dude', ...Array.from({length: 20}, (_, i) => `A ${i + 2}`),
    'first release', '', 'because', ''];

// One visit, at machine times in ms: each step's keys are pressed, or its screen taken. The
// questionnaire has time to spare for a page that types slowly on a loaded machine.
const kVisit = [
    {at: 3000, screen: 'title'},
    {at: 3000, keys: ['ArrowDown']},
    {at: 3300, screen: 'down'},
    {at: 3300, keys: ['ArrowUp']},
    {at: 3600, screen: 'up'},
    {at: 3600, keys: ['Enter']},
    {at: 4100, screen: 'form'},
    {at: 4100, answers: kAnswers},
    {at: 7500, screen: 'filled'},
    {at: 7500, keys: ['Space']},
    {at: 10500, screen: 'back'},
    {at: 10500, keys: ['Escape']},
];
const kEndOfVisit = 14500;

const kScriptKeys = {ArrowDown: 'down', ArrowUp: 'up', Enter: 'enter', Space: 'space', Escape: 'esc'};

function hostScript() {
    const lines = [];
    let now = 0;
    for (const step of [...kVisit, {at: kEndOfVisit}]) {
        if (step.at > now)
            lines.push(`wait ${step.at - now}`);
        now = step.at;
        if (step.screen)
            lines.push(`dump ${step.screen}.dump`);
        for (const key of step.keys ?? [])
            lines.push(`key ${kScriptKeys[key]}`);
        for (const answer of step.answers ?? []) {
            if (answer)
                lines.push(`type ${answer}`);
            lines.push('key enter');
        }
    }
    return lines.join('\n') + '\n';
}

// The host's run of the visit: its dumps, its application file and what it printed.
async function runHost(folder) {
    await fs.copyFile(music, path.join(folder, 'zorv.dat'));
    await fs.writeFile(path.join(folder, 'visit.script'), hostScript());
    const run = spawnSync(zorv, ['--headless', '--script', 'visit.script'],
        {cwd: folder, encoding: 'latin1'});
    assert.equal(run.status, 0, run.stderr);
    const screens = {};
    for (const step of kVisit.filter(step => step.screen))
        screens[step.screen] = await fs.readFile(path.join(folder, `${step.screen}.dump`));
    return {screens, application: await fs.readFile(path.join(folder, 'DUDE.APP')),
        output: run.stdout};
}

// Bytes out of the page as base64, which the page makes and hands over quickly: a slow hand-
// over would hold up the program, whose clock and sound these tests also watch.
const kBase64 = `
    window.zorvBase64 = bytes => {
        let binary = '';
        for (let i = 0; i < bytes.length; i += 8192)
            binary += String.fromCharCode(...bytes.subarray(i, i + 8192));
        return btoa(binary);
    };`;

async function fromPage(page, makeBytes) {
    return Buffer.from(await page.evaluate(`zorvBase64((${makeBytes})())`), 'base64');
}

// The canvas read back at the middle of each of the 320 x 200 pixels it shows.
async function canvasColours(page) {
    return new Uint8Array(await fromPage(page, () => {
        const canvas = document.getElementById('screen');
        const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const rgb = new Uint8Array(320 * 200 * 3);
        for (let y = 0; y < 200; ++y) {
            const row = Math.floor((y + 0.5) * canvas.height / 200);
            for (let x = 0; x < 320; ++x) {
                const at = (row * canvas.width + Math.floor((x + 0.5) * canvas.width / 320)) * 4;
                rgb.set(pixels.subarray(at, at + 3), (y * 320 + x) * 3);
            }
        }
        return rgb;
    }));
}

// The rows, outside the scroller's band, where two pictures differ.
function differingRows(seen, expected) {
    const rows = [];
    for (let y = 0; y < 200; ++y) {
        if (y >= kScrollerRows[0] && y < kScrollerRows[1])
            continue;
        const start = y * 320 * 3, end = start + 320 * 3;
        if (!seen.subarray(start, end).every((value, i) => value === expected[start + i]))
            rows.push(y);
    }
    return rows;
}

async function pageDump(page) {
    return fromPage(page, () => {
        const module = zorvPage.module;
        const dump = module._zorv_display_dump();
        return module.HEAPU8.slice(dump, dump + module._zorv_display_dump_size());
    });
}

function textRows(dump) {
    const rows = [];
    for (let row = 0; row < 25; ++row) {
        let text = '';
        for (let column = 0; column < 80; ++column)
            text += String.fromCharCode(dump[(row * 80 + column) * 2]);
        rows.push(text.trimEnd());
    }
    while (rows.length && rows[rows.length - 1] === '')
        rows.pop();
    return rows;
}

// --- sound -------------------------------------------------------------------------------

async function tappedSound(page) {
    const bytes = await fromPage(page, () => {
        const frames = new Int16Array(zorvPage.tap.reduce((sum, chunk) => sum + chunk.length, 0));
        let at = 0;
        for (const chunk of zorvPage.tap) {
            frames.set(chunk, at);
            at += chunk.length;
        }
        return new Uint8Array(frames.buffer);
    });
    return new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length / 2);
}

function wavFrames(bytes) {
    let at = 12;
    while (at + 8 <= bytes.length) {
        const id = bytes.toString('latin1', at, at + 4), size = bytes.readUInt32LE(at + 4);
        if (id === 'data')
            return new Int16Array(bytes.buffer.slice(bytes.byteOffset + at + 8, bytes.byteOffset + at + 8 + size));
        at += 8 + size + (size & 1);
    }
    throw new Error('no data chunk');
}

const kEnvelopeFrames = 44;  // 2 ms a step
const kEnvelopeSteps = 10;   // over 20 ms

// The loudness of the stereo frames over 20 ms, every 2 ms.
function envelope(frames) {
    const bins = Math.floor(frames.length / 2 / kEnvelopeFrames);
    const steps = new Float64Array(bins);
    for (let bin = 0; bin < bins; ++bin)
        for (let i = bin * kEnvelopeFrames * 2; i < (bin + 1) * kEnvelopeFrames * 2; ++i)
            steps[bin] += Math.abs(frames[i]);
    const out = new Float64Array(bins);
    let sum = 0;
    for (let bin = 0; bin < bins; ++bin) {
        sum += steps[bin] - (bin >= kEnvelopeSteps ? steps[bin - kEnvelopeSteps] : 0);
        out[bin] = sum;
    }
    return out;
}

function correlation(a, b) {
    const n = Math.min(a.length, b.length);
    let ma = 0, mb = 0;
    for (let i = 0; i < n; ++i) { ma += a[i]; mb += b[i]; }
    ma /= n; mb /= n;
    let ab = 0, aa = 0, bb = 0;
    for (let i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) ** 2;
        bb += (b[i] - mb) ** 2;
    }
    return ab / Math.sqrt(aa * bb);
}

const seconds = s => Math.round(s * kSoundRate / kEnvelopeFrames);  // in envelope bins

// Where the render's envelope stands best against the page's from `from` to `to` (bins): the
// lag, in bins, by which the page comes later, searched from `least` to `most`.
function bestLag(played, rendered, from, to, least, most) {
    let best = {lag: least, match: -Infinity};
    const window = played.subarray(from, to);
    for (let lag = least; lag <= most; ++lag) {
        if (from - lag < 0)
            continue;
        const match = correlation(window, rendered.subarray(from - lag, to - lag));
        if (match > best.match)
            best = {lag, match};
    }
    return best;
}

// --- the page ------------------------------------------------------------------------------

let server, chromium, host, folder;

before(async () => {
    for (const [name, value] of Object.entries({site, zorv, zorvRender, mod2dsmf, music}))
        assert.ok(value, `${name} is given in the environment`);
    folder = await fs.mkdtemp(path.join(os.tmpdir(), 'zorv-browser-'));
    const hostFolder = path.join(folder, 'host');
    await fs.mkdir(hostFolder);
    host = await runHost(hostFolder);
    server = await serveFolder(site);
    chromium = await launchChromium();
});

after(async () => {
    await chromium?.close();
    server?.server.close();
    if (folder)
        await fs.rm(folder, {recursive: true, force: true});
});

describe('a visit through the page', () => {
    let page, downloads, startedAt;

    before(async () => {
        page = await openPage(chromium.browser, server.address);
        await page.evaluate(kBase64);
        downloads = path.join(folder, 'downloads');
        await fs.mkdir(downloads);
        const session = await page.createCDPSession();
        await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    });

    after(async () => page?.close());

    test('a click takes the cover away and starts the program with sound', async () => {
        await page.click('#cover');
        await page.waitForFunction(() => zorvPage.firstFrameAt !== null);
        startedAt = await page.evaluate(() => zorvPage.startedAt);
        assert.equal(await page.$('#cover'), null);
    });

    test('the keys and the questionnaire give the host\'s screens, on the canvas too', async () => {
        for (const step of kVisit) {
            await untilMachineTime(page, step.at);
            for (const key of step.keys ?? [])
                await pressKey(page, key);
            for (const answer of step.answers ?? []) {
                await typeText(page, answer);
                await pressKey(page, 'Enter');
            }
            if (!step.screen)
                continue;
            const expected = host.screens[step.screen];
            const seen = await pageDump(page);
            if (expected.length === 4000 + 768) {
                assert.deepEqual(textRows(seen), textRows(expected), `${step.screen}: the text`);
                assert.ok(seen.equals(expected), `${step.screen}: the cells and the DAC`);
            } else {
                await page.evaluate(() => new Promise(requestAnimationFrame));
                assert.deepEqual(differingRows(await canvasColours(page), dumpColours(expected)), [],
                    `${step.screen}: the canvas against the host's dump`);
            }
        }
    });

    test('the machine\'s clock keeps to the page\'s within 5 %', async () => {
        const {machine, now} = await page.evaluate(() =>
            ({machine: zorvPage.module._zorv_machine_milliseconds(), now: performance.now()}));
        const ratio = machine / (now - startedAt);
        assert.ok(Math.abs(ratio - 1) < 0.05, `machine time ${machine} ms in ${now - startedAt} ms`);
    });

    test('the application is downloaded, byte for byte the host\'s', async () => {
        const file = path.join(downloads, 'DUDE.APP');
        for (let tries = 0; tries < 100; ++tries) {
            if (await fs.stat(file).catch(() => null))
                break;
            await new Promise(resolve => setTimeout(resolve, 50));
        }
        assert.ok((await fs.readFile(file)).equals(host.application));
    });

    test('Esc ends the program with the credits on the page, and they stay', async () => {
        await page.waitForFunction(() => zorvPage.ended !== null, {timeout: 15000});
        assert.equal(await page.evaluate(() => zorvPage.ended), 0);
        const rows = textRows(await pageDump(page));
        assert.ok(rows.filter(row => row !== '').length >= 6, rows.join('\n'));
        assert.ok(host.output.trimEnd().endsWith(rows.join('\n')),
            `the screen ends as the host's console output does:\n${rows.join('\n')}`);
        await new Promise(resolve => setTimeout(resolve, 500));
        assert.deepEqual(textRows(await pageDump(page)), rows);
        assert.equal(await page.evaluate(() => zorvPage.module._zorv_frame_width()), 640);
    });

    test('the sound played is the song as zorv-render plays it, at its speed', async () => {
        const rendered = path.join(folder, 'render.wav');
        const render = spawnSync(zorvRender, [music, rendered, '--seconds', '16'], {encoding: 'utf8'});
        assert.equal(render.status, 0, render.stderr);
        const song = envelope(wavFrames(await fs.readFile(rendered)));
        const played = envelope(await tappedSound(page));
        assert.ok(played.length > seconds(11.5), `${played.length} envelope bins played`);
        // Half seconds past the fade-in, off the questionnaire (3.6 s to 7.5 s, where the
        // typing may hold the page up), and before the fade-out that follows Esc at 10.5 s;
        // each matched on its own, so that a moment the machine held the page up spoils only
        // its own (and the sound after it may come later): the median must match, and the
        // median pace between two 1.5 s apart.
        const first = bestLag(played, song, seconds(1.5), seconds(3.5), 0, seconds(1));
        const starts = [1.5, 2, 2.5, 3, 7.5, 8, 8.5, 9, 9.5, 10];
        const windows = starts.map(start => ({start, ...bestLag(played, song, seconds(start),
            seconds(start + 0.5), first.lag - seconds(0.1), first.lag + seconds(1))}));
        const median = values => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
        const match = median(windows.map(window => window.match));
        assert.ok(match >= 0.95, `envelope correlation ${match} (${JSON.stringify(windows)})`);
        const speeds = [];
        for (const early of windows) {
            const late = windows.find(window => window.start === early.start + 1.5);
            if (late)
                speeds.push((seconds(1.5) - (late.lag - early.lag)) / seconds(1.5));
        }
        const speed = median(speeds);
        assert.ok(Math.abs(speed - 1) <= 0.005, `speed ${speed} (${speeds})`);
    });
});

// A file dropped onto the page as a person drops one from their desktop.
async function dropFile(page, name, bytes) {
    await page.evaluate((fileName, base64) => {
        const data = Uint8Array.from(atob(base64), c => c.charCodeAt(0));
        const transfer = new DataTransfer();
        transfer.items.add(new File([data], fileName));
        document.body.dispatchEvent(new DragEvent('drop',
            {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }, name, Buffer.from(bytes).toString('base64'));
}

async function runningMusic(page) {
    return fromPage(page, () => zorvPage.module.FS.readFile('zorv.dat'));
}

describe('the page\'s keys', () => {
    let page;

    before(async () => {
        page = await openPage(chromium.browser, server.address);
        await page.evaluate(kBase64);
        await page.click('#cover');
        await untilMachineTime(page, 3000);
        // Listening after the page's own handler: whether it kept the key from the browser.
        await page.evaluate(() => {
            window.keptKeys = [];
            window.addEventListener('keydown', event => {
                if (event.defaultPrevented)
                    window.keptKeys.push(event.code);
            });
        });
    });

    after(async () => page?.close());

    test('those that would scroll or leave the page stay the program\'s, shortcuts the browser\'s',
        async () => {
            const kept = ['ArrowDown', 'ArrowUp', 'ArrowLeft', 'ArrowRight', 'Space', 'Backspace',
                'PageDown', 'End', 'KeyA'];
            for (const code of kept)
                await pressKey(page, code);
            await page.focus('#screen');
            await pressKey(page, 'Tab');
            await page.keyboard.down('Control');
            await pressKey(page, 'KeyC');
            await page.keyboard.up('Control');
            await pressKey(page, 'F1');
            assert.deepEqual(await page.evaluate(() => window.keptKeys), kept);
        });

    test('printable keys type what the layout types: AZERTY\'s a, and AltGr\'s @', async () => {
        await page.focus('#screen');
        await pressKey(page, 'Enter');
        await page.waitForFunction(() => zorvPage.module._zorv_frame_width() === 640);
        const session = await page.createCDPSession();
        const kAltGr = 1 | 2;  // as Windows reports it: Alt with Ctrl
        for (const key of [{code: 'KeyQ', key: 'a', modifiers: 0},
            {code: 'Digit0', key: '@', modifiers: kAltGr}]) {
            await session.send('Input.dispatchKeyEvent', {type: 'keyDown', ...key, text: key.key});
            await session.send('Input.dispatchKeyEvent', {type: 'keyUp', ...key});
        }
        await page.waitForFunction(() => {
            const module = zorvPage.module;
            const dump = module._zorv_display_dump();
            const cells = module.HEAPU8.subarray(dump, dump + 4000);
            let text = '';
            for (let i = 0; i < cells.length; i += 2)
                text += String.fromCharCode(cells[i]);
            return text.includes('a@ ');
        }, {timeout: 5000});
        // An empty nickname leaves the questionnaire at once.
        await pressKey(page, 'Backspace');
        await pressKey(page, 'Backspace');
        await pressKey(page, 'Enter');
        await page.waitForFunction(() => zorvPage.module._zorv_frame_width() === 320);
    });

    test('Alt+Enter switches to full screen and back, and the program gets no key', async () => {
        const before = await pageDump(page);
        for (const expected of [true, false]) {
            await page.keyboard.down('Alt');
            await pressKey(page, 'Enter');
            await page.keyboard.up('Alt');
            await page.waitForFunction(full => (document.fullscreenElement !== null) === full,
                {timeout: 5000}, expected);
        }
        const after = await pageDump(page);
        assert.ok(after.subarray(110 * 320, 200 * 320).equals(before.subarray(110 * 320, 200 * 320)),
            'the menu and the title as they were');
    });
});

describe('a still questionnaire', () => {
    test('asks for a frame only as the cursor blinks, not at each of the browser\'s', async () => {
        const page = await openPage(chromium.browser, server.address);
        try {
            await page.evaluate(kBase64);
            await page.click('#cover');
            await untilMachineTime(page, 3000);
            await page.focus('#screen');
            await pressKey(page, 'Enter');
            await page.waitForFunction(() => zorvPage.module._zorv_frame_width() === 640);
            await new Promise(resolve => setTimeout(resolve, 500));
            const callbacks = await page.evaluate(async () => {
                let count = 0;
                const request = window.requestAnimationFrame.bind(window);
                window.requestAnimationFrame = callback => request(time => {
                    ++count;
                    callback(time);
                });
                await new Promise(resolve => setTimeout(resolve, 1000));
                return count;
            });
            // The cursor turns on or off 70.086 / 16 times a second.
            assert.ok(callbacks >= 2 && callbacks <= 10, `${callbacks} frames in a still second`);
        } finally {
            await page.close();
        }
    });
});

describe('the picture\'s place', () => {
    test('4:3, a whole multiple of 320 x 240 where one fits, the panel beside or below', async () => {
        const page = await openPage(chromium.browser, server.address);
        try {
            const kViews = [
                {view: [1000, 700], place: [180, 110, 640, 480]},
                {view: [2000, 700], place: [680, 110, 640, 480]},
                {view: [1280, 720], place: [160, 0, 960, 720]},
                {view: [960, 720], place: [160, 78, 640, 480]},
                {view: [300, 300], place: [6, 0, 288, 216]},
            ];
            for (const {view: [width, height], place} of kViews) {
                await page.setViewport({width, height});
                // The resize event comes with the next frame's rendering.
                await page.evaluate(() => new Promise(resolve =>
                    requestAnimationFrame(() => requestAnimationFrame(resolve))));
                const seen = await page.$eval('#screen', canvas => [canvas.offsetLeft,
                    canvas.offsetTop, canvas.width, canvas.height]);
                assert.deepEqual(seen, place, `in ${width} x ${height}`);
            }
        } finally {
            await page.close();
        }
    });
});

describe('the machine\'s clock held up by the page', () => {
    let page;

    before(async () => {
        page = await openPage(chromium.browser, server.address);
        await page.click('#cover');
        await untilMachineTime(page, 500);
    });

    after(async () => page?.close());

    // The page's own thread kept busy for a while, then time to catch up: how much of the
    // page's time the machine's clock let pass meanwhile, in ms.
    async function lostInHoldUp(milliseconds) {
        const clocks = () => ({machine: zorvPage.module._zorv_machine_milliseconds(),
            page: performance.now()});
        const before = await page.evaluate(clocks);
        await page.evaluate(busy => {
            const end = performance.now() + busy;
            while (performance.now() < end)
                ;
        }, milliseconds);
        await new Promise(resolve => setTimeout(resolve, 300));
        const after = await page.evaluate(clocks);
        return (after.page - before.page) - (after.machine - before.machine);
    }

    test('catches up after a short hold-up, and counts on from now after a long one', async () => {
        const short = await lostInHoldUp(150);
        assert.ok(Math.abs(short) < 40, `${short} ms lost in 150 ms`);
        const long = await lostInHoldUp(600);
        assert.ok(long > 450 && long < 700, `${long} ms lost in 600 ms`);
    });

    test('keeps its time when the browser gives no frames, as in a hidden tab', async () => {
        const lost = await page.evaluate(async () => {
            const request = window.requestAnimationFrame;
            const held = [];
            window.requestAnimationFrame = callback => held.push(callback);
            const module = zorvPage.module;
            const machine = module._zorv_machine_milliseconds(), start = performance.now();
            await new Promise(resolve => setTimeout(resolve, 1000));
            const passed = performance.now() - start;
            const ran = module._zorv_machine_milliseconds() - machine;
            window.requestAnimationFrame = request;
            for (const callback of held)
                request(callback);
            return passed - ran;
        });
        assert.ok(Math.abs(lost) < 40, `${lost} ms lost in a second without frames`);
    });
});

// A drop of several files at once, as a person drops a selection from their desktop.
async function dropFiles(page, files) {
    await page.evaluate(named => {
        const transfer = new DataTransfer();
        for (const {name, base64} of named)
            transfer.items.add(new File([Uint8Array.from(atob(base64), c => c.charCodeAt(0))], name));
        document.body.dispatchEvent(new DragEvent('drop',
            {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }, files.map(({name, bytes}) => ({name, base64: Buffer.from(bytes).toString('base64')})));
}

async function untilNotice(page, pattern) {
    await page.waitForFunction(source => new RegExp(source).test(
        document.getElementById('notice').textContent), {timeout: 10000}, pattern.source);
    return page.$eval('#notice', element => element.textContent);
}

// Music files the loader refuses, a module the converter refuses, and what the page says.
function brokenDrops(musicBytes) {
    const header = musicBytes.subarray(0, 12);
    const garbage = Buffer.alloc(2000);
    for (let i = 0; i < garbage.length; ++i)
        garbage[i] = (i * 7919 + 13) & 0xFF;
    const badSize = Buffer.from(musicBytes);
    badSize.writeUInt32LE(0x7FFFFFF0, 16);  // the first chunk's size
    return [
        {name: 'cut.dat', bytes: musicBytes.subarray(0, 1000), says: /ends early/},
        {name: 'noise.dat', bytes: Buffer.concat([header, garbage]), says: /ends early|not a music file/},
        {name: 'huge.dat', bytes: badSize, says: /ends early|more memory/},
        {name: 'cut.mod', bytes: makeModule().subarray(0, 1184), says: /This module is damaged/},
        {name: 'notes.txt', bytes: Buffer.from('just some words\n'), says: /neither a music file nor a module/},
    ];
}

describe('files dropped onto the page', () => {
    let page;
    const errors = [];

    before(async () => {
        page = await openPage(chromium.browser, server.address);
        page.on('pageerror', error => errors.push(error.message));
        await page.evaluate(kBase64);
        await page.click('#cover');
        await untilMachineTime(page, 500);
        await page.evaluate(() => { window.firstModule = zorvPage.module; });
    });

    after(async () => page?.close());

    test('a file the loader or the converter refuses is refused in plain words; the tune plays on',
        async () => {
            for (const {name, bytes, says} of brokenDrops(await fs.readFile(music))) {
                await page.evaluate(() => { document.getElementById('notice').textContent = ''; });
                await dropFile(page, name, bytes);
                const notice = await untilNotice(page, /./);
                assert.ok(notice.startsWith(`${name}: `), notice);
                assert.match(notice, says, name);
                assert.doesNotMatch(notice, /byte|tag|0x/, `${name}: words a visitor reads`);
                const playing = await page.evaluate(() => ({same: zorvPage.module === window.firstModule,
                    at: zorvPage.module._zorv_machine_milliseconds()}));
                assert.ok(playing.same, `${name}: the program runs on`);
                await untilMachineTime(page, playing.at + 100);
            }
        });

    test('of two files in one drop the first music file is taken, and the notice says so',
        async () => {
            const module = makeModule();
            await dropFiles(page, [{name: 'words.txt', bytes: Buffer.from('words')},
                {name: 'two.mod', bytes: module}]);
            const notice = await untilNotice(page, /^Playing two\.mod/);
            assert.ok(notice.startsWith('Playing two.mod, the first music file of the 2 dropped.'),
                notice);
            await page.evaluate(() => { window.firstModule = zorvPage.module; });
        });

    test('when two drops overlap, the last one dropped wins', async () => {
        const bytes = await fs.readFile(music);
        await dropFile(page, 'first.mod', makeModule());
        await dropFile(page, 'last.dat', bytes);
        await untilNotice(page, /^Playing last\.dat/);
        await new Promise(resolve => setTimeout(resolve, 500));
        assert.equal(await page.$eval('#notice', element => element.textContent), 'Playing last.dat.');
        assert.ok((await runningMusic(page)).equals(bytes));
        await page.evaluate(() => { window.firstModule = zorvPage.module; });
    });

    test('a drop during the questionnaire waits for the title screen and costs no answer',
        async () => {
            await untilMachineTime(page, await page.evaluate(() =>
                zorvPage.module._zorv_machine_milliseconds()) + 3000);
            await pressKey(page, 'Enter');
            await page.waitForFunction(() => zorvPage.module._zorv_frame_width() === 640);
            await typeText(page, 'Abc');
            const bytes = await fs.readFile(music);
            await dropFile(page, 'later.dat', bytes);
            await untilNotice(page, /later\.dat plays when the title screen shows again/);
            await new Promise(resolve => setTimeout(resolve, 300));
            assert.ok(await page.evaluate(() => zorvPage.module === window.firstModule));
            assert.ok(textRows(await pageDump(page)).some(row => row.endsWith('Abc')));
            // An empty nickname ends the questionnaire at once; the title screen brings the tune.
            for (let i = 0; i < 3; ++i)
                await pressKey(page, 'Backspace');
            await pressKey(page, 'Enter');
            await page.waitForFunction(() => zorvPage.module !== window.firstModule, {timeout: 10000});
            assert.ok((await runningMusic(page)).equals(bytes));
            assert.deepEqual(errors, []);
            await page.evaluate(() => { window.firstModule = zorvPage.module; });
        });

    test('what is no module leaves the program playing and says why, in plain text', async () => {
        const name = '<b>notes</b>.txt';
        await page.evaluate(() => { document.getElementById('notice').textContent = ''; });
        await dropFile(page, name, Buffer.from('just some words\n'));
        await page.waitForFunction(() => document.getElementById('notice').textContent !== '');
        const notice = await page.$eval('#notice', element =>
            ({text: element.textContent, elements: element.children.length}));
        assert.ok(notice.text.startsWith(`${name}: `), notice.text);
        assert.ok(notice.text.length > name.length + 2, 'a reason follows the name');
        assert.equal(notice.elements, 0);
        assert.ok(await page.evaluate(() => zorvPage.module === window.firstModule));
    });

    test('a module is converted as mod2dsmf converts it, and plays from the start', async () => {
        const module = makeModule();
        const modulePath = path.join(folder, 'tune.mod'), musicPath = path.join(folder, 'tune.dat');
        await fs.writeFile(modulePath, module);
        const conversion = spawnSync(mod2dsmf, [modulePath, musicPath], {encoding: 'utf8'});
        assert.equal(conversion.status, 0, conversion.stderr);
        await dropFile(page, 'tune.mod', module);
        await page.waitForFunction(() =>
            document.getElementById('notice').textContent.startsWith('Playing tune.mod.'));
        assert.ok(await page.evaluate(() => zorvPage.module !== window.firstModule));
        assert.ok((await runningMusic(page)).equals(await fs.readFile(musicPath)));
        await untilMachineTime(page, 100);
        assert.ok(await page.evaluate(() => zorvPage.module._zorv_machine_milliseconds() < 5000));
    });

    test('a music file plays as it stands', async () => {
        const bytes = await fs.readFile(music);
        await dropFile(page, 'mine.dat', bytes);
        await page.waitForFunction(() =>
            document.getElementById('notice').textContent === 'Playing mine.dat.');
        assert.ok((await runningMusic(page)).equals(bytes));
    });
});

describe('a page without audio', () => {
    test('starts from the keyboard and runs the title screen silently', async () => {
        const page = await chromium.browser.newPage();
        try {
            await page.evaluateOnNewDocument(() => { delete window.AudioContext; });
            await page.setViewport({width: 1280, height: 720});
            await page.goto(server.address);
            await page.evaluate(kBase64);
            await page.waitForFunction(() =>
                document.getElementById('cover-text')?.textContent === 'click to start');
            await pressKey(page, 'Enter');  // on the cover, which has the focus
            await untilMachineTime(page, 3000);
            await page.evaluate(() => new Promise(requestAnimationFrame));
            assert.deepEqual(differingRows(await canvasColours(page), dumpColours(host.screens.title)),
                []);
            assert.equal(await page.evaluate(() => zorvPage.tap.length), 0);
        } finally {
            await page.close();
        }
    });
});
