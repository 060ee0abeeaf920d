"""What a capture of the card's output says, against zorv-render of the same song.

The render's time t plays at capture time start + speed * t. A coarse fit of the two sounds'
envelopes (10 ms windows) finds the start to a window; the samples themselves, fitted 2.5 s
into the song and again before the fade-out, give the start to a frame and the speed. The
envelopes are then taken over windows that match in song time, side by side.
"""
import array
import math
import wave

WINDOW = 0.01  # seconds
FADE_SECONDS = 256 * 0.005  # the music fades over 256 steps of 5 ms
SNIPPET_SECONDS = 0.1
TAIL_SECONDS = 0.005


class Sound:
    def __init__(self, path):
        with wave.open(path, "rb") as w:
            assert w.getnchannels() == 2 and w.getsampwidth() == 2, path
            self.rate = w.getframerate()
            self.samples = array.array("h", w.readframes(w.getnframes()))
        self.frames = len(self.samples) // 2

    def seconds(self):
        return self.frames / self.rate

    def envelope(self, side, start, step, count):
        """Mean magnitude of one side (0 left, 1 right) over count windows of step seconds
        from start on."""
        out = []
        for k in range(count):
            first = int(round((start + k * step) * self.rate))
            last = int(round((start + (k + 1) * step) * self.rate))
            if first < 0 or last > self.frames or last <= first:
                break
            chunk = self.samples[2 * first + side:2 * last:2]
            out.append(sum(map(abs, chunk)) / (last - first))
        return out

    def both(self, start, step, count):
        return [l + r for l, r in zip(self.envelope(0, start, step, count),
                                      self.envelope(1, start, step, count))]

    def peak(self, start_seconds, end_seconds):
        chunk = self.samples[2 * int(start_seconds * self.rate):2 * int(end_seconds * self.rate)]
        return max(map(abs, chunk)) if chunk else 0

    def largest_constant_level(self, window=1.0):
        """The largest mean of either side over a window, against the whole capture: a level
        held under the sound (DOSBox's PC speaker, once port 61h is written)."""
        step = int(self.rate * window)
        largest = 0.0
        for first in range(0, max(1, self.frames - step + 1), step):
            for side in (0, 1):
                chunk = self.samples[2 * first + side:2 * (first + step):2]
                if chunk:
                    largest = max(largest, abs(sum(chunk) / len(chunk)))
        return largest

    def last_sound(self):
        """The time just after the last sample that is not silence."""
        for i in range(len(self.samples) - 1, -1, -1):
            if self.samples[i] != 0:
                return (i // 2 + 1) / self.rate
        return 0.0

    def left_at(self, seconds, rate, count):
        """count left samples from the given time on, at another rate (linear)."""
        out = []
        for j in range(count):
            x = (seconds + j / rate) * self.rate
            i = int(x)
            if i + 1 >= self.frames:
                break
            f = x - i
            out.append(self.samples[2 * i] * (1 - f) + self.samples[2 * i + 2] * f)
        return out


def correlation(a, b):
    n = min(len(a), len(b))
    if n < 2:
        return 0.0
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    da = [x - ma for x in a]
    db = [y - mb for y in b]
    den = math.sqrt(sum(x * x for x in da) * sum(y * y for y in db))
    return sum(x * y for x, y in zip(da, db)) / den if den > 0 else 0.0


def coarse_start(capture, render, song_from, length):
    """The capture time of render time 0, to a window, from the envelopes."""
    count = int(length / WINDOW)
    piece = render.both(song_from, WINDOW, count)
    whole = capture.both(0, WINDOW, int(capture.seconds() / WINDOW))
    scores = []
    for lag in range(0, len(whole) - count - int(song_from / WINDOW)):
        at = lag + int(song_from / WINDOW)
        scores.append((correlation(whole[at:at + count], piece), lag))
    if not scores:
        raise AssertionError("the capture is shorter than the song's opening")
    best = max(scores)
    return best[1] * WINDOW, best[0]


def fine_time(capture, render, song_time, guess):
    """The capture time at which render time song_time sounds, to a frame, near guess."""
    n = int(SNIPPET_SECONDS * capture.rate)
    piece = render.left_at(song_time, capture.rate, n)
    centre = int(guess * capture.rate)
    reach = int(0.015 * capture.rate)
    best = None
    for at in range(max(0, centre - reach), centre + reach):
        window = capture.samples[2 * at:2 * (at + n):2]
        if len(window) < n:
            break
        score = sum(a * b for a, b in zip(window, piece))
        if best is None or score > best[0]:
            best = (score, at)
    if best is None:
        raise AssertionError("no capture around %.2f s" % guess)
    return best[1] / capture.rate


def sound_end(capture, threshold):
    """The end of the last window louder than the threshold, in seconds."""
    envelope = capture.both(0, WINDOW, int(capture.seconds() / WINDOW))
    for i in range(len(envelope) - 1, -1, -1):
        if envelope[i] > threshold:
            return (i + 1) * WINDOW
    return 0.0


class Comparison:
    """The capture against the render: where the music starts and ends in the capture
    (seconds), its speed against the render's, the envelopes' correlation and the balance's
    (left against right) over the steady music, the gains at points of both fades and over
    the last 5 ms before silence, and the loudest sample after the end."""

    def __init__(self, capture_path, render_path):
        cap = Sound(capture_path)
        ren = Sound(render_path)
        self.capture_seconds = cap.seconds()
        steady_from = FADE_SECONDS + 1.2
        start, _ = coarse_start(cap, ren, steady_from, 5.0)
        loudest = max(ren.both(steady_from, WINDOW, 500))
        self.end = sound_end(cap, loudest * 0.01)
        early = steady_from
        first = fine_time(cap, ren, early, start + early)
        late = self.end - start - FADE_SECONDS - 1.0
        self.speed = 1.0
        if late > early + 3.0:
            last = fine_time(cap, ren, late, start + late)
            self.speed = (last - first) / (late - early)
        else:
            late = early
        self.start = first - early * self.speed
        self.song_seconds = late

        def mapped(side, song_from, seconds):
            count = int(seconds / WINDOW)
            at = self.start + song_from * self.speed
            if side is None:
                return cap.both(at, WINDOW * self.speed, count)
            return cap.envelope(side, at, WINDOW * self.speed, count)

        def reference(side, song_from, seconds):
            count = int(seconds / WINDOW)
            if side is None:
                return ren.both(song_from, WINDOW, count)
            return ren.envelope(side, song_from, WINDOW, count)

        steady = max(late + 1.0 - steady_from, 1.0)
        self.correlation = correlation(mapped(None, steady_from, steady),
                                       reference(None, steady_from, steady))
        left, right = mapped(0, steady_from, steady), mapped(1, steady_from, steady)
        ren_left, ren_right = reference(0, steady_from, steady), reference(1, steady_from, steady)
        self.balance = correlation([(l - r) / (l + r + 1e-9) for l, r in zip(left, right)],
                                   [(l - r) / (l + r + 1e-9) for l, r in zip(ren_left, ren_right)])

        def gain(song_from):
            heard = sum(mapped(None, song_from, 0.1))
            made = sum(reference(None, song_from, 0.1))
            return heard / made if made > 0 else 0.0

        level = sum(mapped(None, steady_from, steady)) / max(
            1e-9, sum(reference(None, steady_from, steady)))
        self.fade_in = [gain(t) / level for t in (0.0, 0.3, 0.6, 0.9, 1.2, 1.5)]
        fade_start = (self.end - FADE_SECONDS - self.start) / self.speed
        self.fade_out = [gain(fade_start + t) / level for t in (-0.5, 0.0, 0.3, 0.6, 0.9, 1.2)]
        last = cap.last_sound()
        heard = sum(cap.both(last - TAIL_SECONDS, TAIL_SECONDS, 1))
        made = sum(ren.both((last - TAIL_SECONDS - self.start) / self.speed,
                            TAIL_SECONDS / self.speed, 1))
        self.tail_gain = heard / made / level if made > 0 else 0.0
        self.silence_peak = cap.peak(self.end + 0.05, cap.seconds())
        self.after_seconds = cap.seconds() - self.end

    def report(self):
        return ("music from %.3f s to %.2f s of %.2f s; speed %.5f; envelope correlation %.4f; "
                "balance correlation %.3f; fade-in gains %s; fade-out gains %s; the last 5 ms' "
                "gain %.4f; peak after the end %d over %.2f s" % (
                    self.start, self.end, self.capture_seconds, self.speed, self.correlation,
                    self.balance, " ".join("%.2f" % g for g in self.fade_in),
                    " ".join("%.2f" % g for g in self.fade_out), self.tail_gain,
                    self.silence_peak,
                    self.after_seconds))
