#!/usr/bin/env python3
"""Measures the game's performance figures and writes docs/performance.md.

    tools/performance_report.py [--build build/release] [--save FILE.json] [--before FILE.json]
                                [--out docs/performance.md] [--levels 1,8] [--no-window] [--no-profile]

Runs the benchmarks (vellinor_bench), the window under Xvfb with Mesa's software OpenGL on every
level's solution (vellinor --stats), the headless runner, and, when `perf` can sample, a profile
of the window. The figures go to --save as JSON; --out writes the page with each figure beside its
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


def wide_check(build):
    """The level check with much jitter and many shortcut attempts, on every core, timed."""
    import time
    begun = time.monotonic()
    code, out, err = run([str(build / "vellinor"), "--check-levels", "--jitter", "20", "--shortcuts", "200"],
                         {"SDL_AUDIODRIVER": "dummy", "SDL_VIDEODRIVER": "dummy"}, timeout=3600)
    seconds = time.monotonic() - begun
    if code != 0:
        log("the wide level check failed:\n" + out[-2000:] + err[-2000:])
    return {"seconds": seconds, "passed": code == 0, "cores": os.cpu_count()}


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
    fig["headless"] = headless_figures(build, levels)
    if not args.no_window:
        fig["window"] = window_figures(build, levels)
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
    w("tools/performance_report.py --before docs/performance-before.json --save /tmp/now.json --out docs/performance.md")
    w("```")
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
    levels_table(w, after, before)
    bench_table(w, after, before)
    profile_section(w, after, before)
    w(STATS_DOC)
    return "\n".join(out) + "\n"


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
    args = ap.parse_args()
    fig = json.loads(Path(args.from_json).read_text()) if args.from_json else measure(args)
    if args.save:
        Path(args.save).write_text(json.dumps(fig, indent=1) + "\n")
    if args.out:
        before = json.loads(Path(args.before).read_text()) if args.before else None
        Path(args.out).write_text(page(fig, before))
    if not args.save and not args.out:
        json.dump(fig, sys.stdout, indent=1)


if __name__ == "__main__":
    main()
