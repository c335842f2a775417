#!/usr/bin/env python3
"""Random play through the headless runner: a seeded player that reads the screen after every
action and answers it with keys, pointer, wheel, focus changes and Alt+Enter, never saying Yes
to the exit dialog. Samples the runner's resident memory at every state line and writes a log.

usage: soak.py --runner BRINWICK-HEADLESS --game GAME-DIR --seeds N,... --seconds S
               [--log rss-SEED.csv] [--work DIR] [--require SCREENS] [--max-growth-mb MB]
               [--wall-limit S]

Each seed gets a runner of its own; they run side by side. Exit status 0 when every run
reached S seconds of virtual time with the runner alive and its status 0, no sanitizer report
on its standard error, every screen in --require came up in one of the runs, and (with
--max-growth-mb) no run's resident memory in its last quarter rose more than MB above its peak
in the first quarter. Otherwise 1, with the reasons.
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

# Screens (ScreenState values) and the places the player presses, as the runner's --layout gives
# them (load_layout): the game's own tables, so that a moved button or a new screen needs no
# change here.
SCREENS = {}
INTRO = MENU = GAME = OPTIONS = SCORES = EXIT = CLEAR = PAUSE = NAME = SEND = QUIT = FAILED = WAIT = SLIDE = None
HELP = ()
MENU_NAMES = MENU_ITEMS = SCORES_ITEMS = HELP_ITEMS = OPTION_ROWS = []
YES = NO = OK = CANCEL = None


def centre(rect):
    left, top, right, bottom = rect
    return (left + right) // 2, (top + bottom) // 2


def load_layout(runner):
    """Fills the screen numbers and press points from `runner --layout`."""
    global SCREENS, INTRO, MENU, GAME, OPTIONS, SCORES, EXIT, CLEAR, PAUSE, NAME, SEND, QUIT, FAILED, WAIT, SLIDE
    global HELP, MENU_NAMES, MENU_ITEMS, SCORES_ITEMS, HELP_ITEMS, OPTION_ROWS, YES, NO, OK, CANCEL
    layout = json.loads(subprocess.run([runner, "--layout"], check=True, capture_output=True, text=True).stdout)
    SCREENS = layout["screens"]
    s = SCREENS
    INTRO, MENU, GAME, OPTIONS, SCORES = s["Intro"], s["Menu"], s["Game"], s["Options"], s["HighScores"]
    HELP = tuple(s["Help%d" % page] for page in range(1, 7))
    EXIT, CLEAR, PAUSE, NAME, SEND = s["ExitConfirm"], s["ClearScores"], s["Pause"], s["NameEntry"], s["SendScore"]
    QUIT, FAILED, WAIT, SLIDE = s["QuitGame"], s["ConnectFailed"], s["PleaseWait"], s["IntroSlide"]
    menus = layout["menus"]
    points = {menu: [centre(item["rect"]) for item in items] for menu, items in menus.items()}
    MENU_ITEMS, SCORES_ITEMS, HELP_ITEMS = points["main"], points["scores"], points["help"]
    MENU_NAMES = [item["name"] for item in menus["main"]]
    # The options rows' choices, Back, then the name field.
    OPTION_ROWS = points["options"] + [centre(layout["fields"]["options_name"])]
    YES, NO = points["yes_no"]
    OK, CANCEL = points["ok_cancel"]


def screen_number(text):
    """A screen given by name or by number, as --require takes it."""
    return int(text) if text.lstrip("-").isdigit() else SCREENS[text]


GAME_KEYS = ["Left", "Right", "Up", "Down", "LCtrl", "RCtrl"]
LETTERS = [chr(c) for c in range(ord("A"), ord("Z") + 1)] + [str(d) for d in range(10)]
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "SUMMARY: UndefinedBehaviorSanitizer", "ERROR: UndefinedBehaviorSanitizer")


class Player:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.held = set()
        self.minimized = False
        self.inactive = False
        self.button = False

    def pick(self, table):
        """A weighted choice from (weight, callable) pairs; returns the callable's lines."""
        total = sum(w for w, _ in table)
        x = self.rng.uniform(0, total)
        for w, f in table:
            x -= w
            if x <= 0:
                return f()
        return table[-1][1]()

    def pos(self):
        return self.rng.randrange(0, 800), self.rng.randrange(0, 600)

    def near(self, p):
        return p[0] + self.rng.randrange(-6, 7), p[1] + self.rng.randrange(-5, 6)

    def click(self, p):
        x, y = self.near(p)
        return ["move %d %d" % (x, y), "wait %d" % self.rng.randrange(6, 40), "click %d %d" % (x, y)]

    def wait(self, lo, hi):
        return ["wait %d" % self.rng.randrange(lo, hi)]

    def window(self):
        """A focus or window change; the window comes back from minimised or inactive soon."""
        r = self.rng
        if self.minimized and r.random() < 0.7:
            self.minimized = False
            return ["event restore", "event activate"]
        if self.inactive and r.random() < 0.7:
            self.inactive = False
            return ["event activate"]
        choice = r.choice(["deactivate", "minimize", "maximize", "moved", "alt"])
        if choice == "deactivate":
            self.inactive = True
            return ["event deactivate"]
        if choice == "minimize":
            self.minimized = True
            return ["event minimize"]
        if choice == "moved":
            return ["event moved %d %d" % (r.randrange(-50, 1500), r.randrange(-50, 900))]
        if choice == "maximize":
            return ["event maximize"]
        return ["alt Enter"]

    def anything(self):
        """Any line at all but a press on a dialog's Yes; used on the screens without a dialog."""
        r = self.rng
        return self.pick([
            (3, lambda: ["key " + r.choice(LETTERS + ["Up", "Down", "Left", "Right", "Space", "Enter", "Backspace"])]),
            (2, lambda: ["move %d %d" % self.pos()]),
            (2, lambda: ["click %d %d" % self.pos()]),
            (1, lambda: ["wheel " + r.choice(["up", "down"])]),
            (1, lambda: ["mouse %d %d" % (r.randrange(-40, 41), r.randrange(-40, 41))]),
            (1, self.window),
            (2, lambda: self.wait(1, 400)),
        ])

    def release_all(self):
        lines = ["release " + k for k in sorted(self.held)]
        self.held.clear()
        if self.button:
            lines.append("button up")
            self.button = False
        return lines

    def game(self):
        r = self.rng

        def hold():
            k = r.choice(GAME_KEYS)
            if k in self.held:
                self.held.discard(k)
                return ["release " + k]
            self.held.add(k)
            return ["hold " + k]

        def button():
            self.button = not self.button
            return ["button " + ("down" if self.button else "up")]

        return self.pick([
            (6, hold),
            (6, lambda: self.wait(20, 900)),
            (2, lambda: ["mouse %d %d" % (r.randrange(-60, 61), r.randrange(-20, 21))]),
            (1, button),
            (2, lambda: ["key Space"]),
            (1, lambda: ["wheel " + r.choice(["up", "down"])]),
            (0.4, lambda: ["key P"]),
            (0.3, lambda: ["key Escape"]),
            (0.3, lambda: ["event close"]),
            (0.5, self.window),
            (0.5, lambda: ["key " + r.choice(LETTERS)]),
        ])

    def menu(self):
        r = self.rng
        # New game most often: the game is where most of the time goes.
        weights = {"StartGame": 6, "WebSite": 0.3, "Exit": 0.5}
        item = r.choices(range(len(MENU_ITEMS)), weights=[weights.get(name, 2) for name in MENU_NAMES])[0]
        return self.pick([
            (5, lambda: self.click(MENU_ITEMS[item])),
            (2, lambda: ["key " + r.choice(["Up", "Down", "Left", "Right"])]),
            (1, lambda: ["key " + r.choice(["Enter", "Space"])]),
            (0.5, lambda: ["key Escape"]),
            (0.3, lambda: ["event close"]),
            (2, self.anything),
        ])

    def dialog(self, yes, no, keys_yes_no):
        """A two-button dialog where either answer is fine."""
        r = self.rng
        table = [
            (3, lambda: self.click(r.choice([yes, no]))),
            (2, lambda: ["key " + r.choice(["Left", "Right", "Enter", "Space", "Escape"])]),
            (1, lambda: self.wait(10, 300)),
            (1, lambda: ["move %d %d" % self.pos()]),
            (0.5, self.window),
        ]
        if keys_yes_no:
            table.append((2, lambda: ["key " + r.choice(["Y", "N"])]))
        return self.pick(table)

    def next_lines(self, screen):
        r = self.rng
        if self.minimized and r.random() < 0.5:
            self.minimized = False
            return ["event restore"]
        if self.inactive and r.random() < 0.3:
            self.inactive = False
            return ["event activate"]
        if screen != GAME and (self.held or self.button) and r.random() < 0.5:
            return self.release_all()
        if screen == EXIT:
            # Never Yes: N, Escape or the No button.
            return self.pick([(2, lambda: ["key N"]), (1, lambda: ["key Escape"]), (2, lambda: self.click(NO)),
                              (1, lambda: self.wait(10, 200))])
        if screen in (INTRO, SLIDE):
            return self.pick([(1, lambda: ["key Space"]), (1, lambda: self.wait(50, 800)), (0.3, self.window)])
        if screen == MENU:
            return self.menu()
        if screen == GAME:
            return self.game()
        if screen == PAUSE:
            return self.pick([(3, lambda: ["key " + r.choice(["P", "Escape"])]), (2, lambda: self.wait(50, 800)),
                              (2, self.anything)])
        if screen == OPTIONS:
            return self.pick([
                (4, lambda: ["key " + r.choice(["Up", "Down", "Left", "Right", "Enter", "Space"])]),
                (4, lambda: self.click(r.choice(OPTION_ROWS))),
                (1, lambda: ["key " + r.choice(LETTERS + ["Backspace"])]),
                (1, lambda: ["key Escape"]),
                (1, self.anything),
            ])
        if screen == SCORES:
            return self.pick([(4, lambda: self.click(r.choice(SCORES_ITEMS))),
                              (2, lambda: ["key " + r.choice(["Up", "Down", "Enter", "Escape"])]),
                              (1, self.anything)])
        if screen in HELP:
            # Forward more often than back, so that every page comes up.
            return self.pick([(4, lambda: self.click(HELP_ITEMS[1])), (1, lambda: self.click(r.choice(HELP_ITEMS))),
                              (2, lambda: ["key " + r.choice(["Left", "Right", "Enter", "Escape"])]),
                              (1, self.anything)])
        if screen == CLEAR:
            return self.dialog(OK, CANCEL, False)
        if screen == NAME:
            return self.pick([(6, lambda: ["key " + r.choice(LETTERS + ["Backspace"])]),
                              (2, lambda: self.dialog(OK, CANCEL, False))])
        if screen in (SEND, FAILED, QUIT):
            return self.dialog(YES, NO, True)
        return self.pick([(3, lambda: self.wait(10, 300)), (1, self.anything)])


