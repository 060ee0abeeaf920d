#!/usr/bin/python3
"""ZORV.EXE's sound in DOSBox: a whole visit (title screen, questionnaire, Quit) on a Sound
Blaster Pro and on a Sound Blaster 16, each compared with zorv-render of the song at the rate
the card plays; on a machine too slow for the music, Esc acted on; and the settings that find
no card, which must run silently and end cleanly. DOSBox's PC speaker is on, as users keep
it: no level may stand under the sound.
Every run must leave the vectors, the mask, the timer and the video mode as it found them.

usage: dos_sound_test.py BUILD_DOS ZORV_RENDER
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import dosbox_session  # noqa: E402
import sound_compare  # noqa: E402

MUSIC = os.path.join(ROOT, "assets", "zorv.dat")
SHIPPED_CONFIG = os.path.join(ROOT, "platform", "dos", "dosbox.conf")
CREDITS_END = "-=zORV-1995=-"
QUIET_PEAK = 64  # of 32767: what 8-bit silence and DOSBox's mixer leave at most
CONSTANT_LEVEL = 0.003 * 32768  # the largest mean a second of the capture may hold
# How much a step of a fade may seem to go back: the gains are measured over windows of the
# music, whose loudness moves a little beside the fade's own steps.
FADE_NOISE = 0.02


def rises(gains):
    """Whether the gains rise step by step, within what the measurement moves by itself."""
    return all(later >= earlier - FADE_NOISE for earlier, later in zip(gains, gains[1:]))


# The questionnaire answered: a nickname, twenty answers, a release and a reason, each list
# ended by an empty line, then a key at the closing message.
FORM = ([(4.0, "key", ["Return"]), (1.0, "type", "Dosbox\n")] +
        [(0.0, "type", "answer %d\n" % n) for n in range(2, 22)] +
        [(0.0, "type", "first release\n\nbecause\n\n"), (0.5, "key", ["space"])])
# The title screen plays on for a few seconds after the form, before Quit.
VISIT = FORM + [(4.5, "key", ["Down"]), (0.5, "key", ["Return"])]


def shipped_cycles():
    with open(SHIPPED_CONFIG) as f:
        return int(re.search(r"^cycles=fixed (\d+)", f.read(), re.M).group(1))


class Checks:
    def __init__(self, name):
        self.name = name
        self.failures = []

    def expect(self, condition, what):
        if not condition:
            self.failures.append(what)


def check_clean_end(checks, result):
    checks.expect(CREDITS_END in result.output, "the credits were not printed:\n" + result.output)
    checks.expect(result.before != "" and result.before == result.after,
                  "the machine was not left as found:\nbefore\n%s\nafter\n%s" %
                  (result.before, result.after))
    checks.expect(result.timer.startswith("callback "), "the timer did not run after the program")


def sound_line(result):
    words = result.diagnostic("sound")
    if words is None:
        return None
    # ZORVDIAG sound RATE Hz, BITS-bit, underruns N frames; or ZORVDIAG sound no card
    if words[2:] == ["no", "card"]:
        return 0, 0, 0
    return int(words[2]), int(words[4].split("-")[0]), int(words[6])


def visit(build_dos, zorv_render, sbtype, rate, bits, scratch, hdma=5, actions=VISIT):
    whole = actions is VISIT
    checks = Checks("%s%s %s" % (sbtype, "" if hdma == 5 else " with hdma=%d" % hdma,
                                 "visit" if whole else "title screen"))
    result = dosbox_session.run(build_dos, MUSIC, actions, cycles=shipped_cycles(),
                                sbtype=sbtype, hdma=hdma)
    try:
        check_clean_end(checks, result)
        checks.expect(not whole or
                      os.path.exists(os.path.join(result.folder, "drive", "DOSBOX.APP")),
                      "the questionnaire wrote no DOSBOX.APP")
        checks.expect(sound_line(result) == (rate, bits, 0),
                      "expected %d Hz, %d-bit, no underrun: %s" % (rate, bits, result.output))
        if result.wav is None:
            checks.expect(False, "no capture")
            return checks
        render = os.path.join(scratch, "render_%d_%d.wav" % (rate, hdma))
        subprocess.run([zorv_render, MUSIC, render, "--rate", str(rate), "--seconds", "60"],
                       check=True)
        try:
            c = sound_compare.Comparison(result.wav, render)
        except (AssertionError, EOFError, wave.Error) as failure:
            checks.expect(False, "the capture could not be compared: %s" % failure)
            return checks
        checks.report = c.report()
        checks.expect(c.song_seconds > (10 if whole else 5),
                      "the music lasted only %.1f s" % c.song_seconds)
        checks.expect(c.correlation >= 0.95, "envelope correlation %.4f" % c.correlation)
        checks.expect(abs(c.speed - 1) <= 0.002, "speed %.5f" % c.speed)
        checks.expect(c.balance >= 0.8, "left and right: balance correlation %.3f" % c.balance)
        # Before the song's first frame the card plays silence: none of the song came early.
        checks.expect(sound_compare.Sound(result.wav).peak(0, c.start - 0.02) <= QUIET_PEAK,
                      "sound before the song's start")
        fade_in, fade_out = c.fade_in, c.fade_out
        checks.expect(fade_in[0] < 0.2 and 0.3 < fade_in[2] < 0.75 and fade_in[5] > 0.9 and
                      rises(fade_in), "no fade-in: gains %s" % fade_in)
        checks.expect(fade_out[0] > 0.9 and 0.3 < fade_out[3] < 0.75 and fade_out[5] < 0.2 and
                      rises(fade_out[::-1]),
                      "no fade-out: gains %s" % fade_out)
        # The card stops once it has played the music at volume 0, so the last frames before
        # silence were mixed at one of the fade's last three steps (of 255), not 4 or more.
        # 8-bit samples round sound that quiet away.
        checks.expect(bits != 16 or c.tail_gain < 3.5 / 255,
                      "the music stops before the end of its fade-out: its last 5 ms at gain "
                      "%.4f" % c.tail_gain)
        checks.expect(c.after_seconds > 2 and c.silence_peak <= QUIET_PEAK,
                      "after the end: peak %d over %.2f s" % (c.silence_peak, c.after_seconds))
        # The PC speaker's level would stand through the whole capture, and so would half
        # an 8-bit step where the samples were cut to the step below instead of rounded.
        level = sound_compare.Sound(result.wav).largest_constant_level()
        checks.expect(level <= CONSTANT_LEVEL, "a constant level of %.0f (of 32768) stands "
                                               "under the sound, more than %.0f" %
                      (level, CONSTANT_LEVEL))
        checks.report += "; constant level %.0f" % level
        return checks
    finally:
        shutil.rmtree(result.folder, ignore_errors=True)


def no_card(build_dos, name, blaster):
    checks = Checks("no card: " + name)
    result = dosbox_session.run(build_dos, MUSIC, [(4.0, "key", ["Escape"])],
                                cycles=shipped_cycles(), blaster=blaster)
    try:
        check_clean_end(checks, result)
        line = sound_line(result)
        checks.expect(line is not None and line[0] == 0, "a card played: " + result.output)
        if result.wav is not None:
            peak = sound_compare.Sound(result.wav).peak(0, 1e9)
            checks.expect(peak <= QUIET_PEAK, "sound without a card: peak %d" % peak)
        return checks
    finally:
        shutil.rmtree(result.folder, ignore_errors=True)


# A machine far too slow to mix the music as fast as it plays (DOSBox's 3000 cycles, under
# half a 386DX at 33 MHz): the music breaks up, but Esc is acted on at once and the program
# ends after its two fades (2.56 s), the timer and the card given back.
SLOW_CYCLES = 3000
SLOW_END_SECONDS = 5.0


def slow_machine(build_dos, sbtype):
    checks = Checks("%s at cycles=fixed %d" % (sbtype, SLOW_CYCLES))
    result = dosbox_session.run(build_dos, MUSIC, [(6.0, "key", ["Escape"])],
                                cycles=SLOW_CYCLES, sbtype=sbtype)
    try:
        checks.expect(result.program_end is not None and
                      result.program_end < SLOW_END_SECONDS,
                      "the program did not end within %.1f s of Esc: %s" %
                      (SLOW_END_SECONDS, result.program_end))
        check_clean_end(checks, result)
        if result.program_end is not None:
            checks.report = "ended %.1f s after Esc" % result.program_end
        return checks
    finally:
        shutil.rmtree(result.folder, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    build_dos, zorv_render = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="zorv_dos_sound_")
    jobs = [
        (visit, (build_dos, zorv_render, "sbpro2", 21739, 8, scratch)),
        (visit, (build_dos, zorv_render, "sb16", 22050, 16, scratch)),
        # A 16 whose 16-bit samples would go on its 8-bit channel: 8-bit stereo at 22050.
        (visit, (build_dos, zorv_render, "sb16", 22050, 8, scratch, 1,
                 [(11.0, "key", ["Escape"])])),
        (slow_machine, (build_dos, "sbpro2")),
        (slow_machine, (build_dos, "sb16")),
        (no_card, (build_dos, "BLASTER missing", None)),
        (no_card, (build_dos, "no card at the port", "A240 I7 D1 T4")),
        (no_card, (build_dos, "the card is not on that line", "A220 I5 D1 T4")),
        (no_card, (build_dos, "the card is not on that channel", "A220 I7 D3 T4")),
    ]
    failed = 0
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            futures = [pool.submit(job, *arguments) for job, arguments in jobs]
            for future in futures:
                checks = future.result()
                report = getattr(checks, "report", "")
                if checks.failures:
                    failed += 1
                    print("FAILED %s: %s" % (checks.name, report))
                    for failure in checks.failures:
                        print("  " + failure)
                else:
                    print("passed %s%s" % (checks.name, ": " + report if report else ""))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
