"""The 16 x 19 glyphs of the title screen's font, rasterised from a bold sans and shaded in the
palette's blue-greens: light at the top of the strokes, darker below, white along the upper edges.

The screen draws 18 of the 19 rows, so the letters keep their last visible row at 17; digits,
capitals, "!" and "?" go on into row 18, the others end above it."""
import numpy as np
from PIL import Image, ImageDraw, ImageFont

import palette

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
WIDTH, HEIGHT = 16, 19
FIRST, COUNT = 32, 59
SCALE = 8
TOP, BASELINE = 1, 19          # capitals fill rows 1 to 18
LAST_SHORT_ROW = 17            # the last row drawn on screen
WIDEST_INK = 14                 # columns, leaving a gap between letters
SQUEEZE = 0.82                 # the bold face is too wide for a 16-pixel cell
BLANK = " $%&<>"
TALL = set("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!?")

# Shades from black to white, as palette entries with their brightness r + g + b.
RAMP = [0, 153, 40, 146, 7, 73, 55, 255]
RAMP_BRIGHTNESS = np.array([sum(palette.FIXED[i]) for i in RAMP], dtype=float)
BODY_TOP, BODY_BOTTOM = 167.0, 99.0
HIGHLIGHT = 189.0
LOWER_EDGE = 51.0


def _ink(font, character, cap_height):
    """The character's coverage at SCALE x the cell, baseline at BASELINE, capitals TOP..18."""
    size = font.size
    image = Image.new("L", (size * 3, size * 3), 0)
    origin = size
    ImageDraw.Draw(image).text((origin, origin), character, font=font, fill=255, anchor="ls")
    ink = np.asarray(image, dtype=float) / 255.0
    columns = np.nonzero(ink.max(axis=0) > 0)[0]
    rows = np.nonzero(ink.max(axis=1) > 0)[0]
    ink = ink[rows[0] : rows[-1] + 1, columns[0] : columns[-1] + 1]
    unit = (BASELINE - TOP) * SCALE / cap_height      # supersampled cell rows per font pixel
    top = (rows[0] - origin) * unit + BASELINE * SCALE
    return ink, top, unit


def _place(ink, top, unit, character):
    """The coverage scaled into the cell at SCALE x, centred, inside its allowed rows."""
    bottom_limit = (BASELINE if character in TALL else LAST_SHORT_ROW + 1) * SCALE
    height = ink.shape[0] * unit
    if height > bottom_limit - TOP * SCALE:
        unit *= (bottom_limit - TOP * SCALE) / height
        height = ink.shape[0] * unit
        top = TOP * SCALE
    top = min(max(top, TOP * SCALE), bottom_limit - height)
    width = min(ink.shape[1] * unit * SQUEEZE, WIDEST_INK * SCALE)
    columns, rows = max(1, int(round(width))), max(1, int(round(height)))
    scaled = np.asarray(Image.fromarray(np.uint8(np.round(ink * 255))).resize(
        (columns, rows), Image.Resampling.BOX), dtype=float) / 255.0
    cell = np.zeros((HEIGHT * SCALE, WIDTH * SCALE))
    left = (WIDTH * SCALE - columns) // 2
    row = int(round(top))
    cell[row : row + rows, left : left + columns] = scaled
    return cell


def _coverage(cell):
    total = np.zeros((HEIGHT, WIDTH))
    for dy in range(SCALE):
        for dx in range(SCALE):
            total = total + cell[dy::SCALE, dx::SCALE]
    return total / (SCALE * SCALE)


def _shade(coverage):
    """Palette indices for one glyph's coverage."""
    solid = coverage >= 0.5
    above = np.zeros_like(solid)
    above[1:] = solid[:-1]
    below = np.zeros_like(solid)
    below[:-1] = solid[1:]
    rows = np.arange(HEIGHT, dtype=float)[:, None]
    fall = np.clip((rows - TOP) / (LAST_SHORT_ROW - TOP), 0.0, 1.0)
    light = BODY_TOP + (BODY_BOTTOM - BODY_TOP) * fall + np.zeros_like(coverage)
    light = np.where(solid & ~above, HIGHLIGHT, light)
    light = np.where(solid & above & ~below, LOWER_EDGE, light)
    wanted = np.where(solid, light, coverage * light * 1.4)
    nearest = np.argmin(np.abs(wanted[..., None] - RAMP_BRIGHTNESS), axis=-1)
    return np.array(RAMP, dtype=np.uint8)[nearest]


def font_glyphs():
    """(COUNT, HEIGHT, WIDTH) palette indices for the codes FIRST .. FIRST + COUNT - 1."""
    size = 25 * SCALE
    font = ImageFont.truetype(FONT, size)
    cap_height = -font.getbbox("H", anchor="ls")[1]
    glyphs = np.zeros((COUNT, HEIGHT, WIDTH), dtype=np.uint8)
    for code in range(FIRST, FIRST + COUNT):
        character = chr(code)
        if character in BLANK:
            continue
        ink, top, unit = _ink(font, character, cap_height)
        glyph = _shade(_coverage(_place(ink, top, unit, character)))
        glyph[0] = 0
        glyphs[code - FIRST] = glyph
    return glyphs
