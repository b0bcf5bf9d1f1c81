#!/usr/bin/env python3
"""Measures the game's rendered audio (the WAV files `vellinor --render-audio DIR` writes).

For every WAV under DIR/sounds and DIR/music it reports: length, sample peak (dBFS), DC offset,
RMS (dBFS), loudness on the K-weighted BS.1770 scale ("LUFS-ish": integrated and gated for tunes
and loops, the loudest 100 ms for one-shot effects; a mono file counts as played on both
speakers), a brightness figure (the spectral centroid estimated from the first difference), the
first and last sample (a one-shot must start and end at silence), and for loops the seam: the
jump in sample value and in slope from the last sample back to the first, next to the largest
such step in the 50 ms on either side of the seam. A seam no bigger than the steps around it is
not a click.

    python3 tools/measure_audio.py DIR [--data data] [--markdown] [--check] [--volume CLIP=V]...

--volume CLIP=V also reports the effect as the game plays it, at volume V (a one-shot's gain), next
to the tunes it plays over: the coin is played at 0.5, so --volume coin=0.5.

--check exits 1 when a file clips, starts or ends off silence, or has a seam step larger than the
signal around it. Standard library only.
"""
import argparse
import array
import json
import math
import os
import sys
import wave


def read_wav(path):
    with wave.open(path, "rb") as w:
        ch, width, rate, n = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        if width != 2:
            raise SystemExit(f"{path}: only 16-bit files are measured")
        data = array.array("h")
        data.frombytes(w.readframes(n))
    if sys.byteorder == "big":
        data.byteswap()
    chans = [[s / 32768.0 for s in data[c::ch]] for c in range(ch)]
    return chans, rate


