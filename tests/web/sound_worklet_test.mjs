// The sound worklet's ring on its own, in node: what it holds back, plays, drops and hands
// back, 128 frames a call as the audio thread asks.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {describe, test} from 'node:test';
import vm from 'node:vm';

const kQuantum = 128;
const kLead = 2048;

// The worklet's processor class, with the tap on, and the messages it posts.
function makeProcessor() {
    const source = fs.readFileSync(new URL('../../platform/host/web/page/sound_worklet.js', import.meta.url),
        'utf8').replace('@ZORV_AUDIO_TAP@', 'true');
    const posted = [];
    const context = {
        registered: null,
        AudioWorkletProcessor: class {
            constructor() {
                this.port = {postMessage: message => posted.push(message)};
            }
        },
        registerProcessor(name, processor) {
            context.registered = processor;
        },
    };
    vm.runInNewContext(source, context);
    const processor = new context.registered();
    return {processor, posted};
}

// Frames numbered from `from` on: left n, right -n.
function frames(from, count) {
    const out = new Int16Array(count * 2);
    for (let i = 0; i < count; ++i) {
        out[i * 2] = from + i;
        out[i * 2 + 1] = -(from + i);
    }
    return out;
}

// One call of the audio thread: the left channel's 128 samples as the frames' numbers. The
// buffers come with something in them, so that a call that leaves its silence unwritten is
// heard.
function play(processor) {
    const left = new Float32Array(kQuantum).fill(0.5), right = new Float32Array(kQuantum).fill(0.5);
    assert.equal(processor.process([], [[left, right]]), true);
    return Array.from(left, value => Math.round(value * 32768));
}

const numbers = (from, count) => Array.from({length: count}, (_, i) => from + i);

describe('the sound worklet', () => {
    test('holds back until the lead is in hand, then plays the frames in order', () => {
        const {processor} = makeProcessor();
        processor.take(frames(1, kLead - 1));
        assert.deepEqual(play(processor), new Array(kQuantum).fill(0));
        processor.take(frames(kLead, 1));
        assert.deepEqual(play(processor), numbers(1, kQuantum));
        assert.deepEqual(play(processor), numbers(1 + kQuantum, kQuantum));
    });

    test('runs dry into silence and waits for the lead again', () => {
        const {processor} = makeProcessor();
        processor.take(frames(1, kLead));
        for (let i = 0; i < kLead / kQuantum; ++i)
            play(processor);
        assert.deepEqual(play(processor), new Array(kQuantum).fill(0));  // dry
        processor.take(frames(kLead + 1, kLead - 1));
        assert.deepEqual(play(processor), new Array(kQuantum).fill(0));
        processor.take(frames(2 * kLead, 1));
        assert.deepEqual(play(processor), numbers(kLead + 1, kQuantum));
    });

    test('runs dry within a call: the rest of it is silent, and the lead is waited for', () => {
        const {processor} = makeProcessor();
        processor.take(frames(1, kLead + 50));
        for (let i = 0; i < kLead / kQuantum; ++i)
            play(processor);
        assert.deepEqual(play(processor), [...numbers(kLead + 1, 50), ...new Array(kQuantum - 50).fill(0)]);
        processor.take(frames(kLead + 51, kQuantum));
        assert.deepEqual(play(processor), new Array(kQuantum).fill(0));
    });

    test('drops the oldest down to the lead when far more than that comes at once', () => {
        const {processor} = makeProcessor();
        processor.take(frames(1, kLead + 2048));  // at the most it keeps: all kept
        assert.deepEqual(play(processor).slice(0, 1), [1]);
        const {processor: flooded} = makeProcessor();
        flooded.take(frames(1, kLead + 2049));
        assert.deepEqual(play(flooded), numbers(2050, kQuantum));
    });

    test('plays the page\'s blocks through without a drop, however they fall against the lead', () => {
        // A block of 1024 frames and a turn's more, each as the one before has played, the
        // first of them to a ring one frame short of its lead.
        const kBlock = 1024 + 400;
        const {processor} = makeProcessor();
        processor.take(frames(1, kLead - 1));
        let next = kLead;
        const heard = [];
        for (let block = 0; block < 8; ++block) {
            processor.take(frames(next, kBlock));
            next += kBlock;
            for (let i = 0; i < Math.ceil(kBlock / kQuantum); ++i)
                heard.push(...play(processor));
        }
        assert.deepEqual(heard, numbers(1, heard.length));
    });

    test('hands back what went out from the first play on, silences included', () => {
        const {processor, posted} = makeProcessor();
        processor.take(frames(1, kLead - 1));
        play(processor);  // nothing played yet: not handed back
        processor.take(frames(kLead, 1));
        for (let i = 0; i < 4096 / kQuantum; ++i)  // the lead, then as long dry
            play(processor);
        assert.equal(posted.length, 1);
        const tapped = Array.from(posted[0].filter((_, i) => i % 2 === 0));
        assert.deepEqual(tapped, [...numbers(1, kLead), ...new Array(4096 - kLead).fill(0)]);
        assert.equal(posted[0][1], -1);
    });
});
