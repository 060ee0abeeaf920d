// The page around zORV: the cover that starts it on a click (browsers start sound only after
// one), the canvas, the keys and the touches, the sound, the application offered for
// download, files dropped onto the page, and what the page says at the end of a visit.
'use strict';

(() => {
    const element = id => document.getElementById(id);
    const canvas = element('screen');
    const cover = element('cover');
    const coverText = element('cover-text');
    const panel = element('panel');
    const notice = element('notice');
    const typing = element('typing');
    const line = element('line');
    const download = element('download');
    const leave = element('leave');
    const again = element('again');
    const screenText = element('screen-text');
    const consoleText = element('console-text');
    // The picture covers the canvas with opaque pixels: the browser need not blend it.
    const context = canvas.getContext('2d', {alpha: false});

    const kSoundRate = 22050;
    const kNoticeMilliseconds = 6000;
    // The panel of notices and controls stands beside the picture where the bar there is at
    // least this wide, else below it, in a strip this tall (CSS pixels).
    const kPanelWidth = 150, kPanelHeight = 84;
    // Keys whose default would scroll the page or leave it; they are the program's. Tab is not
    // among them: it moves between the page's controls.
    const kProgramKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Enter',
        'NumpadEnter', 'Escape', 'Backspace', 'Space', 'PageUp', 'PageDown', 'Home', 'End']);
    // The characters the console's line input takes: the blank to the small letter z.
    const kFirstTyped = 32, kLastTyped = 122;
    const kEnter = 13, kBackspace = 8;
    // A touch that moves less than this is a tap, one that moves more upwards or downwards a
    // swipe (CSS pixels).
    const kSwipeDistance = 30;

    // What the browser tests and the benchmarks look at; times are performance.now().
    const page = window.zorvPage = {
        readyAt: null, clickedAt: null, startedAt: null, firstFrameAt: null,
        started: false, ended: null, tap: [], frames: 0,
        get module() { return running; },
        get sound() { return sound; },
    };

    let prepared = null;  // a module made and loaded, waiting for the click
    let running = null;   // the module whose program runs (or has ended) on the page
    let sound = null;     // {context, node}, or null: the page runs silently
    let music = null;     // what the running program plays: {bytes, isModule}, null: zorv.dat
    let touchFirst = matchMedia('(pointer: coarse)').matches;
    let leaving = false;      // Esc or Quit was given the program: it fades out and ends
    let titleShown = false;   // the title screen has shown: text mode now is the questionnaire
    let fileWritten = false;  // the questionnaire's file is whole: its closing message waits
    let drawing = false;      // a frame is asked for
    let noticeTimer = 0;

    function module() {
        return running ?? prepared;
    }

    // The title screen's menu, as the program draws it: entry i's row of glyphs from
    // y = top + rowHeight i of mode 19's 200 lines, its marker in the markerWidth pixels from
    // x = markerX.
    let titleMenu = null;
    function menu() {
        if (titleMenu === null) {
            const made = module();
            const at = made._zorv_menu_layout() >> 2;
            const [count, markerX, top, rowHeight, markerWidth] = made.HEAP32.subarray(at, at + 5);
            const entries = Array.from({length: count},
                (_, entry) => made.UTF8ToString(made._zorv_menu_entry(entry)));
            titleMenu = {entries, top, rowHeight, markerX, markerWidth};
        }
        return titleMenu;
    }

    // Plain text, for a few seconds: file names come from the visitor's own disk.
    function say(text) {
        notice.textContent = text;
        clearTimeout(noticeTimer);
        noticeTimer = setTimeout(() => { notice.textContent = ''; }, kNoticeMilliseconds);
    }

    // --- the picture ---------------------------------------------------------------------

    // The picture's place in a view of so many CSS pixels, in device pixels: the window's
    // rule, or on a touch screen all the 4:3 the view has.
    function placeIn(width, height, ratio) {
        const at = module()._zorv_picture_place(Math.floor(width * ratio),
            Math.floor(height * ratio), touchFirst ? 1 : 0) >> 2;
        const [x, y, w, h] = module().HEAP32.subarray(at, at + 4);
        return {x, y, w, h};
    }

    // Lays the picture out on whole device pixels in the visible part of the view, the panel
    // beside it where there is room, else below it.
    function layOut() {
        if (!module())
            return;
        const ratio = window.devicePixelRatio || 1;
        laidOutRatio = ratio;
        const view = window.visualViewport ??
            {width: innerWidth, height: innerHeight, offsetLeft: 0, offsetTop: 0};
        let place = placeIn(view.width, view.height, ratio);
        const beside = place.x / ratio >= kPanelWidth;
        if (!beside)
            place = placeIn(view.width, view.height - kPanelHeight, ratio);
        // The view's own offset, rounded to device pixels, so the canvas starts on one.
        const left = Math.round(view.offsetLeft * ratio) + place.x;
        const top = Math.round(view.offsetTop * ratio) + place.y;
        Object.assign(canvas.style, {left: `${left / ratio}px`, top: `${top / ratio}px`,
            width: `${place.w / ratio}px`, height: `${place.h / ratio}px`});
        sizeBackingStore(place.w, place.h);
        const right = (left + place.w) / ratio, bottom = (top + place.h) / ratio;
        Object.assign(panel.style, beside ?
            {left: `${right}px`, top: `${top / ratio}px`, width: `${view.width - right}px`,
                height: `${place.h / ratio}px`, justifyContent: 'flex-end'} :
            {left: `${view.offsetLeft}px`, top: `${bottom}px`, width: `${view.width}px`,
                height: `${view.offsetTop + view.height - bottom}px`, justifyContent: 'flex-start'});
    }

    // The canvas's backing store is exactly the device pixels of its box, which stands on
    // whole device pixels: the browser then puts it on the screen as it is, unscaled.
    function sizeBackingStore(width, height) {
        if (width === canvas.width && height === canvas.height)
            return;
        canvas.width = width;
        canvas.height = height;
        askForFrame();
    }

    // A change of pixel ratio without a resize (the window moved to another monitor): the
    // media query tells, and each frame the program draws looks too, as not every
    // browser tells at once.
    let laidOutRatio = 0;

    function watchPixelRatio() {
        matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change',
            () => {
                layOut();
                watchPixelRatio();
            }, {once: true});
    }

    // The program's picture as an image the canvas takes, made again only when the picture
    // moved in the program's memory, its memory grew or another program runs.
    let picture = null;

    function pictureImage(pixels, width, height) {
        const buffer = running.HEAPU8.buffer;
        if (picture?.data.buffer !== buffer || picture.data.byteOffset !== pixels ||
            picture.width !== width || picture.height !== height) {
            picture = new ImageData(new Uint8ClampedArray(buffer, pixels, width * height * 4),
                width, height);
        }
        return picture;
    }

    // Puts what changed of the picture on the canvas; answers the canvas rows it put,
    // {first, last}, or null when nothing changed.
    function drawPicture() {
        const width = canvas.width, height = canvas.height;
        const pixels = running._zorv_picture(width, height);
        if (pixels === 0)
            return null;
        const first = running._zorv_picture_first_row(), last = running._zorv_picture_last_row();
        context.putImageData(pictureImage(pixels, width, height), 0, 0, 0, first, width,
            last - first);
        ++page.frames;
        if (page.firstFrameAt === null)
            page.firstFrameAt = performance.now();
        return {first, last};
    }

    // A frame, as the display gives one: the program asks for one when its display changed
    // (or the cursor blinks), and the frame draws only what changed; a still screen, the
    // cover and the end ask for none.
    //
    // The program that asked waits for the frame, and its turn comes with it, before the
    // frame draws: one task a frame, and each frame shows the program's newest. A frame that
    // comes well before the wait's end draws and leaves the program to its timer; a frame
    // that does not come (a hidden tab) holds the program up no longer than a while beyond.
    const kTurnEarlyMilliseconds = 6, kFrameLateMilliseconds = 20;
    let frameTurn = null;  // {due, wake}: the program's wait that a frame may end

    function awaitFrame(milliseconds, wake) {
        const due = performance.now() + milliseconds;
        const turn = {due, wake: () => {
            clearTimeout(timer);
            if (frameTurn === turn)
                frameTurn = null;
            wake();
        }};
        const timer = setTimeout(turn.wake, milliseconds + kFrameLateMilliseconds);
        frameTurn = turn;
        askForFrame();
    }

    function askForFrame() {
        if (!drawing && running) {
            drawing = true;
            requestAnimationFrame(onFrame);
        }
    }

    function onFrame() {
        drawing = false;
        if (!running)
            return;
        if (frameTurn && performance.now() >= frameTurn.due - kTurnEarlyMilliseconds)
            frameTurn.wake();
        if (window.devicePixelRatio !== laidOutRatio)
            layOut();
        const drawn = drawPicture();
        if (drawn) {
            // The title screen's scroller changes every frame, its menu seldom.
            if (inTextMode() || menuDrawn(drawn))
                describeScreen();
            playWaitingTune();
        }
        // A line that waits for its answer is read a frame after it came, once it stands still.
        if (takeConsoleText() && page.ended === null)
            askForFrame();
    }

    // --- what the screen says, for a screen reader, and what the page makes of it ----------

    function inTextMode() {
        return running?._zorv_frame_width() === 640;
    }

    // The menu entry whose marker the title screen shows: the "@" has pixels of two colours,
    // a blank only the background's.
    function markedEntry() {
        if (inTextMode())
            return -1;
        const dump = running._zorv_display_memory();
        const memory = running.HEAPU8;
        const layout = menu();
        for (let entry = 0; entry < layout.entries.length; ++entry) {
            const top = layout.top + entry * layout.rowHeight;
            const first = memory[dump + top * 320 + layout.markerX];
            for (let y = top; y < top + layout.rowHeight; ++y)
                for (let x = layout.markerX; x < layout.markerX + layout.markerWidth; ++x)
                    if (memory[dump + y * 320 + x] !== first)
                        return entry;
        }
        return -1;
    }

    // Whether the canvas rows put cross the title screen's menu, whose marker the text
    // alternative names.
    function menuDrawn({first, last}) {
        const layout = menu();
        const bottom = layout.top + layout.entries.length * layout.rowHeight;
        return first < Math.ceil(bottom * canvas.height / 200) &&
            last > Math.floor(layout.top * canvas.height / 200);
    }

    function describeScreen() {
        let text;
        if (inTextMode()) {
            text = page.ended === null ? 'The console: its text is read out as it comes.' :
                'zORV has ended; the credits stand on the console.';
        } else {
            titleShown = true;
            const marked = markedEntry();
            const entries = menu().entries.map((entry, i) => i === marked ? `${entry} (marked)` : entry);
            text = `zORV's title screen. Menu: ${entries.join(', ')}.`;
        }
        if (screenText.textContent !== text)
            screenText.textContent = text;
        showTyping();
    }

    // The lines the program printed, into the console's live region as each one ends; a line
    // that waits for its answer is read once it stands still.
    let consoleLine = '', spokenLine = null;

    function speak(text) {
        const spoken = document.createElement('p');
        spoken.textContent = text;
        consoleText.appendChild(spoken);
        while (consoleText.childElementCount > 50)
            consoleText.firstElementChild.remove();
    }

    // Answers whether the program printed anything since the last look.
    function takeConsoleText() {
        const printed = running.UTF8ToString(running._zorv_console_text());
        if (printed === '') {
            if (consoleLine.trim() !== '' && spokenLine === null) {
                speak(consoleLine);
                spokenLine = consoleLine;
            }
            return false;
        }
        for (const character of printed) {
            if (character === '\n') {
                if (consoleLine.trim() !== '' && consoleLine !== spokenLine)
                    speak(consoleLine);
                consoleLine = '';
                spokenLine = null;
            } else if (character === '\b') {
                consoleLine = consoleLine.slice(0, -1);
            } else {
                consoleLine += character;
            }
        }
        return true;
    }

    // --- keys ----------------------------------------------------------------------------

    function toggleFullScreen() {
        if (document.fullscreenElement)
            document.exitFullscreen();
        else if (document.documentElement.requestFullscreen)
            document.documentElement.requestFullscreen().catch(() => {});
    }

    // The page's own controls keep their keys: Enter presses a button, not the program's.
    function onPageControl(target) {
        return target instanceof HTMLButtonElement || target instanceof HTMLAnchorElement ||
            target instanceof HTMLInputElement || target === cover;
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
        if (page.ended !== null || onPageControl(event.target))
            return;
        if (event.ctrlKey && event.code === 'KeyC')
            return;  // copying stays the browser's
        if (event.code === 'Tab')
            return;
        const character = layoutCharacter(event);
        if (character !== undefined) {
            event.preventDefault();
            if (character !== null)
                running._zorv_type(character);
            return;
        }
        // The PageModifier bits of dom_keys.h.
        const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
            (event.altKey ? 4 : 0) | (event.getModifierState('CapsLock') ? 8 : 0) |
            (event.getModifierState('NumLock') ? 16 : 0);
        noteLeaving(event.code);
        const key = sendKey(event.code, modifiers);
        const plain = !event.ctrlKey && !event.altKey && !/^F\d+$/.test(event.code);
        if (kProgramKeys.has(event.code) || (key !== 0 && plain))
            event.preventDefault();
    }

    // What a key types on the visitor's own layout (its event's key): the character's code
    // when it is one the PC's console has in common with the browser (the blank to "~"), null
    // for another character, undefined when the key types none and goes by its place (the
    // arrows, Enter, Esc, Backspace, Ctrl and Alt with a key). AltGr types, reported as such or
    // as Ctrl with Alt.
    function layoutCharacter(event) {
        if ([...event.key].length !== 1)
            return undefined;
        const altGr = event.getModifierState('AltGraph') || (event.ctrlKey && event.altKey);
        if ((event.ctrlKey || event.altKey) && !altGr)
            return undefined;
        const code = event.key.codePointAt(0);
        return code >= 32 && code <= 126 ? code : null;
    }

    // Whether this key, given the program now, makes it leave: Esc on the title screen, or
    // Enter there with the marker on Quit.
    function noteLeaving(code) {
        if (!running || inTextMode())
            return;
        const enter = code === 'Enter' || code === 'NumpadEnter';
        if (code === 'Escape' || (enter && markedEntry() === menu().entries.length - 1))
            leaving = true;
    }

    // The key with this event code into the program's keyboard: its key value, 0 for none.
    // Written into the program's memory for it, as a call through ccall while the program
    // waits (as it nearly always does) would answer only once the program has ended.
    function sendKey(code, modifiers) {
        const at = running._zorv_key_code();
        const bytes = new TextEncoder().encode(code.slice(0, 31));
        running.HEAPU8.set(bytes, at);
        running.HEAPU8[at + bytes.length] = 0;
        return running._zorv_key(modifiers);
    }

    function pressKey(code) {
        noteLeaving(code);
        if (running)
            sendKey(code, 0);
    }

    // --- touch ---------------------------------------------------------------------------

    // While the questionnaire waits for its lines on a touch screen, the page's text field
    // takes them, and the device shows its own keyboard for it.
    function showTyping() {
        const wanted = touchFirst && running !== null && page.ended === null && inTextMode() &&
            !fileWritten;
        if (typing.hidden === !wanted)
            return;
        typing.hidden = !wanted;
        line.value = '';
        typed = '';
        if (wanted)
            line.focus();
        else if (document.activeElement === line)
            canvas.focus();
    }

    // The field holds the line as the program has it: whatever the visitor's keyboard did to
    // it (typed, composed, corrected, pasted, deleted) reaches the program as Backspaces back
    // to where the two differ, then the characters from there.
    let typed = '';

    function typeLine() {
        const wanted = [...line.value].filter(character => {
            const code = character.codePointAt(0);
            return code >= kFirstTyped && code <= kLastTyped;
        }).join('');
        let same = 0;
        while (same < typed.length && same < wanted.length && typed[same] === wanted[same])
            ++same;
        for (let i = typed.length; i > same; --i)
            running._zorv_type(kBackspace);
        for (const character of wanted.slice(same))
            running._zorv_type(character.charCodeAt(0));
        typed = wanted;
        if (line.value !== wanted)
            line.value = wanted;
    }

    let touchStart = null;

    function onTouchDown(event) {
        if (event.pointerType !== 'touch')
            return;
        touchFirst = true;
        touchStart = {x: event.clientX, y: event.clientY};
    }

    function onTouchUp(event) {
        if (event.pointerType !== 'touch' || !touchStart || !running || page.ended !== null)
            return;
        const dx = event.clientX - touchStart.x, dy = event.clientY - touchStart.y;
        touchStart = null;
        if (Math.abs(dy) >= kSwipeDistance && Math.abs(dy) > Math.abs(dx)) {
            if (!inTextMode())
                pressKey(dy < 0 ? 'ArrowUp' : 'ArrowDown');
            return;
        }
        if (Math.hypot(dx, dy) >= kSwipeDistance)
            return;
        if (inTextMode()) {
            // The closing message's "any key"; before it, a tap brings the keyboard back.
            if (fileWritten)
                pressKey('Enter');
            else
                line.focus();
            return;
        }
        const box = canvas.getBoundingClientRect();
        const y = (event.clientY - box.top) * 200 / box.height;
        const layout = menu();
        const entry = Math.floor((y - layout.top) / layout.rowHeight);
        if (entry < 0 || entry >= layout.entries.length)
            return;
        const marked = markedEntry();
        if (marked < 0)
            return;
        for (let step = marked; step !== entry; step = (step + 1) % layout.entries.length)
            pressKey('ArrowDown');
        pressKey('Enter');
        // Inside the tap, which a phone needs to show its keyboard: the questionnaire follows.
        if (entry === 0) {
            typing.hidden = false;
            line.focus();
        }
    }

    // --- files ---------------------------------------------------------------------------

    // The application, byte for byte as the program wrote it, handed to the browser.
    function offerFile(name, bytes) {
        fileWritten = true;
        showTyping();
        URL.revokeObjectURL(download.href);
        download.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
        download.download = name;
        download.textContent = `download ${name} again`;
        download.hidden = false;
        download.click();
        say(`${name} is written: your browser saves it.`);
    }

    // --- sound ---------------------------------------------------------------------------

    async function startSound() {
        let audioContext;
        try {
            audioContext = new AudioContext({sampleRate: kSoundRate});
        } catch (error) {
            console.warn('zORV runs silently:', error);
            return null;
        }
        // Asked inside the click; the device may take its time, and the sound waits in the
        // worklet's ring meanwhile.
        audioContext.resume();
        try {
            await audioContext.audioWorklet.addModule('sound_worklet.js');
        } catch (error) {
            audioContext.close();
            say('The sound cannot start: sound_worklet.js did not load from the server. ' +
                'zORV runs silently.');
            return null;
        }
        const node = new AudioWorkletNode(audioContext, 'zorv-sound',
            {numberOfInputs: 0, outputChannelCount: [2]});
        node.port.onmessage = event => page.tap.push(event.data);
        node.connect(audioContext.destination);
        return {context: audioContext, node};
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

    // --- the program ---------------------------------------------------------------------

    // The shipped music, fetched once; null when the server has none.
    let shippedMusic;

    async function fetchShippedMusic() {
        if (shippedMusic === undefined) {
            const response = await fetch('zorv.dat');
            shippedMusic = response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
        }
        return shippedMusic;
    }

    // A module made and loaded, its program not yet started, with the music chosen: the
    // bytes of a music file, or of a module to convert (isModule), or null for zorv.dat.
    async function prepare(chosen) {
        const made = await createZorv({
            onSound: frames => {
                if (made === running && sound)
                    sound.node.port.postMessage(frames, [frames.buffer]);
            },
            onFile: (name, bytes) => {
                if (made === running)
                    offerFile(name, bytes);
            },
            onProgramEnd: status => {
                if (made === running)
                    onProgramEnd(status);
            },
            onAwaitFrame: (milliseconds, wake) => {
                if (made === running)
                    awaitFrame(milliseconds, wake);
                else
                    setTimeout(wake, milliseconds);
            },
        });
        made.FS.mkdir('/data');
        if (chosen === null) {
            // The program's data directory, beneath its current one (web_frontend.cpp).
            const shipped = await fetchShippedMusic();
            if (shipped)
                made.FS.writeFile('/data/zorv.dat', shipped);
        } else if (chosen.isModule) {
            made.FS.writeFile('dropped.mod', chosen.bytes);
            const refusal = made.ccall('zorv_convert_module', 'string', ['string', 'string'],
                ['dropped.mod', 'zorv.dat']);
            if (refusal)
                throw new Error(refusal);
            chosen.summary = made.UTF8ToString(made._zorv_conversion_summary()).trim();
        } else {
            // The program's own loader has the first word on it.
            made.FS.writeFile('zorv.dat', chosen.bytes);
            const refusal = made.ccall('zorv_check_music', 'string', ['string'], ['zorv.dat']);
            if (refusal)
                throw new Error(refusal);
        }
        return made;
    }

    function run(made, chosen) {
        if (running)
            running._zorv_stop();
        running = made;
        music = chosen;
        page.ended = null;
        page.firstFrameAt = null;
        page.startedAt = performance.now();
        fileWritten = false;
        leaving = false;
        titleShown = false;
        leave.hidden = false;
        again.hidden = true;
        sound?.context.resume();
        made.callMain(sound ? [] : ['--silent']);
        layOut();
        askForFrame();
    }

    // The end of a visit: the credits stay, the sound device is let go, and the page says how
    // to see it again.
    function onProgramEnd(status) {
        page.ended = status;
        sound?.context.suspend();
        leaving = false;
        leave.hidden = true;
        again.hidden = false;
        showTyping();
        askForFrame();
        if (document.activeElement === canvas || document.activeElement === document.body)
            again.focus();
        playWaitingTune();
    }

    async function playAgain() {
        again.hidden = true;
        const made = await prepare(music);
        run(made, music);
        canvas.focus();
    }

    async function start() {
        if (page.started || !prepared)
            return;
        page.started = true;
        page.clickedAt = performance.now();
        cover.remove();
        panel.hidden = false;
        sound = await startSoundInTime();
        run(prepared, music);
        prepared = null;
        canvas.focus();
        if (shippedMusic === null && music === null)
            say('zorv.dat is missing on the server: zORV plays without its music.');
    }

    function isMusicFile(bytes) {
        const tag = (at) => String.fromCharCode(...bytes.subarray(at, at + 4));
        return bytes.length >= 12 && tag(0) === 'RIFF' && tag(8) === 'DSMF';
    }

    // The lines of the converter's account the notice shows.
    const kSummaryLines = 3;

    let drops = 0;        // files dropped so far: the last one dropped wins
    let waitingTune = null;  // {made, chosen, name}: a tune held until the title screen shows

    // The first file of a drop that is music the program takes; the current tune plays on
    // when none is, and the notice says why of each.
    async function onDrop(event) {
        event.preventDefault();
        const files = [...event.dataTransfer.files];
        if (files.length === 0)
            return;
        const drop = ++drops;
        const refusals = [];
        for (const file of files) {
            const bytes = new Uint8Array(await file.arrayBuffer());
            const chosen = {bytes, isModule: !isMusicFile(bytes)};
            let made;
            try {
                made = await prepare(chosen);
            } catch (error) {
                refusals.push(`${file.name}: ${error.message}`);
                continue;
            }
            if (drop !== drops)
                return;
            const which = files.length > 1 ? `, the first music file of the ${files.length} dropped` : '';
            const summary = chosen.summary?.split('\n').slice(0, kSummaryLines).join('\n');
            takeTune(made, chosen, `${file.name}${which}`, summary);
            return;
        }
        if (drop === drops)
            say(refusals.join('\n'));
    }

    // A tune dropped: played at once on the title screen, after the end and behind the cover;
    // in the questionnaire and while the program leaves, it waits for the title screen (or
    // the end), so that no answer is lost.
    function takeTune(made, chosen, name, summary) {
        const account = summary ? `\n${summary}` : '';
        if (!page.started) {
            prepared = made;
            music = chosen;
            say(`Playing ${name}.${account}`);
        } else if (mustWait()) {
            waitingTune = {made, chosen};
            say(`${name} plays when the title screen shows again.${account}`);
        } else {
            waitingTune = null;
            run(made, chosen);
            say(`Playing ${name}.${account}`);
        }
    }

    // Whether a new tune must wait: the program is in the questionnaire, or leaving.
    function mustWait() {
        return page.ended === null && ((titleShown && inTextMode()) || leaving);
    }

    // The tune held back, once the title screen shows again (or the program has ended).
    function playWaitingTune() {
        if (!waitingTune || mustWait())
            return;
        const {made, chosen} = waitingTune;
        waitingTune = null;
        run(made, chosen);
    }

    // --- the page's start ----------------------------------------------------------------

    function cannotStart(text) {
        coverText.textContent = text;
        cover.setAttribute('aria-label', text);
    }

    addEventListener('resize', layOut);
    window.visualViewport?.addEventListener('resize', layOut);
    window.visualViewport?.addEventListener('scroll', layOut);
    watchPixelRatio();
    document.addEventListener('keydown', onKey);
    document.addEventListener('dragover', event => event.preventDefault());
    document.addEventListener('drop', onDrop);
    canvas.addEventListener('dblclick', toggleFullScreen);
    canvas.addEventListener('pointerdown', onTouchDown);
    canvas.addEventListener('pointerup', onTouchUp);
    line.addEventListener('input', event => {
        if (!event.isComposing)
            typeLine();
    });
    line.addEventListener('compositionend', typeLine);
    typing.addEventListener('submit', event => {
        event.preventDefault();
        typeLine();
        running?._zorv_type(kEnter);
        line.value = '';
        typed = '';
    });
    leave.addEventListener('click', () => {
        pressKey('Escape');
        canvas.focus();
    });
    again.addEventListener('click', playAgain);
    cover.addEventListener('click', start);
    // The key that starts the program is the cover's: it never reaches the program.
    cover.addEventListener('keydown', event => {
        if (event.code === 'Enter' || event.code === 'Space') {
            event.preventDefault();
            event.stopPropagation();
            start();
        }
    });
    if (location.protocol === 'file:') {
        cannotStart('This page does not run opened from disk: serve its folder, for example ' +
            'with ./run-web.sh, and open the address that prints.');
        return;
    }
    if (typeof createZorv !== 'function') {
        cannotStart('cannot start: zorv.js did not load from the server.');
        return;
    }
    prepare(null).then(made => {
        prepared = prepared || made;
        layOut();
        coverText.textContent = 'click to start';
        cover.focus();
        page.readyAt = performance.now();
    }, error => {
        cannotStart(`cannot start: zorv.wasm did not load from the server (${error.message}).`);
    });
})();