def k_weighting(rate):
    # BS.1770's two stages, recomputed for the sample rate (as libebur128 does).
    f0, gain, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / rate)
    vh = 10 ** (gain / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = ((vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    a0 = 1 + k / q + k * k
    high = (1.0, -2.0, 1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    return shelf, high


def biquad(x, c):
    b0, b1, b2, a1, a2 = c
    z1 = z2 = 0.0
    out = [0.0] * len(x)
    for i, v in enumerate(x):
        y = b0 * v + z1
        z1 = b1 * v - a1 * y + z2
        z2 = b2 * v - a2 * y
        out[i] = y
    return out


def lufs(ms):
    return -0.691 + 10 * math.log10(ms) if ms > 1e-12 else -120.0


def db(x):
    return 20 * math.log10(x) if x > 1e-9 else -120.0


def measure(path, loop):
    chans, rate = read_wav(path)
    n = len(chans[0])
    shelf, high = k_weighting(rate)
    power = [0.0] * n
    weight = 2.0 if len(chans) == 1 else 1.0
    peak = dc = sq = 0.0
    diff_sq = 0.0
    for x in chans:
        peak = max(peak, max(abs(v) for v in x))
        mean = sum(x) / n
        if abs(mean) > abs(dc):
            dc = mean
        sq += sum(v * v for v in x)
        diff_sq += sum((x[i + 1] - x[i]) ** 2 for i in range(n - 1))
        kw = biquad(biquad(x, shelf), high)
        for i, v in enumerate(kw):
            power[i] += weight * v * v
    prefix = [0.0] * (n + 1)
    for i, p in enumerate(power):
        prefix[i + 1] = prefix[i] + p

    def window(start, length):
        end = min(n, start + length)
        return (prefix[end] - prefix[start]) / length

    short, hop = rate // 10, rate // 200
    short_max = max(window(s, short) for s in range(0, max(1, n - short + 1), hop))
    block = int(rate * 0.4)
    blocks = [window(s, block) for s in range(0, max(1, n - block + 1), block // 4)]
    gated = [b for b in blocks if lufs(b) > -70]
    integrated = -120.0
    if gated:
        rel = lufs(sum(gated) / len(gated)) - 10
        kept = [b for b in gated if lufs(b) > rel]
        if kept:
            integrated = lufs(sum(kept) / len(kept))
    # Centroid of a signal from its first difference: for a sine at f, E[d^2]/E[x^2] = (2 sin(pi f/fs))^2.
    ratio = diff_sq / sq if sq > 0 else 0
    brightness = rate / math.pi * math.asin(min(1.0, math.sqrt(ratio) / 2))

    r = {
        "seconds": n / rate, "channels": len(chans), "peak_db": db(peak), "dc": dc,
        "rms_db": db(math.sqrt(sq / (n * len(chans)))), "integrated": integrated,
        "short_max": lufs(short_max), "brightness_hz": brightness, "loop": loop,
        "edge": max(max(abs(x[0]), abs(x[-1])) for x in chans),
    }
    if loop:
        seam_jump = seam_slope = inner_jump = inner_slope = 0.0
        near = min(n // 4, rate // 20)
        around = list(range(1, near)) + list(range(n - near, n - 2))
        for x in chans:
            # Steps near the seam: |x[i+1]-x[i]| and the change of slope |x[i+1]-2x[i]+x[i-1]|.
            inner_jump = max(inner_jump, max(abs(x[i + 1] - x[i]) for i in around))
            inner_slope = max(inner_slope, max(abs(x[i + 1] - 2 * x[i] + x[i - 1]) for i in around))
            seam_jump = max(seam_jump, abs(x[0] - x[-1]))
            seam_slope = max(seam_slope, abs(x[0] - 2 * x[-1] + x[-2]), abs(x[1] - 2 * x[0] + x[-1]))
        r.update(seam_jump=seam_jump, seam_slope=seam_slope, inner_jump=inner_jump, inner_slope=inner_slope)
    return r


def loop_effects(data_dir):
    loops = set()
    sounds = os.path.join(data_dir, "sounds")
    if os.path.isdir(sounds):
        for f in os.listdir(sounds):
            if f.endswith(".json"):
                with open(os.path.join(sounds, f)) as fh:
                    if json.load(fh).get("loop"):
                        loops.add(f[:-5])
    return loops


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("dir")
    ap.add_argument("--data", default=os.path.join(os.path.dirname(__file__), "..", "data"))
    ap.add_argument("--markdown", action="store_true", help="print the tables for docs/audio.md")
    ap.add_argument("--check", action="store_true", help="exit 1 on clipping, edge clicks or seam clicks")
    ap.add_argument("--volume", action="append", default=[], metavar="CLIP=V",
                    help="also report CLIP as played at volume V, against the tunes")
    a = ap.parse_args()
    played = {}
    for v in a.volume:
        clip, _, gain = v.partition("=")
        try:
            played[clip] = float(gain)
        except ValueError:
            ap.error(f"--volume {v}: expected CLIP=VOLUME, like coin=0.5")
        if not 0 < played[clip] <= 1:
            ap.error(f"--volume {v}: the volume must be above 0 and at most 1")
    measured = {}
    loops = loop_effects(a.data)
    problems = []
    for group in ("sounds", "music"):
        folder = os.path.join(a.dir, group)
        if not os.path.isdir(folder):
            continue
        names = sorted(f[:-4] for f in os.listdir(folder) if f.endswith(".wav"))
        rows = []
        for name in names:
            is_loop = group == "music" or name in loops
            m = measure(os.path.join(folder, name + ".wav"), is_loop)
            rows.append((name, m))
            measured[(group, name)] = m
            if m["peak_db"] >= -0.1:
                problems.append(f"{group}/{name}: clips (peak {m['peak_db']:.2f} dBFS)")
            if not is_loop and m["edge"] > 0.002:
                problems.append(f"{group}/{name}: does not start or end at silence ({m['edge']:.4f})")
            if is_loop and (m["seam_jump"] > m["inner_jump"] or m["seam_slope"] > m["inner_slope"]):
                problems.append(f"{group}/{name}: the loop seam steps more than the signal around it")
        print_table(group, rows, a.markdown)
    tunes = [m["integrated"] for (g, _), m in measured.items() if g == "music"]
    peaks = [m["short_max"] for (g, _), m in measured.items() if g == "music"]
    for clip, gain in played.items():
        m = measured.get(("sounds", clip))
        if not m:
            problems.append(f"--volume {clip}: no sounds/{clip}.wav")
            continue
        own = m["integrated"] if m["loop"] else m["short_max"]
        as_played = own + db(gain)
        line = f"{clip} as played at volume {gain:g}: {as_played:.1f} LUFS-ish"
        if tunes:
            loudest = max(tunes)
            line += (f", {as_played - loudest:+.1f} dB against the loudest tune ({loudest:.1f} integrated;"
                     f" the tunes' loudest 100 ms reach {max(peaks):.1f})")
        print(("\n" if a.markdown else "") + line)
    for p in problems:
        print("PROBLEM:", p)
    if a.check and problems:
        sys.exit(1)


def print_table(group, rows, markdown):
    if not rows:
        return
    loud = [m["integrated"] if m["loop"] else m["short_max"] for _, m in rows]
    head = ["clip", "length s", "peak dBFS", "DC", "RMS dBFS", "loudness", "bright Hz", "edge", "seam jump / near",
            "seam slope / near"]
    lines = []
    for (name, m), l in zip(rows, loud):
        kind = "int" if m["loop"] else "100ms"
        seam = slope = "-"
        if m["loop"]:
            seam = f"{m['seam_jump']:.4f} / {m['inner_jump']:.4f}"
            slope = f"{m['seam_slope']:.4f} / {m['inner_slope']:.4f}"
        lines.append([name, f"{m['seconds']:.2f}", f"{m['peak_db']:.1f}", f"{m['dc']:+.5f}", f"{m['rms_db']:.1f}",
                      f"{l:.1f} ({kind})", f"{m['brightness_hz']:.0f}", f"{m['edge']:.4f}", seam, slope])
    spread = max(loud) - min(loud)
    if markdown:
        print(f"\n**{group}** (loudness spread {spread:.1f} dB)\n")
        print("| " + " | ".join(head) + " |")
        print("|" + "---|" * len(head))
        for l in lines:
            print("| " + " | ".join(l) + " |")
    else:
        print(f"\n{group}: loudness spread {spread:.1f} dB")
        widths = [max(len(h), *(len(l[i]) for l in lines)) for i, h in enumerate(head)]
        print("  ".join(h.ljust(w) for h, w in zip(head, widths)))
        for l in lines:
            print("  ".join(c.ljust(w) for c, w in zip(l, widths)))


if __name__ == "__main__":
    main()
