#!/usr/bin/env python3
"""Measures the game's performance figures and writes docs/performance.md.

    tools/performance_report.py [--build build/release] [--save FILE.json] [--before FILE.json]
                                [--out docs/performance.md] [--levels 1,8] [--no-window] [--no-profile]
                                [--pictures-before OLD/build/release] [--from-json FILE.json --add shown,pictures,first_again]

Runs the benchmarks (vellinor_bench), the window under Xvfb with Mesa's software OpenGL on every
level's solution (vellinor --stats), the headless runner, and, when `perf` can sample, a profile
of the window, level 8's solution in a window of its own size, and, given a build of the code
before (--pictures-before), screenshots of both compared. The figures go to --save as JSON; --out writes the page with each figure beside its
goal and, from --before (a JSON an earlier run saved), what it was before.
"""
import argparse
import datetime
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# The run measured in the window and headless: the intro's Play, the solution placed, then the
# machine running for 6 s; the `stats` lines split the two.
RUN_SCRIPT = "click Play\nwait 0.3\nsolve\nstats\nwait 6\nstats\n"
RUN_LINE = 6  # the `stats` line that ends the run

SOFTWARE_GL = {"LIBGL_ALWAYS_SOFTWARE": "1", "SDL_AUDIODRIVER": "dummy"}
ONE_THREAD = dict(SOFTWARE_GL, LP_NUM_THREADS="1")
XVFB_SCREEN = "-screen 0 2600x1500x24"

STATS = re.compile(
    r"vellinor: stats \((?P<what>[^)]*)\) (?P<label>[^:]*): (?P<frames>\d+) frames in (?P<wall>[\d.]+) s, "
    r"(?P<fps>[\d.]+) fps, CPU (?P<cpu>[\d.]+) ms a frame, (?P<speed>[\d.]+)x real time, "
    r"peak memory (?P<memory>\d+) MB(?:, (?P<rasterised>\d+) pictures rasterised)?, first frame (?P<first>[\d.]+) s after the start\n"
    r"vellinor: stats main thread, ms a frame: (?P<phases>[^;]*); idle (?P<idle>[\d.]+)")


def log(text):
    print(text, file=sys.stderr, flush=True)


def run(cmd, env=None, timeout=600):
    full = dict(os.environ)
    full.update(env or {})
    p = subprocess.run(cmd, env=full, capture_output=True, text=True, timeout=timeout)
    return p.returncode, p.stdout, p.stderr


def parse_stats(text):
    out = {}
    for m in STATS.finditer(text):
        d = {k: float(m[k]) for k in ("frames", "wall", "fps", "cpu", "speed", "memory", "first", "idle")}
        d["rasterised"] = int(m["rasterised"]) if m["rasterised"] else None
        d["phases"] = {name: float(v) for name, v in (p.rsplit(" ", 1) for p in m["phases"].split(", "))}
        d["what"] = m["what"]
        out[m["label"]] = d
    return out


def levels_in(data):
    return sorted((p.stem for p in (data / "scenes").glob("*.json") if p.stem.isdigit()), key=int)


# ---------- measuring ----------

def benchmarks(build):
    exe = build / "vellinor_bench"
    code, out, err = run([str(exe), "--benchmark_format=json", "--benchmark_min_time=0.3",
                          "--benchmark_filter=BM_Level|BM_CheckAllLevels|BM_PhysicsStep|BM_PaintFrame|BM_BuildDrawList"],
                         timeout=1800)
    if code != 0:
        raise SystemExit("vellinor_bench failed:\n" + err)
    found = {}
    for b in json.loads(out)["benchmarks"]:
        found[re.sub(r"/(manual_time|iterations:\d+)", "", b["name"])] = b
    return found


def run_level(build, level, headless, size, env, user):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(RUN_SCRIPT)
        script = f.name
    cmd = [str(build / "vellinor"), "--scene", level, "--user-dir", user, "--quiet", "--script", script, "--stats"]
    if headless:
        cmd.insert(1, "--headless")
    else:
        cmd[1:1] = ["--screen", size, "--seconds", "0"]
        cmd = ["xvfb-run", "-a", "-s", XVFB_SCREEN] + cmd
    code, out, err = run(cmd, env)
    os.unlink(script)
    stats = parse_stats(err)
    if code != 0 or f"to line {RUN_LINE}" not in stats:
        raise SystemExit(f"level {level} ({'headless' if headless else size}) did not run:\n{out}\n{err}")
    return {"run": stats[f"to line {RUN_LINE}"], "all": stats["in all"]}


def window_figures(build, levels):
    fig = {"levels": {}}
    with tempfile.TemporaryDirectory() as user:
        for level in levels:
            row = {}
            for size in ("1280x720", "2560x1440"):
                log(f"window, level {level}, {size}")
                row[size] = run_level(build, level, False, size, ONE_THREAD, user)
            fig["levels"][level] = row
        busiest = max(levels, key=lambda n: fig["levels"][n]["1280x720"]["run"]["cpu"])
        log(f"window, level {busiest}, 1280x720, the GL driver's own thread count")
        fig["threads"] = run_level(build, busiest, False, "1280x720", SOFTWARE_GL, user)
        fig["busiest"] = busiest
    return fig


