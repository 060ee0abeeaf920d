#!/usr/bin/python3
"""The DOSBox bench: ZORV.EXE in DOSBox, held against the host's headless run of the same moments.

    dosbox_bench.py DOS_BUILD HOST_ZORV WORK [SESSION ...]

DOS_BUILD holds ZORV.EXE and the bench's STATE.EXE, TIMER.EXE, BREAK.EXE and LEAVE.EXE;
HOST_ZORV is the host's zorv, run headless for the reference pictures, the application file
and the console output. Each session runs one DOSBox (under an Xvfb of its own when it needs
a window) on a C: drive in WORK/<session>:

- title: the reveal's speed, the title screen outside the scroller band, the menu after Down
  and after Up, the scroller's speed, then Esc back to the DOS prompt;
- form: the questionnaire from redirected keys to its end, twice under one nickname, the file
  and the whole console output (credits included) against the host's, then Quit back to the
  DOS prompt; the timer service hooked on its own by TIMER.EXE, and the DOS clock set again
  from the real-time clock; LEAVE.EXE ending with the timer hooked, IRQ 7 unmasked and mode
  19 set, all given back by the platform's way out;
- break: Ctrl+C (key code 3) in the middle of the form, from redirected keys: status 130,
  no file left behind; Ctrl+C, Ctrl+Break and the critical error interrupts raised by
  BREAK.EXE (DOSBox's own keyboard raises neither of the first two);
- window-break: Ctrl+C typed in DOSBox's window on the title screen: status 130;
- window-fade: keys typed in the window during the fade-out are not left for DOS, and
  Ctrl+C there ends with status 130;
- edges: input from NUL and from a file that runs out, names DOS keeps for devices, blanks,
  the diagnostic line without a card, a card on IRQ 9, machines without a VGA;
- floppy: the questionnaire on FAT floppy images, whole after two applications under one
  nickname (fsck.fat -n), and nothing left of it on a full one.

Around ZORV.EXE, STATE.EXE prints the machine's vectors, interrupt mask, video mode and timer
divisor; what it prints after must be what it printed before. A session that fails for a
reason outside the program (the X server, a window that never opened, DOSBox not ending, a
timing missed, which a loaded machine can cause) is run once more, and the bench says so.
Prints one line a check; ends with status 1 on a failure.
"""
import datetime
import os
import re
import shutil
import subprocess
import sys
import time

import numpy as np
from PIL import Image

CYCLES = 30000  # as the shipped dosbox.conf
REVEAL_MS = 1280  # 256 palette steps of 5 ms
SCROLLER_PX_PER_S = 500  # one pixel each 2 ms step
TOLERANCE = 0.05
SCROLLER_ROWS = slice(83, 102)
SESSION_TIMEOUT_S = 60
REVEAL_SHOT_SPACING_S = 0.04
SCROLLER_SHOT_SPACING_S = 0.1

# The form's answers, twice under the same nickname, so that the second application replaces
# the first: the nickname, the twenty answers, the two free-text sections.
NICKNAME = "DUDE"
VISITS = [[NICKNAME] + [f"{visit} answer {i}" for i in range(1, 21)] +
          [f"{visit} warez one", f"{visit} warez two", "", f"{visit} because we can", ""]
          for visit in ("first", "second")]


class OutsideFault(Exception):
    """A failure that is not the program's: worth one more try."""


class CheckFailed(Exception):
    pass


def check_timing(condition, what, found):
    """A timing that a loaded machine can miss, since DOSBox then falls behind the clock: a
    miss gets the session one more try, and a second miss fails it."""
    if not condition:
        raise OutsideFault(f"{what} missed ({found}), which a loaded machine can cause")
    print(f"ok   {what}")


def check(condition, what, found=None):
    if not condition:
        raise CheckFailed(what if found is None else f"{what}; found {found}")
    print(f"ok   {what}")


# ---------------------------------------------------------------------------------------
# The host's reference run

def run_host(zorv, folder, script_lines):
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(SOURCE, "assets", "zorv.dat"), folder)
    with open(os.path.join(folder, "bench.script"), "w") as script:
        script.write("\n".join(script_lines) + "\n")
    result = subprocess.run([zorv, "--headless", "--script", "bench.script"], cwd=folder,
                            capture_output=True, timeout=120, env=dict(os.environ, BLASTER=""))
    if result.returncode != 0:
        raise CheckFailed(f"the host's reference run in {folder} ended with {result.returncode}")
    return result.stdout


