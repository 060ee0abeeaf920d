#!/usr/bin/python3
"""The picture check refuses what zorv does not draw: one pixel off, or another size.

    title_picture_test.py ZORV PICTURE.png
"""
import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

ZORV, PICTURE = sys.argv.pop(1), sys.argv.pop(1)
TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                    "title_picture.py")


def one_pixel_off(picture):
    x, y = picture.width // 2, picture.height // 2
    r, g, b = picture.getpixel((x, y))
    picture.putpixel((x, y), (r ^ 1, g, b))
    return picture


class TitlePictureCheckTest(unittest.TestCase):
    def test_a_different_picture_is_refused(self):
        committed = Image.open(PICTURE).convert("RGB")
        changes = {
            "one pixel off": one_pixel_off(committed.copy()),
            "cut by a row": committed.crop((0, 0, committed.width, committed.height - 1)),
        }
        for name, picture in changes.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "changed.png")
                picture.save(path)
                check = subprocess.run([TOOL, "--check", ZORV, path], capture_output=True,
                                       text=True, stdin=subprocess.DEVNULL)
                self.assertEqual(check.returncode, 1)
                self.assertIn("is not what zorv draws now", check.stderr)


if __name__ == "__main__":
    unittest.main()
