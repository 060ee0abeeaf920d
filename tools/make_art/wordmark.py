"""The logo's letter shapes: "zORV" set tight and heavy, as a binary mask at supersampled size."""
import numpy as np
from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def letter_mask(font, letter):
    """One letter as a boolean array cropped to its ink, baseline at the bottom of the box."""
    ascent, descent = font.getmetrics()
    image = Image.new("L", (font.size * 2, ascent + descent), 0)
    ImageDraw.Draw(image).text((font.size // 2, 0), letter, font=font, fill=255)
    ink = np.asarray(image) >= 128
    columns = np.nonzero(ink.any(axis=0))[0]
    rows = np.nonzero(ink.any(axis=1))[0]
    return ink[: rows[-1] + 1, columns[0] : columns[-1] + 1], rows[0]


def wordmark_mask(width, height, scale, text="zORV", gap=2):
    """The word as a boolean mask of (height*scale, width*scale), centred, letters `gap` pixels
    apart at output scale, stretched to fill the box."""
    font = ImageFont.truetype(FONT, 100 * scale)
    letters = [letter_mask(font, letter) for letter in text]
    top = min(first for _, first in letters)
    depth = max(mask.shape[0] for mask, _ in letters)
    spaced = gap * scale
    natural = sum(mask.shape[1] for mask, _ in letters) + spaced * (len(letters) - 1)
    canvas = np.zeros((depth, natural), dtype=bool)
    x = 0
    for mask, _ in letters:
        canvas[depth - mask.shape[0] :, x : x + mask.shape[1]] = mask
        x += mask.shape[1] + spaced
    canvas = canvas[top:]
    box = Image.fromarray(canvas.astype(np.uint8) * 255).resize(
        (width * scale, height * scale), Image.Resampling.BOX)
    return np.asarray(box) >= 128
