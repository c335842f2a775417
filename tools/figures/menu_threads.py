#!/usr/bin/python3
"""The processor use of each of the game's threads on the still main menu, for two builds run
alternately.

Each run starts the game from a fresh copy of its folder in an 800 x 600 window under a bare Xvfb
(1024 x 768, the pointer parked outside the window, SDL's dummy sound driver), waits for the menu
(the first lit pixel in the window's place, then the bright menu at least 2 s later), waits one
second more and reads every thread's user and system time from /proc/PID/task over 8 s. The builds
take turns, so that both see the same load; the load average at the start and end of each run is
given beside it.

usage: menu_threads.py GAME_DIR_A GAME_DIR_B [--names A,B] [--rounds N] [--display :N]
"""
import argparse, os, shutil, subprocess, sys, tempfile, time

W, H = 1024, 768


def threads(pid):
    out = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            raw = open("/proc/%d/task/%s/stat" % (pid, tid)).read()
        except OSError:
            continue
        name = raw[raw.index("(") + 1:raw.rindex(")")]
        f = raw.rsplit(")", 1)[1].split()
        out[(tid, name)] = (int(f[11]) + int(f[12])) / os.sysconf("SC_CLK_TCK")
    return out


def one_run(game, display, seconds):
    work = tempfile.mkdtemp(prefix="brinwick-threads-")
    procs = []
    try:
        os.makedirs(work + "/fb")
        shutil.copytree(game, work + "/game")
        if os.path.exists(work + "/game/Config.cfg"): os.remove(work + "/game/Config.cfg")
        procs.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "%dx%dx24" % (W, H), "-fbdir", work + "/fb",
                                       "-nolisten", "tcp"], stderr=subprocess.DEVNULL))
        fb = work + "/fb/Xvfb_screen0"
        for _ in range(1200):
            if os.path.exists(fb): break
            time.sleep(0.05)
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        subprocess.run(["xdotool", "mousemove", str(W - 2), str(H - 2)], env=env)
        load0 = os.getloadavg()[0]
        g = subprocess.Popen(["./brinwick"], cwd=work + "/game", env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        procs.append(g)
        size = W * H * 4
        box = ((W - 800) // 2, (H - 600) // 2, (W + 800) // 2, (H + 600) // 2)

        def frame():
            with open(fb, "rb") as f:
                f.seek(-size, 2)
                return f.read()

        def any_lit(px):
            x0, y0, x1, y1 = box
            return any(px[(y * W + x0) * 4:(y * W + x1) * 4].strip(b"\0") for y in range(y0, y1, 4))

        def bright(px):
            x0, y0, x1, y1 = box
            total = n = 0
            for y in range(y0, y1, 8):
                row = px[(y * W + x0) * 4:(y * W + x1) * 4]
                total += sum(row[0::32]) + sum(row[1::32]) + sum(row[2::32])
                n += len(row[0::32]) * 3
            return total / max(n, 1) / 255

        t0 = time.time(); t_vis = None; menu = False
        while time.time() - t0 < 120 and not menu:
            px = frame(); now = time.time()
            if t_vis is None and any_lit(px): t_vis = now
            menu = t_vis is not None and now - t_vis > 2.0 and bright(px) > 0.25
            time.sleep(0.02)
        if not menu:
            return None, "the window never showed %s in 120 s" % ("anything" if t_vis is None else "the menu")
        time.sleep(1.0)
        a = threads(g.pid); t = time.time()
        time.sleep(seconds)
        b = threads(g.pid); t = time.time() - t
        per = {}
        for key, used in b.items():
            per[key[1]] = per.get(key[1], 0.0) + (used - a.get(key, 0.0)) / t * 100
        return dict(threads=per, load0=load0, load1=os.getloadavg()[0]), None
    finally:
        for p in reversed(procs):
            if p.poll() is None: p.kill()
            p.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("a"); ap.add_argument("b")
    ap.add_argument("--names", default="A,B"); ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--display", default=":72"); ap.add_argument("--seconds", type=float, default=8.0)
    args = ap.parse_args()
    names = args.names.split(",")
    for r in range(args.rounds):
        for name, game in zip(names, (args.a, args.b)):
            res, err = one_run(game, args.display, args.seconds)
            if err:
                print("%s: %s" % (name, err)); sys.exit(1)
            per = res["threads"]
            busy = sorted((v, k) for k, v in per.items() if v >= 0.05)[::-1]
            print("round %d %-8s whole %5.1f %% | %s | load %.1f -> %.1f" % (
                r + 1, name, sum(per.values()), ", ".join("%s %.1f %%" % (k, v) for v, k in busy), res["load0"],
                res["load1"]), flush=True)


main()
