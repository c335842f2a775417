#!/usr/bin/env python3
"""Speed figures of a Release build: start-up to the first presented frame under Xvfb (median
of ten runs); the intro's frame rate; a session on the menu, a minute of play and the pause,
each with its frame intervals (a histogram, the first written as an SVG plot), the processor
use of the whole process, where a frame's time goes and the size of the game's replay; in a
window and in full screen scaled to 1280 x 1024, on a bare X server and under a window manager
(openbox, when installed); and the game, frame, mixer and blit benchmarks, as the Markdown of
the README.

usage: figures.py BUILD-DIR PROBE.so OUT-DIR [--quick] [--no-bench]
Writes OUT-DIR/frame-intervals.svg and OUT-DIR/figures.md and prints the figures. --quick
measures the window on the bare server only and skips start-up and the benchmarks;
--no-bench skips the benchmarks.
"""
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SPACE, ENTER, LCTRL, LEFT, RIGHT, P, ESCAPE, Y = 44, 40, 224, 80, 79, 19, 41, 28

# The session, in ms after the first present: the intro is skipped, the menu shown, a game
# played (firing, steering left and right) and paused, then ended (its replay written). Each
# window is (first ms, last ms).
MENU = (3000, 13000)
PLAY = (16000, 76000)
PAUSED = (78000, 88000)
SESSION_END = 90000
INTRO_SECONDS = 9


def start_xvfb(screen="1280x1024x24"):
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", screen, "-nolisten", "tcp"],
                            pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(r)
    return proc, ":" + number.decode().strip()


def start_window_manager(display):
    """openbox on the display, or None when it is not installed; waits until it owns the screen."""
    if not shutil.which("openbox"):
        return None
    proc = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=display),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not shutil.which("xprop"):
        time.sleep(2)
        return proc
    for _ in range(200):
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=dict(os.environ, DISPLAY=display),
                             capture_output=True, text=True)
        if "window id" in out.stdout:
            return proc
        time.sleep(0.05)
    return proc


def read_rows(path):
    with open(path) as f:
        return [line.split() for line in f if line.strip()]


def run_game(game, probe, display, seconds, keys=""):
    """Runs the game in a fresh copy of its folder under the probe. Returns a dict: start (ns),
    t0 (ns, the first present or hand-over, which the probe's times count from), presents [(ns,
    present ns, on the program's thread)], frames [(ns,)] (each frame the program's thread
    finished: its hand-over to a presenter thread, or its present when it presents itself),
    calls {name: (count, ns)}, cpu [(ns, cpu ns)]."""
    work = tempfile.mkdtemp(prefix="brinwick-figures-")
    folder = os.path.join(work, "game")
    shutil.copytree(game, folder, ignore=shutil.ignore_patterns("Config.cfg"))
    out, calls, cpu = (os.path.join(work, n) for n in ("presents.txt", "calls.txt", "cpu.txt"))
    env = dict(os.environ, DISPLAY=display, LD_PRELOAD=probe, PROBE_OUT=out, PROBE_SECONDS=str(seconds),
               PROBE_INPUT=keys, PROBE_CALLS=calls, PROBE_CPU=cpu)
    start = time.monotonic_ns()
    subprocess.run([os.path.join(folder, "brinwick")], cwd=folder, env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=seconds + 120)
    rows = read_rows(out)
    presents = [(int(r[0]), int(r[1]), r[3] == "1") for r in rows if r[2] == "p"]
    handovers = [(int(r[0]),) for r in rows if r[2] == "f"]
    run = {"start": start, "t0": int(rows[0][0]), "presents": presents,
           "frames": handovers or [(p[0],) for p in presents if p[2]],
           "calls": {r[0]: (int(r[1]), int(r[2])) for r in read_rows(calls)} if os.path.exists(calls) else {},
           "cpu": [(int(r[0]), int(r[1])) for r in read_rows(cpu)] if os.path.exists(cpu) else [],
           "replay": replay_of(folder)}
    shutil.rmtree(work, ignore_errors=True)
    return run


def replay_of(folder):
    """The replay the game wrote into replays/ beside its settings: (bytes, game frames, how the
    game ended), or None."""
    names = sorted(os.listdir(os.path.join(folder, "replays"))) if os.path.isdir(os.path.join(folder, "replays")) else []
    if not names:
        return None
    path = os.path.join(folder, "replays", names[-1])
    header = {}
    with open(path, "rb") as f:
        for line in f:
            if not line.strip():
                break
            key, _, value = line.decode("ascii", "replace").strip().partition(" ")
            header[key] = value
    return os.path.getsize(path), int(header.get("frames", 0)), header.get("end", "?")


