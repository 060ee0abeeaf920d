// The page's sound: the card's frames, 16-bit stereo at the kit's rate (the audio context runs
// at it too), come from the program's turns through a ring and go out 128 at a time.
'use strict';

const kRingFrames = 16384;
const kLeadFrames = 2048;   // in hand before playing (again): 93 ms at 22050
// More in hand than this (the program caught up after the page held it up so long that the
// sound ran dry) and the oldest go, down to the lead, so that the sound keeps with the
// picture. The page hands its sound over in blocks of 1024 frames and up to a turn's more
// (web_frontend.cpp); the margin is wider than that.
const kMostFrames = kLeadFrames + 2048;
// Hand back all that went out from the first play on, silences included, for the browser tests.
const kTap = @ZORV_AUDIO_TAP@;
const kTapFrames = 4096;

class ZorvSound extends AudioWorkletProcessor {
    constructor() {
        super();
        this.ring = new Int16Array(kRingFrames * 2);
        this.first = 0;   // the oldest frame in the ring
        this.count = 0;   // frames in the ring
        this.playing = false;
        this.played = false;   // whether anything has been played yet
        this.tap = kTap ? new Int16Array(kTapFrames * 2) : null;
        this.tapped = 0;
        this.port.onmessage = event => this.take(event.data);
    }

    take(frames) {
        const frameCount = frames.length / 2;
        for (let i = 0; i < frameCount; ++i) {
            if (this.count === kRingFrames)
                this.drop(1);
            const at = (this.first + this.count) % kRingFrames;
            this.ring[at * 2] = frames[i * 2];
            this.ring[at * 2 + 1] = frames[i * 2 + 1];
            ++this.count;
        }
        if (this.count > kMostFrames)
            this.drop(this.count - kLeadFrames);
    }

    drop(frameCount) {
        this.first = (this.first + frameCount) % kRingFrames;
        this.count -= frameCount;
    }

    keep(left, right) {
        this.tap[this.tapped * 2] = left;
        this.tap[this.tapped * 2 + 1] = right;
        if (++this.tapped === kTapFrames) {
            this.port.postMessage(this.tap);
            this.tap = new Int16Array(kTapFrames * 2);
            this.tapped = 0;
        }
    }

    process(inputs, outputs) {
        const [left, right] = outputs[0];
        if (!this.playing && this.count >= kLeadFrames)
            this.playing = true;
        for (let i = 0; i < left.length; ++i) {
            let l = 0, r = 0;
            if (this.playing && this.count > 0) {
                l = this.ring[this.first * 2];
                r = this.ring[this.first * 2 + 1];
                this.drop(1);
                this.played = true;
            } else {
                this.playing = false;
            }
            if (this.tap && this.played)
                this.keep(l, r);
            left[i] = l / 32768;
            right[i] = r / 32768;
        }
        return true;
    }
}

registerProcessor('zorv-sound', ZorvSound);
