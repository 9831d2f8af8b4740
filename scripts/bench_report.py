"""Runs the benchmarks of build/bench and writes docs/performance.md (see scripts/bench)."""
import datetime
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "bench")
GAME = os.path.join(BUILD, "app", "hooprush")
REFERENCE = os.path.join(BUILD, "bench", "startup", "first_frame_reference")
OUT = os.path.join(BUILD, "results")
DOC = os.path.join(ROOT, "docs", "performance.md")
SHOTS = os.path.join(ROOT, "docs", "performance")
QUICK = os.environ.get("HR_BENCH_QUICK") == "1"
ROUNDS = 5 if QUICK else 15
# No benchmark may hold the whole run up: one that takes longer is stopped and named.
BENCH_LIMIT = 600
timed_out = []


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def run_timed(cmd, env=None, timeout=None):
    """Wall seconds, peak resident KiB and wait status of one process (start to exit)."""
    start = time.perf_counter()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    timer = threading.Timer(timeout, p.send_signal, [signal.SIGTERM]) if timeout else None
    if timer:
        timer.start()
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    if timer:
        timer.cancel()
    p.returncode = status  # reaped here, not by Popen
    return wall, usage.ru_maxrss, status


def span(values, scale=1.0, fmt="{:.0f}"):
    lo, med, hi = min(values) * scale, statistics.median(values) * scale, max(values) * scale
    return fmt.format(med) + " (" + fmt.format(lo) + "–" + fmt.format(hi) + ")"


def run_benchmarks():
    results = {}
    timed_out.clear()
    os.makedirs(OUT, exist_ok=True)
    os.makedirs(SHOTS, exist_ok=True)
    bench_dir = os.path.join(BUILD, "bench")
    for suite in sorted(os.listdir(bench_dir)):
        folder = os.path.join(bench_dir, suite)
        if not os.path.isdir(folder) or suite == "startup":
            continue
        for name in sorted(os.listdir(folder)):
            exe = os.path.join(folder, name)
            if not (os.path.isfile(exe) and os.access(exe, os.X_OK)):
                continue
            out = os.path.join(OUT, name + ".json")
            env = dict(os.environ, SDL_VIDEODRIVER="offscreen", HR_BENCH_SCREENSHOT=SHOTS)
            print("scripts/bench: running", name, flush=True)
            try:
                subprocess.run([exe, "--benchmark_format=json", "--benchmark_out=" + out,
                                "--benchmark_out_format=json"], env=env,
                               stdout=subprocess.DEVNULL, check=False, timeout=BENCH_LIMIT)
            except subprocess.TimeoutExpired:
                print("scripts/bench:", name, "took over", BENCH_LIMIT, "s; left out", flush=True)
                timed_out.append(name)
            try:
                with open(out) as f:
                    results[name] = json.load(f)["benchmarks"]
            except (OSError, ValueError, KeyError):
                results[name] = []
    return results


def find(results, suite, pattern):
    for b in results.get(suite, []):
        if re.fullmatch(pattern, b["name"]):
            return b
    return {}


def first_frame(cmd, env, limit=30):
    """Seconds from just before spawning `cmd` to its "first-frame" line (None: it never
    came); the process is then left to end (its teardown is not timed) and reaped."""
    start = time.perf_counter()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    timer = threading.Timer(limit, p.kill)
    timer.start()
    seen = None
    for line in p.stdout:
        if line.strip() == b"first-frame":
            seen = time.perf_counter() - start
            break
    p.stdout.close()
    p.wait()
    timer.cancel()
    return seen


class Xvfb:
    """One virtual X server for a whole series of runs (its own start-up is not timed)."""

    def __init__(self):
        self.server = None
        self.display = None
        if not shutil.which("Xvfb"):
            return
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1080x1920x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if number.isdigit():
            self.display = ":" + number
        else:
            self.close()

    def close(self):
        if self.server:
            self.server.terminate()
            self.server.wait()
            self.server = None


