#!/usr/bin/python3
"""Window frame times of the busiest builder layout and a career level at each graphics quality.

Run:  DISPLAY=:N python3 tools/bench_frames.py [--game build/dev/switchyard] [--frames 600] [--runs 3]
                                               [--level 15] [--quality low,medium,high] [--views builder,career]
      (under Xvfb: Xvfb :N -screen 0 1920x1080x24 &)
Each run draws FRAMES frames at 1280 x 720 as fast as the window allows (`--bench-frames`); the game logs
the median and 99th percentile of the frame times (the first ten frames left out) and the processor time a
frame takes over all threads (the game's and the software rasteriser's), which a busy machine inflates far
less than wall time. The builder view is the largest built-in layout with eight trains of three wagons
running (`--bench-scene builder-running`); the career view is level LEVEL driven at full throttle by its
fastest locomotive once the loading screen, the objective and the boarding are over (`--bench-scene
career --bench-level LEVEL`). Prints one line per view and quality: the median of the runs' medians, the
largest of their 99th percentiles and the median of their processor times. Standard library only.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

from game_store import store

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
LINE = re.compile(r"Bench: \d+ frames at \S+, median ([\d.]+) ms, 99th percentile ([\d.]+) ms.*?processor ([\d.]+) ms "
                  r"a frame; last frame (.*?); renderer")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "dev", "switchyard"))
    ap.add_argument("--frames", type=int, default=600)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--level", type=int, default=15)
    ap.add_argument("--quality", default="low,medium,high")
    ap.add_argument("--views", default="builder,career")
    a = ap.parse_args()
    for view in a.views.split(","):
        for q in a.quality.split(","):
            medians, p99s, cpus, last = [], [], [], ""
            for _ in range(a.runs):
                with tempfile.TemporaryDirectory() as tmp:
                    data = os.path.join(tmp, "data")
                    store(data, {"ConsentAccepted": 1, "Selected_level": a.level, "Selected_Train": 2,
                                 "unlockedTrain": 3})
                    cmd = [a.game, "--size", "1280x720", "--windowed", "--mute", "--data-dir", data,
                           "--bench-frames", str(a.frames)]
                    if q != "default":
                        cmd += ["--quality", q]
                    cmd += (["--bench-scene", "builder-running"] if view == "builder" else
                            ["--bench-scene", "career", "--bench-level", str(a.level)])
                    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
                    m = LINE.search(r.stderr)
                    if not m:
                        sys.stderr.write("%s %s: no bench line (exit %d)\n%s" % (view, q, r.returncode,
                                                                                 r.stderr[-1500:]))
                        return 1
                    medians.append(float(m.group(1)))
                    p99s.append(float(m.group(2)))
                    cpus.append(float(m.group(3)))
                    last = m.group(4)
            print("%-8s %-7s median %6.1f ms  p99 %6.1f ms  cpu %6.1f ms/frame  (runs: %s; %s)" % (
                view, q, statistics.median(medians), max(p99s), statistics.median(cpus),
                " ".join("%.1f/%.1f" % mp for mp in zip(medians, p99s)), last), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