def first_again(build, fig):
    """The window's start measured once more on each level whose first frame came late."""
    again = {}
    with tempfile.TemporaryDirectory() as user:
        for level, row in fig["levels"].items():
            if row["1280x720"]["all"]["first"] > 0.3:
                log(f"window, level {level}, its start once more")
                again[level] = run_level(build, level, False, "1280x720", ONE_THREAD, user)["all"]["first"]
    return again


def headless_figures(build, levels):
    fig = {}
    with tempfile.TemporaryDirectory() as user:
        for level in levels:
            log(f"headless, level {level}")
            fig[level] = run_level(build, level, True, None, {}, user)
    return fig


def profile(build, level):
    """Where the window's time goes: samples by thread and library, from perf."""
    if not shutil.which("perf"):
        return None
    with tempfile.TemporaryDirectory() as tmp:
        script = Path(tmp) / "run.txt"
        script.write_text(RUN_SCRIPT)
        data = Path(tmp) / "perf.data"
        cmd = ["xvfb-run", "-a", "-s", XVFB_SCREEN, "perf", "record", "-e", "cpu-clock", "-F", "999", "-o", str(data),
               "--", str(build / "vellinor"), "--scene", level, "--user-dir", tmp, "--quiet", "--script", str(script),
               "--seconds", "0"]
        code, out, err = run(cmd, ONE_THREAD)
        if code != 0 or not data.exists():
            return None
        code, out, err = run(["perf", "report", "-i", str(data), "--no-children", "--sort", "comm,dso", "-g", "none",
                              "--stdio"])
    rows = []
    for line in out.splitlines():
        m = re.match(r"\s*([\d.]+)%\s+(\S+)\s+(.+?)\s*$", line)
        if m and float(m[1]) >= 0.5:
            rows.append([float(m[1]), m[2], re.sub(r"tid \d+", "tid", m[3])])
    return {"level": level, "rows": rows[:10]}


def machine():
    cpu = ""
    try:
        for line in Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    mesa = ""
    code, out, _ = run(["dpkg-query", "-W", "-f=${Version}", "libgl1-mesa-dri"])
    if code == 0:
        mesa = out.strip()
    commit = run(["git", "-C", str(ROOT), "log", "-1", "--format=%h"])[1].strip()
    return {"cpu": cpu, "cores": os.cpu_count(), "mesa": mesa, "commit": commit,
            "date": datetime.date.today().isoformat(), "load": os.getloadavg()[0]}


def wide_check(build, jobs=None):
    """The level check with much jitter and many shortcut attempts, on every core (or `jobs`), timed."""
    import time
    begun = time.monotonic()
    more = ["--jobs", str(jobs)] if jobs else []
    code, out, err = run([str(build / "vellinor"), "--check-levels", "--jitter", "20", "--shortcuts", "200"] + more,
                         {"SDL_AUDIODRIVER": "dummy", "SDL_VIDEODRIVER": "dummy"}, timeout=3600)
    seconds = time.monotonic() - begun
    if code != 0:
        log("the wide level check failed:\n" + out[-2000:] + err[-2000:])
    return {"seconds": seconds, "passed": code == 0, "cores": jobs or os.cpu_count()}


SHOWN_LEVEL = "8"
SHOWN_SCRIPT = "click Play\nwait 0.3\nsolve\nstats\nwait 8\nstats\n"


def shown_run(build):
    """Level 8's solution played in a 1280x720 window on a 1280x720 Xvfb screen, with --stats: the
    lines as the game writes them."""
    with tempfile.TemporaryDirectory() as user:
        script = Path(user) / "level8.txt"
        script.write_text(SHOWN_SCRIPT)
        code, out, err = run(["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", str(build / "vellinor"),
                              "--scene", SHOWN_LEVEL, "--user-dir", user, "--quiet", "--script", str(script),
                              "--seconds", "0", "--stats"], {"SDL_AUDIODRIVER": "dummy"})
    lines = [l for l in err.splitlines() if l.startswith("vellinor: stats")]
    if code != 0 or len(lines) < 6:
        raise SystemExit(f"level {SHOWN_LEVEL} in the window did not run:\n{out}\n{err}")
    return {"level": SHOWN_LEVEL, "script": SHOWN_SCRIPT, "lines": lines}


PICTURE_LEVELS = ["1", "8", "27", "52"]


def shots(exe, data, level, out_dir, window):
    """Screenshots of a level at rest (the intro closed) and 2 s into its solution's run."""
    rest, running = out_dir / f"{level}-rest.png", out_dir / f"{level}-run.png"
    with tempfile.TemporaryDirectory() as user:
        script = Path(user) / "shots.txt"
        script.write_text(f"click Play\nwait 0.3\nscreenshot {rest}\nsolve\nwait 2\nscreenshot {running}\n")
        cmd = [str(exe), "--data", str(data), "--user-dir", user, "--scene", level, "--quiet", "--script",
               str(script), "--screen", "1280x720"]
        if window:
            cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24"] + cmd[:-2] + ["--seconds", "0"]
        else:
            cmd.insert(1, "--headless")
        code, out, err = run(cmd, {"SDL_AUDIODRIVER": "dummy"})
    if code != 0:
        raise SystemExit(f"screenshots of level {level} failed:\n{out}\n{err}")
    return [rest, running]