def startup(driver):
    """Alternating runs of the reference and the game up to their first presented frame,
    the game three ways: with its data folder kept from the run before (the pictures it
    keeps on disk are read back: every start but the first), with a fresh folder (a first
    start after installing: the pictures the build baked beside the binary are read), and
    with a fresh folder and nothing baked (a lone copy of the binary, which paints every
    picture). Returns the lists (reference, kept, installed, bare) or None."""
    data = tempfile.mkdtemp(prefix="hr-bench-")
    env = dict(os.environ)
    server = None
    if driver == "x11":
        server = Xvfb()
        if not server.display:
            shutil.rmtree(data, ignore_errors=True)
            return None
        env["SDL_VIDEODRIVER"] = "x11"
        env["DISPLAY"] = server.display
        env.pop("WAYLAND_DISPLAY", None)
    else:
        env["SDL_VIDEODRIVER"] = "offscreen"
    # The same binary alone in a folder (a hard link keeps its build id): no baked pictures.
    lone = os.path.join(data, "lone")
    os.makedirs(lone)
    bare_game = os.path.join(lone, "hooprush")
    try:
        os.link(GAME, bare_game)
    except OSError:
        shutil.copy2(GAME, bare_game)
    kept_dir = os.path.join(data, "kept")
    ref, kept, installed, bare = [], [], [], []

    def game_cmd(game, folder):
        return [game, "--scene", "StartScene", "--frames", "1", "--no-vsync", "--ads", "off",
                "--announce-first-frame", "--data-dir", folder]

    try:
        first_frame(game_cmd(GAME, kept_dir), env)  # fills the page cache, and the kept pictures
        first_frame(game_cmd(bare_game, os.path.join(data, "warm-up")), env)
        for i in range(ROUNDS):
            r = first_frame([REFERENCE], env)
            k = first_frame(game_cmd(GAME, kept_dir), env)
            n = first_frame(game_cmd(GAME, os.path.join(data, f"installed-{i}")), env)
            b = first_frame(game_cmd(bare_game, os.path.join(data, f"bare-{i}")), env)
            if None not in (r, k, n, b):
                ref.append(r)
                kept.append(k)
                installed.append(n)
                bare.append(b)
    finally:
        if server:
            server.close()
        shutil.rmtree(data, ignore_errors=True)
    return (ref, kept, installed, bare) if ref else None


def baked_pictures():
    """The files the build baked beside the game, and their bytes."""
    folder = os.path.join(os.path.dirname(GAME), "pictures")
    try:
        files = [os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".pixels")]
    except OSError:
        return 0, 0
    return len(files), sum(os.path.getsize(f) for f in files)


def startup_section(offscreen, xvfb, headless):
    lines = ["## Start-up", "",
             "From just before the process is spawned to its first presented frame (drawn "
             "and finished on the GPU, then announced on a pipe the driver timestamps): the "
             "game's first start-menu frame (`--scene StartScene --frames 1 "
             "--announce-first-frame`) beside `bench/startup/first_frame_reference` (a "
             "minimal SDL2 + GL program: the same 540 × 960 window and GL 3.3 context, one "
             f"clear, one present), alternated, {ROUNDS} rounds each. Teardown is not timed. "
             "A first start after installing reads the pictures the build painted "
             "(`hooprush pictures`, installed beside the assets); the last row of each display "
             "is the same binary alone, with nothing baked, painting them.",
             "", "| display | start | reference | game | game ÷ reference | target |",
             "|---|---|---|---|---|---|"]
    for label, runs in (("offscreen (EGL)", offscreen), ("Xvfb (X11)", xvfb)):
        if not runs:
            lines.append(f"| {label} | – | – | – | not measured (no Xvfb, or no first frame) "
                         "| ≤ 2 |")
            continue
        ref, kept, installed, bare = runs
        for kind, game, target in (("pictures kept from the last run", kept, "≤ 2"),
                                   ("first after installing", installed, "≤ 2"),
                                   ("first, nothing baked (painted)", bare, "–")):
            ratio = [g / statistics.median(ref) for g in game]
            lines.append(f"| {label} | {kind} | {span(ref, 1000)} ms | {span(game, 1000)} ms | "
                         f"{span(ratio, 1, '{:.2f}')} | {target} |")
    count, size = baked_pictures()
    lines += ["", f"Baked pictures: {count} files, {size / 2**20:.1f} MiB.", ""]
    if headless is not None:
        lines += [f"Headless `--headless --frames 1` (no window, no sound): "
                  f"{span(headless, 1000)} ms (target ≤ 40 ms).", ""]
    if xvfb:
        lines += ["Under Xvfb one server serves the whole series; its own start is not timed.",
                  ""]
    return lines


