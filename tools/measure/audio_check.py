#!/usr/bin/env python3
"""Reads a recording of SDL's disk audio driver (16-bit stereo, 44.1 kHz, the format
the game's AudioDevice opens) and reports where the tune sounds and where the
game's effects start, against the key log the measuring script wrote.
  audio_check.py <recording.raw> <keys log> <game folder> <label>
Effects are found by normalised cross-correlation of the effect's opening against
the recording around each sound onset; music is judged by its level over time."""
import array
import math
import sys
import wave

RATE = 44100
HOP = 220  # 5 ms
EFFECTS = ["NLEVEL.WAV", "DROP.WAV", "DIAMOND.WAV", "CLAP.WAV"]
TEMPLATE = 1024  # 23 ms of each effect's opening
# Effects under the tune still correlate at 0.95 or more; the tune alone reaches 0.8.
MATCH = 0.85


def read_recording(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    if sys.byteorder != "little":
        samples.byteswap()
    n = len(samples) // 2
    return [(samples[2 * i] + samples[2 * i + 1]) * 0.5 for i in range(n)]


def read_effect(path):
    with wave.open(path) as w:
        data = array.array("h")
        data.frombytes(w.readframes(w.getnframes()))
        channels = w.getnchannels()
    mono = [sum(data[i:i + channels]) / channels for i in range(0, len(data), channels)]
    start = next((i for i, v in enumerate(mono) if abs(v) > 64), 0)
    return start, mono[start:start + TEMPLATE]


def db(x):
    return 20 * math.log10(x / 32768) if x > 0 else -120.0


def frame_levels(x, hop):
    return [math.sqrt(sum(v * v for v in x[i:i + hop]) / hop)
            for i in range(0, len(x) - hop + 1, hop)]


def onsets(levels):
    """Frames whose level is at least 6 dB over the 50 ms before and above -55 dBFS."""
    found = []
    for i in range(10, len(levels)):
        before = max(levels[i - 10:i - 1]) if i > 10 else levels[0]
        if db(levels[i]) > -55 and levels[i] > 2 * before + 1:
            if not found or i - found[-1] > 10:
                found.append(i)
    return found


def ncc_best(x, template, lo, hi):
    """Best normalised correlation of template against x at starts lo..hi (step 2,
    then refined)."""
    tn = math.sqrt(sum(v * v for v in template)) or 1.0
    m = len(template)

    def at(s):
        seg = x[s:s + m]
        if len(seg) < m:
            return -1.0
        en = math.sqrt(sum(v * v for v in seg)) or 1.0
        return sum(a * b for a, b in zip(seg, template)) / (tn * en)

    lo = max(0, lo)
    best = max(((at(s), s) for s in range(lo, hi, 4)), default=(-1.0, lo))
    s0 = best[1]
    return max(((at(s), s) for s in range(max(0, s0 - 3), s0 + 4)), default=best)


def main():
    raw, log_path, folder, label = sys.argv[1:5]
    x = read_recording(raw)
    events = []
    with open(log_path) as f:
        for line in f:
            name, t = line.split()
            events.append((name, float(t)))
    start = next(t for n, t in events if n == "start")
    quit_t = next(t for n, t in events if n == "quit")
    downs = [t for n, t in events if n == "down"]
    length = len(x) / RATE
    print(f"== {label}: {length:.2f} s recorded, {quit_t:.2f} s from launch to quit "
          "(times below: seconds in the recording; keys: seconds from launch)")

    levels = frame_levels(x, HOP)
    templates = {name: read_effect(f"{folder}/{name}") for name in EFFECTS}
    matches = []
    for frame in onsets(levels):
        centre = frame * HOP
        best = None
        for name, (lead, tpl) in templates.items():
            # The effect's first loud sample lands lead samples after it starts.
            score, s = ncc_best(x, tpl, centre - 1400, centre + 600)
            if best is None or score > best[0]:
                best = (score, s - lead, name)
        if best[0] >= MATCH:
            t = best[1] / RATE
            if not matches or t - matches[-1][0] > 0.02 or matches[-1][1] != best[2]:
                matches.append((t, best[2], best[0]))

    # The recording starts when the audio device opens, a little after launch: the
    # start fanfare (or else the first key) ties the two clocks together.
    fanfare = [m for m in matches if m[1] == "NLEVEL.WAV" and m[2] >= 0.9]
    offset = fanfare[0][0] - start if fanfare else None
    print(f"  start key at {start:.3f} s; NLEVEL.WAV found at "
          + (f"{fanfare[0][0]:.3f} s (corr {fanfare[0][2]:.2f}); launch-to-recording "
             f"offset taken as {offset:+.3f} s" if fanfare else "- (none found)"))
    for t, name, score in matches:
        print(f"  effect {name:<11} at {t:7.3f} s  corr {score:.2f}")
    if offset is not None and downs:
        drops = [m[0] for m in matches if m[1] == "DROP.WAV"]
        print("  hard drops (Down key -> first DROP.WAV within 1 s):")
        for k in downs:
            expect = k + offset
            hit = next((d for d in drops if expect - 0.05 <= d <= expect + 1.0), None)
            print(f"    key {k:7.3f} s -> expected >= {expect:7.3f} s, found "
                  + (f"{hit:7.3f} s ({1000 * (hit - expect):+.0f} ms)" if hit is not None
                     else "none"))

    # Music: level per 250 ms block from the start key to the end.
    block = RATE // 4
    first = int(((start + (offset or 0)) + 0.25) * RATE)
    pre = x[:max(0, first - RATE // 2)]
    blocks = frame_levels(x[first:], block)
    loud = [b for b in blocks if db(b) > -50]
    print(f"  before the start: {db(max(frame_levels(pre, block) or [0])):.1f} dBFS peak block")
    if blocks:
        print(f"  after the start: {len(loud)}/{len(blocks)} quarter-seconds above -50 dBFS, "
              f"median {db(sorted(blocks)[len(blocks) // 2]):.1f} dBFS, "
              f"quietest {db(min(blocks)):.1f} dBFS")
    audible = next((i for i, v in enumerate(levels)
                    if i * HOP >= first - RATE // 4 and db(v) > -50), None)
    if audible is not None:
        print(f"  first sound after the start key: {audible * HOP / RATE:.3f} s")


if __name__ == "__main__":
    main()
