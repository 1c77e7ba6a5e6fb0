#!/usr/bin/python3
"""How late (and, at the brake points, how early) a player may act and still complete each career level.

The drivers under tests/career/drivers act in the frame a cue is met (an `until` on a position, a lamp, a
button coming up). A person sees the cue and acts some time later, so this plays each driver headless with
every action that follows an `until` held back by a delay, and finds by bisection the largest delay with
which the level still completes. At the brake points where acting early fails too (the brake into the end
zone and onto a pick-up stop's band) it also finds the largest lead: the check that triggers the brake is
replaced by the frame that much before the one it was met in (a headless run with its seed replays frame
for frame up to there).

Run from the repository (after a dev build):
    python3 tools/reaction_margins.py [--levels 3,7] [--max 3.0] [--step 0.05] [--jobs 2]
Standard library only. Prints one row a level: the late margin (every action but the letting go of a key
held since just before its check, which the player sees coming), the same with every action late, the early
margins at the end zone and at the stops, and for the first delay past each margin the driver line that
failed.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DRIVERS = os.path.join(ROOT, "tests", "career", "drivers")
BINARY = os.path.join(ROOT, "build", "dev", "switchyard")
FPS = 60  # the headless clock's frames per unscaled second
ACTIONS = ("press ", "release ", "click ", "slider ", "key ")
BUS_LEVELS = {2, 5, 9, 12, 14}
COMPLETE = "# Complete:"
FAILED = re.compile(r"^Script \S+?:(\d+): (.*)$", re.M)


def is_action(line):
    return line.startswith(ACTIONS)


def next_command(lines, i):
    """Index of the first line after i that is a command (not blank, not a comment), or len(lines)."""
    j = i + 1
    while j < len(lines) and (not lines[j].strip() or lines[j].lstrip().startswith("#")):
        j += 1
    return j


def lets_go_of_held_key(lines, i):
    """Whether the `until` at i only says when to let go of a key held since just before it (the steering
    held until the bus points down the road, the bus's brake until the speed is down, fire until the gun
    is put away): the player watches what the key does and lets go as it gets there, a movement seen
    coming rather than a cue reacted to."""
    j = next_command(lines, i)
    if j >= len(lines):
        return False
    words = lines[j].split()
    if words[:2] != ["key", "up"] or len(words) != 3:
        return False
    k = i - 1
    while k >= 0 and (not lines[k].strip() or lines[k].lstrip().startswith("#")):
        k -= 1
    return k >= 0 and lines[k].split() == ["key", "down", words[2]]


def late(lines, delay, every=False):
    """The driver with `frames N` (N = delay in frames of unscaled time, so a paused game waits too) after
    every `until` that an action follows, but for the letting go of a held key unless `every`; returns the
    lines and, for each, the driver's own line number."""
    n = round(delay * FPS)
    out, origin = [], []
    for i, line in enumerate(lines):
        out.append(line)
        origin.append(i + 1)
        if n > 0 and line.startswith("until ") and next_command(lines, i) < len(lines) and \
                is_action(lines[next_command(lines, i)]) and (every or not lets_go_of_held_key(lines, i)):
            out.append("frames %d" % n)
            origin.append(i + 1)
    return out, origin


def brake_points(lines, bus):
    """The `until` lines on a position whose actions brake onto a stop's band or into the end zone:
    [(index, "end" | "stop")]."""
    brake = "key down S" if bus else "ButtonBrake"
    found = []
    for i, line in enumerate(lines):
        if not (line.startswith("until ") and " position." in line):
            continue
        j = next_command(lines, i)
        group = []
        while j < len(lines) and is_action(lines[j]):
            group.append(lines[j])
            j = next_command(lines, j)
        if not any(brake in g and not g.startswith("release") for g in group):
            continue
        between = lines[i + 1:j]
        if COMPLETE in between or (j < len(lines) and "ButtonOtherDoor active == true" in lines[j]):
            found.append((i, "stop" if COMPLETE not in between else "end"))
    return found


def early(lines, points, frames, lead):
    """The driver with each given brake check met `lead` seconds sooner: the check becomes an `at` on the
    frame `lead` before the one it was met in (a headless run with its seed replays frame for frame up to
    there), so the lead is the same along a bend as on a straight."""
    out = list(lines)
    for (i, _), f in zip(points, frames):
        out[i] = "at %d" % max(0, f - round(lead * FPS))
    return out, list(range(1, len(lines) + 1))