def startup_only():
    """`scripts/bench_report.py startup`: only the start-up figures, printed and written
    into the section of the existing docs/performance.md."""
    load_before = load()
    started = datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M UTC")
    offscreen = startup("offscreen")
    xvfb = startup("x11")
    headless = headless_frame()
    section = startup_section(offscreen, xvfb, headless)
    section.insert(2, f"This section: run {started} on {os.cpu_count()} cores, load average "
                      f"{load_before} before, {load()} after (`scripts/bench_report.py startup`).")
    section.insert(3, "")
    print("\n".join(section))
    if os.path.exists(DOC):
        with open(DOC) as f:
            text = f.read()
        with open(DOC, "w") as f:
            f.write(replace_section(text, "## Start-up", section, "## Frames"))


def headless_frame():
    data = tempfile.mkdtemp(prefix="hr-bench-")
    times = [run_timed([GAME, "--headless", "--frames", "1", "--data-dir", data])[0]
             for _ in range(ROUNDS)]
    shutil.rmtree(data, ignore_errors=True)
    return times


TRIP = """wait 1
tap-object BallsButton
wait 2
key back
wait 1.5
tap-object PlayButton
wait 46
tap-object ReliveClose
wait 3
tap-object OverMenu
wait 3
"""


def sound_env(sound):
    """A sound device that plays nothing (SDL's dummy output, which the game's own mixer
    feeds in real time, and OpenAL's null one where SDL gives none), or none at all: driver
    lists that name no driver leave the game without a device (it runs silent)."""
    if sound:
        return {"SDL_AUDIODRIVER": "dummy", "ALSOFT_DRIVERS": "null"}
    return {"SDL_AUDIODRIVER": "none", "ALSOFT_DRIVERS": "none"}


def memory_trip(driver, sound=True):
    """Peak resident memory of a windowed run with a (silent) sound device, or with none,
    and that of the minimal SDL2 + GL program in the same window."""
    data = tempfile.mkdtemp(prefix="hr-bench-")
    script = os.path.join(data, "trip.txt")
    with open(script, "w") as f:
        f.write(TRIP)
    env = dict(os.environ, **sound_env(sound))
    server = None
    if driver == "x11":
        server = Xvfb()
        if not server.display:
            return None
        env.update(SDL_VIDEODRIVER="x11", DISPLAY=server.display)
        env.pop("WAYLAND_DISPLAY", None)
    else:
        env["SDL_VIDEODRIVER"] = "offscreen"
    try:
        wall, rss, _ = run_timed([GAME, "--input", script, "--no-vsync", "--ads", "off",
                                  "--data-dir", data], env, timeout=62)
        _, ref_rss, _ = run_timed([REFERENCE], env, timeout=30)
    finally:
        if server:
            server.close()
        shutil.rmtree(data, ignore_errors=True)
    return wall, rss, ref_rss


FIRST_SECONDS_SCRIPT = """wait 1.5
tap-object PlayButton
wait 13
"""
FIRST_SECONDS = 10.0
FRAME_BUCKETS = (4, 8, 12, 16, 20, 33, 50, 100)  # upper bounds, ms


