// What the browser tests and the page-load benchmark share: the page's folder served on
// localhost, the system's Chromium headless, and keys typed as a US keyboard sends them.
import fs from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

const kTypes = {
    '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.dat': 'application/octet-stream',
};

// A plain static server for the folder, on a free port, which answers 404 for the files named
// missing; answers the server and its address.
export async function serveFolder(folder, missing = []) {
    const root = path.resolve(folder);
    const server = http.createServer(async (request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
        const file = path.join(root, name === '/' ? 'index.html' : name);
        try {
            if (!file.startsWith(root + path.sep) || missing.includes(path.basename(file)))
                throw new Error('not served');
            const bytes = await fs.readFile(file);
            response.writeHead(200, {'Content-Type': kTypes[path.extname(file)] ?? 'application/octet-stream'});
            response.end(bytes);
        } catch {
            response.writeHead(404);
            response.end();
        }
    });
    await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
    return {server, address: `http://127.0.0.1:${server.address().port}/`};
}

// Debian's Chromium, headless, in a profile of its own that is removed with the browser. A
// screen of its own (a pixel ratio, a window size in device pixels) comes as more arguments.
export async function launchChromium(screenArgs = []) {
    const profile = await fs.mkdtemp(path.join(os.tmpdir(), 'zorv-chromium-'));
    const args = ['--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        ...screenArgs];
    if (process.getuid && process.getuid() === 0)
        args.push('--no-sandbox');
    const browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        headless: true, userDataDir: profile, args,
        defaultViewport: screenArgs.length ? null : undefined,
    });
    return {
        browser,
        async close() {
            await browser.close();
            await fs.rm(profile, {recursive: true, force: true});
        },
    };
}

export function untilCover(page) {
    return page.waitForFunction(() =>
        document.getElementById('cover-text')?.textContent === 'click to start');
}

export async function untilMachineTime(page, milliseconds) {
    await page.waitForFunction(at => zorvPage.module?._zorv_machine_milliseconds() >= at,
        {polling: 5, timeout: 30000}, milliseconds);
}

function widen(intensity) {
    const six = intensity & 0x3F;
    return six << 2 | six >> 4;
}

// A mode 19 dump (display memory, then the DAC) as the RGB a person sees.
export function dumpColours(dump) {
    if (dump.length !== 64000 + 768)
        throw new Error('not a mode 19 dump');
    const rgb = new Uint8Array(64000 * 3);
    for (let i = 0; i < 64000; ++i)
        for (let c = 0; c < 3; ++c)
            rgb[i * 3 + c] = widen(dump[64000 + dump[i] * 3 + c]);
    return rgb;
}

// The page ready behind its cover, in a 1280 x 720 view (the picture at three times 320 x 240,
// the panel of notices and controls beside it).
export async function openPage(browser, address) {
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 720});
    await page.goto(address);
    await untilCover(page);
    return page;
}

const kShifted = {'!': 'Digit1', '@': 'Digit2', '#': 'Digit3', '?': 'Slash', ':': 'Semicolon'};
const kPlain = {' ': 'Space', '.': 'Period', ',': 'Comma', '-': 'Minus', '/': 'Slash'};

// The key's place and whether Shift is down for a character, on a US keyboard.
function keyFor(character) {
    if (/[a-z]/.test(character))
        return {code: `Key${character.toUpperCase()}`, shift: false};
    if (/[A-Z]/.test(character))
        return {code: `Key${character}`, shift: true};
    if (/[0-9]/.test(character))
        return {code: `Digit${character}`, shift: false};
    if (character in kPlain)
        return {code: kPlain[character], shift: false};
    if (character in kShifted)
        return {code: kShifted[character], shift: true};
    throw new Error(`no key for ${JSON.stringify(character)}`);
}

// Types text as a person does, Shift held for the capitals and the shifted signs, with a
// pause after each key: a flood of input events holds the page's timers back.
export async function typeText(page, text) {
    for (const character of text) {
        const {code, shift} = keyFor(character);
        if (shift)
            await page.keyboard.down('Shift');
        await pressKey(page, code);
        if (shift)
            await page.keyboard.up('Shift');
    }
}

export async function pressKey(page, code) {
    await page.keyboard.press(code);
    await new Promise(resolve => setTimeout(resolve, 10));
}
