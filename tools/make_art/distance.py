"""Exact Euclidean distances on a boolean grid, limited to a radius, in integer arithmetic so that
every machine computes the same values."""
import numpy as np


def _shifted(values, offset, axis, fill):
    """values moved by offset along axis, the vacated cells set to fill."""
    result = np.full_like(values, fill)
    source = [slice(None)] * values.ndim
    target = [slice(None)] * values.ndim
    if offset >= 0:
        source[axis], target[axis] = slice(0, values.shape[axis] - offset), slice(offset, None)
    else:
        source[axis], target[axis] = slice(-offset, None), slice(0, values.shape[axis] + offset)
    result[tuple(target)] = values[tuple(source)]
    return result


def squared_distance_to(targets, radius):
    """For every cell, the squared distance to the nearest True cell of targets; cells farther
    than radius get (radius + 1) squared. Two separable passes of exact minima."""
    far = (radius + 1) * (radius + 1)
    column = np.where(targets, 0, far).astype(np.int64)
    best = column.copy()
    for dy in range(1, radius + 1):
        for offset in (dy, -dy):
            best = np.minimum(best, np.where(_shifted(targets, offset, 0, False), dy * dy, far))
    result = best.copy()
    for dx in range(1, radius + 1):
        for offset in (dx, -dx):
            result = np.minimum(result, _shifted(best, offset, 1, far) + dx * dx)
    return np.minimum(result, far)
