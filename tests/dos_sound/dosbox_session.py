"""One run of ZORV.EXE in DOSBox under its own Xvfb display, with DOSBox's wave capture.

The drive holds ZORV.EXE, ZORV.DAT, STATE.EXE and TIMER.EXE; the batch file runs STATE.EXE,
waits at a PAUSE until the capture is on, runs ZORV.EXE with ZORVDIAG=1, then STATE.EXE again
and TIMER.EXE, whose four seconds are the capture's time after the program's end. Keys go
to DOSBox's window through xdotool, each a given time after the one before, the first after
ZORV.EXE is started. The capture (Ctrl+F6) is finalised when DOSBox exits.
"""
import os
import shutil
import subprocess
import tempfile
import time

DOSBOX_TIMEOUT = 90  # seconds from start to DOSBox's own exit

CONFIG = """[sdl]
output=surface
usescancodes=false
[dosbox]
captures={captures}
[render]
aspect=false
scaler=none
frameskip=0
[cpu]
core=normal
cycles=fixed {cycles}
[mixer]
rate=22050
[sblaster]
sbtype={sbtype}
sbbase=220
irq=7
dma=1
hdma={hdma}
oplmode=none
[gus]
gus=false
[speaker]
pcspeaker=true
tandy=off
disney=false
[autoexec]
mount c "{drive}"
c:
{blaster}
STATE.EXE > BEFORE.TXT
pause
set ZORVDIAG=1
ZORV.EXE > OUT.TXT
set ZORVDIAG=
STATE.EXE > AFTER.TXT
TIMER.EXE > TIMER.TXT
exit
"""


class Result:
    def __init__(self, folder, program_end):
        self.folder = folder
        # Seconds from the last key sent to ZORV.EXE's end, as DOSBox's title names the
        # program running; None when the program was not seen to end.
        self.program_end = program_end
        self.wav = None
        self.output = read_text(os.path.join(folder, "drive", "OUT.TXT"))
        self.before = read_text(os.path.join(folder, "drive", "BEFORE.TXT"))
        self.after = read_text(os.path.join(folder, "drive", "AFTER.TXT"))
        self.timer = read_text(os.path.join(folder, "drive", "TIMER.TXT"))
        captures = os.path.join(folder, "captures")
        waves = sorted(f for f in os.listdir(captures) if f.endswith(".wav"))
        if waves:
            self.wav = os.path.join(captures, waves[-1])

    def diagnostic(self, key):
        """The ZORVDIAG line that starts with key, as its words."""
        for line in self.output.splitlines():
            if line.startswith("ZORVDIAG " + key):
                return line.split()
        return None


def read_text(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("latin-1").replace("\r\n", "\n")
    except FileNotFoundError:
        return ""


def start_xvfb():
    """An Xvfb on a display it chose itself (so that no other server, nor another run, holds
    it), and that display's number."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten",
                             "tcp", "-screen", "0", "640x480x24"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number:
        xvfb.kill()
        xvfb.wait()
        raise RuntimeError("Xvfb did not start")
    return xvfb, int(number)


def wait_for_window(env, deadline):
    while time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", "DOSBox"], env=env,
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    raise RuntimeError("DOSBox's window did not appear")


def send_keys(env, window, keys):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=False)
    subprocess.run(["xdotool", "key", "--delay", "40"] + keys, env=env, check=True)


def wait_for_program_end(env, window, dosbox, deadline):
    """The seconds until DOSBox's title no longer names ZORV as the program it runs (None
    when DOSBox ended or the deadline came first)."""
    start = time.time()
    while dosbox.poll() is None and time.time() < deadline:
        title = subprocess.run(["xdotool", "getwindowname", window], env=env,
                               capture_output=True, text=True).stdout
        if title and "ZORV" not in title:
            return time.time() - start
        time.sleep(0.05)
    return None


def type_text(env, window, text):
    """Types the text; a newline is the Return key (DOSBox takes no linefeed key)."""
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=False)
    for i, line in enumerate(text.split("\n")):
        if i > 0:
            subprocess.run(["xdotool", "key", "Return"], env=env, check=True)
        if line:
            subprocess.run(["xdotool", "type", "--delay", "40", line], env=env, check=True)


def run(build_dos, music, actions, cycles=30000, sbtype="sbpro2", hdma=5,
        blaster="A220 I7 D1 T4", keep=None):
    """Runs ZORV.EXE. actions: (seconds, "key", [names]) or (seconds, "type", text), each
    the given seconds after the one before has been sent (the first after the start), so
    that a slow machine's typing never runs into the keys after it. hdma is a Sound Blaster 16's 16-bit channel (the
    8-bit one, 1, leaves it none of its own). blaster None leaves the variable unset. The PC
    speaker is on, as DOSBox has it unless told otherwise. The
    run's files stay in result.folder (keep names it), for the caller to remove."""
    folder = keep or tempfile.mkdtemp(prefix="zorv_dosbox_")
    drive = os.path.join(folder, "drive")
    captures = os.path.join(folder, "captures")
    os.makedirs(drive, exist_ok=True)
    os.makedirs(captures, exist_ok=True)
    for name in ("ZORV.EXE", "STATE.EXE", "TIMER.EXE"):
        shutil.copy(os.path.join(build_dos, name), os.path.join(drive, name))
    shutil.copy(music, os.path.join(drive, "ZORV.DAT"))
    config = os.path.join(folder, "dosbox.conf")
    with open(config, "w") as f:
        f.write(CONFIG.format(captures=captures, cycles=cycles, sbtype=sbtype, hdma=hdma,
                              drive=drive,
                              blaster="set BLASTER=" + blaster if blaster is not None
                              else "set BLASTER="))

    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=":%d" % display, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    dosbox = None
    try:
        log = open(os.path.join(folder, "dosbox.log"), "w")
        started = time.time()
        dosbox = subprocess.Popen(["dosbox", "-conf", config, "-noconsole"], env=env,
                                  stdout=log, stderr=subprocess.STDOUT, cwd=folder)
        window = wait_for_window(env, time.time() + 20)
        time.sleep(1.5)  # STATE.EXE, then the PAUSE
        send_keys(env, window, ["ctrl+F6"])
        time.sleep(0.3)
        send_keys(env, window, ["space"])
        for delay, kind, what in actions:
            time.sleep(delay)
            if kind == "key":
                send_keys(env, window, what)
            else:
                type_text(env, window, what)
        program_end = wait_for_program_end(env, window, dosbox, started + DOSBOX_TIMEOUT)
        dosbox.wait(timeout=max(1.0, started + DOSBOX_TIMEOUT - time.time()))
        log.close()
        return Result(folder, program_end)
    finally:
        if dosbox is not None and dosbox.poll() is None:
            dosbox.kill()
            dosbox.wait()
        xvfb.terminate()
        xvfb.wait()
