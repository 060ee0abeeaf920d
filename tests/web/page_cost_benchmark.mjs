// What the page costs while the title screen runs, in headless Chromium, beside an empty page
// that draws on a canvas at each of the browser's frames and beside a DOS emulator in a page
// showing a still mode 13h picture (dos_peer.mjs): over the same span of each, the
// processor time of the page's renderer process and of the GPU process (from /proc), as a
// share of one core, and DevTools' Performance metrics ScriptDuration and TaskDuration, as a
// share of the span. Each page has a browser of its own, so that the processes are its alone.
// With --profile it takes DevTools' CPU profile of zORV's page over the span instead, and
// prints where its script's time goes: the functions, the program's and the page's, that
// took the most, each with what it called (inclusive) and alone (self).
//   node page_cost_benchmark.mjs SITE [SECONDS] [--profile]
import fs from 'node:fs/promises';

import {launchChromium, serveFolder, untilCover, untilMachineTime} from './browser.mjs';
import {makePeerFolder} from './dos_peer.mjs';

const [site, secondsText = '30', mode] = process.argv.slice(2);
if (!site || (mode !== undefined && mode !== '--profile')) {
    console.error('usage: node page_cost_benchmark.mjs SITE [SECONDS] [--profile]');
    process.exit(2);
}
const seconds = Number(secondsText);
const kClockTicks = 100;  // /proc's ticks a second (USER_HZ)

// An empty page that draws one pixel at each frame on a canvas of this size: the floor any
// page with a picture pays. zORV's canvas in the benchmark's view is 960 x 720.
const emptyPage = (width, height) => `<!doctype html>
<canvas id="c" width="${width}" height="${height}"></canvas><script>
    const context = document.getElementById('c').getContext('2d');
    let frame = 0;
    (function draw() {
        context.fillStyle = frame++ % 2 ? '#000' : '#111';
        context.fillRect(0, 0, 1, 1);
        requestAnimationFrame(draw);
    })();
</script>`;

// The processes under the browser's, by the kind Chromium gives them (renderer, gpu-process).
async function processesOfKind(browserPid, kind) {
    const found = [];
    const parents = new Map();
    for (const name of await fs.readdir('/proc')) {
        if (!/^\d+$/.test(name))
            continue;
        try {
            const stat = await fs.readFile(`/proc/${name}/stat`, 'utf8');
            parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
        } catch {
            // gone meanwhile
        }
    }
    const under = pid => {
        for (let at = pid; at > 1; at = parents.get(at) ?? 0)
            if (at === browserPid)
                return true;
        return false;
    };
    for (const pid of parents.keys()) {
        if (!under(pid))
            continue;
        const command = await fs.readFile(`/proc/${pid}/cmdline`, 'utf8').catch(() => '');
        if (command.includes(`--type=${kind}`))
            found.push(pid);
    }
    return found;
}

async function processorTicks(pids) {
    let ticks = 0;
    for (const pid of pids) {
        const stat = await fs.readFile(`/proc/${pid}/stat`, 'utf8').catch(() => null);
        if (stat) {
            const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
            ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
        }
    }
    return ticks;
}

async function metrics(session) {
    const {metrics: list} = await session.send('Performance.getMetrics');
    return Object.fromEntries(list.map(({name, value}) => [name, value]));
}

// The page's cost over the span, once `ready` has brought it to where it is measured.
async function measure(name, ready) {
    const chromium = await launchChromium();
    try {
        const page = await chromium.browser.newPage();
        await page.setViewport({width: 1280, height: 720});
        const session = await page.createCDPSession();
        await session.send('Performance.enable');
        await ready(page);
        const browserPid = chromium.browser.process().pid;
        const renderers = await processesOfKind(browserPid, 'renderer');
        const gpu = await processesOfKind(browserPid, 'gpu-process');
        const before = {renderer: await processorTicks(renderers), gpu: await processorTicks(gpu),
            metrics: await metrics(session), at: performance.now()};
        await new Promise(resolve => setTimeout(resolve, seconds * 1000));
        const after = {renderer: await processorTicks(renderers), gpu: await processorTicks(gpu),
            metrics: await metrics(session), at: performance.now()};
        const span = (after.at - before.at) / 1000;
        const share = value => (100 * value / span).toFixed(1);
        return {
            page: name,
            'renderer %': share((after.renderer - before.renderer) / kClockTicks),
            'GPU %': share((after.gpu - before.gpu) / kClockTicks),
            'both %': share((after.renderer - before.renderer + after.gpu - before.gpu) / kClockTicks),
            'script %': share(after.metrics.ScriptDuration - before.metrics.ScriptDuration),
            'tasks %': share(after.metrics.TaskDuration - before.metrics.TaskDuration),
        };
    } finally {
        await chromium.close();
    }
}

