#!/usr/bin/python3
"""The game's pace and processor use measured from outside, beside a floor.

The real game runs under its own Xvfb with the framebuffer in a file; the intro (213 frames and
2.7 s of pauses) gives the frame rate from the first lit pixel in the
frame's place to the bright menu, and /proc gives
the processor time of all the game's threads over 8 s on the menu and 8 s of play. Beside it, the
whole time, runs floor_loop: a bare loop with the same gate and 1 ms sleeps. The game's frames per
second are reported as a share of the floor's, with the load average and the machine's steal time
over the run, so that a figure from a busy machine can be read.

usage: pace.py GAME_DIR FLOOR_LOOP [--screen WxH] [--wm] [--fullscreen] [--cores 0,1] [--load N]
       [--runs N]
"""
import argparse, os, shutil, subprocess, sys, tempfile, time


def steal_and_total():
    f = open("/proc/stat").readline().split()[1:]
    v = [int(x) for x in f]
    return v[7] if len(v) > 7 else 0, sum(v[:8])


def one_run(a, display):
    W, H = map(int, a.screen.split("x"))
    work = tempfile.mkdtemp(prefix="brinwick-pace-")
    procs = []
    try:
        os.makedirs(work + "/fb")
        shutil.copytree(a.game, work + "/game")
        for f in ("Config.cfg",):
            if os.path.exists(work + "/game/" + f): os.remove(work + "/game/" + f)
        procs.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "%dx%dx24" % (W, H), "-fbdir", work + "/fb",
                                       "-nolisten", "tcp"], stderr=subprocess.DEVNULL))
        fb = work + "/fb/Xvfb_screen0"
        for _ in range(200):
            if os.path.exists(fb): break
            time.sleep(0.05)
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        if a.wm:
            procs.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            time.sleep(1.0)
        pin = ["taskset", "-c", a.cores] if a.cores else []
        for _ in range(a.load):
            procs.append(subprocess.Popen(pin + ["sh", "-c", "while :; do :; done"]))
        subprocess.run(["xdotool", "mousemove", str(W - 2), str(H - 2)], env=env)
        load0 = os.getloadavg()[0]
        steal0, total0 = steal_and_total()
        floor = subprocess.Popen(pin + [a.floor, "30"], stdout=subprocess.PIPE, text=True)
        procs.append(floor)
        g = subprocess.Popen(pin + ["./brinwick"] + (["--fullscreen"] if a.fullscreen else []), cwd=work + "/game",
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(g)
        size = W * H * 4

        def frame():
            with open(fb, "rb") as f:
                f.seek(-size, 2)
                return f.read()

        def any_lit(px, box):
            # Whether any pixel of the box (x0, y0, x1, y1) is lit. Only the frame's place counts:
            # under a window manager the pointer is drawn on the screen (in the corner it was
            # parked in) before the game shows anything, and would start the intro's clock at the
            # launch, counting the start-up as frames.
            x0, y0, x1, y1 = box
            return any(px[(y * W + x0) * 4:(y * W + x1) * 4].strip(b"\0") for y in range(y0, y1))

        def lit(px, box):
            # The mean brightness of the box (x0, y0, x1, y1).
            x0, y0, x1, y1 = box
            total = 0
            for y in range(y0, y1, 8):
                row = px[(y * W + x0) * 4:(y * W + x1) * 4]
                total += sum(row[0::32]) + sum(row[1::32]) + sum(row[2::32])
            n = ((y1 - y0 + 7) // 8) * ((x1 - x0 + 7) // 8) * 3
            return total / max(n, 1) / 255

        def cpu():
            f = open("/proc/%d/stat" % g.pid).read().rsplit(")", 1)[1].split()
            return (int(f[11]) + int(f[12])) / os.sysconf("SC_CLK_TCK")

        t0 = time.time(); t_vis = t_menu = None
        # The frame's place: the window is centred, full screen covers the screen with bars.
        if a.fullscreen:
            fw = min(W, H * 4 // 3); fh = fw * 3 // 4
        else:
            fw, fh = 800, 600
        box = ((W - fw) // 2, (H - fh) // 2, (W + fw) // 2, (H + fh) // 2)
        while time.time() - t0 < 60 and t_menu is None:
            px = frame(); now = time.time()
            if t_vis is None and any_lit(px, box): t_vis = now
            if t_vis is not None and now - t_vis > 2.0 and lit(px, box) > 0.25: t_menu = now
            time.sleep(0.005)
        if t_vis is None or t_menu is None:
            return None, "the window never showed %s" % ("anything" if t_vis is None else "the menu")
        fps = 213 / max(t_menu - t_vis - 2.7, 1e-3)
        time.sleep(1.0); c0 = cpu(); time.sleep(8); menu_cpu = (cpu() - c0) / 8 * 100
        subprocess.run(["xdotool", "key", "Return"], env=env)
        time.sleep(3); c0 = cpu(); time.sleep(8); play_cpu = (cpu() - c0) / 8 * 100
        floor_fps = float(floor.communicate()[0].strip() or 0)
        steal1, total1 = steal_and_total()
        steal = 100.0 * (steal1 - steal0) / max(total1 - total0, 1)
        return dict(fps=fps, floor=floor_fps, menu=menu_cpu, play=play_cpu, load0=load0,
                    load1=os.getloadavg()[0], steal=steal), None
    finally:
        for p in reversed(procs):
            if p.poll() is None: p.kill()
            p.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("game"); ap.add_argument("floor")
    ap.add_argument("--screen", default="1024x768"); ap.add_argument("--wm", action="store_true")
    ap.add_argument("--fullscreen", action="store_true"); ap.add_argument("--cores", default="")
    ap.add_argument("--load", type=int, default=0); ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--display", default=":71")
    a = ap.parse_args()
    for i in range(a.runs):
        r, err = one_run(a, a.display)
        if err:
            print(err); sys.exit(1)
        print("frames/s %.0f, floor %.0f, share %.0f %%, cpu menu %.0f %%, cpu play %.0f %%, load %.0f -> %.0f, steal %.1f %%"
              % (r["fps"], r["floor"], 100 * r["fps"] / max(r["floor"], 1), r["menu"], r["play"], r["load0"],
                 r["load1"], r["steal"]), flush=True)


main()
