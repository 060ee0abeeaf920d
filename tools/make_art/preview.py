"""PNG views of the art for a person to judge: the logo through its palette, the font, and the
title screen as it stands after the reveal."""
import os

import numpy as np
from PIL import Image

import records

ROSTER = "-=ZORV-1996=-               PRESIDENT: *VORN-Q*     VICE-PRESIDENT: *Z3K*"
SCREEN_TEXTS = [("@ APPLY TO ZORV", 20, 110), ("  QUIT", 20, 129), ("-=ZORV-1996=-", 60, 177),
                (ROSTER, 4, 83)]
SAMPLES = ["ABCDEFGHIJKLMNOPQRST", "UVWXYZ 0123456789", "!\"#'()*+,-./:;=?@"]


def _draw_text(screen, font, text, x, y):
    """As the title screen draws: 18 of the 19 rows, column 0 kept, cut at the right edge."""
    height, width = font.shape[1] - 1, font.shape[2]
    for i, character in enumerate(text):
        glyph = font[ord(character) - 32][:height]
        for c in range(width):
            column = x + i * width + c
            if 1 <= column < screen.shape[1]:
                screen[y : y + height, column] = glyph[:, c]


def _save(path, indices, palette, zoom):
    colours = (np.array(palette, dtype=np.uint16) * 255 // 63).astype(np.uint8)
    image = Image.fromarray(colours[indices])
    image.resize((image.width * zoom, image.height * zoom), Image.Resampling.NEAREST).save(path)


def write_previews(folder, palette, pixels, font):
    os.makedirs(folder, exist_ok=True)
    _save(os.path.join(folder, "logo.png"), pixels, palette, 3)

    screen = np.zeros((200, 320), dtype=np.uint8)
    screen[0 : records.PICTURE_HEIGHT, 61 : 61 + records.PICTURE_WIDTH] = pixels
    for row in (80, 102):
        screen[row : row + 3] = np.array([15, 71, 37], dtype=np.uint8)[:, None]
    for text, x, y in SCREEN_TEXTS:
        _draw_text(screen, font, text, x, y)
    _save(os.path.join(folder, "screen.png"), screen, palette, 3)

    sheet = np.zeros((len(SAMPLES) * 20, 16 * max(map(len, SAMPLES)) + 2), dtype=np.uint8)
    for line, text in enumerate(SAMPLES):
        _draw_text(sheet, font, text, 1, line * 20)
    _save(os.path.join(folder, "font.png"), sheet, palette, 4)
