// zorv's recordings in Chromium: the .mp4 of a headless run (1280 x 960, H.264 in 4:2:0) and
// the .webm (VP9) play in a <video>, as long as the run, and show what FFmpeg decodes from the
// same file.
// Run by tests/web/run_browser_tests.sh beside the page's own tests.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {launchChromium, serveFolder} from './browser.mjs';

const zorv = process.env.ZORV;
const music = process.env.ZORV_MUSIC;

const kSeconds = 3;
// A moment after the title screen has come up, while the roster scrolls.
const kLookAt = 2.9;
const kWidth = 1280, kHeight = 960;

let folder;
let served;
let chromium;
let page;

// The frames FFmpeg decodes from that moment on, each as RGBA rows.
function ffmpegFrames(file, seconds, count) {
    const run = spawnSync('ffmpeg', ['-v', 'error', '-ss', String(seconds), '-i', file,
        '-frames:v', String(count), '-f', 'rawvideo', '-pix_fmt', 'rgba', '-'],
        {maxBuffer: 1 << 26});
    assert.equal(run.status, 0, String(run.stderr));
    const size = kWidth * kHeight * 4;
    assert.equal(run.stdout.length, size * count);
    return Array.from({length: count}, (_, n) => run.stdout.subarray(n * size, (n + 1) * size));
}

// The mean difference of two RGBA pictures' colours, in steps of 255.
function meanDifference(seen, decoded) {
    let difference = 0;
    for (let i = 0; i < seen.length; i += 4) {
        for (let channel = 0; channel < 3; ++channel)
            difference += Math.abs(seen[i + channel] - decoded[i + channel]);
    }
    return difference / (seen.length / 4 * 3);
}

before(async () => {
    folder = await fs.mkdtemp(path.join(os.tmpdir(), 'zorv-video-'));
    await fs.copyFile(music, path.join(folder, 'zorv.dat'));
    for (const [name, scale] of [['run.mp4', '4'], ['run.webm', '4']]) {
        const run = spawnSync(zorv, ['--headless', '--seconds', String(kSeconds),
            '--video-scale', scale, '--video', name], {cwd: folder, encoding: 'latin1'});
        assert.equal(run.status, 0, run.stderr);
    }
    await fs.writeFile(path.join(folder, 'index.html'), '<!doctype html><title>videos</title>');
    served = await serveFolder(folder);
    chromium = await launchChromium();
    page = await chromium.browser.newPage();
    await page.goto(served.address);
});

after(async () => {
    await page?.close();
    await chromium?.close();
    served?.server.close();
    if (folder)
        await fs.rm(folder, {recursive: true, force: true});
});

describe('a recording in a <video>', () => {
    for (const name of ['run.mp4', 'run.webm']) {
        test(`${name} plays, as long as the run, at its size`, async () => {
            const played = await page.evaluate(async (source, lookAt) => {
                const video = document.createElement('video');
                video.muted = true;
                document.body.append(video);
                const loaded = new Promise((resolve, reject) => {
                    video.addEventListener('loadeddata', resolve, {once: true});
                    video.addEventListener('error',
                        () => reject(new Error(`error ${video.error?.code}: ${video.error?.message}`)),
                        {once: true});
                });
                video.src = source;
                await loaded;
                // Played until a frame at the moment looked at is presented, which is drawn
                // then: the page's server takes no ranges, so the video plays through instead
                // of seeking.
                const canvas = document.createElement('canvas');
                canvas.width = video.videoWidth;
                canvas.height = video.videoHeight;
                const context = canvas.getContext('2d');
                const shown = new Promise(resolve => {
                    const look = (now, frame) => {
                        if (frame.mediaTime < lookAt) {
                            video.requestVideoFrameCallback(look);
                            return;
                        }
                        context.drawImage(video, 0, 0);
                        video.pause();
                        resolve(frame.mediaTime);
                    };
                    video.requestVideoFrameCallback(look);
                });
                await video.play();
                const mediaTime = await shown;
                const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
                let binary = '';
                for (let i = 0; i < pixels.length; i += 8192)
                    binary += String.fromCharCode(...pixels.subarray(i, i + 8192));
                const result = {width: video.videoWidth, height: video.videoHeight,
                    duration: video.duration, mediaTime, pixels: btoa(binary)};
                video.remove();
                return result;
            }, name, kLookAt).catch(error => ({error: String(error)}));
            assert.equal(played.error, undefined, played.error);
            assert.deepEqual([played.width, played.height], [kWidth, kHeight]);
            assert.ok(Math.abs(played.duration - kSeconds) < 0.1, `duration ${played.duration}`);
            // What the browser shows is what FFmpeg decodes, give or take the decoders'
            // rounding. The picture is drawn as its frame is presented, while the video still
            // plays: on a busy machine it may already be one of the next two frames.
            const seen = Buffer.from(played.pixels, 'base64');
            const decoded = ffmpegFrames(path.join(folder, name), played.mediaTime - 0.002, 3);
            const mean = Math.min(...decoded.map(frame => meanDifference(seen, frame)));
            assert.ok(mean < 2, `mean difference ${mean}`);
            let lit = 0;
            for (let i = 0; i < seen.length; i += 4)
                lit += seen[i] + seen[i + 1] + seen[i + 2] > 96 ? 1 : 0;
            assert.ok(lit > seen.length / 4 / 10, 'the title screen shows');
        });
    }
});
