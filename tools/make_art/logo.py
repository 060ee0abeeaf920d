"""The logo as a true-colour image: a bevelled, outlined wordmark lit from above, in 6-bit
intensities (floats), before it is reduced to the palette."""
import numpy as np

import distance
import wordmark

WIDTH, HEIGHT = 198, 78
SCALE = 4                      # supersampling; the box filter at the end gives the soft edges
LETTERS_LEFT, LETTERS_TOP = 5, 4
LETTERS_WIDTH, LETTERS_HEIGHT = 186, 66
BEVEL = 5.0                    # bevel width in pixels
OUTLINE = 3.0                  # dark rim around the letters, in pixels
RELIEF = 0.9                   # how steep the bevel stands
LIGHT = np.array([-0.35, -0.8, 0.75])   # x right, y down, z towards the viewer: from above
BRIGHTEST_SUM = 188.0          # only the white entry may reach 189

# The face reflects a sky: light above, darkest just under the middle, a lighter ground below.
FACE_STOPS = np.array([0.0, 0.5, 0.56, 1.0])
FACE_COLOURS = np.array([[44.0, 62.0, 60.0], [8.0, 28.0, 30.0], [26.0, 46.0, 44.0],
                         [10.0, 30.0, 30.0]])
STEEL = np.array([36.0, 44.0, 50.0])
EXTRUSION = 3.0               # depth of the letters' sides, seen below and to the right
SIDE_NEAR = np.array([12.0, 24.0, 28.0])
SIDE_FAR = np.array([4.0, 10.0, 13.0])
RIM_INNER = np.array([9.0, 18.0, 20.0])
RIM_OUTER = np.array([1.0, 3.0, 4.0])
HIGHLIGHT = np.array([63.0, 63.0, 63.0])


def _box_blur(values, reach):
    """Mean over a (2*reach+1) square, by shifted sums (no reductions, so exact everywhere)."""
    padded = np.pad(values, reach, mode="edge")
    rows = np.zeros_like(padded)
    for d in range(2 * reach + 1):
        rows = rows + np.roll(padded, reach - d, axis=0)
    total = np.zeros_like(padded)
    for d in range(2 * reach + 1):
        total = total + np.roll(rows, reach - d, axis=1)
    size = (2 * reach + 1) * (2 * reach + 1)
    return (total / size)[reach:-reach, reach:-reach]


def _downsample(image):
    """Average each SCALE x SCALE block, by explicit sums."""
    total = np.zeros((HEIGHT, WIDTH) + image.shape[2:])
    for dy in range(SCALE):
        for dx in range(SCALE):
            total = total + image[dy::SCALE, dx::SCALE]
    return total / (SCALE * SCALE)


def _dot(a, b):
    """Dot products over the last axis, summed in a fixed order."""
    return a[..., 0] * b[..., 0] + a[..., 1] * b[..., 1] + a[..., 2] * b[..., 2]


def _normalised(vector):
    return vector / np.sqrt(_dot(vector, vector))[..., None]


def logo_colours():
    """The logo as a (HEIGHT, WIDTH, 3) array of 6-bit intensities."""
    inside = np.zeros((HEIGHT * SCALE, WIDTH * SCALE), dtype=bool)
    letters = wordmark.wordmark_mask(LETTERS_WIDTH, LETTERS_HEIGHT, SCALE)
    top, left = LETTERS_TOP * SCALE, LETTERS_LEFT * SCALE
    inside[top : top + letters.shape[0], left : left + letters.shape[1]] = letters

    # The sides: the face pushed back step by step; the nearest step that covers a pixel wins.
    side_step = np.zeros(inside.shape)
    steps = int(EXTRUSION * SCALE)
    for step in range(steps, 0, -1):
        shifted = np.zeros_like(inside)
        shifted[step:, step:] = inside[:-step, :-step]
        side_step = np.where(shifted, step / steps, side_step)
    solid = inside | (side_step > 0)

    reach = int((BEVEL + 1) * SCALE)
    depth = np.sqrt(distance.squared_distance_to(~inside, reach).astype(float)) / SCALE
    away = np.sqrt(distance.squared_distance_to(solid, reach).astype(float)) / SCALE

    # Height of the bevel: a rounded shoulder from the edge up to the flat face.
    t = np.minimum(depth / BEVEL, 1.0)
    height = (1.0 - (1.0 - t) * (1.0 - t)) * BEVEL * RELIEF
    height = _box_blur(_box_blur(height, SCALE), SCALE)   # about a Gaussian: no stair marks
    gy, gx = np.gradient(height * SCALE)
    normal = np.stack([-gx, -gy, np.ones_like(gx)], axis=-1)
    normal = _normalised(normal)
    light = _normalised(LIGHT)
    halfway = _normalised(light + np.array([0.0, 0.0, 1.0]))
    diffuse = np.maximum(_dot(normal, light), 0.0)
    shine = np.maximum(_dot(normal, halfway), 0.0)
    for _ in range(5):
        shine = shine * shine          # shine to the 32nd power: a tight highlight

    rows = np.arange(HEIGHT * SCALE, dtype=float)[:, None]
    fall = np.clip((rows - top) / (LETTERS_HEIGHT * SCALE), 0.0, 1.0)
    face = np.stack([np.interp(fall, FACE_STOPS, FACE_COLOURS[:, k]) for k in range(3)], axis=-1)
    slope = np.clip(1.0 - t, 0.0, 1.0)[..., None]
    metal = face * (1.0 - slope) + STEEL * slope
    lit = metal * (0.25 + diffuse[..., None])
    lit = lit + (HIGHLIGHT - lit) * shine[..., None]

    rim_fall = np.clip(away / OUTLINE, 0.0, 1.0)[..., None]
    rim = RIM_INNER * (1.0 - rim_fall) + RIM_OUTER * rim_fall
    outside = np.where((away <= OUTLINE)[..., None], rim, 0.0)
    near = side_step[..., None]
    sides = SIDE_NEAR * (1.0 - near) + SIDE_FAR * near
    colours = np.where(inside[..., None], lit, np.where(solid[..., None], sides, outside))

    colours = np.clip(_downsample(colours), 0.0, 63.0)
    sums = _dot(colours, np.ones(3))[..., None]
    return np.where(sums > BRIGHTEST_SUM, colours * (BRIGHTEST_SUM / np.maximum(sums, 1.0)), colours)