// The functions that took the most of the profile's span, as shares of one core.
const kProfileRows = 30;
const kNameLength = 48;

function profileRows(profile) {
    const nodes = new Map(profile.nodes.map(node => [node.id, node]));
    const parents = new Map();
    for (const node of profile.nodes)
        for (const child of node.children ?? [])
            parents.set(child, node.id);
    // A C++ function by its name without its parameters, and no longer than a table's cell.
    const name = ({callFrame}) => {
        let function_ = callFrame.functionName || '(anonymous)';
        if (function_.endsWith(')') && function_.lastIndexOf('(') > 0)
            function_ = function_.slice(0, function_.lastIndexOf('('));
        return `${function_.slice(0, kNameLength)} ${callFrame.url.split('/').pop()}`.trim();
    };
    const inclusive = new Map(), self = new Map();
    const add = (map, key, value) => map.set(key, (map.get(key) ?? 0) + value);
    profile.samples.forEach((id, i) => {
        const delta = profile.timeDeltas[i] ?? 0;
        add(self, name(nodes.get(id)), delta);
        const seen = new Set();
        for (let at = id; at !== undefined; at = parents.get(at))
            seen.add(name(nodes.get(at)));
        for (const key of seen)
            add(inclusive, key, delta);
    });
    const span = profile.endTime - profile.startTime;
    const share = value => (100 * (value ?? 0) / span).toFixed(2);
    return [...inclusive].filter(([key]) => !['(root)', '(idle)'].includes(key))
        .sort((a, b) => b[1] - a[1]).slice(0, kProfileRows)
        .map(([key, value]) => ({function: key, 'inclusive %': share(value),
            'self %': share(self.get(key))}));
}

async function profileZorv(address) {
    const chromium = await launchChromium();
    try {
        const page = await chromium.browser.newPage();
        await page.setViewport({width: 1280, height: 720});
        await startZorv(page, address);
        const session = await page.createCDPSession();
        await session.send('Profiler.enable');
        await session.send('Profiler.start');
        await new Promise(resolve => setTimeout(resolve, seconds * 1000));
        const {profile} = await session.send('Profiler.stop');
        console.log(`zORV's title screen, ${seconds} s of DevTools' CPU profile, shares of one core:`);
        console.table(profileRows(profile));
    } finally {
        await chromium.close();
    }
}

async function startZorv(page, address) {
    await page.goto(address);
    await untilCover(page);
    await page.click('#cover');
    await untilMachineTime(page, 3000);
}

// How long the emulator's page is given to load its backend and draw its picture.
const kPeerStartMilliseconds = 8000;

const server = await serveFolder(site);
if (mode === '--profile') {
    try {
        await profileZorv(server.address);
    } finally {
        server.server.close();
    }
    process.exit(0);
}
const peer = await makePeerFolder();
const peerServer = await serveFolder(peer.folder);
try {
    const rows = [];
    rows.push(await measure('empty page, drawing', async page => {
        await page.setContent(emptyPage(320, 240));
    }));
    rows.push(await measure('empty page, drawing, 960 x 720', async page => {
        await page.setContent(emptyPage(960, 720));
    }));
    rows.push(await measure('zORV, title screen', page => startZorv(page, server.address)));
    rows.push(await measure('js-dos, a still mode 13h picture', async page => {
        await page.goto(peerServer.address);
        await page.waitForSelector('canvas', {timeout: 30000});
        await new Promise(resolve => setTimeout(resolve, kPeerStartMilliseconds));
    }));
    console.log(`${seconds} s of each, shares of one core:`);
    console.table(rows);
} finally {
    server.server.close();
    peerServer.server.close();
    await peer.remove();
}