def picture(path):
    return np.array(Image.open(path).convert("RGB"))


def dac_colours(dac):
    """The DAC's 6-bit values as the 8-bit colours DOSBox and the host's shots show."""
    values = np.frombuffer(dac, np.uint8).reshape(256, 3).astype(np.int32)
    return ((values << 2) | (values >> 4)).astype(np.uint8)


def reveal_reference(zorv, folder):
    """The logo's rows as the host shows them every 5 ms from the start: (ms, pixels)."""
    lines = []
    for ms in range(0, 1600, 5):
        lines += [f"dump reveal{ms:04d}.dump", "wait 5"]
    run_host(zorv, folder, lines + ["key esc", "wait 3000"])
    frames = []
    for ms in range(0, 1600, 5):
        with open(os.path.join(folder, f"reveal{ms:04d}.dump"), "rb") as dump:
            data = dump.read()
        if len(data) != 64000 + 768:
            continue  # still in text mode
        pixels = np.frombuffer(data[:64000], np.uint8).reshape(200, 320)[:80]
        frames.append((ms, dac_colours(data[64000:])[pixels]))
    return frames


# ---------------------------------------------------------------------------------------
# DOSBox

class XServer:
    def __init__(self):
        for number in range(91, 120):
            if not os.path.exists(f"/tmp/.X11-unix/X{number}") and \
                    not os.path.exists(f"/tmp/.X{number}-lock"):
                break
        self.display = f":{number}"
        self.process = subprocess.Popen(
            ["Xvfb", self.display, "-noreset", "-nolisten", "tcp", "-screen", "0", "800x600x24"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not os.path.exists(f"/tmp/.X11-unix/X{number}"):
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.stop()
                raise OutsideFault("Xvfb did not start")
            time.sleep(0.05)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class DosBox:
    """One DOSBox run on drive C: = folder, with the autoexec lines given; settings replace
    the bench's own, section by section ({"dosbox": {"machine": "ega"}})."""

    def __init__(self, folder, autoexec, x_server=None, settings=None):
        self.folder = folder
        conf = os.path.join(folder, "..", os.path.basename(folder) + ".conf")
        sections = {
            "sdl": {"output": "surface"},
            "render": {"scaler": "none", "aspect": "false", "frameskip": "0"},
            "cpu": {"core": "normal", "cycles": f"fixed {CYCLES}"},
            "sblaster": {"sbtype": "sbpro2", "sbbase": "220", "irq": "7", "dma": "1"},
            "speaker": {"pcspeaker": "true"},  # as DOSBox has it, and users keep it
        }
        for section, values in (settings or {}).items():
            sections.setdefault(section, {}).update(values)
        with open(conf, "w") as out:
            for section, values in sections.items():
                out.write(f"[{section}]\n" + "".join(f"{k}={v}\n" for k, v in values.items()))
            out.write(f"""[autoexec]
mount c "{folder}"
c:
""" + "\n".join(autoexec) + "\nexit\n")
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        if x_server is None:
            env["SDL_VIDEODRIVER"] = "dummy"
        else:
            env["DISPLAY"] = x_server.display
        self.env = env
        self.process = subprocess.Popen(["dosbox", "-conf", conf, "-exit"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = None
        if x_server is not None:
            self.window = self.find_window()

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True,
                              text=True, timeout=10)

    def find_window(self):
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            found = self.xdotool("search", "--name", "^DOSBox").stdout.split()
            if found:
                return found[0]
            time.sleep(0.05)
        self.stop()
        raise OutsideFault("DOSBox's window did not open")

    def shot(self):
        """The window's picture and the moment it was taken (the middle of the capture): the
        320 x 200 display in graphics mode; in text mode, whose window is larger, an empty
        picture. Raw pixels, which take half the time of a PNG, keep the shots close."""
        before = time.monotonic()
        result = subprocess.run(["import", "-window", self.window, "-depth", "8", "rgb:-"],
                                env=self.env, capture_output=True, timeout=10)
        after = time.monotonic()
        if result.returncode != 0:
            raise OutsideFault("the window's picture could not be taken")
        pixels = np.frombuffer(result.stdout, np.uint8)
        if pixels.size != 200 * 320 * 3:
            return (before + after) / 2, np.zeros((0, 0, 3), np.uint8)
        return (before + after) / 2, pixels.reshape(200, 320, 3)

    def key(self, name):
        if self.xdotool("key", "--window", self.window, name).returncode != 0:
            raise OutsideFault(f"xdotool could not send {name}")

    def wait(self):
        try:
            status = self.process.wait(timeout=SESSION_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            self.stop()
            raise OutsideFault("DOSBox did not end")
        if status != 0:
            raise OutsideFault(f"DOSBox ended with {status}")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def read(self, name, mode="r"):
        path = os.path.join(self.folder, name)
        if not os.path.exists(path):
            raise CheckFailed(f"{name} was not written")
        with open(path, mode) as text:
            return text.read()


def prepare_drive(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for program in ("ZORV.EXE", "STATE.EXE", "TIMER.EXE", "BREAK.EXE", "LEAVE.EXE"):
        shutil.copy(os.path.join(DOS_BUILD, program), folder)
    shutil.copy(os.path.join(SOURCE, "assets", "zorv.dat"), folder)
    return folder


# IF ERRORLEVEL N is true for a status of N or more. DOSBox's shell creates a redirection's
# file even when the condition is false, so each level writes a file of its own.
STATUS_LEVELS = (1, 2, 130, 131)


def bracketed(command):
    """ZORV.EXE between two reports of the machine's state, with its exit status kept."""
    return ["STATE.EXE > BEFORE.TXT"] + with_status(command) + ["STATE.EXE > AFTER.TXT"]


def with_status(command, tag="LEVEL"):
    """The command, its exit status kept in files named after the tag (five letters at most,
    with the level's three digits a DOS name)."""
    return [command] + [f"IF ERRORLEVEL {level} ECHO {level} > {tag}{level}.TXT"
                        for level in STATUS_LEVELS]


def exit_status(box, tag="LEVEL"):
    """The status as the levels tell it: 0, 1, 130, or a range."""
    reached = [level for level in STATUS_LEVELS if box.read(f"{tag}{level}.TXT").strip()]
    if not reached:
        return "0"
    return {1: "1", 2: "2 to 129", 130: "130"}.get(reached[-1], f"{reached[-1]} or more")


def check_machine_given_back(box, status):
    before, after = box.read("BEFORE.TXT"), box.read("AFTER.TXT")
    check(re.search(r"int 8 .*\nint 9 .*\nint f .*\nint 1b .*\nint 23 .*\nint 24 .*\nmask \w+\n"
                    r"video mode 3\ntimer divisor 65536\nkeys waiting 0\n", before) is not None,
          "STATE.EXE reports the vectors, the mask, text mode, the standard timer and no key "
          "waiting")
    check(after == before, "the vectors, the interrupt mask, the video mode and the timer's "
                           "rate are given back, and no key typed for the program is left for "
                           "DOS", after)
    ended = exit_status(box)
    check(ended == status, f"ZORV.EXE ended with status {status}, and the DOS prompt ran the "
                           "next command", ended)


def is_graphics(image):
    return image.shape[:2] == (200, 320)


def same_outside_band(dos, host):
    rows = np.ones(200, bool)
    rows[SCROLLER_ROWS] = False
    return np.array_equal(dos[rows], host[rows])


# ---------------------------------------------------------------------------------------
# Sessions

def reveal_duration(shots, frames):
    """The reveal's length in wall time: each shot of the logo matched to the host's states,
    the host's time of the state against the shot's moment, fitted by a line."""
    black = frames[0][1]
    final = frames[-1][1]
    points = []
    for moment, image in shots:
        logo = image[:80]
        if np.array_equal(logo, final) or not logo.any():
            continue
        matches = [ms for ms, frame in frames if np.array_equal(frame, logo)]
        # A state shown over a short stretch of the host's time places the shot well.
        if matches and matches[-1] - matches[0] <= 40 and not np.array_equal(logo, black):
            points.append((moment, (matches[0] + matches[-1]) / 2))
    if len(points) < 5:
        raise CheckFailed(f"only {len(points)} shots caught the reveal")
    moments, host_ms = np.array(points).T
    slope = np.polyfit(moments, host_ms, 1)[0]  # host ms per wall second
    return REVEAL_MS / slope, len(points)


def pause(shots, spacing):
    """Spaces the shots, so that taking them leaves DOSBox the processor it needs."""
    time.sleep(max(0.0, shots[-1][0] + spacing - time.monotonic()))


def scroller_speed(box, seconds):
    """Pixels a second: shots in quick succession, each band matched to the last one's."""
    shots = []
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        shots.append(box.shot())
        pause(shots, SCROLLER_SHOT_SPACING_S)
    # The search covers 160 pixels, 0.32 s of the scroller.
    if max(later - earlier for (earlier, _), (later, _) in zip(shots, shots[1:])) > 0.3:
        raise OutsideFault("two shots of the scroller lay too far apart to follow it")
    moved = 0
    for (_, earlier), (_, later) in zip(shots, shots[1:]):
        a, b = earlier[SCROLLER_ROWS].astype(np.int16), later[SCROLLER_ROWS].astype(np.int16)
        # The text moves left: later[:, x] is earlier[:, x + shift].
        mismatch = [np.count_nonzero((a[:, shift:] != b[:, :320 - shift]).any(axis=2))
                    for shift in range(160)]
        shift = int(np.argmin(mismatch))
        moved += shift
    return moved / (shots[-1][0] - shots[0][0]), len(shots)


def session_title(work, zorv, x_server):
    reference = os.path.join(work, "host-title")
    run_host(zorv, reference, ["wait 3000", "shot title.png", "key down", "wait 300",
                               "shot moved.png", "key up", "wait 300", "shot back.png",
                               "key esc", "wait 3000"])
    frames = reveal_reference(zorv, os.path.join(work, "host-reveal"))
    # As shipped: the card plays the music, whose mixing in the timer interrupt the waits'
    # timeline absorbs.
    box = DosBox(prepare_drive(os.path.join(work, "title")), bracketed("ZORV.EXE"), x_server)
    try:
        # Shots from the window's first moments until the logo is whole.
        shots = []
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            shots.append(box.shot())
            pause(shots, REVEAL_SHOT_SPACING_S)
            if np.array_equal(shots[-1][1][:80], frames[-1][1]) and \
                    sum(np.array_equal(s[1][:80], frames[-1][1]) for s in shots) > 3:
                break
        duration, used = reveal_duration(shots, frames)
        print(f"     the reveal took {duration * 1000:.0f} ms ({used} shots)")
        check_timing(abs(duration * 1000 / REVEAL_MS - 1) <= TOLERANCE,
                     f"the reveal takes {REVEAL_MS} ms within {TOLERANCE:.0%}",
                     f"{duration * 1000:.0f} ms")
        time.sleep(0.5)
        check(same_outside_band(box.shot()[1], picture(os.path.join(reference, "title.png"))),
              "the title screen is the host's outside the scroller band: logo, palette, bars, "
              "menu, title line")
        box.key("Down")
        time.sleep(0.4)
        check(same_outside_band(box.shot()[1], picture(os.path.join(reference, "moved.png"))),
              "after Down the menu's marker is on Quit, as on the host")
        box.key("Up")
        time.sleep(0.4)
        check(same_outside_band(box.shot()[1], picture(os.path.join(reference, "back.png"))),
              "after Up it is back on the first entry")
        speed, used = scroller_speed(box, 3.0)
        print(f"     the scroller moved {speed:.1f} px/s ({used} shots)")
        check_timing(abs(speed / SCROLLER_PX_PER_S - 1) <= TOLERANCE,
                     f"the scroller moves {SCROLLER_PX_PER_S} px/s within {TOLERANCE:.0%}",
                     f"{speed:.1f} px/s")
        box.key("Escape")
        box.wait()
    finally:
        box.stop()
    check_machine_given_back(box, "0")


def session_form(work, zorv, _):
    # Each visit: Enter on the first entry, the lines each ended by Enter (the sections by an
    # empty one), a key after the closing line; then Down and Enter on Quit.
    host_script = []
    keys = b""
    for lines in VISITS:
        host_script += ["wait 3000", "key enter", "wait 100"]
        for line in lines:
            host_script += ([f"type {line}"] if line else []) + ["key enter"]
        host_script += ["key space"]
        keys += b"\r" + b"".join(line.encode() + b"\r" for line in lines) + b" "
    host_script += ["wait 3000", "key down", "key enter", "wait 3000"]
    keys += b"\x00\x50\r"
    reference = os.path.join(work, "host-form")
    host_output = run_host(zorv, reference, host_script).decode("latin-1")
    folder = prepare_drive(os.path.join(work, "form"))
    shipped = set(os.listdir(folder))
    with open(os.path.join(folder, "KEYS.TXT"), "wb") as out:
        out.write(keys)
    box = DosBox(folder, bracketed("ZORV.EXE < KEYS.TXT > OUTPUT.TXT") +
                 ["TIMER.EXE > TIMER.TXT", "STATE.EXE > TIMERED.TXT",
                  "LEAVE.EXE", "STATE.EXE > LEFT.TXT"])
    box.wait()
    application = box.read(f"{NICKNAME}.APP", "rb")
    with open(os.path.join(reference, f"{NICKNAME}.APP"), "rb") as host_file:
        host_application = host_file.read()
    check(b"\n" not in application.replace(b"\r\n", b""),
          "the application file's lines end in CR LF")
    check(application.replace(b"\r\n", b"\n") == host_application and b"second" in application,
          "the second application replaced the first, and is the host's byte for byte "
          "(CR LF aside)")
    bench_files = {"KEYS.TXT", "OUTPUT.TXT", "BEFORE.TXT", "AFTER.TXT", "TIMER.TXT",
                   "TIMERED.TXT", "LEFT.TXT"} | {f"LEVEL{level}.TXT" for level in STATUS_LEVELS}
    left = set(os.listdir(folder)) - shipped - bench_files
    check(left == {f"{NICKNAME}.APP"}, "no file but the application is left of the form's "
                                       "writing", sorted(left))
    output = box.read("OUTPUT.TXT", "rb").decode("latin-1").replace("\r\n", "\n")
    check(output == host_output, "the console output, prompts, echoes and credits, is the host's")
    check_machine_given_back(box, "0")
    timer = box.read("TIMER.TXT")
    ticks = [int(n) for n in re.findall(r"\d+", timer.splitlines()[0])]
    check(len(ticks) == 3 and abs(ticks[0] - 140) <= 2,
          "the timer service hooked on vector 08h ticks 70 times a second")
    check(abs(ticks[1] - 36) <= 1 and abs(ticks[2] - 36) <= 1,
          "the BIOS's own tick keeps 18.2 a second through the chain and after")
    clock = re.search(r"clock (\d+)-(\d+)-(\d+) (\d+):(\d+):(\d+)", timer)
    # DOSBox's real-time clock shows the host's local time.
    dos_time = datetime.datetime(*map(int, clock.groups())) if clock else None
    check(dos_time is not None and abs((datetime.datetime.now() - dos_time).total_seconds()) < 60,
          "the DOS clock, set wrong, is set again from the real-time clock", clock and clock[0])
    check(box.read("TIMERED.TXT") == box.read("BEFORE.TXT"),
          "after the timer service, vector 08h and the timer's rate are as before")
    check(box.read("LEFT.TXT") == box.read("BEFORE.TXT"),
          "a program that ends with the timer hooked, IRQ 7 unmasked and mode 19 set has them "
          "given back on its way out", box.read("LEFT.TXT"))


def session_break(work, zorv, _):
    folder = prepare_drive(os.path.join(work, "break"))
    with open(os.path.join(folder, "KEYS.TXT"), "wb") as out:
        out.write(b"\r" + NICKNAME.encode() + b"\r" + b"half an answer\x03")
    box = DosBox(folder, bracketed("ZORV.EXE < KEYS.TXT > OUTPUT.TXT"))
    box.wait()
    names = sorted(os.listdir(folder))
    check(not any(name.upper().startswith(NICKNAME) for name in names),
          "Ctrl+C in the form leaves no application and no temporary file")
    check_machine_given_back(box, "130")


    autoexec = []
    for vector in ("23", "1B", "24"):
        autoexec += [f"SET BREAKVECTOR={vector}"] + \
                    with_status(f"BREAK.EXE > BREAK{vector}.TXT", f"B{vector}L")
    box = DosBox(prepare_drive(os.path.join(work, "break-interrupts")), autoexec)
    box.wait()
    for vector, name in (("23", "Ctrl+C"), ("1B", "Ctrl+Break")):
        status = exit_status(box, f"B{vector}L")
        check(box.read(f"BREAK{vector}.TXT") == "cleanup ran\n" and status == "130",
              f"int {vector}h ({name}) ends the program at its next call through its cleanups, "
              "with status 130", repr(box.read(f"BREAK{vector}.TXT")))
    check(box.read("BREAK24.TXT") == "critical error answer 3\n",
          "the critical error routine (int 24h) answers fail")


def session_window_break(work, zorv, x_server):
    box = DosBox(prepare_drive(os.path.join(work, "window-break")), bracketed("ZORV.EXE"), x_server)
    try:
        deadline = time.monotonic() + 10
        # The title screen's mode, and the logo coming up: ZORV.EXE reads the keyboard now.
        while not is_graphics(box.shot()[1]) or not box.shot()[1][:80].any():
            if time.monotonic() > deadline:
                raise CheckFailed("the title screen did not come")
        box.key("ctrl+c")
        box.wait()
    finally:
        box.stop()
    check_machine_given_back(box, "130")


NICK_PROMPT = "Dude, enter your Nick (hit Enter to abort): "
CREDITS_END = "   -=zORV-1995=-   \n"
KEYS_RAN_OUT = "\nThe keys ran out before the line was ended: the application is given up.\n"


def console_text(box, name):
    return box.read(name, "rb").decode("latin-1").replace("\r\n", "\n")


def files_left(box, shipped):
    """What a run wrote beside the shipped files and the bench's own .TXT files."""
    return sorted(name for name in set(os.listdir(box.folder)) - shipped
                  if not name.endswith(".TXT"))


def write_keys(keys, *folders):
    """Prepares a drive: the redirected keys in KEYS.TXT, and empty folders."""
    def prepare(drive):
        with open(os.path.join(drive, "KEYS.TXT"), "wb") as out:
            out.write(keys)
        for folder in folders:
            os.makedirs(os.path.join(drive, folder))
    return prepare


def run_side_by_side(work, runs):
    """DOSBox runs that need no window and measure no time, each on a drive of its own, all
    at once: name -> (autoexec, prepare the drive or None, settings or None). Answers the
    boxes and what each drive held before its run."""
    boxes, shipped = {}, {}
    try:
        for name, (autoexec, prepare, settings) in runs.items():
            folder = prepare_drive(os.path.join(work, name))
            if prepare is not None:
                prepare(folder)
            shipped[name] = set(os.listdir(folder))
            boxes[name] = DosBox(folder, autoexec, settings=settings)
        for box in boxes.values():
            box.wait()
    finally:
        for box in boxes.values():
            box.stop()
    return boxes, shipped


def session_edges(work, zorv, _):
    """Input that ends, names DOS keeps for devices, blanks, no card, an application that
    cannot be put in place; the card on IRQ 9; no VGA."""
    keyed = with_status("ZORV.EXE < KEYS.TXT > OUTPUT.TXT")
    answers = [f"answer {i}" for i in range(1, 21)] + ["", ""]
    runs = {
        "edges-nul": (bracketed("ZORV.EXE < NUL > OUTPUT.TXT"), None, None),
        # The questionnaire's keys run out in the third answer.
        "edges-part": (keyed, write_keys(b"\r" + NICKNAME.encode() + b"\rtwenty\rhalf"), None),
        # Names DOS keeps for devices and names with a blank are refused before the first
        # question; then an empty nickname, and Esc on the title screen.
        "edges-devices": (keyed, write_keys(b"\rEMMXXXX0\rclock$\ra b\r   \r\r\x1b"), None),
        "edges-nocard": (["SET BLASTER=", "SET ZORVDIAG=1", "ZORV.EXE < NUL > OUTPUT.TXT"],
                         None, None),
        # A folder stands where the application goes: DOS refuses to put it in place.
        "edges-refused": (keyed, write_keys(form_keys([["FAIL"] + answers]), "FAIL.APP"), None),
        "edges-irq9": (["SET ZORVDIAG=1", "ECHO %BLASTER% > BLASTER.TXT",
                        "ZORV.EXE < NUL > OUTPUT.TXT"], None, {"sblaster": {"irq": "9"}}),
    }
    machines = ("ega", "cga", "hercules")
    for machine in machines:
        runs[f"edges-{machine}"] = (with_status("ZORV.EXE > OUTPUT.TXT"), None,
                                    {"dosbox": {"machine": machine}})
    boxes, shipped = run_side_by_side(work, runs)

    def output(name):
        return console_text(boxes[name], "OUTPUT.TXT")

    check(output("edges-nul").endswith(CREDITS_END),
          "ZORV < NUL leaves the title screen as Esc does, credits and all")
    check_machine_given_back(boxes["edges-nul"], "0")
    part = output("edges-part")
    check(part.endswith("How old are you: twenty\nArea Code: half" + KEYS_RAN_OUT),
          "keys that run out in an answer give the application up with a line that says why",
          repr(part[-160:]))
    check(exit_status(boxes["edges-part"]) == "1", "and the program ends with status 1",
          exit_status(boxes["edges-part"]))
    left = files_left(boxes["edges-part"], shipped["edges-part"])
    check(left == [], "no application and no temporary file is left", left)
    refused = "Your nick names the file: "
    expected = ("-=zORV-1996=- Application Generator...\n\n" +
                NICK_PROMPT + "EMMXXXX0\n" + refused + "DOS keeps it for a device\n" +
                NICK_PROMPT + "clock$\n" + refused +
                "CON, PRN, AUX, NUL, CLOCK$, COM1 to COM9 and LPT1 to\nLPT9 name devices\n" +
                NICK_PROMPT + "a b\n" + refused + "it may hold no blanks\n" +
                NICK_PROMPT + "   \n" + refused + "it may hold no blanks\n" + NICK_PROMPT + "\n")
    devices = output("edges-devices")
    check(devices.startswith(expected) and devices.endswith(CREDITS_END),
          "EMMXXXX0 (DOS's answer), CLOCK$ and blanks are refused right after the nickname, "
          "in lines of at most 80 columns", repr(devices[:len(expected) + 40]))
    check(exit_status(boxes["edges-devices"]) == "0", "and Esc ends the program with status 0")
    check(output("edges-nocard").endswith("ZORVDIAG sound no card\n"),
          "ZORVDIAG says no card when none started", output("edges-nocard")[-60:])
    left = files_left(boxes["edges-refused"], shipped["edges-refused"])
    check("Could not write FAIL.APP: access denied" in output("edges-refused") and left == [],
          "an application DOS will not put in place leaves no temporary file",
          (output("edges-refused")[-120:], left))
    played = re.search(r"ZORVDIAG sound (\d+) Hz", output("edges-irq9"))
    blaster = boxes["edges-irq9"].read("BLASTER.TXT").strip()
    check("I9" in blaster and played is not None and int(played[1]) > 0,
          "a card on IRQ 9 (BLASTER's I9) plays", blaster)
    for machine in machines:
        text = output(f"edges-{machine}")
        check(text == "ZORV needs a VGA; this machine has none\n" and
              exit_status(boxes[f"edges-{machine}"]) == "1",
              f"on {machine} the program refuses with one line and status 1", text)


def form_keys(visits):
    """Redirected keys for the questionnaire: Enter on the first entry, the lines each ended
    by Enter, a key after the closing line; then Down and Enter on Quit."""
    keys = b"".join(b"\r" + b"".join(line.encode() + b"\r" for line in lines) + b" "
                    for lines in visits)
    return keys + b"\x00\x50\r"


# The name DOSBox's function 5Ah makes first in every session, on a file that an earlier
# failure could have left: a program that made its temporary file with 5Ah took it over.
STRAY_NAME = "NWLRBBMQ"
STRAY_TEXT = b"a file of someone else's\r\n" * 40


def floppy_image(folder, name, filler=0):
    """A FAT floppy with the program and its music, a stray file of DOSBox's first made-up
    name, and a file that fills all but `filler` bytes of it when asked."""
    image = os.path.join(folder, name)
    subprocess.run(["mkfs.fat", "-C", image, "1440"], check=True, capture_output=True)
    stray = os.path.join(folder, STRAY_NAME)
    with open(stray, "wb") as out:
        out.write(STRAY_TEXT)
    for source, target in ((os.path.join(DOS_BUILD, "ZORV.EXE"), "ZORV.EXE"),
                           (os.path.join(SOURCE, "assets", "zorv.dat"), "ZORV.DAT"),
                           (stray, STRAY_NAME)):
        subprocess.run(["mcopy", "-i", image, source, "::" + target], check=True)
    os.remove(stray)
    if filler:
        free = int(re.search(r"([\d ]+) bytes free",
                             subprocess.run(["mdir", "-i", image, "::"], capture_output=True,
                                            text=True, check=True).stdout)[1].replace(" ", ""))
        with open(os.path.join(folder, "FILLER"), "wb") as out:
            out.write(b"\0" * (free - filler))
        subprocess.run(["mcopy", "-i", image, os.path.join(folder, "FILLER"), "::"], check=True)
        os.remove(os.path.join(folder, "FILLER"))
    return image


def floppy_files(image):
    listing = subprocess.run(["mdir", "-b", "-i", image, "::"], capture_output=True, text=True,
                             check=True).stdout
    return sorted(line.strip().split("/")[-1] for line in listing.splitlines() if line.strip())


def floppy_file(image, name):
    return subprocess.run(["mtype", "-i", image, "::" + name], capture_output=True,
                          check=True).stdout


def fat_check(image):
    result = subprocess.run(["fsck.fat", "-n", image], capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def session_floppy(work, zorv, _):
    """The questionnaire on a FAT floppy image: answered twice under one nickname, the file
    system stays whole; on a floppy too full for the application, nothing is left of it."""
    def floppy(visits, filler):
        def prepare(drive):
            write_keys(form_keys(visits))(drive)
            floppy_image(drive, "FLOPPY.IMG", filler)
        return prepare

    autoexec = (["imgmount a C:\\FLOPPY.IMG -t floppy", "a:"] +
                with_status("ZORV.EXE < C:\\KEYS.TXT > C:\\OUTPUT.TXT", "C:\\LEVEL"))
    boxes, _ = run_side_by_side(work, {
        "floppy-whole": (autoexec, floppy(VISITS, 0), None),
        "floppy-full": (autoexec, floppy(VISITS[:1], 1024), None),
    })
    box, full_box = boxes["floppy-whole"], boxes["floppy-full"]
    whole = os.path.join(box.folder, "FLOPPY.IMG")
    full = os.path.join(full_box.folder, "FLOPPY.IMG")
    status, report = fat_check(whole)
    check(status == 0 and "share" not in report,
          "after two applications under one nickname the floppy's file system is whole "
          "(fsck.fat -n)", report)
    check(floppy_files(whole) == ["DUDE.APP", STRAY_NAME, "ZORV.DAT", "ZORV.EXE"] and
          floppy_file(whole, STRAY_NAME) == STRAY_TEXT,
          "the floppy holds the application and nothing else of the form's, and a file of a "
          "name DOSBox makes up is left as it was", floppy_files(whole))
    check(exit_status(box) == "0", "and the program ended with status 0")
    check("Could not write DUDE.APP: disk full" in console_text(full_box, "OUTPUT.TXT"),
          "on a full floppy the form says it could not write the application",
          console_text(full_box, "OUTPUT.TXT")[-300:])
    status, report = fat_check(full)
    check(status == 0 and floppy_files(full) == ["FILLER", STRAY_NAME, "ZORV.DAT", "ZORV.EXE"],
          "and leaves neither the application nor its temporary file, the file system whole",
          (floppy_files(full), report))


def session_window_fade(work, zorv, x_server):
    """Keys typed in the window while the screen fades out are not left for DOS's prompt, and
    Ctrl+C there ends the program with status 130."""
    for typed, status in (("x y z", "0"), ("ctrl+c", "130")):
        name = "window-fade" if status == "0" else "window-fade-break"
        box = DosBox(prepare_drive(os.path.join(work, name)), bracketed("ZORV.EXE"), x_server)
        try:
            deadline = time.monotonic() + 10
            # The title screen's mode and the logo coming up; past the reveal, Esc.
            while not is_graphics(box.shot()[1]) or not box.shot()[1][:80].any():
                if time.monotonic() > deadline:
                    raise CheckFailed("the title screen did not come")
            time.sleep(1.6)
            box.key("Escape")
            time.sleep(0.3)
            for key in typed.split():
                box.key(key)
            box.wait()
        finally:
            box.stop()
        check_machine_given_back(box, status)


SESSIONS = {"title": session_title, "form": session_form, "break": session_break,
            "window-break": session_window_break, "edges": session_edges,
            "floppy": session_floppy, "window-fade": session_window_fade}
WINDOWED = {"title", "window-break", "window-fade"}


def run_session(name, work, zorv):
    for attempt in (1, 2):
        x_server = XServer() if name in WINDOWED else None
        try:
            SESSIONS[name](work, zorv, x_server)
            return True
        except OutsideFault as fault:
            if attempt == 2:
                print(f"FAIL {name}: {fault}, twice")
                return False
            print(f"     {name}: {fault}; this is outside the program, trying once more")
        except CheckFailed as failure:
            print(f"FAIL {name}: {failure}")
            return False
        finally:
            if x_server is not None:
                x_server.stop()


def main():
    global DOS_BUILD, SOURCE
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    DOS_BUILD, zorv, work = (os.path.abspath(a) for a in sys.argv[1:4])
    SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    names = sys.argv[4:] or list(SESSIONS)
    os.makedirs(work, exist_ok=True)
    failed = []
    for name in names:
        start = time.monotonic()
        print(f"--- {name}")
        if not run_session(name, work, zorv):
            failed.append(name)
        print(f"--- {name}: {time.monotonic() - start:.0f} s")
    if failed:
        print(f"DOSBox bench: {', '.join(failed)} failed")
        return 1
    print("DOSBox bench: every check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
