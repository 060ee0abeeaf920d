"""The title screen's palette and the logo's reduction to it.

Some entries are fixed by what the screen draws with them: black at 0 and 208 (208 stays unused),
white at 255 as the one brightest colour, the bars' three blue-greens, and the font's six shades
from dark to light. The other entries are fitted to the logo's colours, so that its brightness
runs smoothly over many entries and the reveal lights it up from the shadows to the highlights."""
import numpy as np

BLACK, UNUSED, WHITE = 0, 208, 255
BARS = {15: (13, 35, 30), 71: (41, 62, 57), 37: (23, 44, 39)}
FONT_SHADES = {153: (3, 14, 13), 40: (7, 23, 21), 146: (12, 32, 29), 7: (19, 42, 38),
               73: (29, 52, 48), 55: (44, 62, 59)}
FIXED = {BLACK: (0, 0, 0), UNUSED: (0, 0, 0), WHITE: (63, 63, 63), **BARS, **FONT_SHADES}
BRIGHTEST_OTHER = 188        # r + g + b of any entry but white stays below white's 189
ROUNDS = 40


def _squared_distances(points, centres):
    """(points, centres) squared distances, written out so that no reduction reorders sums."""
    d = points[:, None, :] - centres[None, :, :]
    return d[..., 0] * d[..., 0] + d[..., 1] * d[..., 1] + d[..., 2] * d[..., 2]


def _fit_centres(points, fixed, count):
    """k-means over points with the fixed centres held still; deterministic seeds at brightness
    quantiles."""
    order = np.argsort(points[:, 0] + points[:, 1] + points[:, 2], kind="stable")
    seeds = order[(np.arange(count) * len(points)) // count + len(points) // (2 * count)]
    free = points[seeds].copy()
    for _ in range(ROUNDS):
        centres = np.concatenate([fixed, free])
        nearest = np.argmin(_squared_distances(points, centres), axis=1) - len(fixed)
        members = nearest >= 0
        sizes = np.bincount(nearest[members], minlength=count)
        for k in range(3):
            sums = np.bincount(nearest[members], weights=points[members, k], minlength=count)
            free[:, k] = np.where(sizes > 0, sums / np.maximum(sizes, 1), free[:, k])
    return free


def _own_colour(colour, taken):
    """The nearest 6-bit colour to colour that no other entry has, brighter than black and
    dimmer than white."""
    offsets = sorted(((dr, dg, db) for dr in range(-2, 3) for dg in range(-2, 3)
                      for db in range(-2, 3)), key=lambda o: (o[0] ** 2 + o[1] ** 2 + o[2] ** 2, o))
    for dr, dg, db in offsets:
        candidate = (colour[0] + dr, colour[1] + dg, colour[2] + db)
        if (all(0 <= v <= 63 for v in candidate) and 0 < sum(candidate) <= BRIGHTEST_OTHER
                and candidate not in taken):
            return candidate
    raise RuntimeError("no free colour near %s" % (colour,))


def build_palette(colours):
    """The 256-entry palette for the logo's true colours ((rows, columns, 3) floats)."""
    points = colours.reshape(-1, 3)
    points = points[(points[:, 0] + points[:, 1] + points[:, 2]) > 0]
    fixed_indices = sorted(i for i in FIXED if i != UNUSED)
    fixed = np.array([FIXED[i] for i in fixed_indices], dtype=float)
    free_indices = [i for i in range(256) if i not in FIXED]
    free = _fit_centres(points, fixed, len(free_indices))

    palette = [None] * 256
    for index, colour in FIXED.items():
        palette[index] = colour
    taken = set(FIXED.values())
    by_brightness = sorted(range(len(free_indices)), key=lambda k: (free[k][0] + free[k][1] + free[k][2], k))
    for rank, k in enumerate(by_brightness):
        colour = _own_colour(tuple(int(v) for v in np.floor(free[k] + 0.5)), taken)
        palette[free_indices[rank]] = colour
        taken.add(colour)
    return palette


def reduce_to_palette(colours, palette):
    """Each pixel's nearest entry (never 208 or 255); then every entry the logo has not taken
    claims the pixel nearest to it from an entry that has pixels to spare, so that the logo uses
    every entry but those two."""
    rows, columns, _ = colours.shape
    points = colours.reshape(-1, 3)
    usable = [i for i in range(256) if i not in (UNUSED, WHITE)]
    table = np.array([palette[i] for i in usable], dtype=float)
    distances = _squared_distances(points, table)
    choice = np.argmin(distances, axis=1)
    background = (points[:, 0] + points[:, 1] + points[:, 2]) == 0
    for slot in range(len(usable)):
        counts = np.bincount(choice, minlength=len(usable))
        if counts[slot] > 0:
            continue
        donors = (counts[choice] > 1) & ~background
        candidates = np.where(donors, distances[:, slot], np.inf)
        choice[int(np.argmin(candidates))] = slot
    return np.array(usable, dtype=np.uint8)[choice].reshape(rows, columns)