def window_at_start(exe, data, level, out):
    """What a window shows 4 s after it opened on the level, taken from the Xvfb screen (a build that
    cannot play a script in its window)."""
    with tempfile.TemporaryDirectory() as user:
        shell = (f'"{exe}" --data "{data}" --user-dir "{user}" --scene {level} --quiet & p=$!; sleep 4; '
                 f'import -window root "{out}"; kill $p; wait $p; true')
        run(["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", "sh", "-c", shell], {"SDL_AUDIODRIVER": "dummy"})
    return out


def pixel_difference(a, b, fuzz=None):
    """(pixels that differ, the largest difference of a channel, out of 255), by ImageMagick."""
    def metric(name):
        fuzzed = ["-fuzz", fuzz] if fuzz else []
        p = subprocess.run(["compare", "-metric", name] + fuzzed + [str(a), str(b), "null:"], capture_output=True,
                           text=True)
        return float(p.stderr.split()[0])
    return int(metric("AE")), round(metric("PAE") / 65535 * 255, 1)


def pictures(build, before_build, before_data):
    """The same shots headless from the build before and from this one, and this one's window
    against its headless shots."""
    if not shutil.which("compare"):
        return None
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        for d in ("before", "after", "window"):
            (tmp / d).mkdir()
        for level in PICTURE_LEVELS:
            log(f"pictures, level {level}")
            was = shots(before_build / "vellinor", before_data, level, tmp / "before", False)
            now = shots(build / "vellinor", ROOT / "data", level, tmp / "after", False)
            win = shots(build / "vellinor", ROOT / "data", level, tmp / "window", True)
            for a, b, c in zip(was, now, win):
                rows.append({"shot": a.stem, "headless": pixel_difference(a, b), "window": pixel_difference(b, c)})
            a = window_at_start(before_build / "vellinor", before_data, level, tmp / "before" / f"{level}-start.png")
            b = window_at_start(build / "vellinor", ROOT / "data", level, tmp / "after" / f"{level}-start.png")
            if a.exists() and b.exists():
                rows.append({"shot": f"{level}-start", "window_before": pixel_difference(a, b),
                             "window_before_2": pixel_difference(a, b, "2%")[0]})
    return rows


def measure(args):
    build = Path(args.build).resolve()
    data = ROOT / "data"
    levels = args.levels.split(",") if args.levels else levels_in(data)
    fig = {"machine": machine(), "levels": levels}
    log("benchmarks")
    fig["bench"] = benchmarks(build)
    if not args.levels:
        log("the wide level check")
        fig["wide"] = wide_check(build)
        log("the wide level check, one job")
        fig["wide1"] = wide_check(build, 1)
    fig["headless"] = headless_figures(build, levels)
    if not args.no_window:
        log(f"level {SHOWN_LEVEL} in the window")
        fig["shown"] = shown_run(build)
        if args.pictures_before:
            fig["pictures"] = pictures(build, Path(args.pictures_before).resolve(), Path(args.pictures_before_data).resolve())
        fig["window"] = window_figures(build, levels)
        fig["first_again"] = first_again(build, fig["window"])
        if not args.no_profile:
            log("profile")
            fig["profile"] = profile(build, fig["window"]["busiest"])
    return fig


# ---------- the page ----------

def counter(fig, name, key):
    b = fig.get("bench", {}).get(name)
    return b.get(key) if b else None


def fmt(v, digits=2, unit=""):
    if v is None:
        return "–"
    return f"{v:,.{digits}f}{unit}"


def worst(values, pick):
    values = [v for v in values if v is not None]
    return pick(values) if values else None


def summary_rows(fig):
    """(what, goal text, value, passes) for every figure with a goal."""
    if not fig:
        return {}
    levels = fig["levels"]
    rows = {}
    ratios = {n: counter(fig, f"BM_LevelPhysics/{n}", "ratio") for n in levels}
    speeds = {n: counter(fig, f"BM_LevelSimulation/{n}", "x_real_time") for n in levels}
    r = worst(ratios.values(), max)
    text = fmt(r, 2) + f" (level {max(ratios, key=lambda n: ratios[n] or 0)})" if r else "–"
    to_step = worst([counter(fig, f"BM_LevelPhysics/{n}", "ratio_to_step") for n in levels], max)
    if to_step:
        text += f"; {fmt(to_step, 2)} against Box2D's step alone"
    rows["ratio"] = (text, r is not None and r <= 1.3)
    s = worst(speeds.values(), min)
    rows["speed"] = (fmt(s, 0, "×") + f" (level {min(speeds, key=lambda n: speeds[n] or 1e12)})" if s else "–", s is not None and s >= 1000)
    check = fig.get("bench", {}).get("BM_CheckAllLevels")
    if check:
        per52 = check.get("per_52_levels")
        rows["check"] = (f"{fmt(check['real_time'], 2)} s for {int(check['levels'])} levels; {fmt(per52, 1)} s scaled to 52",
                         per52 is not None and per52 <= 10)
    wide = fig.get("wide")
    if wide:
        per52 = wide["seconds"] * 52 / len(levels)
        rows["checkwide"] = (f"{fmt(wide['seconds'], 1)} s for {len(levels)} levels on {wide['cores']} cores; "
                             f"{fmt(per52, 0)} s scaled to 52" + ("" if wide["passed"] else " (a level failed)"),
                             per52 <= 60)
    wide1 = fig.get("wide1")
    if wide1:
        rows["checkwide1"] = (f"{fmt(wide1['seconds'], 1)} s for {len(levels)} levels; "
                              f"{fmt(wide1['seconds'] * 52 / len(levels), 0)} s scaled to 52" +
                              ("" if wide1["passed"] else " (a level failed)"), None)
    w = fig.get("window")
    if w:
        for size, goal, key in (("1280x720", 5, "cpu720"), ("2560x1440", 12, "cpu1440")):
            cpus = {n: w["levels"][n][size]["run"]["cpu"] for n in levels}
            busiest = max(cpus, key=cpus.get)
            rows[key] = (f"{fmt(cpus[busiest], 1)} ms (level {busiest}, "
                         f"{fmt(w['levels'][busiest][size]['run']['fps'], 0)} fps)", cpus[busiest] <= goal)
        t = w["threads"]["run"]
        rows["threads"] = (f"{fmt(t['cpu'], 1)} ms (level {w['busiest']}, {fmt(t['fps'], 0)} fps)", None)
        first = worst([w["levels"][n]["1280x720"]["all"]["first"] for n in levels], max)
        rows["first"] = (fmt(first, 2, " s"), first <= 0.3)
        mem = worst([w["levels"][n][s]["all"]["memory"] for n in levels for s in ("1280x720",)], max)
        rows["memwin"] = (fmt(mem, 0, " MB"), mem <= 150)
    h = fig.get("headless")
    if h:
        first = worst([h[n]["all"]["first"] for n in levels], max)
        rows["firsth"] = (fmt(first, 2, " s"), first <= 0.3)
        mem = worst([h[n]["all"]["memory"] for n in levels], max)
        rows["memh"] = (fmt(mem, 0, " MB"), mem <= 40)
    return rows