def read_frame_times(path):
    """(start_ms, work_ms, scene) of each line written by --frame-times."""
    rows = []
    try:
        with open(path) as f:
            for line in f:
                if line.startswith("#"):
                    continue
                parts = line.split()
                if len(parts) == 5:
                    rows.append((float(parts[1]), float(parts[2]), parts[4]))
    except OSError:
        pass
    return rows


def first_seconds_of_game(rows, seconds=FIRST_SECONDS):
    """Work times of the frames from the play button's press (the last start-menu frame,
    which builds the game scene) through the next `seconds` of the game scene."""
    first = next((i for i, r in enumerate(rows) if r[2] == "GameScene"), None)
    if first is None:
        return [], 0.0
    begin = max(first - 1, 0)
    t0 = rows[begin][0]
    picked = [r[1] for r in rows[begin:] if r[0] - t0 < seconds * 1000]
    covered = (rows[-1][0] - t0) / 1000 if rows else 0.0
    return picked, min(covered, seconds)


def frame_histogram(work):
    counts = [0] * (len(FRAME_BUCKETS) + 1)
    for w in work:
        i = next((k for k, top in enumerate(FRAME_BUCKETS) if w <= top), len(FRAME_BUCKETS))
        counts[i] += 1
    return counts


def percentile(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, max(0, int(round(p * (len(v) - 1)))))] if v else 0.0


def first_seconds_frames(sound):
    """A windowed game under Xvfb: start menu, the play button by --input, then the first
    seconds of the game, recorded by --frame-times. `sound`: a device that mixes and plays
    nothing, or none at all (the game runs silent)."""
    if not shutil.which("xvfb-run"):
        return None
    data = tempfile.mkdtemp(prefix="hr-bench-")
    script = os.path.join(data, "play.txt")
    with open(script, "w") as f:
        f.write(FIRST_SECONDS_SCRIPT)
    times = os.path.join(data, "frames.txt")
    env = dict(os.environ, SDL_VIDEODRIVER="x11", **sound_env(sound))
    # SDL turns SIGTERM into a quit, so the recorder still writes its lines.
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1080x1920x24", "timeout", "-s", "TERM", "17",
           GAME, "--input", script, "--ads", "off", "--data-dir", data, "--frame-times", times]
    subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=False, timeout=60)
    work, covered = first_seconds_of_game(read_frame_times(times))
    shutil.rmtree(data, ignore_errors=True)
    return work, covered


def first_seconds_section(cases):
    labels = [f"≤ {FRAME_BUCKETS[0]}"] + [f"{a}–{b}" for a, b in zip(FRAME_BUCKETS, FRAME_BUCKETS[1:])]
    labels.append(f"> {FRAME_BUCKETS[-1]}")
    lines = ["## The first seconds of a game", "",
             "The game in a 540 × 960 window under Xvfb (llvmpipe), paced at 60 Hz: the start "
             "menu, its play button pressed by `--input` (`tap-object PlayButton` 1.5 s after "
             f"start), then the first {FIRST_SECONDS:.0f} s of the game, recorded by "
             "`--frame-times`. A frame's time is its work: the engine frame and the present "
             "(the wait for the next 60 Hz tick not counted); the frame of the press, which "
             "builds the game scene, is the first counted. Target: none over 16 ms. llvmpipe "
             "draws on the machine's cores, which the other builds share, so a loaded minute "
             "moves every frame.", "",
             "| sound | frames | " + " | ".join(labels) + " ms | p99 | max | over 16 ms |",
             "|---|---|" + "---|" * (len(labels) + 3)]
    for label, result in cases:
        if result is None:
            lines.append(f"| {label} | not measured (no xvfb-run) |")
            continue
        work, covered = result
        if not work:
            lines.append(f"| {label} | no game frames recorded |")
            continue
        counts = frame_histogram(work)
        over = sum(1 for w in work if w > 16)
        note = "" if covered >= FIRST_SECONDS - 0.05 else f" (only {covered:.1f} s recorded)"
        lines.append(f"| {label} | {len(work)}{note} | " + " | ".join(str(c) for c in counts) +
                     f" | {percentile(work, 0.99):.1f} ms | {max(work):.1f} ms | {over} |")
    lines.append("")
    return lines