def session_keys(full_screen):
    """Skip the intro, (Alt+Enter to full screen,) stay on the menu, start a game, fire and steer
    left and right, pause, then go on and leave the game (Escape, Y), which writes its replay."""
    events = [(500, "d", SPACE), (560, "u", SPACE)]
    if full_screen:
        events += [(1500, "a", ENTER), (1560, "u", ENTER)]
    events += [(MENU[1] + 500, "d", ENTER), (MENU[1] + 560, "u", ENTER), (MENU[1] + 1500, "d", LCTRL)]
    t, key = MENU[1] + 1600, LEFT
    while t < PLAY[1]:
        events += [(t, "d", key), (t + 650, "u", key)]
        t += 700
        key = RIGHT if key == LEFT else LEFT
    events += [(PLAY[1] + 100, "u", LCTRL), (PLAY[1] + 500, "d", P), (PLAY[1] + 560, "u", P)]
    end = PAUSED[1] + 200
    events += [(end, "d", P), (end + 60, "u", P), (end + 300, "d", ESCAPE), (end + 360, "u", ESCAPE),
               (end + 600, "d", Y), (end + 660, "u", Y)]
    return ";".join("%d %s %d" % e for e in events)


def in_window(run, key, window):
    t0 = run["t0"]
    return [p for p in run[key] if t0 + window[0] * 10**6 <= p[0] < t0 + window[1] * 10**6]


def intervals_ms(presents):
    return [(b[0] - a[0]) / 1e6 for a, b in zip(presents, presents[1:])]


def cpu_share(run, window):
    """Processor time of the whole process over the window, in % of one core."""
    t0 = run["t0"]
    samples = [s for s in run["cpu"] if t0 + window[0] * 10**6 <= s[0] <= t0 + window[1] * 10**6]
    if len(samples) < 2:
        return float("nan")
    (a, ca), (b, cb) = samples[0], samples[-1]
    return 100.0 * (cb - ca) / (b - a)


def bins_of(intervals):
    bins = [0] * 21
    for ms in intervals:
        bins[min(int(ms), 20)] += 1
    return bins


def interval_summary(intervals, seconds):
    n = len(intervals) or 1
    within = sum(1 for ms in intervals if 6.0 <= ms < 8.0)
    near = sum(1 for ms in intervals if 5.0 <= ms < 8.0)
    return {"frames": len(intervals), "fps": len(intervals) / seconds, "within": 100.0 * within / n,
            "near": 100.0 * near / n,
            "median": statistics.median(intervals) if intervals else float("nan"),
            "worst": max(intervals) if intervals else float("nan"),
            "over25": sum(1 for ms in intervals if ms > 25.0), "bins": bins_of(intervals)}


def intro_rate(run):
    """The intro's frames and their rate: the frames up to the menu (which starts after the
    intro's second pause, the second interval of more than 500 ms), over the time spent drawing
    them (the pauses left out)."""
    times = [p[0] for p in run["frames"]]
    gaps = [i for i, ms in enumerate(intervals_ms(run["frames"])) if ms > 500]
    if len(gaps) < 2:
        return None
    intro = run["frames"][:gaps[1] + 1]
    drawing = [ms for ms in intervals_ms(intro) if ms <= 500]
    total = (times[gaps[1] + 1] - times[0]) / 1e9
    return {"frames": len(intro), "fps": len(drawing) / (sum(drawing) / 1000.0), "seconds": total}