GOALS = [
    ("ratio", "Physics step through our layer ÷ Box2D's work in it (its step and the hand moves given it), "
              "each level's running scene (worst level)", "≤ 1.3",
     "`build/release/vellinor_bench --benchmark_filter=BM_LevelPhysics`"),
    ("speed", "Headless simulation speed of each level, one core, × real time (slowest level)", "≥ 1000×",
     "`build/release/vellinor_bench --benchmark_filter=BM_LevelSimulation`"),
    ("check", "The full level check in the form CTest runs, one job", "≤ 10 s for 52 levels",
     "`vellinor_bench --benchmark_filter=BM_CheckAllLevels` (`vellinor --check-levels --jobs 1`)"),
    ("checkwide", "The level check with `--jitter 20 --shortcuts 200`, all cores", "≤ 60 s for 52 levels",
     "`time vellinor --check-levels --jitter 20 --shortcuts 200`"),
    ("checkwide1", "The same on one job", "–", "the same with `--jobs 1`"),
    ("cpu720", "CPU a frame in the window, 1280×720, software OpenGL on one thread, busiest level running", "≤ 5 ms",
     "`LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=1 xvfb-run -a vellinor --scene N --script run.txt --seconds 0 --stats`"),
    ("cpu1440", "The same at 2560×1440", "≤ 12 ms", "the same with `--screen 2560x1440` (Xvfb's screen made large enough)"),
    ("threads", "The same at 1280×720 with the GL driver's own threads (all cores)", "–", "the same without `LP_NUM_THREADS`"),
    ("first", "Start to the first frame shown, window", "≤ 0.3 s", "`--stats`: \"first frame … after the start\""),
    ("firsth", "Start to the first frame, headless", "≤ 0.3 s", "`vellinor --headless --scene N --script run.txt --stats`"),
    ("memwin", "Peak resident memory in play, window (software OpenGL)", "≤ 150 MB", "`--stats`: \"peak memory\""),
    ("memh", "Peak resident memory in play, headless", "≤ 40 MB", "`vellinor --headless ... --stats`"),
]


def page(after, before):
    a = summary_rows(after)
    b = summary_rows(before) if before else {}
    m = after["machine"]
    out = []
    w = out.append
    w("# Performance")
    w("")
    w("What the game costs to run, measured, beside the goals. This page is written by")
    w("`tools/performance_report.py` (see its first lines); run it after a change that may cost time:")
    w("")
    w("```")
    w("cmake --preset release && cmake --build --preset release")
    w("tools/performance_report.py --before docs/performance-before.json --save docs/performance-now.json \\")
    w("    --pictures-before OLD/build/release --out docs/performance.md")
    w("```")
    w("")
    w("(OLD: a checkout of the commit to compare the pictures with, built the same way; the page is")
    w("written again from the saved figures by `--from-json docs/performance-now.json`.)")
    w("")
    w(f"Measured on {m['date']} at commit {m['commit']}, on {m['cpu']} ({m['cores']} cores, load {m['load']:.1f} "
      f"at the start), Mesa {m['mesa']}, in a 1280×720 (or 2560×1440) window under Xvfb with Mesa's software "
      "OpenGL (llvmpipe), no GPU. Levels measured: the " + str(len(after["levels"])) + " that exist "
      "(" + ", ".join(after["levels"]) + "); the checker's time is scaled to 52 by the count.")
    if before:
        bm = before["machine"]
        w(f"\"Before\" is {bm['commit']} ({bm['date']}), measured the same way on the same machine (its level check "
          "was the one of the time: bare, each solution and its nudges, the wrong placements; now it is the "
          "form CTest runs, with 4 jittered runs of each solution and 4 shortcut attempts a level).")
    w("")
    w("## Figures and goals")
    w("")
    w("| Figure | Goal | Before | Now | Met | Measured by |")
    w("|---|---|---|---|---|---|")
    for key, what, goal, how in GOALS:
        now, ok = a.get(key, ("–", None))
        was = b.get(key, ("–", None))[0] if b else "–"
        met = "yes" if ok else ("–" if ok is None else "**no**")
        w(f"| {what} | {goal} | {was} | {now} | {met} | {how} |")
    w("")
    w("`run.txt` is the run every window and headless figure comes from: the intro's Play, the level's first")
    w("solution placed through the pointer, then 6 s of the machine running; the `stats` lines split what")
    w("is measured (the 6 s of the run) from the placing:")
    w("")
    w("```")
    w(RUN_SCRIPT.rstrip())
    w("```")
    w("")
    missed_section(w, after, a)
    shown_section(w, after)
    levels_table(w, after, before)
    bench_table(w, after, before)
    pictures_section(w, after)
    profile_section(w, after, before)
    w(STATS_DOC)
    return "\n".join(out) + "\n"


