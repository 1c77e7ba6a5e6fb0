#!/usr/bin/python3
"""Takes the three screenshots that show how the game looks: the featured layout running in the builder's
3D view, the locomotive shed and a career train level (level 6 with the Express, driving away), each at
1280 x 720 in the window.

Run:  DISPLAY=:N python3 tools/look_shots.py PREFIX [--game build/dev/switchyard] [--views builder,...]
                                                  [--quality low|medium|high]
      (under Xvfb: Xvfb :N -screen 0 1920x1080x24 &)
writes PREFIX-builder.png, PREFIX-showroom.png and PREFIX-career.png (e.g. docs/look/after).
Standard library only; each view starts from a scratch data folder of its own.
"""

import argparse
import os
import subprocess
import sys
import tempfile

from game_store import store

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

PRESS_E = "key down E\nframes 2\nkey up E\n"
VIEWS = {
    # The featured layout's trains under way, seen from the follow camera.
    "builder": ("CreateGameUsingCreatedTrack", {}, "frames 150\nwait 6\n"),
    # Main menu, then the shed.
    "showroom": ("MainMenu", {}, "wait 2\nclick ButtonPlay\nwait 3\n"),
    # Doors open and shut at the first station, then full throttle for seven seconds.
    "career": ("Level1", {"Selected_level": 6, "Selected_Train": 2, "unlockedTrain": 3},
               "wait 6\n" + PRESS_E + "wait 3\n" + PRESS_E + "wait 6\n" + PRESS_E +
               "wait 1\nkey down W\nwait 7\n"),
}


def train_level(level, train=0):
    """A train level from its objective to the doors shut at the first station."""
    return ("Level1", {"Selected_level": level, "Selected_Train": train, "unlockedTrain": 3},
            "wait 6\n" + PRESS_E + "wait 3\n" + PRESS_E + "wait 6\n" + PRESS_E + "wait 1\n")


def gun_level(level):
    """Full throttle from the first station until the shoot button shows, as the player first sees a target."""
    scene, keys, script = train_level(level)
    return (scene, keys, script + "key down W\nuntil GameplayCanvas/ShootButton activeInHierarchy == true 200\n"
            "key up W\nwait 1\n")


def bus_level(level, seconds):
    return ("Level1", {"Selected_level": level, "unlockedTrain": 3},
            "wait 6\n" + PRESS_E + "wait 2\nkey down W\nwait %g\n" % seconds)


VIEWS.update({
    # The Puffer's coaches beside the first station's platform, from the side camera.
    "coaches": (lambda s: (s[0], s[1], s[2] + "key down C\nframes 2\nkey up C\nwait 2\n"))(train_level(1)),
    "gun1": gun_level(1), "gun4": gun_level(4), "gun8": gun_level(8),
    # Levels on other ground than grass: the city, the coast's sand, the quarry; and the lake.
    "city": (lambda s: (s[0], s[1], s[2] + "key down W\nwait 6\n"))(train_level(4)),
    "coast": (lambda s: (s[0], s[1], s[2] + "key down W\nwait 6\n"))(train_level(7)),
    "lake": bus_level(9, 8),
    # The shed with every locomotive bought, on the second one; and with none bought.
    "shed-owned": ("MainMenu", {"unlockedTrain": 3}, "wait 2\nclick ButtonPlay\nwait 2\n"
                   "click ButtonRight\nwait 3\n"),
    "shed-locked": ("MainMenu", {}, "wait 2\nclick ButtonPlay\nwait 2\nclick ButtonRight\nwait 3\n"),
})


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("prefix")
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "dev", "switchyard"))
    ap.add_argument("--views", default="builder,showroom,career")
    ap.add_argument("--quality", choices=("low", "medium", "high"),
                    help="graphics quality of the run (games from before the option was added take none)")
    a = ap.parse_args()
    failed = 0
    for name in a.views.split(","):
        scene, keys, script = VIEWS[name]
        keys = dict(keys, ConsentAccepted=1)
        out = os.path.abspath("%s-%s.png" % (a.prefix, name))
        with tempfile.TemporaryDirectory() as tmp:
            data = os.path.join(tmp, "data")
            store(data, keys)
            path = os.path.join(tmp, "script.txt")
            with open(path, "w") as f:
                f.write(script + "screenshot %s\n" % out)
            quality = ["--quality", a.quality] if a.quality else []
            r = subprocess.run([a.game, "--scene", scene, "--size", "1280x720", "--windowed", "--mute",
                                "--data-dir", data, "--script", path, "--quit-after-script"] + quality,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if r.returncode != 0:
                failed += 1
                sys.stderr.write("%s: the game ended with %d\n%s" % (name, r.returncode, r.stderr[-2000:]))
            else:
                print(out)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
