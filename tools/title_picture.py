#!/usr/bin/python3
"""The README's picture of the title screen, from a headless shot of zorv.

    tools/title_picture.py ZORV OUT.png            makes the picture
    tools/title_picture.py --check ZORV PICTURE.png  fails when PICTURE.png is not it

The shot is taken 5 s into a run with the title music, when the logo stands revealed and the
roster is under way. Mode 19's pixels are taller than wide: the picture shows the 320 x 200
screen at 4:3, three times as wide (960 x 720), each row tripled and then stretched by a fifth
with a linear blend, so that only the rows where two pixels meet are mixed.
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
SCRIPT = "wait 5000\nshot title.png\nkey esc\nwait 3000\n"
PRESCALE = 3
SIZE = (960, 720)


def take_shot(zorv, folder):
    """Runs zorv headless in folder, with the title music there, and answers the shot."""
    shutil.copyfile(MUSIC, os.path.join(folder, "zorv.dat"))
    with open(os.path.join(folder, "shot.script"), "w") as script:
        script.write(SCRIPT)
    subprocess.run([os.path.abspath(zorv), "--headless", "--script", "shot.script"], cwd=folder,
                   check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    return Image.open(os.path.join(folder, "title.png")).convert("RGB")


def title_picture(zorv):
    with tempfile.TemporaryDirectory(prefix="zorv-title-picture-") as folder:
        shot = take_shot(zorv, folder)
    sharp = shot.resize((shot.width * PRESCALE, shot.height * PRESCALE), Image.NEAREST)
    return sharp.resize(SIZE, Image.BILINEAR)


def main():
    parser = argparse.ArgumentParser(description="The README's picture of the title screen.")
    parser.add_argument("--check", action="store_true",
                        help="compare with the picture instead of writing it")
    parser.add_argument("zorv", help="the zorv executable")
    parser.add_argument("picture", help="the PNG file")
    arguments = parser.parse_args()

    made = title_picture(arguments.zorv)
    if not arguments.check:
        made.save(arguments.picture, optimize=True)
        return 0
    committed = Image.open(arguments.picture).convert("RGB")
    if committed.size == made.size and committed.tobytes() == made.tobytes():
        return 0
    print(f"{arguments.picture} is not what zorv draws now; make it anew with\n"
          f"  tools/title_picture.py build/zorv {arguments.picture}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