def window_path_lines(results):
    """Steady-frame allocations of the app's own windowed loop, scene by scene."""
    rows = [b for b in results.get("bench_window_path", []) if "allocs/frame" in b]
    if not rows:
        return []
    lines = ["", "Heap allocations per steady frame on the window path (`bench_window_path`: "
             "the app's windowed loop with the frame-time recorder, offscreen, the sandbox ad "
             "network running, 240 frames after each scene settled; target 0):", "",
             "| scene | allocations per frame | in 240 frames |", "|---|---|---|"]
    for b in rows:
        scene = b.get("label", b["name"]).split(" ")[0]
        lines.append(f"| {scene} | {b['allocs/frame']:.3f} | {b.get('allocs', 0):.0f} |")
    return lines


def counter(b, key, fmt="{:.1f}"):
    return fmt.format(b[key]) if key in b else "–"


PHASES = [("update_ms", "update"), ("draw_cpu_ms", "renderer's work"),
          ("draw_wait_ms", "renderer waiting"), ("finish_ms", "finish and present")]


def phase_lines(by_name):
    """Where each game scene's frame goes on the main thread, beside the reference frames
    drawn in between (means per frame, so the phases add up)."""
    def figure(values):
        return span(values, 1, "{:.2f}") if len(values) > 1 else "{:.2f}".format(values[0])
    lines = []
    for name, bs in by_name.items():
        m = re.match(r"BM_(GameScene\w+)/msaa:(-?\d+)", name)
        if not m:
            continue
        for label, prefix in ((m.group(1), ""), ("reference, in between", "ref_")):
            keys = [prefix + key for key, _ in PHASES]
            measured = [b for b in bs if all(k in b for k in keys)]
            if not measured:
                continue
            if not lines:
                lines = ["", "Where the frame goes on the main thread, in ms per frame (means, so "
                         "the phases add up to the mean frame): the update (game logic and "
                         "physics), the renderer's own work on the thread and its waits for the "
                         "rasterizer's threads (until the frame's end), then glFinish and the "
                         "present. Each game scene beside the reference frames drawn between its "
                         "own.", "",
                         "| scene | msaa | " + " | ".join(label for _, label in PHASES) +
                         " | sum |", "|---|---|" + "---|" * (len(PHASES) + 1)]
            cells = [figure([b[k] for b in measured]) for k in keys]
            total = figure([sum(b[k] for k in keys) for b in measured])
            lines.append(f"| {label} | {int(measured[-1].get('msaa', 0))} | " +
                         " | ".join(cells) + f" | {total} |")
    return lines