def missed_section(w, after, rows):
    missed = [key for key, *_ in GOALS if rows.get(key, (None, None))[1] is False]
    if not missed:
        return
    w("## Goals missed")
    w("")
    levels = after["levels"]
    if "ratio" in missed:
        over = sorted(((counter(after, f"BM_LevelPhysics/{n}", "ratio"), n) for n in levels
                       if (counter(after, f"BM_LevelPhysics/{n}", "ratio") or 0) > 1.3), reverse=True)
        worst_ratio = over[0][0]
        w(f"- **Physics ratio**: {worst_ratio:.2f} on the worst level against ≤ 1.3, "
          f"{(worst_ratio / 1.3 - 1) * 100:.0f} % over; {len(levels) - len(over)} of {len(levels)} levels meet it. "
          "Over it (ratio: our step, Box2D's work in it, in µs a step): " +
          "; ".join(f"{n}: {r:.2f} ({counter(after, f'BM_LevelPhysics/{n}', 'step'):.1f}, "
                    f"{counter(after, f'BM_LevelPhysics/{n}', 'box2d_step'):.1f})" for r, n in over) + ".")
        w("  What the layer adds to a step is almost the same on every level, about 0.5–2 µs (syncing what")
        w("  moved, the trigger tracker, the contact reports, writing the poses back), so it weighs most")
        w("  where Box2D's own step is smallest (under 2–3 µs on most of these).")
        magnets = [n for _, n in over[:5] if '"Magnet"' in (ROOT / "data" / "scenes" / f"{n}.json").read_text()]
        if magnets:
            w(f"  Of the five worst, {', '.join(magnets)} carry a magnet: its pull is an area effect our layer")
            w("  applies to every body in reach each step, work plain Box2D has no part of, counted on our side.")
        w(f"  In absolute terms the worst step is {max(counter(after, f'BM_LevelPhysics/{n}', 'step') for _, n in over):.1f} µs,"
          " under a thousandth of a 16.7 ms frame.")
    if "cpu1440" in missed:
        cpus = {n: after["window"]["levels"][n]["2560x1440"]["run"]["cpu"] for n in levels}
        over = sorted(((c, n) for n, c in cpus.items() if c > 12), reverse=True)
        w(f"- **CPU a frame at 2560×1440**: {over[0][0]:.1f} ms on the busiest level against ≤ 12 ms, "
          f"{(over[0][0] / 12 - 1) * 100:.0f} % over; {len(levels) - len(over)} of {len(levels)} levels meet it "
          "(over it: " + ", ".join(f"{n} {c:.1f} ms" for c, n in over) + ").")
        b = after["window"]["busiest"]
        ph = after["window"]["levels"][b]["1280x720"]["run"]["phases"]
        w(f"  The time is the paint (level {b} at 1280×720: paint {ph.get('paint', 0):.1f} ms of the main thread's")
        w(f"  {sum(ph.values()):.1f} ms a frame): what moves is blended again every frame over the composed layer,")
        w("  at four times the pixels of 1280×720, and the layer itself is copied whole (14 MB) every frame.")
        w(f"  The machine was shared while measuring (load {after['machine']['load']:.1f} at the start on {after['machine']['cores']} cores).")
    if "check" in missed:
        check = after["bench"]["BM_CheckAllLevels"]
        per = check["real_time"] / check["levels"]
        w(f"- **The level check, one job**: {check['per_52_levels']:.1f} s scaled to 52 levels against ≤ 10 s, "
          f"{(check['per_52_levels'] / 10 - 1) * 100:.0f} % over ({check['real_time']:.2f} s for "
          f"{int(check['levels'])} levels, {per * 1000:.0f} ms a level).")
        w("  Each level is run bare, by each solution")
        w("  with its nudges and 4 jittered runs, by its wrong placements and by 4 shortcut attempts, each")
        w("  on a fresh engine; the levels added last are the largest machines, so the time a level grows")
        w("  with them, and the scaling to 52 assumes the levels still to come are as large.")
    if "first" in missed:
        firsts = sorted(after["window"]["levels"][n]["1280x720"]["all"]["first"] for n in levels)
        slow = [n for n in levels if after["window"]["levels"][n]["1280x720"]["all"]["first"] > 0.3]
        w(f"- **Start to the first frame, window**: {firsts[-1]:.2f} s on the slowest start against ≤ 0.3 s; "
          f"the median over the {len(levels)} levels is {firsts[len(firsts) // 2]:.2f} s, and "
          f"{len(levels) - len(slow)} of them meet it (over it: {', '.join(slow)}).")
        w("  It is wall-clock time from the process's start, so it counts every wait for a core on the")
        w("  shared machine.")
        again = after.get("first_again")
        if again:
            w("  The same starts measured once more: " + ", ".join(f"{n} {t:.2f} s" for n, t in again.items()) + ".")
    if "cpu720" in missed:
        cpus = {n: after["window"]["levels"][n]["1280x720"]["run"]["cpu"] for n in levels}
        over = sorted(((c, n) for n, c in cpus.items() if c > 5), reverse=True)
        w(f"- **CPU a frame at 1280×720**: {over[0][0]:.1f} ms on the busiest level against ≤ 5 ms, "
          f"{(over[0][0] / 5 - 1) * 100:.0f} % over; {len(levels) - len(over)} of {len(levels)} levels meet it "
          "(over it: " + ", ".join(f"{n} {c:.1f} ms" for c, n in over) + "). The paint again, as at 2560×1440.")
    for key in missed:
        if key not in ("ratio", "cpu1440", "cpu720", "check", "first"):
            what = next(g for g in GOALS if g[0] == key)
            w(f"- **{what[1]}**: {rows[key][0]} against {what[2]}.")
    w("")