def play(binary, lines, work):
    """Runs the driver headless; returns None when the level completed, or the failing line and why."""
    os.makedirs(os.path.join(work, "data"), exist_ok=True)
    script = os.path.join(work, "driver.txt")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    run = subprocess.run([binary, "--headless", "--scene", "MainMenu", "--seed", "7", "--data-dir",
                          os.path.join(work, "data"), "--script", script, "--quit-after-script"],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    m = FAILED.search(run.stdout)
    if run.returncode == 0 and not m:
        return None
    return (int(m.group(1)), m.group(2)) if m else (0, "exit code %d" % run.returncode)


class Level:
    def __init__(self, n, binary, scratch):
        self.n, self.binary = n, binary
        self.work = os.path.join(scratch, "level%02d" % n)
        with open(os.path.join(DRIVERS, "level%02d.txt" % n)) as f:
            self.lines = f.read().splitlines()
        self.points = brake_points(self.lines, n in BUS_LEVELS)
        self.runs = 0

    def attempt(self, lines, origin):
        self.runs += 1
        shutil.rmtree(self.work, ignore_errors=True)
        failed = play(self.binary, lines, self.work)
        if failed is None:
            return None
        line, why = failed
        return (origin[line - 1] if 0 < line <= len(origin) else line, why)

    def cue_frames(self):
        """The frame of the session (0 = the script's first) in which each brake check is met, from dumps
        in an unchanged run."""
        lines = list(self.lines)
        folder = self.work + "-frames"
        dumps = [os.path.join(folder, "at%d.json" % k) for k in range(len(self.points))]
        for (i, _), d in reversed(list(zip(self.points, dumps))):
            lines.insert(i + 1, "dump " + d)
        first = os.path.join(folder, "first.json")
        lines.insert(0, "dump " + first)
        os.makedirs(folder, exist_ok=True)
        if self.attempt(lines, list(range(1, len(lines) + 1))) is not None:
            raise RuntimeError("level %d: the driver itself fails" % self.n)

        def frame(f):
            with open(f) as h:
                return int(json.load(h)["frame"])

        base = frame(first)
        out = [frame(d) - base for d in dumps]
        shutil.rmtree(folder, ignore_errors=True)
        return out


def bisect(ok, top, step):
    """The largest x in [0, top] (to `step`) with ok(x) None, assuming ok holds below its first failure;
    returns (margin, the failure just past it or None)."""
    if ok(0.0) is not None:
        return None, ok(0.0)
    failure = ok(top)
    if failure is None:
        return top, None
    lo, hi = 0.0, top
    while hi - lo > step + 1e-9:
        mid = round((lo + hi) / 2 / step) * step
        if mid <= lo or mid >= hi:
            break
        f = ok(mid)
        if f is None:
            lo = mid
        else:
            hi, failure = mid, f
    return lo, failure


def measure(n, args, scratch):
    lv = Level(n, args.binary, scratch)
    row = {"level": n, "runs": 0}
    for kind in ("late", "every", "end", "stop"):
        row[kind] = row[kind + "_fail"] = None
    if "late" in args.what:
        row["late"], row["late_fail"] = bisect(lambda d: lv.attempt(*late(lv.lines, d)), args.max, args.step)
    if "every" in args.what:
        row["every"], row["every_fail"] = bisect(lambda d: lv.attempt(*late(lv.lines, d, every=True)),
                                                 args.max, args.step)
    if "early" not in args.what:
        row["runs"] = lv.runs
        return row
    frames = lv.cue_frames() if lv.points else []
    for kind in ("end", "stop"):
        points = [p for p in lv.points if p[1] == kind]
        if not points:
            row[kind] = row[kind + "_fail"] = None
            continue
        chosen = [f for f, p in zip(frames, lv.points) if p[1] == kind]
        row[kind], row[kind + "_fail"] = bisect(lambda d: lv.attempt(*early(lv.lines, points, chosen, d)),
                                                args.max, args.step)
    row["runs"] = lv.runs
    return row


def show(v):
    return "-" if v is None else "%.2f" % v


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--levels", default=",".join(str(n) for n in range(1, 16)))
    ap.add_argument("--max", type=float, default=3.0, help="the largest delay or lead tried, seconds")
    ap.add_argument("--step", type=float, default=0.05, help="the bisection's resolution, seconds")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--binary", default=BINARY)
    ap.add_argument("--what", default="late,every,early", help="which margins: late, every, early")
    args = ap.parse_args()
    levels = [int(x) for x in args.levels.split(",") if x]
    scratch = tempfile.mkdtemp(prefix="sy-margins-")
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            rows = list(pool.map(lambda n: measure(n, args, scratch), levels))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("| level | late, s | every action late, s | early at the end zone, s | early at the stops, s | runs |")
    print("|---|---|---|---|---|---|")
    for r in rows:
        print("| %d | %s | %s | %s | %s | %d |" % (r["level"], show(r["late"]), show(r["every"]), show(r["end"]),
                                                 show(r["stop"]), r["runs"]))
    for r in rows:
        for kind in ("late", "every", "end", "stop"):
            f = r.get(kind + "_fail")
            if f:
                print("level %d, %s past %s s: driver line %d: %s" % (r["level"], kind, show(r[kind]), f[0], f[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