def virtual_ms(lines):
    """Virtual time a batch of lines takes: waits, and one idle turn per key press."""
    ms = 0
    for line in lines:
        w = line.split()
        if w[0] == "wait":
            ms += int(w[1])
        elif w[0] in ("key", "alt"):
            ms += 1
    return ms


def memory_kb(pid):
    rss = hwm = 0
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
            elif line.startswith("VmHWM:"):
                hwm = int(line.split()[1])
    return rss, hwm


def run_one(args, seed, work, log_path):
    """One player against one runner. Returns (failure or None, screens seen, summary lines)."""
    if os.path.exists(work):
        shutil.rmtree(work)
    shutil.copytree(args.game, work, ignore=shutil.ignore_patterns("Config.cfg"))
    err_path = os.path.join(work, "runner.err")
    # A closed loopback port: sending a score fails at once and the failure dialog comes up.
    cmd = [args.runner, "-C", work, "--web-host", "127.0.0.1:9"] + (["--record"] if args.record else []) + ["-"]
    with open(err_path, "w") as err:
        proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err, text=True, bufsize=1)
    player = Player(seed)
    log = open(log_path, "w") if log_path else None
    if log:
        log.write("virtual_s,wall_s,rss_kb,peak_rss_kb,screen,frames\n")
    start = time.monotonic()
    vms = 0
    next_sample = 0.0
    seen = {}
    # The virtual second at which each screen first came up.
    first = {}
    samples = []
    screen = INTRO
    failure = None
    lines_sent = 0
    out = []
    try:
        proc.stdin.write("seed %d\n" % seed)
        while vms < args.seconds * 1000:
            if args.wall_limit and time.monotonic() - start > args.wall_limit:
                out.append("seed %d: stopped at the wall-time limit" % seed)
                break
            lines = player.next_lines(screen)
            vms += virtual_ms(lines)
            lines_sent += len(lines)
            proc.stdin.write("\n".join(lines) + "\nstate\n")
            proc.stdin.flush()
            reply = proc.stdout.readline()
            if not reply:
                failure = "the runner ended early"
                break
            state = dict(kv.split("=", 1) for kv in reply.split())
            screen = int(state["screen"])
            seen[screen] = seen.get(screen, 0) + 1
            first.setdefault(screen, vms / 1000)
            if vms / 1000 >= next_sample:
                next_sample += args.sample_every
                rss, hwm = memory_kb(proc.pid)
                samples.append((vms / 1000, rss))
                if log:
                    log.write("%.1f,%.1f,%d,%d,%d,%s\n" % (vms / 1000, time.monotonic() - start, rss, hwm, screen,
                                                         state["frames"]))
                    log.flush()
        if not failure:
            proc.stdin.write("\n".join(player.release_all() + ["state"]) + "\n")
            proc.stdin.close()
            proc.stdout.read()
    except (BrokenPipeError, OSError) as e:
        failure = "the runner ended early (%s)" % e
    status = proc.wait()
    if log:
        log.close()
    wall = time.monotonic() - start
    with open(err_path, errors="replace") as f:
        errors = f.read()
    report = [m for m in SANITIZER_MARKS if m in errors]
    names = ",".join("%d:%d" % (s, n) for s, n in sorted(seen.items()))
    out.append("seed %d: %.0f s virtual in %.0f s wall, %d lines, runner status %d, screens (screen:times) %s"
               % (seed, vms / 1000, wall, lines_sent, status, names))
    out.append("seed %d: first came up (screen:virtual s) %s"
               % (seed, ",".join("%d:%.0f" % (s, t) for s, t in sorted(first.items()))))
    if samples:
        q = max(1, len(samples) // 4)
        first = max(r for _, r in samples[:q])
        last = max(r for _, r in samples[-q:])
        out.append("seed %d: resident memory %d MB at %.0f s, peak of the first quarter %d MB, of the last quarter %d MB"
                   % (seed, samples[0][1] // 1024, samples[0][0], first // 1024, last // 1024))
        if args.max_growth_mb is not None and last - first > args.max_growth_mb * 1024:
            failure = failure or "resident memory grew by %d MB" % ((last - first) // 1024)
    if report:
        failure = "sanitizer report: " + ", ".join(report)
        out.append(errors[-20000:])
    elif status != 0 and not failure:
        failure = "runner status %d" % status
    if failure and status != 0 and not report:
        out.append(errors[-4000:])
    if args.record and not failure:
        failure = verify_replays(args, seed, work, out)
    if failure:
        out.append("seed %d: %s (work folder %s)" % (seed, failure, work))
    return failure, seen, out


def verify_replays(args, seed, work, out):
    """Every replay the run left, played back by the runner: the same frames and final score."""
    folder = os.path.join(work, "replays")
    names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    if not names:
        return "no replay was recorded"
    failed = []
    frames = size = 0
    for name in names:
        path = os.path.join(folder, name)
        r = subprocess.run([args.runner, "-C", work, "--verify-replay", path], capture_output=True, text=True)
        size += os.path.getsize(path)
        for line in r.stdout.splitlines():
            if line.startswith("replay "):
                frames += int(dict(kv.split("=", 1) for kv in line.split()[1:])["recorded_frames"])
        if r.returncode != 0:
            failed.append("%s: status %d: %s" % (name, r.returncode, r.stderr.strip()))
    out.append("seed %d: %d replays verified, %d failed, %d frames, %d bytes" % (seed, len(names), len(failed), frames, size))
    out.extend(failed)
    return "%d replays did not verify" % len(failed) if failed else None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--runner", required=True)
    p.add_argument("--game", required=True, help="a built game folder (Data/, sound/)")
    p.add_argument("--seeds", default="1", help="comma-separated seeds, one runner each, run side by side")
    p.add_argument("--seconds", type=float, default=120, help="virtual seconds per seed")
    p.add_argument("--log", help="CSV per seed (SEED in the name is replaced): virtual s, wall s, RSS kB, "
                                 "peak RSS kB, screen, frames")
    p.add_argument("--work", help="folder for the working copies of the game folder; default a temporary one")
    p.add_argument("--require", default="",
                   help="comma-separated screens (names or numbers) that must come up in one of the runs")
    p.add_argument("--max-growth-mb", type=float)
    p.add_argument("--wall-limit", type=float, help="stop early after this many seconds of wall time")
    p.add_argument("--record", action="store_true",
                   help="record every game into the work folder's replays/ and verify each after the run")
    p.add_argument("--sample-every", type=float, default=10, help="virtual seconds between log rows")
    args = p.parse_args()

    load_layout(args.runner)
    seeds = [int(s) for s in args.seeds.split(",")]
    base = args.work or tempfile.mkdtemp(prefix="brinwick-soak-")
    os.makedirs(base, exist_ok=True)
    results = [None] * len(seeds)

    def run(i):
        log = args.log.replace("SEED", str(seeds[i])) if args.log else None
        results[i] = run_one(args, seeds[i], os.path.join(base, "seed-%d" % seeds[i]), log)

    threads = [threading.Thread(target=run, args=(i,)) for i in range(len(seeds))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    seen = set()
    failed = False
    for failure, screens, out in results:
        print("\n".join(out))
        seen |= set(screens)
        failed = failed or failure is not None
    print("screens seen: " + ",".join(str(s) for s in sorted(seen)))
    missing = [s for s in args.require.split(",") if s and screen_number(s) not in seen]
    if missing:
        print("screens never seen: " + ",".join(missing))
        failed = True
    if not failed and not args.work:
        shutil.rmtree(base, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