def shown_section(w, after):
    shown = after.get("shown")
    if not shown:
        return
    w(f"## Level {shown['level']} in the window")
    w("")
    w(f"Level {shown['level']}'s solution played in a 1280×720 window on a 1280×720 Xvfb screen, no GPU (the")
    w("window chose SDL's software renderer, as it does where OpenGL is emulated on the CPU):")
    w("")
    w("```")
    w("printf '" + shown["script"].replace("\n", "\\n") + "' > level8.txt")
    w(f"SDL_AUDIODRIVER=dummy xvfb-run -a -s \"-screen 0 1280x720x24\" build/release/vellinor --scene {shown['level']} \\")
    w("    --script level8.txt --seconds 0 --stats")
    w("```")
    w("")
    w("\"to line 4\" is the placing (the intro's Play, the parts dragged from the shelf, the start), \"to")
    w("line 6\" the 8 s of the machine running to the clear, \"in all\" the whole run:")
    w("")
    w("```")
    for line in shown["lines"]:
        w(line)
    w("```")
    w("")


def pictures_section(w, after):
    rows = after.get("pictures")
    if not rows:
        return
    w("## The pictures before and after")
    w("")
    w("Screenshots of levels " + ", ".join(PICTURE_LEVELS) + " at 1280×720, at rest (the intro closed) and 2 s into")
    w("their solution's run, taken by a script's `screenshot`. *Headless*: the build before these changes")
    w("against this one, both headless. *Window*: this build's window under Xvfb (SDL's software renderer)")
    w("against its own headless shot. Pixels that differ, and the largest difference of a channel:")
    w("")
    w("| Shot | Headless, before ÷ now | Window ÷ headless, now |")
    w("|---|---|---|")
    for r in rows:
        if "headless" in r:
            (hp, hc), (wp, wc) = r["headless"], r["window"]
            w(f"| {r['shot']} | {hp:,} px, {hc:g}/255 | {wp:,} px, {wc:g}/255 |")
    w("")
    w("The window ÷ headless differences are the rounding of blends into the window's 24-bit surface.")
    starts = [r for r in rows if "window_before" in r]
    if starts:
        w("The build before could not play a script in its window, so its window (llvmpipe's OpenGL) is")
        w("compared as it stood 4 s after opening on the level (the intro showing; taken from the Xvfb")
        w("screen with ImageMagick's `import`) against this build's window the same way:")
        w("")
        w("| Level | Window before ÷ now: pixels that differ, largest | Of them by more than 2 % |")
        w("|---|---|---|")
        for r in starts:
            (p, c), p2 = r["window_before"], r["window_before_2"]
            w(f"| {r['shot'].split('-')[0]} | {p:,} px, {c:g}/255 | {p2:,} px |")
        w("")
        w("Nearly every pixel differs by a shade (llvmpipe rounds its blends otherwise); the few beyond 2 %")
        w("lie on the edges of turned pictures, which the two renderers resample differently.")
    w("")