def histogram_svg(intervals, path, title):
    """A bar chart of frame intervals in 1 ms bins, 0 to 20 ms and a last bin for longer ones."""
    bins = bins_of(intervals)
    total = len(intervals) or 1
    width, height, left, bottom, top = 720, 340, 70, 50, 40
    plot_w, plot_h = width - left - 20, height - bottom - top
    peak = max(bins) or 1
    bar = plot_w / len(bins)
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif" '
             'font-size="12">' % (width, height),
             '<rect width="100%" height="100%" fill="white"/>',
             '<text x="%d" y="22" font-size="14">%s (%d frames)</text>' % (left, title, len(intervals))]
    for i, n in enumerate(bins):
        h = plot_h * n / peak
        x = left + i * bar
        colour = "#c0392b" if i in (6, 7) else "#2c6fa8"
        parts.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s"/>'
                     % (x + 2, top + plot_h - h, bar - 4, h, colour))
        label = "%d" % i if i < 20 else "20+"
        parts.append('<text x="%.1f" y="%d" text-anchor="middle">%s</text>' % (x + bar / 2, top + plot_h + 16, label))
        if n:
            parts.append('<text x="%.1f" y="%.1f" text-anchor="middle" font-size="10">%.1f%%</text>'
                         % (x + bar / 2, top + plot_h - h - 4, 100.0 * n / total))
    parts.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="black"/>'
                 % (left, top + plot_h, left + plot_w, top + plot_h))
    parts.append('<text x="%d" y="%d" text-anchor="middle">interval between presented frames, ms '
                 '(bin n holds n to n+1 ms; the 6–8 ms bins in red)</text>' % (left + plot_w / 2, height - 10))
    parts.append('<text x="20" y="%d" transform="rotate(-90 20 %d)" text-anchor="middle">frames</text>'
                 % (top + plot_h / 2, top + plot_h / 2))
    parts.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(parts) + "\n")


def breakdown(run):
    """Per frame, the ms spent in each timed SDL call (over the whole run)."""
    frames = len(run["frames"]) or 1
    return {name: ns / 1e6 / frames for name, (count, ns) in run["calls"].items() if count}