def render_section(runs, results):
    """The llvmpipe table: one or more runs of bench_render (figures as ranges over them),
    the window path's allocations, the pictures."""
    lines = ["## Rendering on the software rasterizer", "",
             "`bench_render`, 540 × 960 offscreen on Mesa llvmpipe (its threads share the "
             "loaded machine). msaa:-1 is the renderer's own choice (no multisampling on a "
             "software rasterizer, 4× on a graphics card), msaa:4 forces 4×; the reference "
             "scene is drawn with the same setting. Each game scene is measured beside the "
             "reference: one context draws both, alternating blocks of 20 frames, and ÷ reference "
             "is the game's median over the reference's median of the frames in between (the "
             "reference row is the reference alone). Shaded per pixel: fragments that passed "
             "the depth test in one frame, per pixel of the picture (the overdraw a software "
             "rasterizer pays for; it does not move with the load)."
             + (f" Figures over {len(runs)} runs: median (lowest–highest)." if len(runs) > 1
                else ""), "",
             "| scene | msaa | median | p99 | draw calls | triangles | shaded per pixel | "
             "reference between | ÷ reference |", "|---|---|---|---|---|---|---|---|---|"]
    by_name = {}
    for run in runs:
        for b in run:
            by_name.setdefault(b["name"], []).append(b)
    for name, bs in by_name.items():
        m = re.match(r"BM_(\w+)/msaa:(-?\d+)", name)
        if not m:
            continue

        def fig(key, fmt):
            values = [b[key] for b in bs if key in b]
            if not values:
                return "–"
            return span(values, 1, fmt) if len(values) > 1 else fmt.format(values[0])
        b = bs[-1]
        lines.append(f"| {m.group(1)} | {int(b.get('msaa', 0))} | {fig('median_ms', '{:.1f}')} ms | "
                     f"{fig('p99_ms', '{:.1f}')} ms | {b.get('draw_calls', 0):.0f} | "
                     f"{b.get('triangles', 0):.0f} | {fig('shaded/pixel', '{:.2f}')} | "
                     f"{fig('reference_ms', '{:.1f}') + ' ms' if 'reference_ms' in b else '–'} | "
                     f"{fig('x_reference', '{:.2f}')} |")
    lines += phase_lines(by_name)
    lines += window_path_lines(results)
    shots = sorted(p for p in os.listdir(SHOTS) if p.endswith(".png")) if os.path.isdir(SHOTS) else []
    if shots:
        lines += ["", "The pictures of this run, side by side (half size):", ""]
        lines.append(" ".join(f'<img src="performance/{p}" width="18%" alt="{p}">' for p in shots))
    lines.append("")
    return lines


