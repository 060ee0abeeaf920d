// The page around zORV: the cover that starts it on a click (browsers start sound only after
// one), the canvas, the keys, the sound, the application offered for download, and files
// dropped onto the page.
'use strict';

(() => {
    const canvas = document.getElementById('screen');
    const cover = document.getElementById('cover');
    const coverText = document.getElementById('cover-text');
    const notice = document.getElementById('notice');
    const context = canvas.getContext('2d');
    // The frame at its own size (320 x 200 or 640 x 400), scaled from there onto the canvas.
    const frameCanvas = document.createElement('canvas');
    const frameContext = frameCanvas.getContext('2d');

    const kSoundRate = 22050;
    const kPictureWidth = 320, kPictureHeight = 240;  // the monitor's 4:3 at scale 1
    const kCursorBlinkMilliseconds = 16 * 1000 / 70;  // 16 of the VGA's frames on, 16 off
    // Keys whose default would scroll the page or leave it; they are the program's.
    const kProgramKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Enter',
        'NumpadEnter', 'Escape', 'Backspace', 'Tab', 'Space', 'PageUp', 'PageDown', 'Home',
        'End']);

    // What the browser tests and the page-load benchmark look at; times are performance.now().
    const page = window.zorvPage = {
        readyAt: null, clickedAt: null, startedAt: null, firstFrameAt: null,
        started: false, ended: null, tap: [],
        get module() { return running; },
    };

    let prepared = null;  // a module made and loaded, waiting for the click
    let running = null;   // the module whose program runs (or has ended) on the page
    let sound = null;     // {context, node}, or null: the page runs silently

    // Plain text: file names come from the visitor's own disk.
    function say(text) {
        notice.textContent = text;
    }

    // The largest whole multiple of 320 x 240 that fits, else the largest 4:3 that does:
    // the window's rule, in the screen's own pixels.
    function letterbox(width, height) {
        const scale = Math.min(Math.floor(width / kPictureWidth), Math.floor(height / kPictureHeight));
        let w, h;
        if (scale >= 1) {
            w = scale * kPictureWidth;
            h = scale * kPictureHeight;
        } else if (width * 3 <= height * 4) {
            w = width;
            h = Math.floor(width * 3 / 4);
        } else {
            w = Math.floor(height * 4 / 3);
            h = height;
        }
        return {x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), w, h};
    }

    function layOut() {
        const ratio = window.devicePixelRatio || 1;
        const place = letterbox(Math.round(innerWidth * ratio), Math.round(innerHeight * ratio));
        canvas.width = place.w;
        canvas.height = place.h;
        canvas.style.left = `${place.x / ratio}px`;
        canvas.style.top = `${place.y / ratio}px`;
        canvas.style.width = `${place.w / ratio}px`;
        canvas.style.height = `${place.h / ratio}px`;
        showFrame();
    }

    // Scales the frame onto the canvas: nearest neighbour, as the window does.
    function showFrame() {
        context.imageSmoothingEnabled = false;
        context.drawImage(frameCanvas, 0, 0, canvas.width, canvas.height);
    }

    // Draws what changed since the last frame, which in the questionnaire is mostly nothing.
    function drawFrame(time) {
        const cursorOn = Math.floor(time / kCursorBlinkMilliseconds) % 2 === 0;
        const pixels = running ? running._zorv_frame(cursorOn ? 1 : 0) : 0;
        if (pixels !== 0) {
            const width = running._zorv_frame_width(), height = running._zorv_frame_height();
            if (frameCanvas.width !== width || frameCanvas.height !== height) {
                frameCanvas.width = width;
                frameCanvas.height = height;
            }
            const bytes = new Uint8ClampedArray(running.HEAPU8.buffer, pixels, width * height * 4);
            frameContext.putImageData(new ImageData(bytes, width, height), 0, 0);
            showFrame();
            if (page.firstFrameAt === null)
                page.firstFrameAt = performance.now();
        }
        requestAnimationFrame(drawFrame);
    }

    function toggleFullScreen() {
        if (document.fullscreenElement)
            document.exitFullscreen();
        else if (document.documentElement.requestFullscreen)
            document.documentElement.requestFullscreen().catch(() => {});
    }

    function onKey(event) {
        if (!running || event.metaKey)
            return;
        if ((event.code === 'Enter' || event.code === 'NumpadEnter') && event.altKey) {
            event.preventDefault();
            if (!event.repeat)
                toggleFullScreen();
            return;
        }
        if (event.ctrlKey && event.code === 'KeyC')
            return;  // copying stays the browser's
        // The PageModifier bits of dom_keys.h.
        const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
            (event.altKey ? 4 : 0) | (event.getModifierState('CapsLock') ? 8 : 0) |
            (event.getModifierState('NumLock') ? 16 : 0);
        const key = running.ccall('zorv_key', 'number', ['string', 'number'], [event.code, modifiers]);
        const plain = !event.ctrlKey && !event.altKey && !/^F\d+$/.test(event.code);
        if (kProgramKeys.has(event.code) || (key !== 0 && plain))
            event.preventDefault();
    }

    // The application, byte for byte as the program wrote it, handed to the browser.
    function offerFile(name, bytes) {
        const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
        const link = document.createElement('a');
        link.href = url;
        link.download = name;
        link.textContent = `download ${name} again`;
        link.click();
        say(`${name} is written: your browser saves it. `);
        notice.appendChild(link);
    }

    async function startSound() {
        try {
            const audioContext = new AudioContext({sampleRate: kSoundRate});
            // Asked inside the click; the device may take its time, and the sound waits in the
            // worklet's ring meanwhile.
            audioContext.resume();
            await audioContext.audioWorklet.addModule('sound_worklet.js');
            const node = new AudioWorkletNode(audioContext, 'zorv-sound',
                {numberOfInputs: 0, outputChannelCount: [2]});
            node.port.onmessage = event => page.tap.push(event.data);
            node.connect(audioContext.destination);
            return {context: audioContext, node};
        } catch (error) {
            console.warn('zORV runs silently:', error);
            return null;
        }
    }

    // A module made and loaded, its program not yet started; music: the bytes of a music
    // file, or of a module to convert (isModule), or null for the shipped zorv.dat.
    async function prepare(music, isModule) {
        const module = await createZorv({
            onSound: frames => {
                if (module === running && sound)
                    sound.node.port.postMessage(frames, [frames.buffer]);
            },
            onFile: (name, bytes) => {
                if (module === running)
                    offerFile(name, bytes);
            },
            onProgramEnd: status => {
                if (module === running)
                    page.ended = status;
            },
        });
        if (music === null) {
            // The program's data directory, beneath its current one (web_frontend.cpp).
            const response = await fetch('zorv.dat');
            module.FS.mkdir('/data');
            if (response.ok)
                module.FS.writeFile('/data/zorv.dat', new Uint8Array(await response.arrayBuffer()));
        } else if (isModule) {
            module.FS.writeFile('dropped.mod', music);
            const error = module.ccall('zorv_convert_module', 'string', ['string', 'string'],
                ['dropped.mod', 'zorv.dat']);
            if (error)
                throw new Error(error);
        } else {
            module.FS.writeFile('zorv.dat', music);
        }
        return module;
    }

    function run(module) {
        if (running)
            running._zorv_stop();
        running = module;
        page.ended = null;
        page.firstFrameAt = null;
        page.startedAt = performance.now();
        module.callMain(sound ? [] : ['--silent']);
    }

    // The sound's start, or null when it has not come within this long: the program then
    // runs silently rather than wait on an audio device that does not answer.
    const kSoundStartMilliseconds = 3000;

    function startSoundInTime() {
        return new Promise(resolve => {
            let decided = false;
            const timer = setTimeout(() => {
                decided = true;
                resolve(null);
            }, kSoundStartMilliseconds);
            startSound().then(result => {
                if (decided) {
                    result?.context.close();
                    return;
                }
                decided = true;
                clearTimeout(timer);
                resolve(result);
            });
        });
    }

    async function start() {
        if (page.started || !prepared)
            return;
        page.started = true;
        page.clickedAt = performance.now();
        cover.remove();
        sound = await startSoundInTime();
        run(prepared);
        canvas.focus();
    }

    function isMusicFile(bytes) {
        const tag = (at) => String.fromCharCode(...bytes.subarray(at, at + 4));
        return bytes.length >= 12 && tag(0) === 'RIFF' && tag(8) === 'DSMF';
    }

    async function onDrop(event) {
        event.preventDefault();
        const file = event.dataTransfer.files[0];
        if (!file)
            return;
        const bytes = new Uint8Array(await file.arrayBuffer());
        try {
            const module = await prepare(bytes, !isMusicFile(bytes));
            say(`Playing ${file.name}.`);
            if (page.started)
                run(module);
            else
                prepared = module;
        } catch (error) {
            say(`${file.name}: ${error.message}`);
        }
    }

    layOut();
    addEventListener('resize', layOut);
    document.addEventListener('keydown', onKey);
    document.addEventListener('dragover', event => event.preventDefault());
    document.addEventListener('drop', onDrop);
    canvas.addEventListener('dblclick', toggleFullScreen);
    cover.addEventListener('click', start);
    // The key that starts the program is the cover's: it never reaches the program.
    cover.addEventListener('keydown', event => {
        if (event.code === 'Enter' || event.code === 'Space') {
            event.preventDefault();
            event.stopPropagation();
            start();
        }
    });
    requestAnimationFrame(drawFrame);
    prepare(null, false).then(module => {
        prepared = prepared || module;
        coverText.textContent = 'click to start';
        cover.focus();
        page.readyAt = performance.now();
    }, error => {
        coverText.textContent = `cannot start: ${error.message}`;
    });
})();
