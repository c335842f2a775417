#!/usr/bin/python3
"""Start-up to the first drawn frame: the game against a trivial SDL program, measured in one run.

Both run under their own Xvfb with the same preload probe (present_probe.so), which notes the
monotonic time of a program's first present and ends it there. The time counted is from just
before the program is started to that present. The game runs in a copy of its folder that has
been started once already (its settings.ini and Config.cfg exist, as on any start but the
first); the trivial program (first_frame.c) opens an 800 x 600 window, fills its surface and
presents once. The runs alternate, game first, RUNS of each, after one unmeasured run of each.
With --other, a second build's game folder (an earlier commit's, say) takes its turn in the same
rounds, so that a before and an after are measured beside each other and beside the same peer.
The load average is given at the start and the end.

usage: startup.py GAME_DIR FIRST_FRAME PROBE.so [--runs N] [--other GAME_DIR] [--env NAME=VALUE ...]
"""
import argparse, os, shutil, statistics, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from figures import start_xvfb  # noqa: E402


def first_present_ms(command, cwd, env, out):
    """Milliseconds from the start of `command` to its first present (as the probe wrote it)."""
    if os.path.exists(out):
        os.remove(out)
    start = time.monotonic_ns()
    done = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
    rows = [line.split() for line in open(out)] if os.path.exists(out) else []
    presents = [int(r[0]) for r in rows if len(r) >= 3 and r[2] == "p"]
    if not presents:
        sys.exit("%s presented nothing (status %d): %s" % (command[0], done.returncode,
                                                          done.stderr.decode(errors="replace")[-400:]))
    return (presents[0] - start) / 1e6


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("game")
    ap.add_argument("first_frame")
    ap.add_argument("probe")
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--other", help="a second build's game folder, measured in the same rounds")
    ap.add_argument("--env", action="append", default=[], help="NAME=VALUE for both programs")
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix="brinwick-startup-")
    xvfb, display = start_xvfb("1024x768x24")
    try:
        folder = os.path.join(work, "game")
        shutil.copytree(a.game, folder, ignore=shutil.ignore_patterns("Config.cfg", "settings.ini", "replays"))
        if a.other:
            other_folder = os.path.join(work, "other")
            shutil.copytree(a.other, other_folder, ignore=shutil.ignore_patterns("Config.cfg", "settings.ini", "replays"))
        out = os.path.join(work, "presents.txt")
        env = dict(os.environ, DISPLAY=display, LD_PRELOAD=os.path.abspath(a.probe), PROBE_OUT=out,
                   PROBE_SECONDS="0")
        for pair in a.env:
            name, _, value = pair.partition("=")
            env[name] = value
        game = [os.path.join(folder, "brinwick")]
        peer = [os.path.abspath(a.first_frame)]
        # One start of each first: the game writes its settings.ini and Config.cfg, and both
        # programs' libraries are in the page cache.
        first_present_ms(game, folder, env, out)
        first_present_ms(peer, work, env, out)
        if a.other:
            other = [os.path.join(other_folder, "brinwick")]
            first_present_ms(other, other_folder, env, out)
        load0 = os.getloadavg()[0]
        games, peers, others = [], [], []
        for _ in range(a.runs):
            games.append(first_present_ms(game, folder, env, out))
            peers.append(first_present_ms(peer, work, env, out))
            if a.other:
                others.append(first_present_ms(other, other_folder, env, out))
        load1 = os.getloadavg()[0]
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    g, p = statistics.median(games), statistics.median(peers)
    print("game, first frame:      median %.0f ms (runs: %s)" % (g, ", ".join("%.0f" % x for x in games)))
    print("trivial SDL program:    median %.0f ms (runs: %s)" % (p, ", ".join("%.0f" % x for x in peers)))
    print("ratio of the medians: %.2f x; load average %.1f -> %.1f on %d processors" %
          (g / p, load0, load1, os.cpu_count()))
    if others:
        o = statistics.median(others)
        print("other build, first frame: median %.0f ms (runs: %s)" % (o, ", ".join("%.0f" % x for x in others)))
        print("other build against the trivial program: %.2f x" % (o / p))


if __name__ == "__main__":
    main()