def run_one(name, rounds=1, shots=False):
    """`rounds` runs of one benchmark executable of build/bench; the last writes pictures."""
    exe = next((os.path.join(BUILD, "bench", d, name) for d in os.listdir(os.path.join(BUILD, "bench"))
                if os.path.isfile(os.path.join(BUILD, "bench", d, name))), None)
    runs = []
    if not exe:
        return runs
    os.makedirs(OUT, exist_ok=True)
    for i in range(rounds):
        out = os.path.join(OUT, f"{name}.{i}.json")
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
        if shots and i == rounds - 1:
            os.makedirs(SHOTS, exist_ok=True)
            env["HR_BENCH_SCREENSHOT"] = SHOTS
        subprocess.run([exe, "--benchmark_out=" + out, "--benchmark_out_format=json"], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        try:
            with open(out) as f:
                runs.append(json.load(f)["benchmarks"])
        except (OSError, ValueError, KeyError):
            pass
    return runs


def replace_section(text, heading, new_lines, before):
    """`text` with the section under `heading` replaced by `new_lines` (or inserted before
    the heading `before` when it has none)."""
    parts = re.split(r"(?m)^(?=## )", text)
    body = "\n".join(new_lines).rstrip("\n") + "\n\n"
    for i, part in enumerate(parts):
        if part.startswith(heading + "\n"):
            parts[i] = body
            return "".join(parts)
    for i, part in enumerate(parts):
        if part.startswith(before + "\n"):
            parts.insert(i, body)
            return "".join(parts)
    return text.rstrip("\n") + "\n\n" + body


def render_only():
    """`scripts/bench_report.py render`: only the rendering figures and the first seconds of
    a game, written into the sections of the existing docs/performance.md."""
    load_before = load()
    started = datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M UTC")
    runs = run_one("bench_render", rounds=3, shots=True)
    if shutil.which("mogrify"):
        pngs = [os.path.join(SHOTS, p) for p in os.listdir(SHOTS) if p.endswith(".png")]
        if pngs:
            subprocess.run(["mogrify", "-resize", "50%"] + pngs, check=False)
    window = run_one("bench_window_path")
    first = [("a sound device (SDL's dummy output, the game's own mixer)", first_seconds_frames(True)),
             ("none (the game runs silent)", first_seconds_frames(False))]
    note = (f"These two sections: run {started} on {os.cpu_count()} cores, load average "
            f"{load_before} before, {load()} after (`scripts/bench_report.py render`).")
    render = render_section(runs, {"bench_window_path": window[0] if window else []})
    render.insert(2, note)
    render.insert(3, "")
    with open(DOC) as f:
        text = f.read()
    text = replace_section(text, "## Rendering on the software rasterizer", render, "## Memory")
    text = replace_section(text, "## The first seconds of a game", first_seconds_section(first),
                           "## Memory")
    with open(DOC, "w") as f:
        f.write(text)
    print("scripts/bench_report.py: wrote the rendering sections of", os.path.relpath(DOC, ROOT))


def main():
    cores = os.cpu_count()
    load_before = load()
    started = datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M UTC")
    commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], cwd=ROOT,
                            capture_output=True, text=True).stdout.strip()
    results = run_benchmarks()
    if shutil.which("mogrify"):  # half size keeps the repository small
        pngs = [os.path.join(SHOTS, p) for p in os.listdir(SHOTS) if p.endswith(".png")]
        if pngs:
            subprocess.run(["mogrify", "-resize", "50%"] + pngs, check=False)
    offscreen = startup("offscreen")
    xvfb = startup("x11")
    headless = headless_frame()
    trips = {driver: memory_trip(driver) for driver in ("x11", "offscreen")}
    trips["x11-silent"] = memory_trip("x11", sound=False)
    first_seconds = [("a sound device (SDL's dummy output, the game's own mixer)", first_seconds_frames(True)),
                     ("none (the game runs silent)", first_seconds_frames(False))]
    load_after = load()

    lines = ["# Performance", "",
             "Written by `scripts/bench` (do not edit by hand): every figure beside its "
             "reference, both measured in the same run. The machine is shared with other "
             "builds, so absolute times move from run to run; the ratios are what to read.", "",
             f"- run: {started}, commit {commit}, bench preset (g++ -O2)",
             f"- machine: {cores} cores; load average {load_before} before, {load_after} after",
             "- figures: median (lowest–highest) over the runs", ""]

    lines += startup_section(offscreen, xvfb, headless)

    lines += ["## Frames", ""]
    still = find(results, "game_bench", r"BM_GameSceneFrameSixBallsMoving/sliding:0.*")
    slide = find(results, "game_bench", r"BM_GameSceneFrameSixBallsMoving/sliding:1.*")
    raw0 = find(results, "game_bench", r"BM_RawBulletStepSameBodies/sliding:0.*")
    raw1 = find(results, "game_bench", r"BM_RawBulletStepSameBodies/sliding:1.*")
    whole = find(results, "game_bench", r"BM_AutoplayWholeGame.*")
    lines += ["Headless game scene, six balls always in the air (`game_bench`); the reference "
              "is a plain Bullet world of the same bodies (`bench/game/raw_bullet_court`: the "
              "basket as one kinematic compound, Bullet's default settings), one 0.02 s step. "
              "A frame at 60 Hz and the play speed 1.4 is 1.17 steps.", "",
              "| basket | game frame (median, p99) | raw Bullet step (median) | frame ÷ step | "
              "frame ÷ (steps per frame × step) | allocations per frame |",
              "|---|---|---|---|---|---|"]
    for label, f, r in (("still (stage 1)", still, raw0), ("sliding at top speed", slide, raw1)):
        if f and r:
            ratio = f["median_us"] / r["median_us"]
            per = ratio / f.get("steps/frame", 1)
            lines.append(f"| {label} | {f['median_us']:.1f} µs, {f['p99_us']:.1f} µs | "
                         f"{r['median_us']:.1f} µs | {ratio:.2f} | {per:.2f} | "
                         f"{counter(f, 'allocs/frame', '{:.2f}')} |")
    if still and slide:
        lines += ["", f"Sliding ÷ still (mean frame time): "
                  f"{slide['real_time'] / still['real_time']:.2f}."]
    if whole:
        lines += ["", f"A whole autoplayed game headless: {whole.get('x_real_time', 0):.0f} × "
                  f"faster than real time (target ≥ 1000 ×), {whole.get('frames', 0):.0f} "
                  "frames."]
    lines.append("")

    lines += render_section([results.get("bench_render", [])], results)

    lines += first_seconds_section(first_seconds)

    lines += ["## Memory", "",
              "Peak resident memory of one windowed run with a sound device (a silent one: "
              "`SDL_AUDIODRIVER=dummy`, fed by the game's own mixer) through the start menu → ball store → back → game → "
              "relive offer declined → game over → start menu, beside the minimal SDL2 + GL "
              "program's in the same window (target ≤ 120 MiB):", "",
              "| window | the trip | minimal SDL2 + GL program | trip wall time |",
              "|---|---|---|---|"]
    for driver, label in (("x11", "Xvfb"), ("offscreen", "offscreen"),
                          ("x11-silent", "Xvfb, no sound device")):
        t = trips.get(driver)
        if t:
            lines.append(f"| {label} | **{t[1] / 1024:.0f} MiB** | {t[2] / 1024:.0f} MiB | "
                         f"{t[0]:.0f} s |")
    lines += ["", "About 56 MiB of either is llvmpipe's LLVM library code. The music is "
              "streamed a few chunks ahead, the pictures' pixels leave memory once the GPU "
              "holds them (painted again if anything reads them), glyph atlases are one channel "
              "sized to their glyphs, the store's pictures go when it closes, and every thread "
              "shares one heap (`M_ARENA_MAX`; buffers of 128 KiB and more are mapped apart and "
              "given back when freed). The music keeps its parts in play and its echoes as "
              "16-bit steps. The GL programs are loaded as the driver linked them in an earlier "
              "run (the start-up section's runs keep them in `~/.cache/hoop-rush/shaders`; a "
              "first run ever compiles them, setting up llvmpipe's GLSL compiler: about 7 MiB "
              "more). The sound device's own part is the difference "
              "of the two Xvfb rows (the game mixes its voices itself: an OpenAL Soft context "
              "would add about 8.5 MiB for its 256 voices). The offscreen "
              "figure grows with the run's length: llvmpipe's memory for the frames drawn "
              "grows there and is not given back (under Xvfb it stays flat).", ""]
    replays = find(results, "game_bench", r"BM_ReplayMemoryGrowth.*")
    if replays:
        lines += [f"Resident memory growth over {replays.get('replays', 0):.0f} replays of the "
                  f"game scene headless: {replays.get('rss_growth_kib', 0):.0f} KiB "
                  "(target ≤ 1 MiB).", ""]

    lines += ["## Every benchmark", ""]
    if timed_out:
        lines += ["Stopped after " + str(BENCH_LIMIT) + " s and left out: " +
                  ", ".join(timed_out) + ".", ""]
    lines += ["| suite | benchmark | time | counters |", "|---|---|---|---|"]
    for suite in sorted(results):
        for b in results[suite]:
            extra = ", ".join(f"{k}={v:.3g}" for k, v in b.items()
                              if isinstance(v, (int, float)) and k not in (
                                  "real_time", "cpu_time", "iterations", "repetitions",
                                  "repetition_index", "threads", "family_index",
                                  "per_family_instance_index"))
            lines.append(f"| {suite} | {b['name']} | {b['real_time']:.3g} {b.get('time_unit', '')} "
                         f"| {extra} |")
    lines.append("")
    with open(DOC, "w") as f:
        f.write("\n".join(lines))
    print("scripts/bench: wrote", os.path.relpath(DOC, ROOT))


if __name__ == "__main__":
    if sys.argv[1:] == ["render"]:
        sys.exit(render_only())
    sys.exit(startup_only() if sys.argv[1:] == ["startup"] else main())
