#!/usr/bin/python3
"""The picture check refuses what zorv does not draw: one pixel off in one frame (through the
command), a frame shown longer, or a frame missing.

    title_picture_test.py ZORV PICTURE.webp
"""
import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

ZORV, PICTURE = sys.argv.pop(1), sys.argv.pop(1)
TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
sys.path.insert(0, TOOLS)
sys.dont_write_bytecode = True  # the tool's folder stays as it is
import title_picture  # noqa: E402


def committed_frames():
    animation = Image.open(PICTURE)
    frames, durations = [], []
    for n in range(animation.n_frames):
        animation.seek(n)
        animation.load()
        frames.append(animation.convert("RGB"))
        durations.append(animation.info["duration"])
    return frames, durations


def save(path, frames, durations):
    frames[0].save(path, save_all=True, append_images=frames[1:], duration=durations, loop=0,
                   lossless=True, method=0)


class TitlePictureCheckTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.frames, cls.durations = committed_frames()
        cls.folder = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def test_one_pixel_off_is_refused_by_the_command(self):
        frames = list(self.frames)
        picture = frames[len(frames) // 2].copy()
        x, y = picture.width // 2, picture.height // 2
        r, g, b = picture.getpixel((x, y))
        picture.putpixel((x, y), (r ^ 1, g, b))
        frames[len(frames) // 2] = picture
        save(self.path("pixel.webp"), frames, self.durations)
        check = subprocess.run([os.path.join(TOOLS, "title_picture.py"), "--check", ZORV,
                                self.path("pixel.webp")], capture_output=True, text=True,
                               stdin=subprocess.DEVNULL)
        self.assertEqual(check.returncode, 1)
        self.assertIn("is not what zorv draws now", check.stderr)

    def test_times_and_frames_count(self):
        longer = list(self.durations)
        longer[len(longer) // 2] += 1
        save(self.path("longer.webp"), self.frames, longer)
        save(self.path("fewer.webp"), self.frames[:-1], self.durations[:-1])
        for name in ("longer.webp", "fewer.webp"):
            with self.subTest(name):
                self.assertFalse(title_picture.same_picture(self.path(name), PICTURE))


if __name__ == "__main__":
    unittest.main()
