#!/usr/bin/python3
"""The picture check refuses what zorv does not draw: one pixel off in one frame (through the
command), a frame shown longer, or a frame missing. Each case is the committed picture with its
frames' chunks edited, so that only the frames that change are encoded anew.

    title_picture_test.py ZORV PICTURE.webp
"""
import io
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

# An ANMF chunk begins with the frame's place, size and time, 3 bytes each, and its flags.
DURATION_AT = 12
DRAWN_OVER = 2  # the frame replaces the canvas under it rather than blending with it


def read_chunks(data):
    """The chunks of a RIFF WEBP file: (tag, payload) in order."""
    chunks, at = [], 12
    while at < len(data):
        size = int.from_bytes(data[at + 4:at + 8], "little")
        chunks.append((data[at:at + 4], data[at + 8:at + 8 + size]))
        at += 8 + size + size % 2
    return chunks


def chunk_bytes(tag, payload):
    return tag + len(payload).to_bytes(4, "little") + payload + b"\0" * (len(payload) % 2)


def write_chunks(path, chunks):
    body = b"WEBP" + b"".join(chunk_bytes(tag, payload) for tag, payload in chunks)
    with open(path, "wb") as file:
        file.write(b"RIFF" + len(body).to_bytes(4, "little") + body)


def duration(frame):
    return int.from_bytes(frame[DURATION_AT:DURATION_AT + 3], "little")


def with_duration(frame, milliseconds):
    return frame[:DURATION_AT] + milliseconds.to_bytes(3, "little") + frame[DURATION_AT + 3:]


def whole_canvas_frame(picture, milliseconds):
    """An ANMF payload that draws the whole picture over the canvas, losslessly."""
    still = io.BytesIO()
    picture.save(still, "WEBP", lossless=True, method=0)
    bitstream = dict(read_chunks(still.getvalue()))[b"VP8L"]
    place = (0).to_bytes(3, "little") * 2
    size = (picture.width - 1).to_bytes(3, "little") + (picture.height - 1).to_bytes(3, "little")
    return (place + size + milliseconds.to_bytes(3, "little") + bytes([DRAWN_OVER]) +
            chunk_bytes(b"VP8L", bitstream))


def decoded_frames(first, count):
    """Frames first to first + count - 1 of the committed picture, as they show."""
    shown = []
    with Image.open(PICTURE) as animation:
        for n in range(first, first + count):
            animation.seek(n)
            animation.load()
            shown.append(animation.convert("RGB"))
    return shown


class TitlePictureCheckTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(PICTURE, "rb") as file:
            cls.chunks = read_chunks(file.read())
        cls.frames_at = [n for n, (tag, _) in enumerate(cls.chunks) if tag == b"ANMF"]
        cls.folder = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def test_one_pixel_off_is_refused_by_the_command(self):
        # The middle frame with one pixel off, and the frame after it whole as it was, so that
        # the frames after those draw over the canvas they always did.
        middle = len(self.frames_at) // 2
        picture, following = decoded_frames(middle, 2)
        x, y = picture.width // 2, picture.height // 2
        r, g, b = picture.getpixel((x, y))
        picture.putpixel((x, y), (r ^ 1, g, b))
        chunks = list(self.chunks)
        for n, shown in zip(self.frames_at[middle:], (picture, following)):
            chunks[n] = (b"ANMF", whole_canvas_frame(shown, duration(chunks[n][1])))
        write_chunks(self.path("pixel.webp"), chunks)
        check = subprocess.run([os.path.join(TOOLS, "title_picture.py"), "--check", ZORV,
                                self.path("pixel.webp")], capture_output=True, text=True,
                               stdin=subprocess.DEVNULL)
        self.assertEqual(check.returncode, 1)
        self.assertIn("is not what zorv draws now", check.stderr)

    def test_the_same_frames_in_other_bytes_are_the_same_picture(self):
        frames = [Image.new("RGB", (16, 8), (40 * n, 20, 30)) for n in range(3)]
        frames[0].save(self.path("small.webp"), save_all=True, append_images=frames[1:],
                       duration=[40, 50, 60], loop=0, lossless=True, method=0)
        with open(self.path("small.webp"), "rb") as file:
            chunks = read_chunks(file.read())
        write_chunks(self.path("other.webp"), chunks + [(b"ZORV", b"not a frame")])
        self.assertTrue(title_picture.same_picture(self.path("small.webp"),
                                                   self.path("other.webp")))

    def test_times_and_frames_count(self):
        longer = list(self.chunks)
        middle = self.frames_at[len(self.frames_at) // 2]
        frame = longer[middle][1]
        longer[middle] = (b"ANMF", with_duration(frame, duration(frame) + 1))
        write_chunks(self.path("longer.webp"), longer)
        fewer = list(self.chunks)
        del fewer[self.frames_at[-1]]
        write_chunks(self.path("fewer.webp"), fewer)
        for name in ("longer.webp", "fewer.webp"):
            with self.subTest(name):
                self.assertFalse(title_picture.same_picture(self.path(name), PICTURE))


if __name__ == "__main__":
    unittest.main()
