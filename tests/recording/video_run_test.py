#!/usr/bin/python3
"""Headless runs of zorv recorded with --video, decoded again with FFmpeg's own tools.

    video_run_test.py ZORV MUSIC [unittest arguments]

Frame n of a video begins at n * 1796 / 125875 s (the VGA's refresh), and shows the display
as a `shot` at the first whole millisecond after that moment takes it: the program changes
the display only at whole milliseconds, where its waits end.
"""
import json
import math
import os
import pty
import re
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import wave

import numpy
from PIL import Image

ZORV, MUSIC = os.path.abspath(sys.argv.pop(1)), os.path.abspath(sys.argv.pop(1))
REFRESH = (125875, 1796)  # frames, seconds
NS = 10**9


def frame_start(n):
    """The nanosecond at which refresh n begins, rounded up."""
    return -(-n * REFRESH[1] * NS // REFRESH[0])


def frames_before(nanoseconds):
    return (nanoseconds - 1) * REFRESH[0] // (REFRESH[1] * NS) + 1


def shot_moment(n):
    """The whole millisecond at which a shot sees what frame n shows."""
    return -(-frame_start(n) // 10**6)


class Run:
    """A folder with the title music, where zorv runs."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="zorv-video-")
        shutil.copy(MUSIC, os.path.join(self.folder, "zorv.dat"))

    def path(self, name):
        return os.path.join(self.folder, name)

    def script(self, lines):
        with open(self.path("run.script"), "w") as script:
            script.write("\n".join(lines) + "\n")
        return "run.script"

    def zorv(self, *arguments, **options):
        return subprocess.run([ZORV, *arguments], cwd=self.folder, capture_output=True,
                              text=True, stdin=subprocess.DEVNULL, **options)

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def probe(path):
    result = subprocess.run(
        ["ffprobe", "-v", "error", "-count_frames", "-show_streams", "-show_format", "-of",
         "json", path], capture_output=True, text=True, check=True)
    info = json.loads(result.stdout)
    streams = {stream["codec_type"]: stream for stream in info["streams"]}
    return streams, info["format"]


def decoded_frames(path, width, height, allow_damage=False):
    """The picture's frames as arrays of RGB rows."""
    result = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:v", "-fps_mode",
                             "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True)
    if not allow_damage:
        assert result.returncode == 0, result.stderr
    data = numpy.frombuffer(result.stdout, numpy.uint8)
    frame_bytes = width * height * 3
    return data[:len(data) // frame_bytes * frame_bytes].reshape(-1, height, width, 3)


def decoded_sound(path):
    result = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-f", "s16le",
                             "-"], capture_output=True, check=True)
    return result.stdout


def wav_frames(path):
    with wave.open(path) as sound:
        return sound.readframes(sound.getnframes())


def picture(path):
    return numpy.asarray(Image.open(path).convert("RGB"))


def halved(shot):
    """Text mode's 640 x 400 at a scale of 1: each pixel the mean of two, across, then down."""
    wide = shot.astype(numpy.uint16)
    across = (wide[:, 0::2] + wide[:, 1::2]) >> 1
    return ((across[0::2] + across[1::2]) >> 1).astype(numpy.uint8)


class RecordingTest(unittest.TestCase):
    def setUp(self):
        self.run_folder = Run()
        self.addCleanup(self.run_folder.close)

    def record(self, *arguments):
        result = self.run_folder.zorv("--headless", *arguments)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result


class FormatsTest(RecordingTest):
    """Each format: its frame rate and count, size and pixel shape, and its sound."""

    # extension: picture codec, frames a second, sound codec and rate (None: no sound)
    FORMATS = {
        "mkv": ("ffv1", REFRESH, ("flac", 22050)),
        "mp4": ("h264", REFRESH, ("aac", 22050)),
        "webm": ("vp9", REFRESH, ("opus", 48000)),
        "gif": ("gif", (50, 1), None),
    }

    def test_one_second_at_scale_1(self):
        for extension, (codec, rate, sound) in self.FORMATS.items():
            with self.subTest(extension):
                name = f"run.{extension}"
                self.record("--seconds", "1", "--video-scale", "1", "--video", name)
                streams, container = probe(self.run_folder.path(name))
                video = streams["video"]
                self.assertEqual(video["codec_name"], codec)
                self.assertEqual((video["width"], video["height"]), (320, 200))
                if extension != "gif":
                    # Matroska and WebM keep the shape as a display size, in whole pixels.
                    num, den = (int(part) for part in video["sample_aspect_ratio"].split(":"))
                    self.assertAlmostEqual(num / den, 5 / 6, places=2)
                # 71 refreshes begin in the first second (the 71st at 0.9988 s).
                expected = -(-rate[0] // rate[1])
                self.assertEqual(int(video["nb_read_frames"]), expected)
                num, den = (int(part) for part in video["r_frame_rate"].split("/"))
                self.assertAlmostEqual(num / den, rate[0] / rate[1], places=2)
                self.assertAlmostEqual(float(container["duration"]), 1.0, delta=0.06)
                if sound is None:
                    self.assertNotIn("audio", streams)
                    continue
                audio = streams["audio"]
                self.assertEqual((audio["codec_name"], int(audio["sample_rate"]),
                                  audio["channels"]), (sound[0], sound[1], 2))
                frames = len(decoded_sound(self.run_folder.path(name))) // 4
                # The lossy codecs' first frames prime the decoder, and the last is whole.
                self.assertAlmostEqual(frames, sound[1], delta=0 if codec == "ffv1" else 2048)

    def test_default_size_shows_square_pixels(self):
        self.record("--seconds", "1", "--video", "run.mp4")
        video = probe(self.run_folder.path("run.mp4"))[0]["video"]
        self.assertEqual((video["width"], video["height"]), (1280, 960))
        self.assertIn(video.get("sample_aspect_ratio", "1:1"), ("1:1", "0:1"))
        self.assertEqual(video["pix_fmt"], "yuv420p")

    def test_odd_scale_keeps_colour_at_every_pixel(self):
        self.record("--seconds", "1", "--video-scale", "3", "--video", "run.mp4")
        video = probe(self.run_folder.path("run.mp4"))[0]["video"]
        self.assertEqual((video["width"], video["height"], video["pix_fmt"]),
                         (960, 720, "yuv444p"))

    def test_animated_webp(self):
        # A WebP keeps a frame that shows the same as the one before as a longer one: the
        # reveal changes every frame.
        self.record("--seconds", "3", "--video-scale", "1", "--video", "run.webp")
        animation = Image.open(self.run_folder.path("run.webp"))
        self.assertEqual(animation.size, (320, 200))
        self.assertEqual(animation.info.get("loop"), 0)
        durations = []
        for n in range(animation.n_frames):
            animation.seek(n)
            animation.load()
            durations.append(animation.info["duration"])
        self.assertAlmostEqual(sum(durations), 3000, delta=15)
        self.assertGreater(durations.count(14) + durations.count(15), 80)


class LosslessTest(RecordingTest):
    """The .mkv's frames are the shots of their moments, and its sound is the run's WAV."""

    def test_frames_equal_shots_and_sound_equals_wav(self):
        # The title screen (its reveal, the scroller, a menu move), the questionnaire in text
        # mode, and the title screen again after the switches back.
        moments = [
            (100, "title"), (140, "title"), (181, "title"), (300, "title"), (330, "menu"),
            (420, "form"), (450, "form"), (480, "form"), (560, "back"), (640, "back"),
        ]
        keys = {4700: ["key down", "key up"], 5500: ["key enter"], 7000: ["key enter"],
                8500: ["key esc"]}
        events = [(shot_moment(n), f"shot f{n}.png") for n, _ in moments]
        events += [(at, line) for at, lines in keys.items() for line in lines]
        lines, now = [], 0
        for at, line in sorted(events, key=lambda event: event[0]):
            if at > now:
                lines.append(f"wait {at - now}")
                now = at
            lines.append(line)
        lines.append("wait 4000")
        script = self.run_folder.script(lines)
        self.record("--script", script, "--video-scale", "1", "--video", "run.mkv", "--wav",
                    "run.wav")
        video = self.run_folder.path("run.mkv")
        frames = decoded_frames(video, 320, 200)
        for n, kind in moments:
            with self.subTest(frame=n, screen=kind):
                shot = picture(self.run_folder.path(f"f{n}.png"))
                self.assertEqual(shot.shape[1], 640 if kind == "form" else 320)
                if kind == "form":
                    self.assertEqual(n // 16 % 2, 0, "a frame with the cursor shown")
                    shot = halved(shot)
                self.assertTrue(numpy.array_equal(frames[n], shot), f"frame {n} differs")
                if kind != "form":
                    # The moment matters: a frame before or after shows something else.
                    self.assertFalse(numpy.array_equal(frames[n - 1], shot) and
                                     numpy.array_equal(frames[n + 1], shot))
        self.assertEqual(decoded_sound(video), wav_frames(self.run_folder.path("run.wav")))


class LossyTest(RecordingTest):
    """The .mp4 and .webm frames come close to the lossless ones."""

    def test_frames_close_to_lossless(self):
        script = self.run_folder.script(["wait 2600", "key down", "wait 400", "key esc",
                                         "wait 3000"])
        for extension in ("mkv", "mp4", "webm"):
            self.record("--script", script, "--video-scale", "2", "--video", f"run.{extension}")
        lossless = decoded_frames(self.run_folder.path("run.mkv"), 640, 480)
        for extension in ("mp4", "webm"):
            with self.subTest(extension):
                lossy = decoded_frames(self.run_folder.path(f"run.{extension}"), 640, 480)
                self.assertEqual(len(lossy), len(lossless))
                for n in range(0, len(lossless), 35):
                    difference = numpy.abs(lossy[n].astype(int) - lossless[n].astype(int))
                    mean_square = max(float(numpy.mean(difference.astype(float) ** 2)), 1e-9)
                    self.assertGreater(10 * math.log10(255**2 / mean_square), 38, f"frame {n}")
                    self.assertLess(numpy.mean(difference), 2, f"frame {n}")


def limit_file_size(limit):
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


class CutOffTest(RecordingTest):
    """A run cut off leaves a file that plays up to the cut, and says so."""

    def test_full_disk(self):
        for extension in ("mkv", "mp4"):
            with self.subTest(extension):
                self.record("--seconds", "8", "--video-scale", "1", "--video",
                            f"whole.{extension}")
                whole_path = self.run_folder.path(f"whole.{extension}")
                whole = decoded_frames(whole_path, 320, 200)
                name = f"cut.{extension}"
                # A file that may grow to half the size the run needs.
                limit = limit_file_size(os.path.getsize(whole_path) // 2)
                result = self.run_folder.zorv("--headless", "--seconds", "8", "--video-scale",
                                              "1", "--video", name, preexec_fn=limit)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertRegex(result.stderr, f"cannot write {name}: .*; it holds the run "
                                 r"up to \d+\.\d\d s")
                cut = decoded_frames(self.run_folder.path(name), 320, 200, allow_damage=True)
                self.assertGreater(len(cut), len(whole) // 4)
                self.assertLess(len(cut), len(whole))
                if extension == "mkv":
                    self.assertTrue(numpy.array_equal(cut, whole[:len(cut)]))

    def test_interrupt(self):
        process = subprocess.Popen([ZORV, "--headless", "--seconds", "3600", "--video-scale",
                                    "1", "--video", "cut.mkv", "--wav", "cut.wav"],
                                   cwd=self.run_folder.folder, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        path = self.run_folder.path("cut.mkv")
        deadline = time.monotonic() + 60
        while (not os.path.exists(path) or os.path.getsize(path) < 2_000_000) and \
                time.monotonic() < deadline:
            time.sleep(0.05)
        process.send_signal(signal.SIGINT)
        errors = process.communicate(timeout=60)[1]
        self.assertEqual(process.returncode, 130, errors)
        said = re.search(r"interrupted; cut\.mkv holds the run up to (\d+\.\d\d) s", errors)
        self.assertIsNotNone(said, errors)
        streams = probe(path)[0]
        seconds = float(said.group(1))
        frames = int(streams["video"]["nb_read_frames"])
        self.assertAlmostEqual(frames, frames_before(int(seconds * NS)), delta=1)
        self.assertEqual(decoded_sound(path), wav_frames(self.run_folder.path("cut.wav")))


class ProgressTest(RecordingTest):
    """Progress on standard error, on a terminal only, once the run has taken 2 s."""

    ARGUMENTS = ["--headless", "--seconds", "3600", "--video-scale", "1", "--video", "run.mkv"]

    def start(self, errors):
        return subprocess.Popen([ZORV, *self.ARGUMENTS], cwd=self.run_folder.folder,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=errors)

    def test_on_a_terminal(self):
        leader, follower = pty.openpty()
        started = time.monotonic()
        process = self.start(follower)
        os.close(follower)
        seen = b""
        first_shown = None
        while time.monotonic() - started < 60:
            if select.select([leader], [], [], 0.1)[0]:
                seen += os.read(leader, 4096)
            if first_shown is None and b"real time" in seen:
                first_shown = time.monotonic() - started
            if first_shown is not None and seen.count(b"real time") >= 3:
                break
        process.send_signal(signal.SIGINT)
        while True:
            try:
                chunk = os.read(leader, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
        process.wait(timeout=60)
        os.close(leader)
        text = seen.decode()
        self.assertIsNotNone(first_shown, text)
        self.assertGreaterEqual(first_shown, 2.0)
        # One line written over, ended before the closing line.
        self.assertRegex(text, r"^\rzorv: run\.mkv: \d+\.\d s recorded, \d+ frames, "
                               r"\d+\.\dx real time ")
        self.assertRegex(text, r"real time \r?\nzorv: interrupted; run\.mkv holds the run")

    def test_not_on_a_pipe(self):
        process = self.start(subprocess.PIPE)
        time.sleep(2.5)
        process.send_signal(signal.SIGINT)
        errors = process.communicate(timeout=60)[1].decode()
        self.assertNotIn("real time", errors)
        self.assertIn("interrupted", errors)


class RefusedTest(RecordingTest):
    def test_refusals(self):
        cases = {
            "an extension no library writes": (["--seconds", "1", "--video", "run.avi"],
                                               "cannot write run.avi: the video formats are "
                                               ".mkv, .mp4, .webm, .webp, .gif"),
            "a folder that is not there": (["--seconds", "1", "--video", "none/run.mkv"],
                                           "cannot write none/run.mkv"),
        }
        for name, (arguments, complaint) in cases.items():
            with self.subTest(name):
                result = self.run_folder.zorv("--headless", *arguments)
                self.assertEqual(result.returncode, 2)
                self.assertIn(complaint, result.stderr)
                self.assertEqual(result.stdout, "", "the program did not start")


def loaded_libraries(result):
    """The shared objects that the loader's trace (LD_DEBUG=files) saw the run load."""
    return set(re.findall(r"file=(\S+) \[", result.stderr))


def mapped_library(name):
    """The path of a shared library that this process has mapped."""
    with open("/proc/self/maps") as maps:
        return next(line.split()[-1] for line in maps if "/" + name in line)


class ModuleTest(RecordingTest):
    """FFmpeg's libraries come in with the recordings' module, only for a run that records."""

    def test_only_a_recording_loads_ffmpeg(self):
        cases = {
            "the usage": (["--help"], False),
            "a headless run": (["--headless", "--seconds", "1", "--wav", "run.wav"], False),
            "a recording": (["--headless", "--seconds", "1", "--video", "run.mkv"], True),
        }
        for name, (arguments, records) in cases.items():
            with self.subTest(name):
                result = self.run_folder.zorv(*arguments, env=dict(os.environ, LD_DEBUG="files"))
                self.assertEqual(result.returncode, 0, result.stderr[-2000:])
                loaded = loaded_libraries(result)
                self.assertEqual(any("zorv-video.so" in path for path in loaded), records)
                self.assertEqual(any("libavcodec" in path for path in loaded), records)

    def test_without_its_module_a_recording_is_refused(self):
        """An installed zorv whose lib/zorv holds no module, or one of another build."""
        program = self.run_folder.path("bin/zorv")
        module = self.run_folder.path("lib/zorv/zorv-video.so")
        os.makedirs(os.path.dirname(program))
        os.makedirs(os.path.dirname(module))
        shutil.copy(ZORV, program)
        cases = {
            "none": (None, "cannot write run.mkv: the recordings need their module: " + module),
            "another build's": (mapped_library("libm.so"),
                                "cannot write run.mkv: the recordings' module " + module +
                                " is of another build of zorv"),
        }
        for name, (stand_in, complaint) in cases.items():
            with self.subTest(name):
                if stand_in:
                    shutil.copy(stand_in, module)
                result = subprocess.run(
                    [program, "--headless", "--seconds", "1", "--video", "run.mkv"],
                    cwd=self.run_folder.folder, capture_output=True, text=True,
                    stdin=subprocess.DEVNULL)
                self.assertEqual(result.returncode, 2)
                self.assertIn(complaint, result.stderr)
                self.assertEqual(result.stdout, "", "the program did not start")
                self.assertFalse(os.path.exists(self.run_folder.path("run.mkv")))
        played = subprocess.run([program, "--headless", "--seconds", "1"],
                                cwd=self.run_folder.folder, capture_output=True, text=True,
                                stdin=subprocess.DEVNULL)
        self.assertEqual(played.returncode, 0, played.stderr)


if __name__ == "__main__":
    unittest.main()
