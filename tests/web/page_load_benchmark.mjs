// The page's load, measured in headless Chromium with an empty cache each time: the bytes that
// come over the network up to the first frame, the time from the start of the navigation to
// the cover's "click to start" (everything fetched and compiled), and from the click to the
// first frame on the canvas; on localhost and on a line of 10 Mbit/s with 40 ms of latency.
// Ends with status 1 when a median is over the page's budget (docs/web.md).
//   node page_load_benchmark.mjs SITE [LOADS]
import {launchChromium, serveFolder} from './browser.mjs';

const [site, loadsText = '5'] = process.argv.slice(2);
if (!site) {
    console.error('usage: node page_load_benchmark.mjs SITE [LOADS]');
    process.exit(2);
}
const loads = Number(loadsText);

// The budget: what a visitor waits for, on the slower line too.
const kBudget = {bytes: 400_000, ready: 1000, firstFrame: 100};

const kLines = [
    {name: 'localhost', conditions: null},
    {name: '10 Mbit/s, 40 ms', conditions: {offline: false, latency: 40,
        downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8}},
];

async function measureLoad(browser, address, conditions) {
    const page = await browser.newPage();
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    await session.send('Network.setCacheDisabled', {cacheDisabled: true});
    if (conditions)
        await session.send('Network.emulateNetworkConditions', conditions);
    let bytes = 0;
    session.on('Network.loadingFinished', event => { bytes += event.encodedDataLength; });
    await page.setViewport({width: 960, height: 720});
    await page.goto(address);
    await page.waitForFunction(() => zorvPage.readyAt !== null, {timeout: 60000});
    await page.click('#cover');
    await page.waitForFunction(() => zorvPage.firstFrameAt !== null, {timeout: 60000});
    const times = await page.evaluate(() => ({ready: zorvPage.readyAt,
        firstFrame: zorvPage.firstFrameAt - zorvPage.clickedAt}));
    await page.close();
    return {bytes, ...times};
}

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const {server, address} = await serveFolder(site);
const chromium = await launchChromium();
let overBudget = false;
try {
    console.log(`${loads} loads each, medians; the budget: ${kBudget.bytes.toLocaleString('en')} ` +
        `bytes, ${kBudget.ready} ms to "click to start", ${kBudget.firstFrame} ms to the first frame`);
    console.log('| line | bytes transferred | to "click to start" | click to first frame |');
    console.log('|---|---|---|---|');
    for (const line of kLines) {
        const results = [];
        for (let i = 0; i < loads; ++i)
            results.push(await measureLoad(chromium.browser, address, line.conditions));
        const bytes = median(results.map(result => result.bytes));
        const ready = median(results.map(result => result.ready));
        const firstFrame = median(results.map(result => result.firstFrame));
        console.log(`| ${line.name} | ${bytes.toLocaleString('en')} | ${ready.toFixed(0)} ms | ` +
            `${firstFrame.toFixed(0)} ms |`);
        overBudget ||= bytes > kBudget.bytes || ready > kBudget.ready ||
            firstFrame > kBudget.firstFrame;
    }
} finally {
    await chromium.close();
    server.close();
}
if (overBudget) {
    console.log('over the budget');
    process.exit(1);
}
