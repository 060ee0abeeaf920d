#!/usr/bin/python3
"""What the music costs the DOS program at each emulated speed.

    bench/dos_sound_cycles.py BUILD_DOS HOST_ZORV [CYCLES ...]

For each DOSBox `cycles=fixed N` (by default 60000 30000 20000 12000 10000 8000 6000): the
title screen with its music on a Sound Blaster Pro, the reveal's length and the scroller's
speed measured from the window as the DOSBox bench does, then Esc; the scroller again without
the card (BLASTER unset), which tells the music's share from the drawing's own; and ten
seconds on a Sound Blaster 16. The cards' runs print the underruns of ZORV.EXE's ZORVDIAG
line. One line a speed; the lowest speed with no underrun on either card closes the report.
It opens with the instructions the mix loop of ZORV.EXE takes a voice and frame
(bench/mix_loop_instructions.sh).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "dos"))
sys.path.insert(0, os.path.join(ROOT, "tests", "dos_sound"))
import dosbox_bench as bench  # noqa: E402
import dosbox_session  # noqa: E402

DEFAULT_CYCLES = [60000, 30000, 20000, 12000, 10000, 8000, 6000]
MUSIC = os.path.join(ROOT, "assets", "zorv.dat")


def underruns(output):
    for line in output.replace("\r\n", "\n").splitlines():
        words = line.split()
        if words[:2] == ["ZORVDIAG", "sound"]:
            return int(words[6]) if words[2] not in ("0", "no") else None
    return None


def title(work, cycles, frames, card=True):
    """The reveal (ms), the scroller (px/s) and the underruns, on a Sound Blaster Pro or
    without a card."""
    bench.CYCLES = cycles
    x_server = bench.XServer()
    folder = bench.prepare_drive(os.path.join(work, "%s-%d" % ("pro" if card else "none",
                                                               cycles)))
    box = bench.DosBox(folder, ([] if card else ["SET BLASTER="]) +
                       ["SET ZORVDIAG=1", "ZORV.EXE > OUT.TXT"], x_server)
    try:
        shots = []
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            shots.append(box.shot())
            if sum(bench.np.array_equal(s[1][:80], frames[-1][1]) for s in shots) > 3:
                break
        reveal, _ = bench.reveal_duration(shots, frames)
        time.sleep(0.5)
        speed, _ = bench.scroller_speed(box, 3.0)
        time.sleep(4.0 if card else 0.0)
        box.key("Escape")
        box.wait()
        return reveal * 1000, speed, underruns(box.read("OUT.TXT"))
    finally:
        box.stop()
        x_server.stop()


def sb16_title(cycles):
    result = dosbox_session.run(BUILD_DOS, MUSIC, [(10.0, "key", ["Escape"])], cycles=cycles,
                                sbtype="sb16")
    try:
        return underruns(result.output)
    finally:
        shutil.rmtree(result.folder, ignore_errors=True)


def main():
    global BUILD_DOS
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    BUILD_DOS, zorv = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    speeds = [int(a) for a in sys.argv[3:]] or DEFAULT_CYCLES
    bench.DOS_BUILD, bench.SOURCE = BUILD_DOS, ROOT
    work = tempfile.mkdtemp(prefix="zorv_cycles_")
    try:
        print(subprocess.run([os.path.join(HERE, "mix_loop_instructions.sh"), BUILD_DOS],
                             check=True, capture_output=True, text=True).stdout, end="")
        frames = bench.reveal_reference(zorv, os.path.join(work, "host-reveal"))
        print("cycles   Pro: underruns  reveal (1280 ms)  scroller (500 px/s)   "
              "no card: scroller   16: underruns")
        clean = []
        for cycles in speeds:
            try:
                reveal, scroller, pro = title(work, cycles, frames)
                _, silent, _ = title(work, cycles, frames, card=False)
                sb16 = sb16_title(cycles)
            except (bench.OutsideFault, bench.CheckFailed, RuntimeError,
                    subprocess.TimeoutExpired) as failure:
                print("%6d   the title screen did not run its course: %s" % (cycles, failure))
                continue
            print("%6d   %13s  %9.0f ms %+4.1f %%  %8.1f px/s %+5.1f %%   %8.1f px/s %+5.1f %%"
                  "   %12s" % (cycles, pro, reveal, (reveal / 1280 - 1) * 100, scroller,
                               (scroller / 500 - 1) * 100, silent, (silent / 500 - 1) * 100,
                               sb16), flush=True)
            if pro == 0 and sb16 == 0:
                clean.append(cycles)
        if clean:
            print("lowest speed without an underrun on either card: cycles=fixed %d" % min(clean))
        else:
            print("every speed had underruns")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