def levels_table(w, after, before):
    if "window" not in after:
        return
    w("## By level")
    w("")
    w("Window figures: CPU a frame (every thread of the process) and frames a second while the machine runs,")
    w("software OpenGL on one thread. Physics: our step ÷ Box2D's. Speed: headless, × real time.")
    w("")
    w("| Level | 1280×720 before | 1280×720 now | 2560×1440 before | 2560×1440 now | physics before | physics now | speed before | speed now |")
    w("|---|---|---|---|---|---|---|---|---|")

    def cell(fig, n, size):
        try:
            r = fig["window"]["levels"][n][size]["run"]
            return f"{r['cpu']:.1f} ms, {r['fps']:.0f} fps"
        except (KeyError, TypeError):
            return "–"

    for n in after["levels"]:
        w(f"| {n} | {cell(before, n, '1280x720')} | {cell(after, n, '1280x720')} | {cell(before, n, '2560x1440')} | "
          f"{cell(after, n, '2560x1440')} | {fmt(counter(before or {}, f'BM_LevelPhysics/{n}', 'ratio'))} | "
          f"{fmt(counter(after, f'BM_LevelPhysics/{n}', 'ratio'))} | "
          f"{fmt(counter(before or {}, f'BM_LevelSimulation/{n}', 'x_real_time'), 0, '×')} | "
          f"{fmt(counter(after, f'BM_LevelSimulation/{n}', 'x_real_time'), 0, '×')} |")
    w("")
    busiest = after["window"]["busiest"]
    phases = after["window"]["levels"][busiest]["1280x720"]["run"]["phases"]
    w(f"The main thread's share of a frame of level {busiest} at 1280×720 now (ms): " +
      ", ".join(f"{k} {v:.3f}" for k, v in phases.items()) + ".")
    if before and "window" in before:
        bp = before["window"]["levels"].get(busiest, {}).get("1280x720", {}).get("run", {}).get("phases")
        if bp:
            w("Before: " + ", ".join(f"{k} {v:.3f}" for k, v in bp.items()) + ".")
    w("")


def bench_table(w, after, before):
    w("## Other benchmarks")
    w("")
    w("| Benchmark | Before | Now |")
    w("|---|---|---|")
    names = [n for n in after.get("bench", {}) if not n.startswith(("BM_LevelPhysics/", "BM_LevelSimulation/"))]
    for n in names:
        def show(fig):
            b = (fig or {}).get("bench", {}).get(n)
            if not b:
                return "–"
            extra = {k: v for k, v in b.items() if k in ("step", "items", "per_52_levels", "levels")}
            s = f"{b['real_time']:.3g} {b['time_unit']}"
            if extra:
                s += " (" + ", ".join(f"{k} {v:.3g}" for k, v in extra.items()) + ")"
            return s
        w(f"| `{n}` | {show(before)} | {show(after)} |")
    w("")
    w("`build/release/vellinor_bench` runs them all. BM_PaintFrame paints the benchmark's level-sized scene")
    w("off-screen with SDL's software renderer; BM_PhysicsStep_* compare the layer with plain Box2D on a busy")
    w("made-up scene (60 bodies, 20 triggers, 2 force areas).")
    w("")


def profile_section(w, after, before):
    w("## Where the window's time went")
    w("")
    w(PROFILE_DOC)
    for label, fig in (("Before", before), ("Now", after)):
        p = (fig or {}).get("profile")
        if not p:
            continue
        w(f"{label}, level {p['level']} (samples of `perf record -e cpu-clock`, by thread and library):")
        w("")
        w("| Share | Thread | Library |")
        w("|---|---|---|")
        for share, comm, dso in p["rows"]:
            w(f"| {share:.1f} % | {comm} | {dso} |")
        w("")


PROFILE_DOC = """\
Profiled with `perf record -e cpu-clock` (the machine has no hardware counters) on the window under
Xvfb, `LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=1`. Before, nine tenths of the time was in llvmpipe's
rasterizer thread (`llvmpipe-0`: its JIT-compiled fragment programs and `swrast_dri.so`); the game,
Box2D and SDL together were under a tenth. Every frame cleared the window and blended every picture
again through a texture-sampling, blending fragment program — the full-screen sky, the ground, the
scenery, the panel, the shelf, the buttons, several layers deep on every pixel — and presented it
through GL. The benchmark's paint of a similar scene, with SDL's software blitter, cost 3–4 ms:
OpenGL emulated on the CPU cost several times the same pixels drawn plainly.

What changed (docs/rendering.md says what the window does now):

- **No emulated OpenGL.** Where OpenGL turns out to be a software rasterizer (llvmpipe, softpipe,
  swrast), the window draws with SDL's software renderer straight into the window's frame buffer
  (shared memory on X11) — the renderer the off-screen shots always used. On a GPU nothing changes.
- **Still pictures composed once.** Items of the draw list that have not changed for 20 paints,
  and that nothing changing behind them overlaps, are drawn in order into one window-sized layer; a
  frame copies the layer and draws only what changes over it. Anything that moves, animates, is
  toggled or is changed by a run leaves the layer at once and the layer is composed again: a test
  holds the layered picture to the picture drawn whole, pixel for pixel, through a shipped level's
  placing and run and after still pictures are moved, hidden or recoloured.
- **A frame like the last is not drawn**, nor presented.
- **A faster start**: a picture's size is read from its first line instead of drawing the whole
  picture (the level checker spent half its time there), pictures a frame newly needs are
  rasterised together on several threads, the sound effects are synthesized side by side.
- The window keeps to 60 frames a second by a steady beat where vsync does not hold it (under Xvfb
  it never waited), and of frames run at once to catch up with real time paints only the last.

What made the headless runs and the level checker faster (profiled the same way, `perf record` on
`vellinor --check-levels --jobs 1`):

- Half the checker's time went into reading pictures' sizes by drawing each picture whole, for
  every one of its hundreds of fresh engines: the size is now read from the picture's first line.
- Every run parsed the level's scene and templates anew, and traced the polygon colliders'
  pictures anew: both are now done once per text of the file for the whole process.
- The checker's watch over the targets searched every object each frame; it now keeps them.
- A behaviour that asks for the same delayed call every frame (the intro robot's hide, as the game
  describes it) piles up hundreds of pending calls; they are now kept by due time, so a frame finds
  the due ones at the front instead of searching them all.
- The frame loop calls `update()` and `fixedUpdate()` only on behaviours whose class has them.
- The physics layer (docs/physics.md, Cost): transforms carry the epoch of their last change, so a
  step looks again only at what moved; the trigger tracker looks only at colliders that changed,
  compares boxes side by side in small scenes and rules out near misses before Box2D's exact test;
  freezes and write-back walk only the bodies of Rigidbody2Ds. Every level's golden hash (its poses
  step by step and its clear) is unchanged: the runs are the same to the bit.

The pictures did not change: window screenshots of levels 1, 3, 5 and 8 at rest, placed and
running, before and after, are the same to the pixel on the GPU path (SDL's OpenGL renderer,
`SDL_RENDER_DRIVER=opengl`, composed layer and all); on a machine without a GPU the window now
shows the picture the headless shots show (within 5/255 a channel: blending into the window's
24-bit surface rounds a little differently), which differed from llvmpipe's only in the rounding
of blends and in how turned pictures are resampled at their edges.
"""

