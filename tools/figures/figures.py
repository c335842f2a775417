#!/usr/bin/env python3
"""Speed figures of a Release build: start-up to the first presented frame under Xvfb (median
of ten runs), the frame intervals over a minute of play under Xvfb (a histogram, written as an
SVG plot), and the game, mixer and blit benchmarks, as the Markdown table of the README.

usage: figures.py BUILD-DIR PROBE.so OUT-DIR
Writes OUT-DIR/frame-intervals.svg and OUT-DIR/figures.md and prints the figures.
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

SPACE, ENTER, LCTRL, LEFT, RIGHT, UP = 44, 40, 224, 80, 79, 82
PLAY_SECONDS = 60


def start_xvfb():
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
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


def run_game(game, probe, display, seconds, keys=""):
    """Runs the game in a fresh copy of its folder; returns (start ns, present times ns, the
    presents' own durations ns)."""
    work = tempfile.mkdtemp(prefix="brinwick-figures-")
    folder = os.path.join(work, "game")
    shutil.copytree(game, folder, ignore=shutil.ignore_patterns("Config.cfg"))
    out = os.path.join(work, "presents.txt")
    env = dict(os.environ, DISPLAY=display, LD_PRELOAD=probe, PROBE_OUT=out, PROBE_SECONDS=str(seconds),
               PROBE_INPUT=keys)
    start = time.monotonic_ns()
    subprocess.run([os.path.join(folder, "brinwick")], cwd=folder, env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=seconds + 120)
    with open(out) as f:
        rows = [line.split() for line in f if line.strip()]
    shutil.rmtree(work, ignore_errors=True)
    return start, [int(r[0]) for r in rows], [int(r[1]) for r in rows]


def play_keys():
    """Skip the intro, start a game from the menu, then fire and steer left and right."""
    events = [(500, "d", SPACE), (560, "u", SPACE), (1500, "d", ENTER), (1560, "u", ENTER), (2500, "d", LCTRL)]
    t, key = 2600, LEFT
    while t < (PLAY_SECONDS + 6) * 1000:
        events += [(t, "d", key), (t + 650, "u", key)]
        t += 700
        key = RIGHT if key == LEFT else LEFT
    return ";".join("%d %s %d" % e for e in events)


def histogram_svg(intervals, path):
    """A bar chart of frame intervals in 1 ms bins, 0 to 20 ms and a last bin for longer ones."""
    bins = [0] * 21
    for ms in intervals:
        bins[min(int(ms), 20)] += 1
    total = len(intervals)
    width, height, left, bottom, top = 720, 340, 70, 50, 40
    plot_w, plot_h = width - left - 20, height - bottom - top
    peak = max(bins) or 1
    bar = plot_w / len(bins)
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif" '
             'font-size="12">' % (width, height),
             '<rect width="100%" height="100%" fill="white"/>',
             '<text x="%d" y="22" font-size="14">Frame intervals over %d s of play under Xvfb (%d frames)</text>'
             % (left, PLAY_SECONDS, total)]
    for i, n in enumerate(bins):
        h = plot_h * n / peak
        x = left + i * bar
        colour = "#c0392b" if i == 6 else "#2c6fa8"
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
                 '(bin n holds n to n+1 ms; the 6 ms bin in red)</text>' % (left + plot_w / 2, height - 10))
    parts.append('<text x="20" y="%d" transform="rotate(-90 20 %d)" text-anchor="middle">frames</text>'
                 % (top + plot_h / 2, top + plot_h / 2))
    parts.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(parts) + "\n")
    return bins


def bench(program, pattern):
    out = subprocess.run([program, "--benchmark_filter=" + pattern, "--benchmark_format=json",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True, env=dict(os.environ, SDL_VIDEODRIVER="dummy"))
    rows = []
    for b in json.loads(out.stdout)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            rows.append((b["run_name"], b["real_time"], b["time_unit"]))
    return rows


def machine():
    cpu = "unknown processor"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    load = os.getloadavg()[0]
    return "%s, %d logical processors, Linux %s; load average %.0f while measuring (a shared machine: " \
           "other builds ran at the same time)" % (cpu, os.cpu_count(), platform.release(), load)


def main():
    build, probe, outdir = sys.argv[1:4]
    os.makedirs(outdir, exist_ok=True)
    game = os.path.join(build, "game")
    xvfb, display = start_xvfb()
    try:
        starts = []
        for _ in range(10):
            start, times, _ = run_game(game, probe, display, 0)
            starts.append((times[0] - start) / 1e6)
        start, times, durations = run_game(game, probe, display, PLAY_SECONDS + 5, play_keys())
    finally:
        xvfb.terminate()
        xvfb.wait()
    # The minute of play: from 3 s after the first present (the game has started) on.
    t0 = times[0] + 3 * 10**9
    window = [t for t in times if t0 <= t < t0 + PLAY_SECONDS * 10**9]
    present_ms = statistics.median(d / 1e6 for t, d in zip(times, durations) if t0 <= t < t0 + PLAY_SECONDS * 10**9)
    intervals = [(b - a) / 1e6 for a, b in zip(window, window[1:])]
    bins = histogram_svg(intervals, os.path.join(outdir, "frame-intervals.svg"))
    at6 = bins[6]
    lines = []
    lines.append("Start-up to the first presented frame under Xvfb, median of ten runs: **%.0f ms** "
                 "(runs: %s ms)." % (statistics.median(starts), ", ".join("%.0f" % s for s in sorted(starts))))
    lines.append("")
    lines.append("Frame intervals over %d s of play under Xvfb: %d frames (%.1f per second), %d (%.1f %%) at "
                 "6–7 ms, %d (%.1f %%) at 5–6 ms, %d (%.1f %%) at 7 ms or more; median %.2f ms, of which the "
                 "present call alone (SDL_RenderPresent) takes a median %.2f ms."
                 % (PLAY_SECONDS, len(intervals), len(intervals) / PLAY_SECONDS, at6, 100.0 * at6 / len(intervals),
                    bins[5], 100.0 * bins[5] / len(intervals), sum(bins[7:]), 100.0 * sum(bins[7:]) / len(intervals),
                    statistics.median(intervals), present_ms))
    lines.append("")
    rows = []
    rows += [("game", *r) for r in bench(os.path.join(build, "tests/bench/game/game_bench"), ".")]
    rows += [("sound", *r) for r in bench(os.path.join(build, "tests/bench/sound/mixer_bench"), ".")]
    rows += [("graphics", *r) for r in bench(os.path.join(build, "tests/bench/graphics/graphics_bench"), ".")]
    lines.append("| suite | benchmark | median of 5 (wall) |")
    lines.append("|---|---|---|")
    for suite, name, value, unit in rows:
        lines.append("| %s | `%s` | %.3g %s |" % (suite, name, value, unit))
    lines.append("")
    lines.append("Measured on: %s." % machine())
    text = "\n".join(lines) + "\n"
    with open(os.path.join(outdir, "figures.md"), "w") as f:
        f.write(text)
    print(text)


if __name__ == "__main__":
    main()
