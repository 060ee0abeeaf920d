// The page's sound: the card's frames, 16-bit stereo at the kit's rate (the audio context runs
// at it too), come from the program's turns through a ring and go out 128 at a time.
'use strict';

const kRingFrames = 16384;  // 0.74 s at 22050; more than that and the oldest go
const kLeadFrames = 2048;   // in hand before playing (again): 93 ms at 22050
const kTap = @ZORV_AUDIO_TAP@;  // hand back what was played, for the browser tests
const kTapFrames = 4096;

class ZorvSound extends AudioWorkletProcessor {
    constructor() {
        super();
        this.ring = new Int16Array(kRingFrames * 2);
        this.first = 0;   // the oldest frame in the ring
        this.count = 0;   // frames in the ring
        this.playing = false;
        this.tap = kTap ? new Int16Array(kTapFrames * 2) : null;
        this.tapped = 0;
        this.port.onmessage = event => this.take(event.data);
    }

    take(frames) {
        const frameCount = frames.length / 2;
        for (let i = 0; i < frameCount; ++i) {
            if (this.count === kRingFrames) {
                this.first = (this.first + 1) % kRingFrames;
                --this.count;
            }
            const at = (this.first + this.count) % kRingFrames;
            this.ring[at * 2] = frames[i * 2];
            this.ring[at * 2 + 1] = frames[i * 2 + 1];
            ++this.count;
        }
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
                this.first = (this.first + 1) % kRingFrames;
                --this.count;
                if (this.tap)
                    this.keep(l, r);
            } else {
                this.playing = false;
            }
            left[i] = l / 32768;
            right[i] = r / 32768;
        }
        return true;
    }
}

registerProcessor('zorv-sound', ZorvSound);
