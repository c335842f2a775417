#!/usr/bin/python3
"""Sound figures of a build: the ten effects, the two modules and what the player hears.

usage:
  sound-figures.py effects WAVDIR              the effects that `forge wav-effects WAVDIR` wrote
  sound-figures.py module WAV                  a module rendered by `forge render IN.xm SECONDS WAV`
  sound-figures.py record GAMEDIR PROBE.so SECONDS OUT.wav
                                               start the real game under Xvfb with SDL's disk
                                               audio driver, skip the intro, start a game and
                                               play it with fire held (keys fed by the present
                                               probe of tools/figures), recording what it mixes
  sound-figures.py heard WAV                   peak, full-scale samples and loud blocks of a recording

Levels are in dBFS (full scale 0 dB, RMS of a full-scale sine -3 dB); band shares are the
fraction of the energy in each band, from the power spectrum. Needs python3-numpy and, for
`record`, Xvfb.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import wave

import numpy as np

# The speed figures' Xvfb start, shared.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "figures"))
import figures  # noqa: E402

BANDS = [(0, 150), (150, 1000), (1000, 2500), (2500, 6000), (60, 120), (300, 800), (1000, 3000), (2000, 6000)]
BLOCK = 512             # frames the mixer mixes per pass
THRESHOLD_DB = -3.0     # the limiter's threshold


def read_wav(path):
    with wave.open(path) as w:
        rate, ch, width, n = w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes()
        raw = w.readframes(n)
    if width == 1:
        x = (np.frombuffer(raw, np.uint8).astype(np.float64) - 128) / 128
    else:
        x = np.frombuffer(raw, "<i2").astype(np.float64) / 32768
    return rate, x.reshape(-1, ch)


def db(power):
    return 10 * np.log10(max(power, 1e-12))


def band_shares(mono, rate):
    p = np.abs(np.fft.rfft(mono)) ** 2
    f = np.fft.rfftfreq(len(mono), 1 / rate)
    total = p.sum() or 1
    return [p[(f >= lo) & (f < hi)].sum() / total for lo, hi in BANDS]


def loudest(mono, rate, seconds):
    w = max(1, min(len(mono), int(seconds * rate)))
    c = np.concatenate([[0], np.cumsum(mono ** 2)])
    return db(((c[w:] - c[:-w]) / w).max())


def effects(folder):
    names = sorted(os.listdir(folder))
    head = ["effect", "s", "peak", "RMS", "200ms"] + ["%d-%d" % b for b in BANDS]
    print(" ".join("%8s" % h for h in head))
    for name in names:
        if not name.endswith(".wav"):
            continue
        rate, x = read_wav(os.path.join(folder, name))
        m = x.mean(axis=1)
        row = [name[:-4][:8], "%.3f" % (len(m) / rate), "%.1f" % db(np.abs(m).max() ** 2), "%.1f" % db((m ** 2).mean()),
               "%.1f" % loudest(m, rate, 0.2)] + ["%.0f%%" % (100 * s) for s in band_shares(m, rate)]
        print(" ".join("%8s" % v for v in row))


def module(path):
    rate, x = read_wav(path)
    m = x.mean(axis=1)
    shares = band_shares(m, rate)
    print("%s: %.0f s, peak %.1f dBFS, RMS %.1f dBFS" % (path, len(m) / rate, db(np.abs(x).max() ** 2), db((x ** 2).mean())))
    print("  bands: " + ", ".join("%d-%d Hz %.1f%%" % (lo, hi, 100 * s) for (lo, hi), s in zip(BANDS, shares)))
    p = np.abs(np.fft.rfft(m)) ** 2
    f = np.fft.rfftfreq(len(m), 1 / rate)
    print("  over 1 kHz %.1f%%, over 2.5 kHz %.1f%%" % (100 * p[f >= 1000].sum() / p.sum(), 100 * p[f >= 2500].sum() / p.sum()))
    step = 5 * rate
    levels = [db((x[i:i + step] ** 2).mean()) for i in range(0, len(x) - step + 1, step)]
    print("  RMS per 5 s: " + " ".join("%.1f" % v for v in levels))
    intro = db((x[:10 * rate] ** 2).mean())
    rest = db((x[10 * rate:] ** 2).mean())
    print("  first 10 s %.1f dBFS, the rest %.1f dBFS (%+.1f dB)" % (intro, rest, intro - rest))


def heard(path):
    rate, x = read_wav(path)
    a = np.abs(x)
    full = a >= 32767 / 32768
    blocks = len(x) // BLOCK
    peaks = a[:blocks * BLOCK].reshape(blocks, BLOCK, -1).max(axis=(1, 2))
    over = peaks >= 10 ** (THRESHOLD_DB / 20)
    clipped_blocks = (full[:blocks * BLOCK].reshape(blocks, -1).any(axis=1)).sum()
    seconds = {i // rate for i in np.nonzero(full.any(axis=1))[0]}
    run = longest = 0
    for v in full.any(axis=1):
        run = run + 1 if v else 0
        longest = max(longest, run)
    print("%s: %.0f s, peak %.2f dBFS, RMS %.1f dBFS" % (path, len(x) / rate, db(a.max() ** 2), db((x ** 2).mean())))
    print("  full-scale samples %d in %d blocks and %d seconds, longest run %d frames" %
          (int(full.sum()), int(clipped_blocks), len(seconds), longest))
    print("  blocks of %d frames reaching %.0f dBFS (the limiter's threshold): %d of %d" %
          (BLOCK, THRESHOLD_DB, int(over.sum()), blocks))
    start = x[:int(3 * rate)]
    print("  first 3 s: peak %.2f dBFS" % db(np.abs(start).max() ** 2))


def record(game, probe, seconds, out):
    seconds = float(seconds)
    SPACE, ENTER, LCTRL, LEFT, RIGHT = 44, 40, 224, 80, 79
    events = [(500, "d", SPACE), (560, "u", SPACE), (1500, "d", ENTER), (1560, "u", ENTER), (2500, "d", LCTRL)]
    t, key = 2600, LEFT
    while t < seconds * 1000:
        events += [(t, "d", key), (t + 650, "u", key)]
        t += 700
        key = RIGHT if key == LEFT else LEFT
    work = tempfile.mkdtemp(prefix="brinwick-sound-")
    folder = os.path.join(work, "game")
    shutil.copytree(game, folder, ignore=shutil.ignore_patterns("Config.cfg"))
    raw = os.path.join(work, "heard.raw")
    xvfb, display = figures.start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=display, LD_PRELOAD=probe, PROBE_OUT=os.path.join(work, "presents.txt"),
                   PROBE_SECONDS=str(seconds), PROBE_INPUT=";".join("%d %s %d" % e for e in sorted(events)),
                   SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw)
        subprocess.run([os.path.join(folder, "brinwick")], cwd=folder, env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=seconds + 120)
    finally:
        xvfb.terminate()
        xvfb.wait()
    with open(raw, "rb") as f:
        data = f.read()
    data = data[:len(data) // 4 * 4]
    with wave.open(out, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(44100)
        w.writeframes(data)
    shutil.rmtree(work, ignore_errors=True)
    heard(out)


if __name__ == "__main__":
    commands = {"effects": effects, "module": module, "heard": heard, "record": record}
    if len(sys.argv) < 3 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    commands[sys.argv[1]](*sys.argv[2:])