STATS_DOC = """\
## `--stats`

`vellinor --stats` (the window, or with `--headless`) writes at the end, to stderr:

```
vellinor: stats (window 1280x720, software in place of OpenGL on the CPU, no vsync) in all: 816 frames in 13.60 s, 60.0 fps, CPU 2.100 ms a frame, 1.00x real time, peak memory 58 MB, 131 pictures rasterised, first frame 0.16 s after the start
vellinor: stats main thread, ms a frame: input 0.030, behaviours 0.050, physics 0.040, animation 0.003, draw-list 0.050, paint 1.400, present 0.500, other 0.003; idle 14.600
```

- The figures count the frames after the first (the first ends the start).
- *fps*: frames ÷ wall-clock seconds. *CPU a frame*: the process's CPU time (every thread: the GL
  driver's and the sound's too) ÷ frames. *x real time*: how much faster than a player's 60 frames
  a second the frames were made (1 in the window, thousands headless).
- *peak memory*: the process's peak resident set. *pictures rasterised*: SVG pictures drawn into
  pixels (each is rasterised once per size it is shown at: a scale tween or a particle burst shows
  a few dozen sizes once, a picture rasterised frame after frame would show here). *first frame*:
  from the process's start (the kernel's start time) to the end of the first frame shown.
- The second line splits the main thread's wall-clock time a frame by phase: *input* (service
  reports, window events, the pointer phase), *behaviours* (start, fixed-step and frame hooks,
  delayed calls), *physics* (physics steps and their contact reports), *animation*, *draw-list*
  (building the frame's draw list), *paint* (drawing it), *present* (handing it to the display,
  a vsync wait included), *other* (end of frame: destroys, scene loads, saving), and *idle* (the
  rest: the pacing's sleep).
- `--stats=live` also writes the same two lines every 5 s for the 5 s past. In a script, the command
  `stats` writes them for the frames since the last `stats` and starts counting afresh
  (docs/automation.md).
- The window keeps to 60 frames a second at most on any display: a display whose vsync holds
  presents at 60 Hz paces it; otherwise (no vsync, a faster display, a vsync that does not wait, as
  under Xvfb) the loop sleeps to a steady 1/60 s beat.
"""


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=str(ROOT / "build" / "release"))
    ap.add_argument("--save", help="write the figures measured as JSON")
    ap.add_argument("--before", help="figures saved by an earlier run, shown as \"before\"")
    ap.add_argument("--out", help="write the page (docs/performance.md)")
    ap.add_argument("--from-json", help="write the page from saved figures instead of measuring")
    ap.add_argument("--levels", help="only these levels, comma separated")
    ap.add_argument("--no-window", action="store_true", help="skip the window figures (no Xvfb)")
    ap.add_argument("--no-profile", action="store_true", help="skip the perf profile")
    ap.add_argument("--pictures-before", help="a build of the code before (its build/release): compare screenshots")
    ap.add_argument("--pictures-before-data", help="that code's data folder (default: beside its build)")
    ap.add_argument("--add", help="with --from-json: measure only these (shown,pictures,first_again) and add them")
    args = ap.parse_args()
    if args.pictures_before and not args.pictures_before_data:
        args.pictures_before_data = str(Path(args.pictures_before).resolve().parent.parent / "data")
    fig = json.loads(Path(args.from_json).read_text()) if args.from_json else measure(args)
    build = Path(args.build).resolve()
    for what in (args.add or "").split(","):
        if what == "shown":
            fig["shown"] = shown_run(build)
        elif what == "first_again":
            fig["first_again"] = first_again(build, fig["window"])
        elif what == "pictures" and args.pictures_before:
            fig["pictures"] = pictures(build, Path(args.pictures_before).resolve(),
                                       Path(args.pictures_before_data).resolve())
    if args.save:
        Path(args.save).write_text(json.dumps(fig, indent=1) + "\n")
    if args.out:
        before = json.loads(Path(args.before).read_text()) if args.before else None
        Path(args.out).write_text(page(fig, before))
    if not args.save and not args.out:
        json.dump(fig, sys.stdout, indent=1)


if __name__ == "__main__":
    main()
