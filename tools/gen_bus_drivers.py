#!/usr/bin/python3
"""Writes the driving part of the bus levels' drivers (tests/career/drivers/level02, 05, 09, 12, 14.txt)
from the levels' roads, the way a careful driver takes them: full throttle on the straights, slowing before
each bend (more for a right-hand bend, whose inside is the bus's own kerb), the steering held into it until
the bus points down the next straight, a halt at the bus stop with the doors opened and closed, and on into
the end zone. Every check is on the bus's position, speed or heading, never on a time.

Run from anywhere:  python3 tools/gen_bus_drivers.py      (after tools/gen_levels.py; standard library only)
The menu part at the head of each driver (up to the bus controls showing) is kept as it stands.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_levels as gl  # noqa: E402
import atomicfile  # noqa: E402  (files written whole or not at all)
import gen_level_stations as st  # noqa: E402

DRIVERS = os.path.join(gl.ROOT, "tests", "career", "drivers")
HEAD_END = "until GameplayCanvas/gp_4 activeInHierarchy == true 30"
# Speeds to enter a bend at: a left-hand bend, the wider one in the right lane, is taken with the throttle
# held, a right-hand one coasting.
BEND_SPEED = {"A": 8.5, "D": 6.5}
AXIS = {"E": ("x", 1), "W": ("x", -1), "N": ("z", 1), "S": ("z", -1)}
HEADING_OF = {"N": 0.0, "E": 90.0, "S": 180.0, "W": 270.0}
LEFT_OF = {"N": "W", "W": "S", "S": "E", "E": "N"}


def passed(d, value):
    """The check that the bus has gone past `value` along the direction d."""
    axis, sign = AXIS[d]
    return "Bus position.%s %s %.1f" % (axis, ">" if sign > 0 else "<", value)


def edge_along(cell, d, towards):
    """The coordinate along d of the cell's edge on side `towards` (d or its opposite)."""
    axis, sign = AXIS[d]
    cx, cz = gl.cell_centre(cell)
    c = cx if axis == "x" else cz
    return c + (gl.CELL / 2) * (sign if towards == d else -sign)


def settle(cell, d, heading):
    """Back into the middle of the bus's own lane if it has drifted toward the oncoming one (out of a bend,
    or slowly down a long straight), then the heading set straight along the road, either way: what a
    driver does with small touches of the steering. Nothing happens where nothing is wrong."""
    axis = "z" if d in "EW" else "x"
    right = {"E": -1, "W": 1, "N": 1, "S": -1}[d]  # the sign of "to the right" along that axis
    cx, cz = gl.cell_centre(cell)
    lane = (cz if axis == "z" else cx) + right * gl.BUS_LANE
    reached = "Bus position.%s %s %.1f" % (axis, ">" if right > 0 else "<", lane - right * 0.3)
    return ["key down D",
            "until %s 30" % reached,
            "key up D",
            "key down A",
            "until Bus BusDrive.heading < %.1f 30" % (heading + 0.5),
            "key up A",
            "key down D",
            "until Bus BusDrive.heading > %.1f 30" % (heading - 0.5),
            "key up D"]


def drive(n, doc):
    track = doc["track"]
    centre = gl.road_route(doc["cells"], track["route"][0][0], track["route"])
    route = gl.Route(centre)
    lines = ["key down W"]
    heading = HEADING_OF[gl.OPP[track["route"][0][1]]]
    stop = None
    if doc.get("stops"):
        s = st.straight_stretch(route, float(doc["stops"][0]["at"]), st.STOP_STRETCH)
        stop = s
    end = st.straight_stretch(route, float(doc["endZone"]["at"]), float(doc["endZone"].get("length", 60.0)))
    m = 0.0
    stopped = False
    for cell, entry, exit_dir in track["route"]:
        d_in = gl.OPP[entry]
        length = gl.CELL if d_in == exit_dir else math.pi * gl.CELL / 4
        if m + length > end:
            break
        if stop is not None and not stopped and m + length > stop + 12:
            # The stop lies on this straight: brake to a halt on its band and let the passengers on.
            pos, _ = route.pose(stop + 12)
            axis, sign = AXIS[d_in]
            value = pos[0] if axis == "x" else pos[2]
            lines += ["# The bus stop: brake to a halt on it, open the doors, let them board.",
                      "until %s 200" % passed(d_in, value),
                      "key up W",
                      "key down S",
                      "until GameplayCanvas/ButtonOtherDoor active == true 30",
                      "key up S",
                      "click GameplayCanvas/ButtonOtherDoor",
                      "frames 10",
                      "until GameplayCanvas/ButtonOtherDoor active == true 60",
                      "click GameplayCanvas/ButtonOtherDoor",
                      "until GameplayCanvas/gp_4 activeInHierarchy == true 60",
                      "key down W"]
            stopped = True
        if d_in != exit_dir:
            key = "A" if exit_dir == LEFT_OF[d_in] else "D"
            into = edge_along(cell, d_in, entry)
            lines += ["until %s 200" % passed(d_in, into - 22.0 * AXIS[d_in][1]),
                      "key up W",
                      "key down S",
                      "until Bus BusDrive.speed < %.1f 30" % BEND_SPEED[key],
                      "key up S"]
            if key == "A":
                lines.append("key down W")
            lines += ["until %s 60" % passed(d_in, into - 1.0 * AXIS[d_in][1]),
                      "key down %s" % key]
            heading += -90.0 if key == "A" else 90.0
            if key == "A":
                lines += ["until Bus BusDrive.heading < %.1f 30" % (heading + 4.0),
                          "key up A"]
            else:
                # The right-hand bend is the tight one: coasting into it, close to the inner kerb, and out of
                # it under throttle, the last few degrees straightening it up.
                lines += ["until Bus BusDrive.heading > %.1f 30" % (heading - 8.0),
                          "key up D",
                          "key down W",
                          "key down D",
                          "until Bus BusDrive.heading > %.1f 30" % (heading - 2.0),
                          "key up D"]
            lines += settle(cell, exit_dir, heading)
        else:
            # Down the straight, a look at the lane a few metres into each cell.
            lines += ["until %s 200" % passed(d_in, edge_along(cell, d_in, entry) + 4.0 * AXIS[d_in][1])]
            lines += settle(cell, d_in, heading)
        m += length
    pos, heading_there = route.pose(end + 10)
    d_last = min(HEADING_OF, key=lambda d: abs((HEADING_OF[d] - heading_there + 180) % 360 - 180))
    axis, sign = AXIS[d_last]
    lines += ["# The end: drive into the end zone.",
              "until %s 200" % passed(d_last, pos[0] if axis == "x" else pos[2]),
              "# Complete:",
              "until DialogsCanvas/LevelCompleteDialog active == true 60",
              "key up W",
              "# ARRIVED"]
    return lines


def main():
    levels = gl.read_levels()
    for n in sorted(gl.BUS_LEVELS):
        path = os.path.join(DRIVERS, "level%02d.txt" % n)
        with open(path) as f:
            old = f.read().split("\n")
        if HEAD_END not in old:
            sys.exit("%s: no line %r to keep the menu part up to" % (path, HEAD_END))
        head = old[:old.index(HEAD_END) + 1]
        atomicfile.write_text(path, "\n".join(head + drive(n, levels[n])) + "\n")
    print("wrote the drivers of levels %s" % ", ".join(str(n) for n in sorted(gl.BUS_LEVELS)))


if __name__ == "__main__":
    main()
