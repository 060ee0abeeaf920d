#!/usr/bin/python3
"""The README's picture of the title screen: a few seconds of a headless run of zorv, recorded
as an animated WebP by zorv itself.

    tools/title_picture.py ZORV OUT.webp              makes the picture
    tools/title_picture.py --check ZORV PICTURE.webp  fails when PICTURE.webp is not it

The run has the title music and lasts 5 s: the screen comes up from black colour by colour,
the roster scrolls, and the marker moves down the menu and back. zorv records it at three
times 320 x 240 (960 x 720, the screen at 4:3 in square pixels), a frame at each refresh of
the VGA, losslessly; the check compares the frames as they decode, and how long each shows.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MUSIC = os.path.join(SOURCE_ROOT, "assets", "zorv.dat")
SCRIPT = "wait 3300\nkey down\nwait 700\nkey up\n"
SECONDS = "5"
SCALE = "3"


def record(zorv, folder):
    """Runs zorv headless in folder, with the title music there, and answers the file."""
    shutil.copyfile(MUSIC, os.path.join(folder, "zorv.dat"))
    with open(os.path.join(folder, "keys.script"), "w") as script:
        script.write(SCRIPT)
    subprocess.run([os.path.abspath(zorv), "--headless", "--script", "keys.script", "--seconds",
                    SECONDS, "--video-scale", SCALE, "--video", "title.webp"], cwd=folder,
                   check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    return os.path.join(folder, "title.webp")


def frames(path):
    """Each frame's pixels and how long it shows, in milliseconds, one at a time as they decode."""
    with Image.open(path) as animation:
        for n in range(animation.n_frames):
            animation.seek(n)
            animation.load()
            yield animation.convert("RGB").tobytes(), animation.info.get("duration")


def same_picture(first, second):
    """Whether two animations show the same frames for the same times. Files of the same bytes
    do; otherwise the decoding stops at the first frame that differs."""
    with open(first, "rb") as one, open(second, "rb") as other:
        if one.read() == other.read():
            return True
    with Image.open(first) as one, Image.open(second) as other:
        if (one.size, one.n_frames) != (other.size, other.n_frames):
            return False
    return all(mine == theirs for mine, theirs in zip(frames(first), frames(second)))


def main():
    parser = argparse.ArgumentParser(description="The README's picture of the title screen.")
    parser.add_argument("--check", action="store_true",
                        help="compare with the picture instead of writing it")
    parser.add_argument("zorv", help="the zorv executable")
    parser.add_argument("picture", help="the WebP file")
    arguments = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="zorv-title-picture-") as folder:
        made = record(arguments.zorv, folder)
        if not arguments.check:
            shutil.copyfile(made, arguments.picture)
            return 0
        if same_picture(arguments.picture, made):
            return 0
    print(f"{arguments.picture} is not what zorv draws now; make it anew with\n"
          f"  tools/title_picture.py build/zorv {arguments.picture}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