def bench(program, pattern, env=None):
    run_env = dict(os.environ, SDL_VIDEODRIVER="dummy")
    run_env.update(env or {})
    out = subprocess.run([program, "--benchmark_filter=" + pattern, "--benchmark_format=json",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True, env=run_env)
    rows = []
    for b in json.loads(out.stdout)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            rows.append((b["run_name"], b["real_time"], b["time_unit"]))
    return rows


def cpu_name():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown processor"


def load():
    return os.getloadavg()[0]


def measure(game, probe, wm, full_screen):
    """One configuration: the intro on its own, then the session. Returns its figures."""
    xvfb, display = start_xvfb()
    manager = None
    try:
        if wm:
            manager = start_window_manager(display)
            if manager is None:
                return None
        load_before = load()
        intro = intro_rate(run_game(game, probe, display, INTRO_SECONDS))
        run = run_game(game, probe, display, SESSION_END / 1000.0, session_keys(full_screen))
        load_after = load()
    finally:
        if manager:
            manager.terminate()
            manager.wait()
        xvfb.terminate()
        xvfb.wait()
    menu, play = in_window(run, "frames", MENU), in_window(run, "frames", PLAY)
    shown = in_window(run, "presents", PLAY)
    return {"intro": intro,
            "menu": interval_summary(intervals_ms(menu), (MENU[1] - MENU[0]) / 1000.0),
            "play": interval_summary(intervals_ms(play), (PLAY[1] - PLAY[0]) / 1000.0),
            "play_intervals": intervals_ms(play),
            "shown": interval_summary(intervals_ms(shown), (PLAY[1] - PLAY[0]) / 1000.0),
            "present_ms": statistics.median(p[1] / 1e6 for p in shown) if shown else float("nan"),
            "presenter_thread": bool(shown) and not any(p[2] for p in shown),
            "cpu": {"menu": cpu_share(run, MENU), "play": cpu_share(run, PLAY), "paused": cpu_share(run, PAUSED)},
            "calls": breakdown(run), "load": (load_before, load_after),
            "replay": run["replay"]}


def describe(name, f):
    lines = []
    intro = f["intro"]
    lines.append("**%s** (load average %.0f → %.0f):" % (name, *f["load"]))
    lines.append("")
    if intro:
        lines.append("- intro: %d frames at **%.0f per second** (%.1f s with its 2.7 s of pauses)"
                     % (intro["frames"], intro["fps"], intro["seconds"]))
    for key, label in (("menu", "menu"), ("play", "a minute of play")):
        s = f[key]
        lines.append("- %s: %.0f frames per second, **%.1f %% of intervals within 6–8 ms** (%.1f %% within "
                     "5–8 ms), median %.2f ms, worst **%.1f ms** (%d over 25 ms)"
                     % (label, s["fps"], s["within"], s["near"], s["median"], s["worst"], s["over25"]))
    c = f["cpu"]
    lines.append("- processor use of the whole process: **%.0f %%** of a core on the menu, **%.0f %%** paused, "
                 "**%.0f %%** in play" % (c["menu"], c["paused"], c["play"]))
    lines.append("- the present call: median %.2f ms, on %s; %.0f presents per second in play, worst interval "
                 "between two %.1f ms" % (f["present_ms"], "the presenter thread" if f["presenter_thread"]
                                           else "the main thread", f["shown"]["fps"], f["shown"]["worst"]))
    if f["replay"]:
        size, frames, end = f["replay"]
        seconds = frames / f["play"]["fps"]
        lines.append("- the game's replay: %d bytes for %d game frames (about %.0f s of play at the play's frame "
                     "rate; ended: %s), **%.1f KB per minute**" % (size, frames, seconds, end, size / 1000.0 / (seconds / 60.0)))
    lines.append("- histogram of play (1 ms bins from 0 ms, the last 20 ms and more): %s"
                 % " ".join(str(n) for n in f["play"]["bins"]))
    lines.append("")
    return lines


def main():
    build, probe, outdir = sys.argv[1:4]
    probe = os.path.abspath(probe)
    quick = "--quick" in sys.argv[4:]
    benchmarks = not quick and "--no-bench" not in sys.argv[4:]
    os.makedirs(outdir, exist_ok=True)
    game = os.path.join(build, "game")
    lines = []
    if not quick:
        xvfb, display = start_xvfb()
        try:
            starts = []
            for _ in range(10):
                run = run_game(game, probe, display, 0)
                starts.append((run["presents"][0][0] - run["start"]) / 1e6)
        finally:
            xvfb.terminate()
            xvfb.wait()
        lines.append("Start-up to the first presented frame under Xvfb, median of ten runs: **%.0f ms** "
                     "(runs: %s ms)." % (statistics.median(starts), ", ".join("%.0f" % s for s in sorted(starts))))
        lines.append("")
    configs = [("Window, bare Xvfb", False, False)]
    if not quick:
        configs += [("Window, openbox", True, False), ("Full screen scaled to 1280 × 1024, bare Xvfb", False, True),
                    ("Full screen scaled to 1280 × 1024, openbox", True, True)]
    first = None
    for name, wm, full in configs:
        f = measure(game, probe, wm, full)
        if f is None:
            lines.append("**%s**: not measured (openbox is not installed)." % name)
            lines.append("")
            continue
        first = first or f
        lines += describe(name, f)
        sys.stdout.write("\n".join(describe(name, f)) + "\n")
        sys.stdout.flush()
    if first:
        calls = first["calls"]
        lines.append("Time in the SDL calls per frame, window on bare Xvfb (whole session): " +
                     ", ".join("%s %.3f ms" % (n, ms) for n, ms in sorted(calls.items(), key=lambda kv: -kv[1])) + ".")
        lines.append("")
        histogram_svg(first["play_intervals"], os.path.join(outdir, "frame-intervals.svg"),
                      "Frame intervals over a minute of play under Xvfb")
    if benchmarks:
        rows = []
        rows += [("game", *r) for r in bench(os.path.join(build, "tests/bench/game/game_bench"), ".")]
        rows += [("shell", *r) for r in bench(os.path.join(build, "tests/bench/shell/shell_frame_bench"), ".",
                                              {"SDL_VIDEODRIVER": "offscreen"})]
        rows += [("sound", *r) for r in bench(os.path.join(build, "tests/bench/sound/mixer_bench"), ".")]
        rows += [("graphics", *r) for r in bench(os.path.join(build, "tests/bench/graphics/graphics_bench"), ".")]
        lines.append("| suite | benchmark | median of 5 (wall) |")
        lines.append("|---|---|---|")
        for suite, name, value, unit in rows:
            lines.append("| %s | `%s` | %.3g %s |" % (suite, name, value, unit))
        lines.append("")
    lines.append("Measured on: %s, %d logical processors, Linux %s; load average %.0f at the end (a shared "
                 "machine: other builds ran at the same time)." % (cpu_name(), os.cpu_count(), platform.release(), load()))
    text = "\n".join(lines) + "\n"
    with open(os.path.join(outdir, "figures.md"), "w") as f:
        f.write(text)
    print(text)


if __name__ == "__main__":
    main()
