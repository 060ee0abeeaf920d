// What the page says and does around the program: notices beside or below the picture that go
// away, the end of a visit (play again, the sound let go, nothing left running), a page opened
// from disk, files missing on the server, and the server's busy port.
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import net from 'node:net';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {launchChromium, openPage, pressKey, serveFolder, untilCover, untilMachineTime}
    from './browser.mjs';

const site = process.env.ZORV_SITE;
const serveScript = path.resolve('../../tools/serve_folder.py');

// Counts the page's requests for an animation frame, from before its own script runs.
function countAnimationFrames() {
    const ask = window.requestAnimationFrame.bind(window);
    window.animationFramesAsked = 0;
    window.requestAnimationFrame = callback => {
        ++window.animationFramesAsked;
        return ask(callback);
    };
}

async function framesAskedIn(page, milliseconds) {
    const before = await page.evaluate(() => window.animationFramesAsked);
    await new Promise(resolve => setTimeout(resolve, milliseconds));
    return await page.evaluate(() => window.animationFramesAsked) - before;
}

function boxOf(page, selector) {
    return page.$eval(selector, element => {
        const box = element.getBoundingClientRect();
        return {left: box.left, top: box.top, right: box.right, bottom: box.bottom};
    });
}

function overlap(a, b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

async function dropWords(page, name) {
    await page.evaluate(fileName => {
        const transfer = new DataTransfer();
        transfer.items.add(new File(['just some words\n'], fileName));
        document.body.dispatchEvent(new DragEvent('drop',
            {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }, name);
    await page.waitForFunction(() => document.getElementById('notice').textContent !== '');
}

let server, chromium;

before(async () => {
    assert.ok(site, 'ZORV_SITE is given in the environment');
    server = await serveFolder(site);
    chromium = await launchChromium();
});

after(async () => {
    await chromium?.close();
    server?.server.close();
});

describe('a visit from start to end', () => {
    let page;

    before(async () => {
        page = await chromium.browser.newPage();
        await page.evaluateOnNewDocument(countAnimationFrames);
        await page.setViewport({width: 960, height: 720});
        await page.goto(server.address);
        await untilCover(page);
    });

    after(async () => page?.close());

    test('on the cover nothing runs', async () => {
        assert.equal(await framesAskedIn(page, 300), 0);
    });

    test('a notice stands below the picture, not over it', async () => {
        await page.click('#cover');
        await untilMachineTime(page, 200);
        await dropWords(page, 'words.txt');
        assert.ok(!overlap(await boxOf(page, '#notice'), await boxOf(page, '#screen')));
    });

    test('Tab leaves the picture for the page\'s named controls, and comes back', async () => {
        await page.focus('#screen');
        await page.keyboard.press('Tab');
        assert.deepEqual(await page.evaluate(() => [document.activeElement.id,
            document.activeElement.textContent]), ['leave', 'Leave (Esc)']);
        await page.keyboard.down('Shift');
        await page.keyboard.press('Tab');
        await page.keyboard.up('Shift');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
        assert.equal(await page.evaluate(() => zorvPage.ended), null);
    });

    test('Esc ends it: the sound is let go, nothing runs, and play again is offered', async () => {
        await pressKey(page, 'Escape');
        // The notice of the test before has gone meanwhile, as every notice does.
        await page.waitForFunction(() => document.getElementById('notice').textContent === '',
            {timeout: 10000});
        await page.waitForFunction(() => zorvPage.ended !== null, {timeout: 15000});
        await page.waitForFunction(() => zorvPage.sound?.context.state !== 'running');
        assert.equal(await framesAskedIn(page, 300), 0);
        const again = await page.$eval('#again', button => ({hidden: button.hidden,
            name: button.textContent, focused: document.activeElement === button}));
        assert.deepEqual(again, {hidden: false, name: 'Play again', focused: true});
        assert.ok(await page.$eval('#leave', button => button.hidden));
    });

    test('play again starts the program anew, with its sound, without a reload', async () => {
        const before = await page.evaluate(() => { window.notReloaded = true; return zorvPage.module; });
        await page.keyboard.press('Enter');  // on the focused control
        await page.waitForFunction(() => zorvPage.ended === null && zorvPage.firstFrameAt !== null);
        assert.ok(await page.evaluate(() => window.notReloaded));
        assert.ok(await page.evaluate(() => zorvPage.module._zorv_machine_milliseconds() < 3000));
        assert.equal(await page.evaluate(() => zorvPage.sound.context.state), 'running');
        assert.ok(before !== null);
    });
});

describe('notices beside the picture', () => {
    test('in a wide view the notice stands in the bar beside the picture', async () => {
        const page = await openPage(chromium.browser, server.address);
        try {
            await page.click('#cover');
            await untilMachineTime(page, 200);
            await dropWords(page, 'words.txt');
            const notice = await boxOf(page, '#notice'), picture = await boxOf(page, '#screen');
            assert.ok(!overlap(notice, picture), JSON.stringify({notice, picture}));
            assert.ok(notice.left >= picture.right);
        } finally {
            await page.close();
        }
    });
});

describe('a page that cannot run as it is', () => {
    test('opened from disk, it says to serve its folder', async () => {
        const page = await chromium.browser.newPage();
        try {
            await page.goto(pathToFileURL(path.resolve(site, 'index.html')).href);
            const text = await page.$eval('#cover-text', element => element.textContent);
            assert.match(text, /serve its folder, for example with \.\/run-web\.sh/);
        } finally {
            await page.close();
        }
    });

    for (const {missing, says} of [
        {missing: 'zorv.dat', says: /zorv\.dat is missing on the server/},
        {missing: 'sound_worklet.js', says: /sound_worklet\.js did not load/},
    ]) {
        test(`without ${missing} on the server it runs and names the file`, async () => {
            const partial = await serveFolder(site, [missing]);
            const page = await openPage(chromium.browser, partial.address);
            try {
                await page.click('#cover');
                await untilMachineTime(page, 500);
                assert.match(await page.$eval('#notice', element => element.textContent), says);
            } finally {
                await page.close();
                partial.server.close();
            }
        });
    }
});

// A port of this machine that a listener holds for as long as the test needs it.
async function busyPort() {
    const listener = net.createServer();
    await new Promise(resolve => listener.listen(0, '127.0.0.1', resolve));
    return {port: listener.address().port, close: () => listener.close()};
}

describe('the server of run-web.sh', () => {
    test('on a busy port it was asked for, it says so and how to choose another', async () => {
        const busy = await busyPort();
        try {
            const run = spawnSync('/usr/bin/python3', [serveScript, site, String(busy.port)],
                {encoding: 'utf8', timeout: 10000});
            assert.equal(run.status, 1);
            assert.equal(run.stdout, '');
            assert.equal(run.stderr.trim(), `zORV: port ${busy.port} is busy; choose another, ` +
                `for example PORT=${busy.port + 1} ./run-web.sh`);
        } finally {
            busy.close();
        }
    });

    test('on its own busy port it serves on the next free one, and says where', async () => {
        const busy = await busyPort();
        const server = spawn('/usr/bin/python3', [serveScript, site, String(busy.port), '--or-next']);
        try {
            const address = await new Promise((resolve, reject) => {
                let printed = '';
                server.stdout.on('data', data => {
                    printed += data;
                    const found = printed.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
                    if (found)
                        resolve(found[0]);
                });
                server.on('exit', status => reject(new Error(`ended with ${status}: ${printed}`)));
            });
            assert.notEqual(address, `http://127.0.0.1:${busy.port}/`);
            const page = await openPage(chromium.browser, address);
            await page.close();
        } finally {
            server.kill();
            busy.close();
        }
    });
});
