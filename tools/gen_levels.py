#!/usr/bin/python3
"""Compiles the career levels into the gameplay scene "Level1", and writes the four locomotive templates,
the bus and the pictures and materials the scene uses.

Run from anywhere:  python3 tools/gen_levels.py      (standard library only)
The output is committed; the game and the tests only read it.

Input: assets/levels/levelNN.json, one file per level (NN = 01 ... 15):
  "level"      the level number
  "vehicle"    "train" or "bus"
  "objective"  the text of the objective dialog
  "seconds"    the allotted time (whole seconds)
  "scenery"    meadow, village, rock, city, coast or lake: the colours of the ground and the trees
  "station"    the name on the first station's sign (train levels)
  "map"        the track (train) or road (bus) as rows of characters, row 0 to the north, one 40-unit
               cell per character:
                 -  straight east-west        |  straight north-south
                 +  curve (it joins the two neighbours that point at it)
                 P  the first station's platform (a straight; the wagons stand here at the start)
                 S  the start: the locomotive (or the bus) stands at its west or south edge and runs east
                    or north. A train's start must have a straight behind it for the wagons.
               The map must be one closed loop, so a level can be driven for as long as its time lasts.

Output:
  assets/scenes/Level1.json                         the gameplay scene with the roots of all 15 levels
  assets/resources/Career/Trains/trainN.json        locomotive templates 0 to 3, each with its wagons
  assets/resources/Career/UI/*.png                  door and headlight button pictures
  assets/resources/Career/Sky/sky1..3.mat.json      the three skies levels may switch to
  assets/resources/Career/Materials/*.mat.json      tunnel and headlight materials
"""

import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_scenes as gs  # noqa: E402  (shared helpers for scene objects, UI and pictures)
import atomicfile  # noqa: E402  (files written whole or not at all)
import gen_level_stations  # noqa: E402  (stop markers, end zones, crash triggers)
import gen_level_combat  # noqa: E402  (gun targets, trucks, launchers)
import gen_menu  # noqa: E402  (the wallet and its rewards)
import modelkit  # noqa: E402  (the lake's water)
from gen_scenes import obj, comp, ref, asset, binding, rt_box, rt_stretch, image, text  # noqa: E402
from gen_scenes import r3, mesh, box, cyl, sphere, modelled  # noqa: E402

ROOT = gs.ROOT
LEVELS = os.path.join(ROOT, "assets", "levels")
SCENES = os.path.join(ROOT, "assets", "scenes")
CAREER = os.path.join(ROOT, "assets", "resources", "Career")

CELL = 40.0
RAIL_Y = 1.0
LEVEL_COUNT = 15
TRAIN_LEVELS = {1, 3, 4, 6, 7, 8, 10, 11, 13, 15}
BUS_LEVELS = {2, 5, 9, 12, 14}

# ----------------------------------------------------------------------------------------------
# Colours
# ----------------------------------------------------------------------------------------------

UI = {
    "panel": "#1b2631ee", "panelSolid": "#1b2631", "button": "#36506a", "go": "#2e9d57", "danger": "#b7413e",
    "text": "#eef2f5", "muted": "#a9b6c2", "accent": "#ffd54a", "track": "#0f151bcc", "fill": "#4aa3df",
    "backdrop": "#000000a8", "readout": "#0f151bb0",
}

SCENERY = {
    "meadow": {"ground": "#6f9a4c", "tree": "#2f6b34", "trunk": "#5b3b22", "rock": "#8a8a84"},
    "village": {"ground": "#7ea055", "tree": "#3f7a3a", "trunk": "#5b3b22", "rock": "#b08a6a"},
    "rock": {"ground": "#8b8b72", "tree": "#35573a", "trunk": "#4b3422", "rock": "#6e6a64"},
    "city": {"ground": "#8a8f94", "tree": "#3d6b45", "trunk": "#4b3422", "rock": "#b5b9bd"},
    "coast": {"ground": "#c9b98a", "tree": "#3c7a4a", "trunk": "#6b4a2a", "rock": "#9a9486"},
    "lake": {"ground": "#5f8f5a", "tree": "#2d5f3a", "trunk": "#4b3422", "rock": "#7a8088"},
}


# ----------------------------------------------------------------------------------------------
# Level maps
# ----------------------------------------------------------------------------------------------

DIRS = {"N": (-1, 0), "S": (1, 0), "E": (0, 1), "W": (0, -1)}
OPP = {"N": "S", "S": "N", "E": "W", "W": "E"}
STRAIGHT_CHARS = "-|PS"


def read_levels():
    levels = {}
    for n in range(1, LEVEL_COUNT + 1):
        path = os.path.join(LEVELS, "level%02d.json" % n)
        with open(path) as f:
            doc = json.load(f)
        if doc.get("level") != n:
            sys.exit("%s: \"level\" must be %d" % (path, n))
        if doc.get("vehicle") != ("bus" if n in BUS_LEVELS else "train"):
            sys.exit("%s: level %d is a %s level" % (path, n, "bus" if n in BUS_LEVELS else "train"))
        if not isinstance(doc.get("seconds"), int) or doc["seconds"] <= 0:
            sys.exit("%s: \"seconds\" must be a whole number above 0" % path)
        if doc.get("scenery") not in SCENERY:
            sys.exit("%s: unknown scenery %r" % (path, doc.get("scenery")))
        doc["track"] = parse_map(path, doc["map"], doc["vehicle"], doc.get("junctions"))
        doc["cells"] = doc["track"]["cells"]
        levels[n] = doc
    return levels


MAP_CHARS = "-|+PSYXELT"
# Which way a switch piece's turn leaves, from its common end (the turn is the right-hand branch).
SWITCH_OF_COMMON = {"N": 0, "E": 1, "S": 2, "W": 3}
RIGHT_OF = {"N": "W", "E": "N", "S": "E", "W": "S"}  # entering from the side given, the right-hand side
JUNCTION_TAGS = ("Turn Right", "Turn Left", "Straight")


def parse_map(path, rows, vehicle, junctions=None):
    """The map taken apart: {"cells": {(row, col): (char, joins)}, "route": [(cell, entry, exit)], "branches":
    [[cells]], "lines": [[(cell, entry, exit)]]}. The route is one lap from the start, taking each switch the way
    its junction serves; every other cell lies on a branch (from a switch to a dead end E) or on another train's
    line (from its start T to its last cell)."""
    junctions = dict(junctions or {})
    grid = {}
    for r, line in enumerate(rows):
        for c, ch in enumerate(line):
            if ch == " ":
                continue
            if ch not in MAP_CHARS:
                sys.exit("%s: unknown map character %r at row %d, column %d" % (path, ch, r, c))
            grid[(r, c)] = ch

    def fail(cell, why):
        sys.exit("%s: the cell at row %d, column %d (%r) %s" % (path, cell[0], cell[1], grid.get(cell, " "), why))

    def axis(cell):
        ch = grid[cell]
        if ch == "-":
            return "H"
        if ch == "|":
            return "V"
        if ch in "+YXE":
            return ch
        r, c = cell
        return "H" if (r, c - 1) in grid or (r, c + 1) in grid else "V"

    def points_at(cell, d):
        """The neighbour of cell in direction d joins back toward cell."""
        dr, dc = DIRS[d]
        other = (cell[0] + dr, cell[1] + dc)
        if other not in grid:
            return False
        a = axis(other)
        back = OPP[d]
        if a in "+YXE":
            return True
        return (a == "H") == (back in "EW")

    cells = {}
    for cell, ch in grid.items():
        a = axis(cell)
        if a == "H":
            joins = tuple(d for d in ("W", "E") if points_at(cell, d))
        elif a == "V":
            joins = tuple(d for d in ("S", "N") if points_at(cell, d))
        else:
            joins = tuple(d for d in "NESW" if points_at(cell, d))
        want = {"+": 2, "Y": 3, "X": 4, "E": 1}.get(a)
        if want is not None and len(joins) != want:
            fail(cell, "joins %d neighbours, not %d" % (len(joins), want))
        if want is None and not (len(joins) == 2 or (ch == "T" and len(joins) == 1) or len(joins) == 1):
            fail(cell, "does not join its neighbours")
        if a == "+" and OPP[joins[0]] == joins[1]:
            fail(cell, "is a curve that runs straight")
        cells[cell] = (ch, joins)

    def step(cell, d):
        dr, dc = DIRS[d]
        return (cell[0] + dr, cell[1] + dc)

    def through(cell, entry):
        """The exit of a plain cell (straight, curve, crossing) entered from `entry`; None at a free end."""
        ch, joins = cells[cell]
        if ch == "X":
            return OPP[entry]
        if entry not in joins:
            fail(cell, "is entered from %s, where it does not join" % entry)
        rest = [d for d in joins if d != entry]
        return rest[0] if rest else None

    starts = [c for c, (ch, _) in cells.items() if ch == "S"]
    if len(starts) != 1:
        sys.exit("%s: the map needs exactly one S" % path)
    start = starts[0]
    s_joins = cells[start][1]
    entry = "S" if set(s_joins) == {"S", "N"} else "W"
    route, branches, used = [], [], set()
    switches = {}
    cur = start
    while True:
        ch, joins = cells[cur]
        if ch == "E":
            fail(cur, "is a dead end on the route")
        if ch == "Y":
            key = "%d,%d" % cur
            if entry not in joins:
                fail(cur, "is entered from %s, where it does not join" % entry)
            ahead, turn = OPP[entry], RIGHT_OF[entry]
            if set(joins) != {entry, ahead, turn}:
                fail(cur, "must be met at its common end: the branches go straight on and off to the right")
            tag = junctions.pop(key, None)
            if tag not in JUNCTION_TAGS:
                fail(cur, "needs a junction in \"junctions\" (\"%s\": one of %s)" % (key, ", ".join(JUNCTION_TAGS)))
            take, other = (turn, ahead) if tag == "Turn Right" else (ahead, turn)
            switches[cur] = {"common": entry, "tag": tag, "take": take, "other": other}
            exit_dir = take
            branch, b_entry, b = [], OPP[other], step(cur, other)
            while True:
                if b not in cells or b in used or b == cur:
                    fail(cur, "has a branch that does not end in a dead end E")
                branch.append(b)
                used.add(b)
                if cells[b][0] == "E":
                    break
                nd = through(b, b_entry)
                if nd is None:
                    fail(b, "ends a branch without a dead end E")
                b, b_entry = step(b, nd), OPP[nd]
            branches.append(branch)
        else:
            exit_dir = through(cur, entry)
            if exit_dir is None:
                fail(cur, "ends the route: the route must be one closed loop")
        route.append((cur, entry, exit_dir))
        used.add(cur)
        nxt = step(cur, exit_dir)
        if nxt not in cells:
            fail(cur, "leads off the track")
        cur, entry = nxt, OPP[exit_dir]
        if cur == start:
            break
        if cur in used and cells[cur][0] != "X":
            fail(cur, "is met twice: the route must be one closed loop")
    if junctions:
        sys.exit("%s: junctions name cells that are no switch: %s" % (path, ", ".join(sorted(junctions))))
    lines = []
    for t in sorted(c for c, (ch, _) in cells.items() if ch == "T"):
        joins = cells[t][1]
        if len(joins) != 1:
            fail(t, "starts another train's line, so it needs exactly one neighbour")
        line, cur, entry = [], t, OPP[joins[0]]
        while True:
            if cur in used and cells[cur][0] != "X":
                fail(cur, "is on the route and on another train's line")
            exit_dir = joins[0] if cur == t else through(cur, entry)
            line.append((cur, entry, exit_dir))
            if cells[cur][0] != "X":
                used.add(cur)
            if exit_dir is None:
                break
            nxt = step(cur, exit_dir)
            if nxt not in cells:
                break
            cur, entry = nxt, OPP[exit_dir]
        lines.append(line)
    for cell in cells:
        if cell not in used:
            fail(cell, "is on neither the route, a branch nor another train's line")
    for cell, (ch, _) in cells.items():
        if ch == "X" and not any(cell == c for line in lines for c, _, _ in line):
            fail(cell, "crosses nothing: another train's line must run through it")
    if vehicle == "train":
        behind = route[-1][0]
        if cells[behind][0] == "+" or behind[0] != start[0] and behind[1] != start[1]:
            sys.exit("%s: the start needs a straight behind it for the wagons" % path)
    if vehicle == "bus" and (switches or lines or branches):
        sys.exit("%s: a bus map is one road loop" % path)
    return {"cells": cells, "route": route, "branches": branches, "lines": lines, "switches": switches}


def cell_centre(cell):
    r, c = cell
    return (c * CELL, -r * CELL)


def piece_name(kind, ch, joins):
    if ch == "+":
        pair = set(joins)
        ns = "N" if "N" in pair else "S"
        ew = "E" if "E" in pair else "W"
        return "%sCurve%s%s" % (kind, ns, ew)
    return "%sStraight%s" % (kind, "H" if set(joins) == {"W", "E"} else "V")


def map_bounds(cells):
    xs = [cell_centre(c)[0] for c in cells]
    zs = [cell_centre(c)[1] for c in cells]
    return min(xs) - CELL / 2, max(xs) + CELL / 2, min(zs) - CELL / 2, max(zs) + CELL / 2


def map_centre(cells):
    x0, x1, z0, z1 = map_bounds(cells)
    return ((x0 + x1) / 2, (z0 + z1) / 2)


# ----------------------------------------------------------------------------------------------
# Level roots
# ----------------------------------------------------------------------------------------------

def lcg(seed):
    state = [seed * 7919 + 17]

    def nxt():
        state[0] = (state[0] * 1103515245 + 12345) % (1 << 31)
        return state[0] / float(1 << 31)
    return nxt


def theme_of(colours):
    return next(k for k, v in SCENERY.items() if v is colours)


def tree(name, x, z, colours, scale, pine=False):
    kind = "pine" if pine else "broad"
    return modelled(name, "tree_%s_%s" % (theme_of(colours), kind), pos=[x, 0, z], scale=[scale] * 3,
                    rot=[0, (x * 37 + z * 11) % 360, 0])


# A free spot holds a house this often (the rest trees and rocks); elsewhere 12 in 100.
HOUSE_SHARE = {"city": 0.6}
HOUSES = {"village": ["house_cottage", "house_farm"], "city": ["house_town", "house_town", "house_cottage"],
          "meadow": ["house_farm"], "coast": ["house_cottage"], "lake": ["house_cottage", "house_farm"], "rock": []}


def hills(level, colours, bounds):
    """Low hills on the far side of the scenery, so the horizon is not a flat line."""
    rnd = lcg(level + 101)
    x0, x1, z0, z1 = bounds
    kind = "hill_dry" if theme_of(colours) in ("rock", "coast", "city") else "hill_green"
    out = []
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    rx, rz = (x1 - x0) / 2 + 5 * CELL, (z1 - z0) / 2 + 5 * CELL
    for i in range(10):
        a = 2 * math.pi * (i + rnd() * 0.6) / 10
        s = 2.5 + rnd() * 2.5
        out.append(modelled("hill%d" % i, kind, pos=[cx + math.cos(a) * rx, -2.0, cz + math.sin(a) * rz],
                            scale=[s, s * (0.5 + rnd() * 0.5), s], rot=[0, rnd() * 360, 0]))
    return out


def enclosed_cells(cells):
    """The cells the line rings in: free cells that no path of free cells joins to the outside."""
    rows = [r for r, _ in cells]
    cols = [c for _, c in cells]
    r0, r1, c0, c1 = min(rows) - 1, max(rows) + 1, min(cols) - 1, max(cols) + 1
    outside, todo = set(), [(r0, c0)]
    while todo:
        r, c = todo.pop()
        if (r, c) in outside or (r, c) in cells or not (r0 <= r <= r1 and c0 <= c <= c1):
            continue
        outside.add((r, c))
        todo += [(r + 1, c), (r - 1, c), (r, c + 1), (r, c - 1)]
    return sorted((r, c) for r in range(r0, r1 + 1) for c in range(c0, c1 + 1)
                  if (r, c) not in cells and (r, c) not in outside)


def lake_cells(cells, colours):
    return enclosed_cells(cells) if theme_of(colours) == "lake" else []


# The lake's shore follows the line it lies in: water this far in from the line's centre, and a strip of
# pale shingle round it.
LAKE_WATER = 12.5
LAKE_SHINGLE = 9.5
MODELS = os.path.join(ROOT, "assets", "models")


def loop_area(pts):
    """Signed area of a closed outline on the ground, taken in the (x, z) plane: positive when it turns
    from +x toward +z."""
    return 0.5 * sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(pts, pts[1:] + pts[:1]))


def inset(pts, d):
    """The closed outline pts (x, z) moved d inward, each corner along its bisector."""
    sign = 1.0 if loop_area(pts) > 0 else -1.0
    out = []
    n = len(pts)
    for i in range(n):
        p, a, b = pts[i], pts[i - 1], pts[(i + 1) % n]
        normals = []
        for u, v in ((a, p), (p, b)):
            dx, dz = v[0] - u[0], v[1] - u[1]
            ln = math.hypot(dx, dz)
            normals.append((-dz * sign / ln, dx * sign / ln))
        nx, nz = normals[0][0] + normals[1][0], normals[0][1] + normals[1][1]
        ln = math.hypot(nx, nz)
        nx, nz = nx / ln, nz / ln
        k = d / max(0.2, nx * normals[0][0] + nz * normals[0][1])
        out.append((p[0] + nx * k, p[1] + nz * k))
    return out


def triangulate(pts):
    """Triangles (index triples, turning as the outline does) filling a simple closed outline, by
    clipping ears."""
    sign = 1.0 if loop_area(pts) > 0 else -1.0
    tris = []

    def cross(o, a, b):
        return ((a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])) * sign

    # Points on a straight run are no corners: without them no flat remainder is left to clip.
    left = [i for i in range(len(pts)) if abs(cross(pts[i - 1], pts[i], pts[(i + 1) % len(pts)])) > 1e-6]
    while len(left) > 3:
        for k in range(len(left)):
            i, j, m = left[k - 1], left[k], left[(k + 1) % len(left)]
            a, b, c = pts[i], pts[j], pts[m]
            if cross(a, b, c) <= 1e-9:
                continue
            if any(cross(a, b, pts[q]) > 0 and cross(b, c, pts[q]) > 0 and cross(c, a, pts[q]) > 0
                   for q in left if q not in (i, j, m)):
                continue
            tris.append((i, j, m))
            del left[k]
            break
        else:
            sys.exit("the lake's shore crosses itself")
    tris.append(tuple(left))
    return tris


def lake_model(centre_line):
    """The water and its shingle shore inside a closed line, following its bends."""
    loop = [(p[0], p[2]) for p in centre_line[:-1]]
    # Points closer than a metre add nothing to the shore but thin triangles.
    pts = [loop[0]]
    for p in loop[1:]:
        if math.hypot(p[0] - pts[-1][0], p[1] - pts[-1][1]) > 1.0:
            pts.append(p)
    m = modelkit.Model()
    m.material("shingle", "#9c9580")
    m.material("water", "#3f7896")
    for name, d, y in (("shingle", LAKE_SHINGLE, 0.03), ("water", LAKE_WATER, 0.06)):
        shore = inset(pts, d)
        mesh = m.node(name).mesh(name)
        for tri in triangulate(shore):
            mesh.tri(*[[shore[t][0], y, shore[t][1]] for t in tri], n=[0, 1, 0])
    return m


def lake(level, cells, colours, centre_line):
    """The lake the line runs round, its shore following the line's bends."""
    if not lake_cells(cells, colours) or not centre_line:
        return []
    name = "lake_%02d" % level
    lake_model(centre_line).write(os.path.join(MODELS, name + ".glb"))
    return [modelled("Lake", name, pos=[0, 0, 0])]


def near_segment(x, z, seg):
    x0, z0, x1, z1, r = seg
    dx, dz = x1 - x0, z1 - z0
    t = max(0.0, min(1.0, ((x - x0) * dx + (z - z0) * dz) / max(dx * dx + dz * dz, 1e-9)))
    return math.hypot(x - (x0 + dx * t), z - (z0 + dz * t)) < r


def scenery_objects(level, cells, colours, centre_line=None, keep_clear=()):
    """Trees and rocks in the cells the track and the water leave free, and off the given segments
    (x0, z0, x1, z1, radius), placed the same way on every run."""
    rnd = lcg(level)
    x0, x1, z0, z1 = map_bounds(cells)
    water = lake_cells(cells, colours)
    out = [obj("Ground", [mesh("plane", colours["ground"])], pos=[(x0 + x1) / 2, -0.15, (z0 + z1) / 2],
               scale=[(x1 - x0) / 10 + 40, 1, (z1 - z0) / 10 + 40])]
    k = 0
    rows = int(round((z1 - z0) / CELL)) + 6
    cols = int(round((x1 - x0) / CELL)) + 6
    for i in range(rows * cols // 2):
        gx = x0 - 3 * CELL + rnd() * (cols * CELL)
        gz = z0 - 3 * CELL + rnd() * (rows * CELL)
        near = False
        for cell in cells:
            cx, cz = cell_centre(cell)
            if abs(gx - cx) < CELL * 0.62 and abs(gz - cz) < CELL * 0.62:
                near = True
                break
        for cell in water:
            cx, cz = cell_centre(cell)
            if abs(gx - cx) < CELL * 0.62 and abs(gz - cz) < CELL * 0.62:
                near = True
                break
        if near or any(near_segment(gx, gz, seg) for seg in keep_clear):
            continue
        if rnd() < 0.8:
            theme = theme_of(colours)
            houses = HOUSES[theme]
            pick = rnd()
            if houses and pick < HOUSE_SHARE.get(theme, 0.12):
                scale = None
                if theme == "city":
                    # Town blocks of two to five storeys, so the city reads as streets of houses.
                    scale = [1.3, 1.0 + rnd() * 1.6, 1.3]
                out.append(modelled("house%d" % k, houses[int(pick * 100) % len(houses)], pos=[gx, 0, gz],
                                    rot=[0, int(pick * 1000) % 4 * 90, 0], scale=scale))
            else:
                out.append(tree("tree%d" % k, gx, gz, colours, 0.8 + rnd() * 0.7, pine=pick > 0.7))
        else:
            s = 1.5 + rnd() * 2.5
            if theme_of(colours) == "rock":
                # Quarry country: boulders and crags a driver sees from the line, not pebbles.
                s *= 2.6
            rock = "rock_sand" if theme_of(colours) in ("village", "coast") else "rock_grey"
            out.append(modelled("rock%d" % k, rock, pos=[gx, 0, gz], scale=[s * 1.4, s, s * 1.2],
                                rot=[0, rnd() * 90, 0]))
        k += 1
    return (out + hills(level, colours, (x0, x1, z0, z1)) + shore(level, cells, colours) +
            lake(level, cells, colours, centre_line))


def shore(level, cells, colours):
    """The coast's sea beyond the east side of the map, past the last trees, with a lighthouse on a
    rock off the beach by the fork nearest it (or half-way along) and a jetty for the harbour; the low
    hills out there stand in it as islands."""
    if theme_of(colours) != "coast":
        return []
    x0, x1, z0, z1 = map_bounds(cells)
    beach = x1 + 3.3 * CELL
    span = (z1 - z0) + 4000
    sea = obj("Sea", [mesh("plane", "#3d7ea6")], pos=[beach + 1000, 0.1, (z0 + z1) / 2], scale=[200, 1, span / 10])
    # The fork nearest the sea names the lighthouse.
    forks = sorted((-cell_centre(c)[0], cell_centre(c)[1]) for c, (ch, _) in cells.items() if ch == "Y")
    lz = forks[0][1] if forks else (z0 + z1) / 2
    light = obj("LighthouseRock", pos=[beach + 22, 0, lz], children=[
        modelled("Rock", "rock_grey", pos=[0, 0, 0], scale=[10, 3.0, 9]),
        modelled("Lighthouse", "lighthouse", pos=[0, 1.0, 0], rot=[0, -90, 0])])
    jz = (z0 + z1) / 2 + (CELL if abs((z0 + z1) / 2 - lz) < 2 * CELL else 0)
    jetty = obj("Jetty", pos=[beach + 20, 0, jz], children=[
        box("Deck", [0, 0.9, 0], [44, 0.4, 5], "#7a5a3a")] + [
        box("Post%d" % i, [-20 + i * 8, 0.4, s * 2.2], [0.5, 1.2, 0.5], "#4a3424")
        for i in range(6) for s in (-1, 1)])
    return [sea, light, jetty]


def station_objects(name, start_cell, cells, vertical, passengers):
    """The first station: a platform beside the wagons' cell with a shelter and a name board."""
    behind = (start_cell[0], start_cell[1] - 1) if not vertical else (start_cell[0] + 1, start_cell[1])
    cx, cz = cell_centre(behind)
    side = 5.2
    if vertical:
        px, pz, size, rot = cx - side, cz, [4.5, 1.1, 34], None
    else:
        px, pz, size, rot = cx, cz + side, [34, 1.1, 4.5], None
    # The platform model runs along z with its edge on -x: turned to face the track.
    platform = modelled("Platform", "platform", pos=[px, 0, pz], rot=[0, 180 if vertical else -90, 0])
    # Child 0 holds the passenger group; their paths lead into the wagons' doorways.
    group, paths = passengers
    return obj("FirstStation", children=[group, platform, paths])


def door_wait(n):
    """Seconds between the steps of the first station's doors (the level controller's table)."""
    return 2.0 if n in (3, 4, 5, 8, 9, 10) else 4.0


def opening_clip_path():
    return "Career/Anim/stationOpening"


def block_template(kind, ch, joins, switch=None):
    if ch == "Y":
        return "railSwich_%d" % SWITCH_OF_COMMON[switch["common"]]
    if ch == "X":
        return "railCrossing"
    if ch == "E":
        return "railEnd" + OPP[joins[0]]
    if ch == "L":
        return "railLevelCrossing" + ("H" if set(joins) <= {"W", "E"} else "V")
    return piece_name(kind, ch, joins if len(joins) == 2 else (joins[0], OPP[joins[0]]))


_TEMPLATES = {}
# The builder's pieces stand on their own square of grass. On other ground a level takes copies of them
# whose square has the level's own colour, so the line does not run down a strip of meadow.
PIECES = os.path.join(ROOT, "assets", "resources", "RoadAndTrainPrefabs")
GROUNDED = os.path.join(CAREER, "Pieces")
GROUND_TILE = "_canRemove"
_GROUNDED = {}


def piece_json(tname):
    if tname not in _TEMPLATES:
        with open(os.path.join(PIECES, tname + ".json")) as f:
            _TEMPLATES[tname] = json.load(f)
    return json.loads(json.dumps(_TEMPLATES[tname]))


def ground_tile_fields(b):
    """The mesh fields of a piece's ground square."""
    for o in b.get("children", []):
        if o.get("name") == GROUND_TILE:
            for c in o.get("components", []):
                if c["type"] == "MeshRenderer":
                    return c["fields"]
    sys.exit("piece %s has no %s square" % (b.get("name"), GROUND_TILE))


def ground_piece(b, colours):
    """Gives a piece's ground square the level's ground colour (in place)."""
    ground_tile_fields(b)["color"] = colours["ground"]


def grounded_template(tname, colours):
    """The resource path of the piece on this level's ground: the builder's own piece where the ground is
    its grass, else a copy with the level's colour (written by write_grounded_pieces)."""
    b = piece_json(tname)
    if ground_tile_fields(b).get("color", "").lower() == colours["ground"].lower():
        return "RoadAndTrainPrefabs/" + tname
    key = "%s/%s" % (theme_of(colours), tname)
    if key not in _GROUNDED:
        ground_piece(b, colours)
        _GROUNDED[key] = b
    return "Career/Pieces/" + key


def write_grounded_pieces():
    """Writes the copies the levels use and removes any no level uses any more."""
    for key, b in _GROUNDED.items():
        os.makedirs(os.path.dirname(os.path.join(GROUNDED, key)), exist_ok=True)
        write_json(os.path.join(GROUNDED, key + ".json"), b)
    if os.path.isdir(GROUNDED):
        for theme in os.listdir(GROUNDED):
            for f in os.listdir(os.path.join(GROUNDED, theme)):
                if "%s/%s" % (theme, f[:-5]) not in _GROUNDED:
                    os.remove(os.path.join(GROUNDED, theme, f))
            if not os.listdir(os.path.join(GROUNDED, theme)):
                os.rmdir(os.path.join(GROUNDED, theme))


def switch_block(name, pos, switch, prefix, colours):
    """A switch piece written out in full, so that its points can lie toward the wrong branch: a junction
    served by "Turn Left" or "Straight" leads off to the right unless the driver steers."""
    tname = "railSwich_%d" % SWITCH_OF_COMMON[switch["common"]]
    b = piece_json(tname)
    b["name"] = name
    ground_piece(b, colours)

    def rebase(v):
        # References inside a template are from its root; in the scene they are from the scene's.
        if isinstance(v, dict):
            if set(v) == {"ref"} and isinstance(v["ref"], str):
                v["ref"] = prefix + "/" + name + ("" if v["ref"] in ("", ".") else "/" + v["ref"])
            for x in v.values():
                rebase(x)
        elif isinstance(v, list):
            for x in v:
                rebase(x)
    rebase(b)
    b["position"] = r3(pos)
    if switch["tag"] != "Turn Right":
        def walk(o):
            for c in o.get("components", []):
                if c["type"] == "RkRotateRailSwitch":
                    c.setdefault("fields", {})["switchState"] = 1
            if o.get("name") == "lampStraight":
                o["active"] = False
            if o.get("name") == "lampTurn":
                o["active"] = True
            if o.get("name") == "blades":
                o["rotation"] = [0, 6, 0]
            for k in o.get("children", []):
                walk(k)
        walk(b)
    return b


def trigger_box(size=(8, 6, 3)):
    return comp("BoxCollider", isTrigger=True, center=[0, size[1] / 2, 0], size=list(size))


def level_root(n, doc):
    cells = doc["cells"]
    track = doc["track"]
    colours = SCENERY[doc["scenery"]]
    kind = "rail" if doc["vehicle"] == "train" else "road"
    start_cell = track["route"][0][0]
    s_ch, s_joins = cells[start_cell]
    vertical = set(s_joins) == {"S", "N"}
    sx, sz = cell_centre(start_cell)
    # The vehicle stands at the entry edge of the start cell and looks along the path (node 0 -> node 2).
    if vertical:
        spawn_pos, spawn_rot = [sx, RAIL_Y, sz - CELL / 2], [0, 0, 0]
    else:
        spawn_pos, spawn_rot = [sx - CELL / 2, RAIL_Y, sz], [0, 90, 0]
    if doc["vehicle"] == "bus":
        # The bus starts in its own lane, the right-hand one; the traffic comes the other way on the left.
        rx, rz = right_of(spawn_rot[1])
        spawn_pos = [spawn_pos[0] + rx * BUS_LANE, spawn_pos[1], spawn_pos[2] + rz * BUS_LANE]

    blocks = []
    names = {}
    k = 0
    start_block = None
    for cell in sorted(cells):
        ch, joins = cells[cell]
        x, z = cell_centre(cell)
        name = "railBlock_%d" % k
        names[cell] = name
        k += 1
        if ch == "Y":
            b = switch_block(name, [x, 0, z], track["switches"][cell], "Level_%d/Track" % n, colours)
        else:
            b = {"template": grounded_template(block_template(kind, ch, joins), colours), "name": name,
                 "position": r3([x, 0, z])}
        if cell == start_cell:
            start_block = b
        else:
            blocks.append(b)

    if doc["vehicle"] == "train":
        passengers = gen_level_stations.first_station_passengers(
            "Level_%d" % n, spawn_pos, 0.0 if vertical else 90.0, door_wait(n))
        first = station_objects(doc["station"], start_cell, cells, vertical, passengers)
        signal_at = [spawn_pos[0] + (0 if vertical else -6), 0, spawn_pos[2] + (6 if not vertical else -6)]
        # The first-station scenery goes when the doors close, in plain view of the driver: the signal
        # itself and its green lamp stand apart and stay, and what goes is the red lamp with the dark cap
        # that hid the green one until the signal cleared.
        sign = obj("OpeningAnimation", [comp("Animation", enabled=False, clip=asset(opening_clip_path()),
                                              playAutomatically=True),
                                         comp("CutScene_CompleteDoor_Enabler")],
                   pos=signal_at,
                   children=[obj("Signal", rot=[0, 180, 0], children=[
                       obj("lamp", [mesh("sphere", "#ff3b30")], pos=[0, 5.75, 0.2], scale=[0.4, 0.4, 0.12], children=[
                           obj("cap", [mesh("sphere", "#1c1f22")], pos=[0, -1.75, 0.25], scale=[1.06, 1.06, 1.06]),
                       ]),
                       obj("go", [mesh("sphere", "#3ddc62")], pos=[0, 5.05, 0.2], scale=[0.4, 0.4, 0.12], active=False),
                   ])])
        scenery_first = obj("FirstStationScenery", children=[sign])
        # The signal model faces +z; turned round, its lamps light towards the train.
        first_signal = obj("FirstStationSignal", pos=signal_at, children=[
            modelled("Signal", "signal", rot=[0, 180, 0], children=[
                obj("go", [mesh("sphere", "#3ddc62")], pos=[0, 5.05, 0.2], scale=[0.4, 0.4, 0.12])])])
        start = dict(start_block)
    else:
        first = obj("FirstStation")
        scenery_first = obj("FirstStationScenery", children=[obj("OpeningAnimation")])
        first_signal = None
        start = dict(start_block)
    centre_line = road_route(cells, start_cell, track["route"])
    spawn = obj("SpawnPoint", pos=spawn_pos, rot=spawn_rot)
    children = [first, scenery_first, spawn]
    if doc["vehicle"] == "train":
        children.append(start)
    else:
        # The route's points are in the space of the start block, which stands at the start cell's centre.
        local = [[p[0] - sx, p[1], p[2] - sz] for p in centre_line[:-1]]
        start["children"] = [obj("Route", [comp("BusRoute", points=[r3(p) for p in local], halfWidth=4.6)])]
        children.append(start)
    children.append(obj("Track", children=blocks))
    if doc["vehicle"] == "bus":
        children.append(route_map(n, cells))
    route = Route(centre_line)
    events = LevelEvents(n, doc, route, names, spawn_pos)
    children += events.objects()
    trees = scenery_objects(n, cells, colours, centre_line, gen_level_combat.keep_clear(n, doc, route))
    children.append(obj("Scenery", children=trees + events.scenery + ([first_signal] if first_signal else [])))
    # Content kept in its own generator places itself by distance along the route the driver takes.
    for module in (gen_level_stations, gen_level_combat):
        children += module.level_objects(n, doc, route)
    comps = gen_level_combat.root_components(n, doc)
    return obj("Level_%d" % n, comps, children, active=False)


class Route:
    """The centre line a correct driver follows from the spawn point, in world coordinates."""

    def __init__(self, points):
        self.points = [list(p) for p in points]
        self.lengths = [0.0]
        for a, b in zip(self.points, self.points[1:]):
            self.lengths.append(self.lengths[-1] + math.hypot(b[0] - a[0], b[2] - a[2]))

    def length(self):
        return self.lengths[-1]

    def pose(self, metres):
        """(position [x, y, z] on the rail top, heading in degrees about y) at a distance along the route."""
        metres = max(0.0, min(metres, self.length()))
        for i in range(1, len(self.points)):
            if self.lengths[i] >= metres or i == len(self.points) - 1:
                a, b = self.points[i - 1], self.points[i]
                seg = max(self.lengths[i] - self.lengths[i - 1], 1e-9)
                t = (metres - self.lengths[i - 1]) / seg
                pos = [a[0] + (b[0] - a[0]) * t, RAIL_Y, a[2] + (b[2] - a[2]) * t]
                return r3(pos), round(math.degrees(math.atan2(b[0] - a[0], b[2] - a[2])), 3)
        return r3([self.points[0][0], RAIL_Y, self.points[0][2]]), 0.0


# Which marker pair a level's tunnels carry (the controller sets the same pair at scene start): the marker at
# the way in turns the tunnel walls grey, the one at the way out white again.
TUNNEL_KIND = {1: "tunnel", 2: "tunnel", 3: "cave", 4: "subway", 6: "tunnel", 7: "tunnel", 8: "cave", 9: "tunnel",
               10: "cave", 11: "tunnel", 12: "tunnel", 13: "cave", 14: "tunnel", 15: "cave"}
MARKER_PAIRS = {"tunnel": ("caveStartingSideEntrance_Tunnel", "caveEndingSideEntrance_Tunnel"),
                "cave": ("caveEntrance", "caveEnding"),
                "subway": ("caveStartingSideEntrance_Subway", "caveEndingSideEntrance_Subway")}
TUNNEL_WALLS = {"tunnel": "mountainTunnel", "cave": "cityTunnel", "subway": "subwayTunnel1"}
TUNNEL_MATERIALS = ("mountainTunnel", "subwayTunnel1", "subwayTunnel2", "cityTunnel")
PROP_KINDS = ("tractor", "truck", "boat", "plane", "balloon")
STRAIGHT_ROUTE_CHARS = "-|PSL"
BUS_LANE = 2.3  # the middle of each lane, either side of the road's centre line
TRAFFIC_KINDS = ("saloon", "hatch", "van")


# How far before a tunnel the follow camera starts down (so it is low before the train reaches the portal),
# how far past the way out it stays low (the hill over the portal stands a few metres out from its face),
# and how wide the stretch is.
COVER_BEFORE = 45.0
COVER_AFTER = 10.0
COVER_RADIUS = 9.0


def frange(a, b, step):
    out, x = [], a
    while x < b:
        out.append(x)
        x += step
    out.append(b)
    return out


def road_arm(name, pos, rot, length=60.0, width=8.0):
    """A stretch of road leading to a level crossing: tarmac with white edge lines and a dashed centre
    line, along the object's z."""
    kids = [box("tarmac", [0, 0.05, 0], [width, 0.1, length], "#3b3f44")]
    for x in (-width / 2 + 0.35, width / 2 - 0.35):
        kids.append(box("edge%s" % ("L" if x < 0 else "R"), [x, 0.11, 0], [0.15, 0.02, length], "#e8e8e0"))
    n = int(length // 6)
    for i in range(n):
        z = -length / 2 + 3 + i * 6
        kids.append(box("dash%d" % i, [0, 0.11, z], [0.18, 0.02, 3.0], "#e8e8e0"))
    return obj(name, pos=pos, rot=rot, children=kids)


def forward_of(heading):
    h = math.radians(heading)
    return (math.sin(h), math.cos(h))


def right_of(heading):
    h = math.radians(heading)
    return (math.cos(h), -math.sin(h))


class LevelEvents:
    """The level's scripted events, placed along its route: junction triggers with their signposts, signals
    with their trigger pairs and the other trains they hold back, tunnels with their marker pairs, road
    crossings with waiting cars, delayed props, node skips and, in bus levels, the traffic."""

    def __init__(self, n, doc, route, names, spawn):
        self.n, self.doc, self.route, self.names = n, doc, route, names
        self.track = doc["track"]
        self.root = "Level_%d" % n
        self.scenery = []
        self.out = []
        self.cell_m = {}
        m = 0.0
        for cell, entry, exit_dir in self.track["route"]:
            self.cell_m.setdefault(cell, m)
            m += CELL if OPP[entry] == exit_dir else math.pi * CELL / 4
        route.dead_ends = [list(cell_centre(b[-1])) for b in self.track["branches"]]
        route.dead_ends = [[x, RAIL_Y, z] for x, z in route.dead_ends]

    def fail(self, why):
        sys.exit("level %d: %s" % (self.n, why))

    def at(self, metres, side=0.0, up=0.0):
        pos, heading = self.route.pose(metres)
        rx, rz = right_of(heading)
        return [pos[0] + rx * side, pos[1] + up, pos[2] + rz * side], heading

    def trigger(self, name, metres, comps, size=(9, 6, 3), tag=None, active=None):
        pos, heading = self.at(metres)
        return obj(name, [trigger_box(size)] + comps, pos=pos, rot=[0, heading, 0], tag=tag, active=active)

    def objects(self):
        self.junctions()
        self.other_trains()
        self.tunnels()
        self.crossings()
        self.props()
        self.skips()
        self.stops_ahead()
        self.traffic()
        return [obj("Events", children=self.out)] if self.out else []

    # -- junctions
    def junctions(self):
        for k, (cell, sw) in enumerate(sorted(self.track["switches"].items())):
            m0 = self.cell_m[cell]
            path = "railTurn" if sw["take"] == RIGHT_OF[sw["common"]] else "railStraight"
            self.out.append(self.trigger("Junction_%d" % k, m0 - 5, [
                comp("TurningSlider_Access", newPath=ref("%s/Track/%s/%s" % (self.root, self.names[cell], path)))],
                size=(9, 6, 4), tag=sw["tag"]))
            # The sign before the points says which way to steer. It is turned to face the train, so its arrow
            # is on the side toward the train and points the way the driver turns (positive z turns it to the
            # driver's right as seen from there); it stands far enough out to be read at full speed.
            pos, heading = self.at(m0 - 60, side=-5.5)
            turn = {"Turn Right": 90, "Turn Left": -90, "Straight": 0}[sw["tag"]]
            self.scenery.append(obj("JunctionSign_%d" % k, pos=[pos[0], 0, pos[2]], rot=[0, heading + 180, 0], children=[
                box("post", [0, 3.0, 0], [0.35, 6, 0.35], "#3b3b3b"),
                box("board", [0, 7.0, 0], [4.4, 3.2, 0.2], "#1f5fa8"),
                obj("arrow", pos=[0, 7.0, 0.15], rot=[0, 0, turn], children=[
                    box("shaft", [0, -0.3, 0], [0.5, 1.8, 0.06], "#f4f4f4"),
                    box("headL", [-0.4, 0.6, 0], [0.4, 1.1, 0.06], "#f4f4f4", rot=[0, 0, -45]),
                    box("headR", [0.4, 0.6, 0], [0.4, 1.1, 0.06], "#f4f4f4", rot=[0, 0, 45])]),
            ]))
        for k, branch in enumerate(self.track["branches"]):
            end = branch[-1]
            x, z = cell_centre(end)
            self.scenery.append(obj("DeadEndSign_%d" % k, pos=[x, 0, z], children=[
                box("post", [3.5, 2, 0], [0.3, 4, 0.3], "#3b3b3b"),
                box("board", [3.5, 4.4, 0], [2.4, 1.6, 0.2], "#b7413e"),
                box("bar", [3.5, 4.4, -0.12], [1.8, 0.35, 0.06], "#f4f4f4"),
            ]))

    # -- signals and other trains
    def other_trains(self):
        specs = self.doc.get("otherTrains", [])
        lines = self.track["lines"]
        if len(specs) != len(lines):
            self.fail("\"otherTrains\" needs one entry per line that starts at a T (%d)" % len(lines))
        for k, (line, spec) in enumerate(zip(lines, specs)):
            crossings = [i for i, (cell, _, _) in enumerate(line) if self.doc["cells"][cell][0] == "X"]
            if not crossings or len(line) < crossings[0] + 3 or crossings[0] < 2:
                self.fail("another train's line needs two cells before its crossing and two after it")
            xi = crossings[0]
            xcell = line[xi][0]
            if xcell not in self.cell_m:
                self.fail("the crossing of line %d is not on the route" % k)
            mx = self.cell_m[xcell]
            if mx < 130:
                self.fail("a signal needs 130 units of route before its crossing")
            group = "%s/Events/OtherTrain_%d" % (self.root, k)
            signal = "%s/Events/Signal_%d" % (self.root, k)
            pos, heading = self.at(mx - 35, side=4.5)
            self.out.append(obj("Signal_%d" % k, [comp("Signal_Identifier")], pos=[pos[0], 0, pos[2]],
                                rot=[0, heading, 0], children=[
                obj("stopLamp", [mesh("sphere", "#ff3b30")], pos=[0, 6.6, -0.4], scale=[0.6] * 3, active=False),
                obj("goLamp", [mesh("sphere", "#3ddc62")], pos=[0, 5.7, -0.4], scale=[0.6] * 3),
                box("mast", [0, 3, 0], [0.35, 6, 0.35], "#3b3b3b"),
                box("head", [0, 6.15, 0], [1.0, 2.0, 0.6], "#1c1c1c"),
            ]))
            # The other train sets off (three seconds late, then 0.2 faster every second) when the player
            # passes this trigger. It lies where a player who keeps the first locomotive's full speed through
            # the red meets the middle of the other train on the crossing, so the red is a real decision, and
            # far enough out that the red is seen in time to halt at the signal.
            head = CELL + (18.0 if OPP[line[1][1]] in ("N", "E") else 21.0)
            half_train = (10.0 + 11.0 * spec.get("wagons", 2)) / 2
            meets = 3.0 + math.sqrt(10.0 * (xi * CELL + CELL / 2 - head + half_train))
            top = 7.0 if self.n == 1 else 10.0
            release = max(120.0, min(top * meets - CELL / 2, mx - 30.0))
            at = mx - release
            # A pick-up stop between that point and the signal would hold every player while the other
            # train crossed, so none would ever meet its red: the train is released only once the player
            # has left the stop, past its barrier, and a train setting off from there meets it at the red.
            for spec_stop in self.doc.get("stops") or []:
                band = gen_level_stations.straight_stretch(self.route, float(spec_stop["at"]),
                                                           gen_level_stations.STOP_STRETCH)
                past = band + gen_level_stations.STOP_LENGTH + gen_level_stations.BLOCKER_GAP + 6.0
                if band < mx - 35.0 and at < past < mx - 60.0:
                    at = past
            self.out.append(self.trigger("SignalTrigger_%d" % k, at, [
                comp("Signal_Identifier_EventManager", signal=ref(signal), otherTrain=ref(group), forSignals=True)]))
            self.out.append(self.trigger("SignalDeactivator_%d" % k, mx + 45, [
                comp("SignalDeactivator_Handler", signalToDeactivator=ref("%s/Events/SignalTrigger_%d" % (self.root, k)))]))
            lpts = Route(line_points(line))
            after = sum(CELL for _ in line[:xi + 1]) + CELL / 2
            lpos, lhead = lpts.pose(after)
            self.out.append(obj("SignalClear_%d" % k, [trigger_box((9, 6, 3)),
                                comp("Signal_Identifier_EventManager", signal=ref(signal), forSignals=False)],
                                pos=lpos, rot=[0, lhead, 0]))
            endpos, endhead = lpts.pose(lpts.length() - CELL / 2)
            self.out.append(obj("TrainDeactivator_%d" % k, [trigger_box((9, 6, 3)), comp("NPC_TrainDeactivator")],
                                pos=endpos, rot=[0, endhead, 0]))
            self.out.append(self.other_train(k, spec, line, lpts, group))

    def other_train(self, k, spec, line, lpts, group):
        wagons = spec.get("wagons", 2)
        start_cell = line[1][0]
        path = ref("%s/Track/%s/railComponent" % (self.root, self.names[start_cell]))
        # The walker starts making for node (2), the middle of its block, and turns the path round when that
        # node lies behind it: against the block's node order it stands just past the middle.
        travel = OPP[line[1][1]]
        head = CELL + (18.0 if travel in ("N", "E") else 21.0)
        pos, heading = lpts.pose(head)
        loco_path = group + "/Cars/Locomotive"
        loco_children = [modelled("Model", "loco_freight")]
        stops_player = spec.get("stopsPlayer", False)
        if stops_player:
            loco_children.append(obj("StopVolume", [trigger_box((10, 6, 16)), comp("StopTrain_Movement")]))

        def crash_volume(length):
            # A train that stands nobody is solid: a player who runs the red into it crashes rather than
            # passing through it.
            return [] if stops_player else [obj("CrashVolume", [trigger_box((2.8, 4.2, length)),
                                                                gen_level_stations.fail_reason(
                                                                    gen_level_stations.WHY_OTHER_TRAIN)],
                                                tag=gen_level_stations.TAG_CRASH)]
        loco_children += crash_volume(9.6)
        cars = [obj("Locomotive", [
            comp("SplineWalker", enabled=False, isLocomotor=True, use_Raycast=False, speed=0.0, tmpPN=path),
            comp("Rigidbody", isKinematic=True, useGravity=False),
            comp("BoxCollider", center=[0, 2.1, 0], size=[3.0, 4.6, 10.0]),
        ], loco_children, pos=pos, rot=[0, heading, 0], tag="trainVagon")]
        for w in range(wagons):
            wpos, wheading = lpts.pose(head - 11.0 * (w + 1))
            cars.append(obj("Wagon%d" % (w + 1), [
                comp("SplineWalker", enabled=False, isLocomotor=False, theLocomotor=ref(loco_path), speed=0.0,
                     isLastVagon=(w == wagons - 1)),
                comp("Rigidbody", isKinematic=True, useGravity=False),
                comp("BoxCollider", center=[0, 2.0, 0], size=[3.0, 4.4, 9.6]),
            ], [modelled("Model", FREIGHT_MODELS[(k + w) % len(FREIGHT_MODELS)])] + crash_volume(9.2), pos=wpos,
                rot=[0, wheading, 0],
                tag="trainVagon"))
        smoke = obj("SetsOff", pos=[pos[0], 0, pos[2]], active=False, children=[
            sphere("puff%d" % i, [0, 6 + i * 1.4, 1.0 + i * 0.4], 0.9 + i * 0.3, "#d8d8d8") for i in range(3)])
        return obj("OtherTrain_%d" % k, [comp("TrainNPC_MovementIncrease")], [obj("Cars", children=cars), smoke],
                   active=False)

    # -- tunnels
    def tunnels(self):
        spans = self.doc.get("tunnels", [])
        kind = TUNNEL_KIND.get(self.n)
        if spans and not kind:
            self.fail("this level has no tunnel marker pair")
        for k, span in enumerate(spans):
            m0, m1 = span["from"], span["to"]
            if not 0 < m0 < m1 <= self.route.length():
                self.fail("tunnel %d must lie along the route" % k)
            entrance, ending = MARKER_PAIRS[kind]
            mats = {name: asset("Career/Materials/" + name) for name in TUNNEL_MATERIALS}
            for name, metres, under in ((entrance, m0, False), (ending, m1, True)):
                pos, heading = self.at(metres)
                self.out.append(obj(name, [trigger_box((9, 6, 2)),
                                           comp("UnderGroundDetection", isGoingUnderGround=under, **mats)],
                                    pos=pos, rot=[0, heading, 0]))
            self.scenery.append(self.tunnel_body(k, kind, m0, m1))
            # The follow camera keeps under the portals' arches from before the train reaches the way in
            # until the camera itself is clear of the way out.
            pts = [self.at(min(max(m, 0.0), self.route.length()))[0]
                   for m in frange(m0 - COVER_BEFORE, m1 + COVER_AFTER, 5.0)]
            self.out.append(obj("CameraCover_%d" % k, [comp("CameraCover", points=[r3([p[0], 0.0, p[2]]) for p in pts],
                                                          radius=COVER_RADIUS)]))

    def tunnel_body(self, k, kind, m0, m1):
        wall = asset("Career/Materials/" + TUNNEL_WALLS[kind])
        ceiling = asset("Career/Materials/" + ("subwayTunnel2" if kind == "subway" else TUNNEL_WALLS[kind]))
        parts = []
        colours = SCENERY[self.doc["scenery"]]
        m, i = m0, 0
        while m < m1:
            seg = min(8.0, m1 - m)
            pos, heading = self.at(m + seg / 2)
            rot = [0, heading, 0]
            for side in (-1, 1):
                rx, rz = right_of(heading)
                parts.append(obj("wall%d%s" % (i, "LR"[side > 0]),
                                 [comp("MeshRenderer", mesh="box", material=wall)],
                                 pos=[pos[0] + rx * side * 5.2, 3.6, pos[2] + rz * side * 5.2], rot=rot,
                                 scale=[0.8, 7.2, seg + 0.05]))
            # Ribs across the top every other segment, so the follow camera still sees the train.
            if i % 2 == 0:
                parts.append(obj("rib%d" % i, [comp("MeshRenderer", mesh="box", material=ceiling)],
                                 pos=[pos[0], 7.6, pos[2]], rot=rot, scale=[11.2, 0.8, 1.6]))
            m += seg
            i += 1
        # The portal models face out of the tunnel with their bore behind them: the way in is turned round.
        # Hills stand beside the portals only, so the follow camera keeps the train in view inside.
        model = {"tunnel": "tunnel_portal", "cave": "cave_mouth", "subway": "tunnel_portal_city"}[kind]
        hill = "hill_dry" if theme_of(colours) in ("rock", "coast", "city") else "hill_green"
        for end, metres, turn in (("portalIn", m0, 180), ("portalOut", m1, 0)):
            pos, heading = self.at(metres)
            kids = [modelled("Model", model, rot=[0, turn, 0])]
            if kind != "subway":
                kids += [modelled("hill" + side, hill, pos=[x, -1.5, 4.0 if turn == 0 else -4.0],
                                  scale=[0.9, 1.1, 0.7], rot=[0, 40 * (i + 1), 0])
                         for i, (side, x) in enumerate((("L", -24.0), ("R", 24.0)))]
            parts.append(obj(end, pos=[pos[0], 0, pos[2]], rot=[0, heading, 0], children=kids))
        return obj("Tunnel_%d" % k, children=parts)

    # -- road crossings
    def crossings(self):
        k = 0
        for cell, entry, exit_dir in self.track["route"]:
            if self.doc["cells"][cell][0] != "L":
                continue
            m = self.cell_m[cell]
            centre, heading = self.at(m + CELL / 2)
            rx, rz = right_of(heading)
            road_rot = [0, heading + 90, 0]
            for side in (-1, 1):
                self.scenery.append(road_arm("Road_%d%s" % (k, "LR"[side > 0]),
                                             [centre[0] + rx * side * 50, 0.0, centre[2] + rz * side * 50], road_rot))
            # Two cars wait on the near side; sent off as the train comes, they drive up to the lowered arms,
            # wait there and go over once the barriers are up again.
            cars = []
            for j, (dist, model) in enumerate(((-16, "car_saloon"), (-26, "car_hatch"))):
                lane = -2.0
                fx, fz = forward_of(heading)
                start = [centre[0] + rx * dist + fx * lane, 0, centre[2] + rz * dist + fz * lane]
                points = [obj("p%d" % q, pos=[centre[0] + rx * d + fx * lane, 0, centre[2] + rz * d + fz * lane])
                          for q, d in enumerate((dist + 8, 20, 80))]
                path_name = "CarPath_%d_%d" % (k, j)
                self.out.append(obj(path_name, children=points))
                cars.append(obj("Car%d" % j, [
                    comp("WaypointMover", enabled=False, pathRoot=ref("%s/Events/%s" % (self.root, path_name)),
                         speed=7.0, rotateToPath=True)], [modelled("Model", model)],
                    pos=start, rot=[0, heading + 90, 0]))
            self.out.append(obj("WaitingCars_%d" % k, [
                comp("CrossingCarsHold", barriers=ref("%s/Track/%s" % (self.root, self.names[cell])),
                     stopLine=9.0, gap=10.0)], children=cars))
            self.out.append(self.trigger("CrossingTrigger_%d" % k, m, [
                comp("Car_Barrier_Handler", carProps=ref("%s/Events/WaitingCars_%d" % (self.root, k)))]))
            k += 1

    # -- delayed props
    def props(self):
        for k, prop in enumerate(self.doc.get("props", [])):
            kind, m, side = prop["kind"], prop["at"], prop.get("side", 1) * 16.0
            if kind not in PROP_KINDS:
                self.fail("unknown prop %r" % kind)
            rise = {"plane": 70.0, "balloon": 35.0}.get(kind, 0.0)
            pts = []
            for q in range(7):
                p, _ = self.at(min(m + q * 25.0, self.route.length()), side=side)
                pts.append(obj("p%d" % q, pos=[p[0], rise * q / 6 + (3 if kind == "balloon" else 0), p[2]]))
            path_name = "PropPath_%d" % k
            self.out.append(obj(path_name, children=pts))
            p0, heading = self.at(m, side=side)
            model = {
                "tractor": [box("body", [0, 1.2, 0], [2.0, 1.4, 3.2], "#2e9d57"),
                            cyl("wheelL", [-1.1, 1.0, -0.8], 1.0, 0.5, "#222222", rot=[0, 0, 90]),
                            cyl("wheelR", [1.1, 1.0, -0.8], 1.0, 0.5, "#222222", rot=[0, 0, 90])],
                "truck": [box("cab", [0, 1.5, 2.4], [2.4, 2.2, 2.0], "#d4a72c"),
                          box("box", [0, 2.0, -1.2], [2.5, 3.0, 5.2], "#e9e9e9")],
                "boat": [box("hull", [0, 0.6, 0], [3.0, 1.2, 8.0], "#8f3b2a"),
                         box("sail", [0, 4.0, 0], [0.1, 5.0, 3.0], "#f4f4f4")],
                "plane": [box("fuselage", [0, 0, 0], [1.6, 1.6, 10.0], "#e9e9e9"),
                          box("wings", [0, 0, 0.5], [12.0, 0.3, 2.2], "#c9ced3"),
                          box("tail", [0, 1.2, -4.4], [0.3, 2.0, 1.4], "#c0392b")],
                "balloon": [sphere("envelope", [0, 6, 0], 4.0, "#ef7d1a"),
                            box("basket", [0, 1.0, 0], [1.4, 1.2, 1.4], "#6b4a2a")],
            }[kind]
            self.out.append(obj("Prop_%d_%s" % (k, kind), [
                comp("WaypointMover", enabled=False, pathRoot=ref("%s/Events/%s" % (self.root, path_name)),
                     speed={"plane": 22.0, "balloon": 3.0, "boat": 4.0}.get(kind, 6.0), rotateToPath=True),
                comp("Delayed_SplineMoveEnabler")], model, pos=[p0[0], pts[0]["position"][1], p0[2]],
                rot=[0, heading, 0]))

    # -- node skips
    def skips(self):
        for k, m in enumerate(self.doc.get("skips", [])):
            cell = None
            for c, entry, exit_dir in self.track["route"]:
                if self.cell_m[c] <= m < self.cell_m[c] + CELL:
                    cell = c
                    break
            if cell is None or self.doc["cells"][cell][0] not in STRAIGHT_ROUTE_CHARS or cell == self.track["route"][0][0]:
                self.fail("node skip %d must lie on a straight cell after the start" % k)
            # Eight units in, so half a second later the walker is still making for a middle node.
            self.out.append(self.trigger("NodeSkip_%d" % k, self.cell_m[cell] + 8, [comp("Node_Path_Adder")]))

    # -- warning boards before the pick-up stops
    def stops_ahead(self):
        if self.doc["vehicle"] != "train":
            return
        length = gen_level_stations.STOP_STRETCH
        for k, spec in enumerate(self.doc.get("stops") or []):
            # Where the stop's band really begins (it is moved to a straight stretch), and a board far enough
            # before it that a train at full speed can be brought to rest on the band.
            s = gen_level_stations.straight_stretch(self.route, float(spec["at"]), length)
            pos, heading = self.at(max(s - 150.0, 1.0), side=5.5)
            stripes = [box("stripe%d" % q, [-1.5 + q * 0.6 + 0.3, 6.2, 0.15], [0.6, 0.5, 0.06],
                           "#d0453a" if q % 2 == 0 else "#f4f4f4") for q in range(5)]
            self.scenery.append(obj("StopAheadSign_%d" % k, pos=[pos[0], 0, pos[2]], rot=[0, heading + 180, 0],
                                    children=[box("post", [0, 3.0, 0], [0.35, 6, 0.35], "#3b3b3b"),
                                              box("board", [0, 7.0, 0], [4.0, 3.0, 0.2], "#ffd54a"),
                                              box("band", [0, 7.6, 0.15], [3.0, 0.7, 0.06], "#1b2631")] + stripes))

    # -- bus traffic
    def traffic(self):
        cars = self.doc.get("traffic", [])
        if cars and self.doc["vehicle"] != "bus":
            self.fail("traffic drives in bus levels")
        if not cars:
            return
        # The oncoming lane: the road's own points (dense through the bends, so the cars keep to the road),
        # set off to the left of the bus's way and run the other way round.
        pts = self.route.points[:-1]
        lane = []
        for i, p in enumerate(pts):
            a, b = pts[i - 1], pts[(i + 1) % len(pts)]
            heading = math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))
            rx, rz = right_of(heading)
            lane.append([p[0] - rx * BUS_LANE, 0.0, p[2] - rz * BUS_LANE])
        lane.reverse()
        sums = [0.0]
        for a, b in zip(lane, lane[1:] + lane[:1]):
            sums.append(sums[-1] + math.hypot(b[0] - a[0], b[2] - a[2]))
        lane_path = "%s/Events/TrafficLane" % self.root
        self.out.append(obj("TrafficLane", [comp("TrafficLane", points=[r3(p) for p in lane])]))
        for k, car in enumerate(cars):
            m = car["at"]
            if not 0 <= m < self.route.length():
                self.fail("traffic car %d must start on the road (0 to %.0f m)" % (k, self.route.length()))
            want, _ = self.at(m, side=-BUS_LANE)
            i = min(range(len(lane)), key=lambda j: math.hypot(lane[j][0] - want[0], lane[j][2] - want[2]))
            kind = car.get("kind", TRAFFIC_KINDS[k % len(TRAFFIC_KINDS)])
            if kind not in TRAFFIC_KINDS:
                self.fail("traffic car %d: kind must be one of %s" % (k, ", ".join(TRAFFIC_KINDS)))
            self.out.append(obj("Traffic_%d" % k, [
                comp("TrafficCar", lane=ref(lane_path), at=round(sums[i], 3), speed=car.get("speed", 6.0)),
                comp("BoxCollider", isTrigger=True, center=[0, 1.0, 0], size=[1.9, 2.0, 4.4]),
                gen_level_stations.fail_reason(gen_level_stations.WHY_CAR),
            ], [modelled("Model", "car_" + kind)], pos=[lane[i][0], 0, lane[i][2]],
                tag=gen_level_stations.TAG_CRASH))


def route_map(n, cells):
    """The level's map: a marker board at each bend of the road (shown once the objective is closed)."""
    boards = []
    for k, cell in enumerate(sorted(c for c, (ch, _) in cells.items() if ch == "+")):
        x, z = cell_centre(cell)
        boards.append(obj("board%d" % k, pos=[x, 0, z], children=[
            box("post", [0, 2.5, 0], [0.3, 5, 0.3], "#3b3b3b"),
            box("sign", [0, 5.4, 0], [3.2, 1.4, 0.2], "#ffd54a"),
            box("arrow", [0, 5.4, -0.12], [1.8, 0.35, 0.06], "#1b2631"),
        ]))
    return obj("Map%d" % n, children=boards, active=False)


EDGE_OFFSET = {"N": (0, CELL / 2), "S": (0, -CELL / 2), "E": (CELL / 2, 0), "W": (-CELL / 2, 0)}


def cell_points(cell, entry, exit_dir, per_straight=4, per_curve=8):
    """Points along one cell from its entry edge toward its exit edge (the exit edge itself left out)."""
    cx, cz = cell_centre(cell)
    a, b = EDGE_OFFSET[entry], EDGE_OFFSET[exit_dir]
    pts = []
    if OPP[entry] != exit_dir:
        corner = (a[0] + b[0], a[1] + b[1])
        a0 = math.atan2(a[1] - corner[1], a[0] - corner[0])
        a1 = math.atan2(b[1] - corner[1], b[0] - corner[0])
        d = a1 - a0
        while d > math.pi:
            d -= 2 * math.pi
        while d < -math.pi:
            d += 2 * math.pi
        for i in range(per_curve):
            t = a0 + d * i / per_curve
            pts.append([cx + corner[0] + CELL / 2 * math.cos(t), 0.0, cz + corner[1] + CELL / 2 * math.sin(t)])
    else:
        for i in range(per_straight):
            pts.append([cx + a[0] + (b[0] - a[0]) * i / per_straight, 0.0, cz + a[1] + (b[1] - a[1]) * i / per_straight])
    return pts


def road_route(cells, start_cell, route=None):
    """The centre line of the route from the start cell's entry edge round the lap and back to it."""
    pts = []
    for cell, entry, exit_dir in route:
        pts += cell_points(cell, entry, exit_dir)
    pts.append(list(pts[0]))
    return pts


def line_points(line):
    pts = []
    for cell, entry, exit_dir in line:
        pts += cell_points(cell, entry, exit_dir or OPP[entry])
    last, entry, exit_dir = line[-1]
    cx, cz = cell_centre(last)
    e = EDGE_OFFSET[exit_dir or OPP[entry]]
    pts.append([cx + e[0], 0.0, cz + e[1]])
    return pts


# ----------------------------------------------------------------------------------------------
# Locomotives
# ----------------------------------------------------------------------------------------------

def wheels(zs, radius, colour, track=1.6):
    out = []
    for i, z in enumerate(zs):
        for s in (-1, 1):
            out.append(cyl("wheel%s%d" % ("LR"[s > 0], i), [s * track / 2, radius, z], radius, 0.25, colour, rot=[0, 0, 90]))
    return out


def cameras(front):
    """Cab, side, rear and high views carried by the locomotive (the camera button cycles them); the cab
    view looks out just ahead of the nose, `front` units before the locomotive's centre."""
    def cam(name, pos, rot):
        return obj(name, [comp("Camera", fieldOfView=60.0, nearClipPlane=0.3, farClipPlane=3000.0, depth=1.0)],
                   pos=pos, rot=rot, active=False)
    return [cam("CameraCab", [0, 3.6, front + 0.4], [6, 0, 0]),
            # On the platform side, where the passengers board.
            cam("CameraSide", [-14, 6, 6], [12, 110, 0]),
            cam("CameraRear", [0, 14, -45], [14, 0, 0]),
            cam("CameraHigh", [0, 70, -20], [70, 0, 0])]


def wagon(name, z, model, length=9.6):
    """A coach from its model, doors and all; the wagon's animator slides the model's door leaves."""
    door_comps, door_children = gen_level_stations.wagon_door_parts(model)
    body = modelled("Model", model)
    return obj(name, [
        comp("SplineWalker", isLocomotor=False, theLocomotor=ref("."), speed=0.0),
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("BoxCollider", center=[0, 2.0, 0], size=[3.0, 4.4, length]),
    ] + door_comps, [body] + door_children, pos=[0, 0, z], tag="trainVagon")


def headlight(pos):
    """The lamp: a glowing lens and a spot light that lights the track ahead, tipped down a little."""
    return obj("Headlight", [comp("Light", type="Spot", intensity=1.7, color="#fff1c4", range=90.0,
                                  spotAngle=46.0)], pos=pos, rot=[6, 0, 0],
               active=False, children=[
                   obj("lens", [comp("MeshRenderer", mesh="box", material=asset("Career/Materials/headlightLens"))],
                       pos=[0, 0, 0.06], scale=[0.9, 0.6, 0.1]),
               ])


LOCOS = [
    # name, max speed text, colours
    {"name": "Puffer", "body": "#2e6b3f", "band": "#d4a72c", "wagon": "#7a2e2e", "roof": "#8f949a", "stripe": "#d4a72c",
     "wagons": 2},
    {"name": "Regional", "body": "#1f5fa8", "band": "#f2f2ee", "wagon": "#2c4d7a", "roof": "#c9ced3", "stripe": "#f2f2ee",
     "wagons": 2},
    {"name": "Express", "body": "#c0392b", "band": "#f4f4f4", "wagon": "#e9e9e9", "roof": "#6b6f75", "stripe": "#c0392b",
     "wagons": 3},
    {"name": "Bullet", "body": "#f4f4f4", "band": "#ef7d1a", "wagon": "#f4f4f4", "roof": "#9aa0a6", "stripe": "#ef7d1a",
     "wagons": 3},
]


LOCO_MODELS = ["loco_puffer", "loco_regional", "loco_express", "loco_bullet"]
# What the other trains pull, in turn along each train.
FREIGHT_MODELS = ["freight_box", "freight_tank", "freight_open"]


def loco_model(i, spec):
    """The locomotive's model. Models 2 and 3 have three roots and a "Body" of three parts, so the
    headlight that follows them is the Model's child at the index of Body's part count."""
    if i < 2:
        return modelled("Model", LOCO_MODELS[i])
    return modelled("Model", LOCO_MODELS[i],
                    children=[headlight([0, 2.0 if i == 2 else 1.8, 6.4 if i == 2 else 7.5])])


def locomotive(i):
    spec = LOCOS[i]
    cams = cameras([4.9, 5.3, 7.0, 7.2][i])
    n_cams = len(cams)
    wagons = []
    gap = 10.6 if i < 2 else 11.6
    first = 10.4 if i < 2 else 11.4
    for k in range(spec["wagons"]):
        wagons.append(wagon("trainVagon%d" % (k + 1), -(first + gap * k), "coach_" + spec["name"].lower(),
                            length=9.6 if i < 2 else 10.6))
    # Where a crash's explosion goes off: the locomotive's nose.
    blast = obj("ExplosionPoint", pos=[0, 2.5, [4.9, 5.3, 7.0, 7.2][i]])
    # The gun rides on the first wagon's roof; the rockets fly at the cab.
    wagons[0]["children"].append(gen_level_combat.gun_parts(wagons[0]["name"]))
    children = [loco_model(i, spec)] + cams + [blast] + wagons + [gen_level_combat.aim_point()]
    if i < 2:
        children.append(headlight([0, 3.6 if i == 0 else 2.8, 4.9 if i == 0 else 5.3]))
    comps = [
        comp("SplineWalker", isLocomotor=True, use_Raycast=False, trainTimeToStopAtStation=10.0, speed=0.0,
             additionalCameras=[ref(c["name"]) for c in cams][:n_cams]),
        comp("AudioSource", clip=asset("Sounds/trainBackgroundSound"), loop=True, playOnAwake=True, volume=0.0),
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("BoxCollider", center=[0, 2.1, 0], size=[3.0, 4.6, 10.0]),
        comp("CalculateMileage"),
        comp("LevelCompleteCall_Handler"),
        comp("WrongPath_FailEvent_Handler", explosionPrefab=asset("Career/Effects/explosion"),
             explosionSpawnPoint=ref("ExplosionPoint")),
        comp("shootbutton"),
    ]
    return obj("train%s" % spec["name"], comps, children, tag="Player")


# ----------------------------------------------------------------------------------------------
# The bus
# ----------------------------------------------------------------------------------------------

# The rear-view mirror's picture on the screen (x, y, width, height as fractions, from the bottom-left).
MIRROR_RECT = (0.39, 0.83, 0.22, 0.14)
MIRROR_BEZEL = 12


def mirror_frame():
    """The mirror's housing round its picture: a dark bezel with a light rim, shown by the mirror's camera."""
    x, y, w, h = MIRROR_RECT
    top = 1.0 - y - h  # the interface counts from the top
    t = MIRROR_BEZEL

    def bar(name, amin, amax, pivot, size, colour):
        return obj(name, [comp("RectTransform", anchorMin=amin, anchorMax=amax, pivot=pivot, sizeDelta=size,
                               anchoredPosition=[0, 0]), image(colour, raycast=False)])

    rim = "#8c96a0"
    return obj("MirrorFrame", [comp("RectTransform", anchorMin=[x, top], anchorMax=[x + w, top + h], pivot=[0.5, 0.5],
                                    sizeDelta=[0, 0], anchoredPosition=[0, 0])], [
        bar("Top", [0, 0], [1, 0], [0.5, 1], [2 * t, t], "#1b1f24"),
        bar("Bottom", [0, 1], [1, 1], [0.5, 0], [2 * t, t], "#1b1f24"),
        bar("Left", [0, 0], [0, 1], [1, 0.5], [t, 0], "#1b1f24"),
        bar("Right", [1, 0], [1, 1], [0, 0.5], [t, 0], "#1b1f24"),
        bar("RimTop", [0, 0], [1, 0], [0.5, 1], [4, 2], rim),
        bar("RimBottom", [0, 1], [1, 1], [0.5, 0], [4, 2], rim),
        bar("RimLeft", [0, 0], [0, 1], [1, 0.5], [2, 0], rim),
        bar("RimRight", [1, 0], [1, 1], [0, 0.5], [2, 0], rim),
    ], active=False)


def bus_objects():
    body = modelled("Model", "bus")
    wheel_objs = []
    for name, x, z in (("wheelFL", -1.25, 3.4), ("wheelFR", 1.25, 3.4), ("wheelRL", -1.25, -3.2), ("wheelRR", 1.25, -3.2)):
        wheel_objs.append(modelled(name, "bus_wheel", pos=[x, 0.6, z]))
    mirror = obj("Buscam", [comp("Camera", fieldOfView=55.0, nearClipPlane=0.3, farClipPlane=2000.0, depth=1.0,
                                 rect=list(MIRROR_RECT), mirrored=True),
                            comp("BusMirror", frame=ref(HUD_PATH + "/MirrorFrame"))],
                 pos=[0, 3.2, -5.4], rot=[6, 180, 0])
    bus = obj("Bus", [
        comp("BusDrive", frontWheels=[ref("Bus/wheelFL"), ref("Bus/wheelFR")], laneOffset=BUS_LANE,
             rearWheels=[ref("Bus/wheelRL"), ref("Bus/wheelRR")],
             speedText=ref(HUD_PATH + "/gp_4/BusReadout/TextBusSpeed")),
        comp("AudioSource", clip=asset("Sounds/trainBackgroundSound"), loop=True, playOnAwake=False, volume=0.3),
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("BoxCollider", center=[0, 2.2, 0], size=[2.6, 3.6, 10.0]),
        comp("LevelCompleteCall_Handler"),
        # A car or the barrier of a bus stop run into is a crash, as for a train.
        comp("WrongPath_FailEvent_Handler", explosionPrefab=asset("Career/Effects/explosion")),
    ], [body] + wheel_objs + [mirror] + gen_level_stations.bus_door_parts(), pos=[0, 0, 0])
    reveal = obj("CutScene2", [comp("Camera", fieldOfView=50.0, nearClipPlane=0.3, farClipPlane=3000.0, depth=2.0),
                               comp("Animation", clip=asset("Career/Anim/busReveal"), playAutomatically=True)],
                 active=False)
    end_scene = obj("CutScene1", [comp("Camera", fieldOfView=50.0, nearClipPlane=0.3, farClipPlane=3000.0, depth=2.0)],
                    pos=[200, 120, -300], rot=[25, -20, 0], active=False)
    return bus, reveal, end_scene


# ----------------------------------------------------------------------------------------------
# The interface
# ----------------------------------------------------------------------------------------------

GC = "GameController"
HUD_PATH = "GameplayCanvas"


def op(operation, target=GC, argument=None):
    return binding(target, operation, argument)


def gbutton(name, caption, rect_comp, bindings, color=None, size=30, active=None, extra=None, children=None):
    comps = [rect_comp, image(color or UI["button"]), comp("Button", onClick=bindings)] + (extra or [])
    kids = [obj("Label", [rt_stretch(6, 4, 6, 4), text(caption, size, UI["text"], "MiddleCenter", "Bold")])]
    return obj(name, comps, kids + (children or []), active=active)


def hold_button(name, caption, rect_comp, down, up, color=None, size=30):
    """A button that acts while held: pointer down and up bindings."""
    comps = [rect_comp, image(color or UI["button"]), comp("EventTrigger", pointerDown=down, pointerUp=up)]
    return obj(name, comps, [obj("Label", [rt_stretch(6, 4, 6, 4), text(caption, size, UI["text"], "MiddleCenter", "Bold")])])


def panel(name, rect_comp, children, color=None, active=None, extra=None):
    return obj(name, [rect_comp, image(color or UI["panel"])] + (extra or []), children, active=active)


def lbl(name, t, rect_comp, size=28, color=None, align="MiddleCenter", style="Normal"):
    return obj(name, [rect_comp, text(t, size, color or UI["text"], align, style)])


BINDINGS = [
    ("W / Up, right trigger", "throttle up"), ("S / Down", "throttle down (bus: brake, back up)"),
    ("Space, left trigger", "brake"), ("A / D, Left / Right, left stick", "steer (trains: at junctions)"),
    ("F, right shoulder", "fire the gun (hold)"), ("H", "horn"), ("L", "headlights"), ("C", "camera"), ("E", "doors"), ("Esc / P, Start", "pause"),
]


def hud_canvas():
    p = HUD_PATH
    # Group 1: pause and camera (every level).
    gp1 = obj("gp_1", [rt_stretch()], [
        gbutton("ButtonPause", "II", rt_box(24, 24, 96, 96), [op("pause_game_play")], size=40),
        gbutton("ButtonCamera", "Cam", rt_box(136, 24, 130, 96), [op("changeCamera_Angles")], size=30),
    ])
    # Group 2: headlights and horn.
    gp2 = obj("gp_2", [rt_stretch()], [
        obj("ButtonLight", [rt_box(-24, 24, 110, 110, anchor=(1, 0)), image("#ffffff", "Career/UI/lightOff"),
                            comp("Button", onClick=[op("lightEnableDisable")])]),
        hold_button("ButtonHorn", "Horn", rt_box(-150, 24, 140, 110, anchor=(1, 0)),
                    [op("playHorn_Sound")], [op("playHorn_SoundUp")], size=30),
    ])
    # Group 3: the train controls and readouts.
    slider_path = p + "/gp_3/AccelSlider"
    accel = obj("AccelSlider", [
        rt_box(-40, -60, 120, 520, anchor=(1, 1)), image(UI["track"]),
        comp("Slider", minValue=0.0, maxValue=1.0, value=0.0, direction="BottomToTop",
             handleRect=ref(slider_path + "/HandleArea/Handle"), fillRect=ref(slider_path + "/Fill")),
    ], [
        obj("Fill", [comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 0.5], pivot=[0.5, 1], sizeDelta=[-24, 0],
                          anchoredPosition=[0, 0]), image(UI["fill"], raycast=False)]),
        obj("HandleArea", [rt_stretch(0, 20, 0, 20)], [
            obj("Handle", [comp("RectTransform", anchorMin=[0, 0.5], anchorMax=[1, 0.5], pivot=[0.5, 0.5],
                                sizeDelta=[10, 44], anchoredPosition=[0, 0]), image("#f1f4f7")]),
        ]),
        # On a chip of its own: the sky and the grass behind it are as light as a plain grey caption.
        obj("Caption", [rt_box(0, -6, 120, 40, anchor=(0, 0), pivot=(0, 1)), image(UI["readout"], raycast=False)],
            [lbl("Label", "Throttle", rt_stretch(), 24, UI["text"])]),
    ])
    steer_path = p + "/gp_3/SteeringBar"
    steer = obj("SteeringBar", [
        rt_box(-330, -150, 660, 70, anchor=(0.5, 1), pivot=(0, 1)), image(UI["track"]),
        comp("Scrollbar", minValue=0.0, maxValue=1.0, value=0.5, size=0.2, handleRect=ref(steer_path + "/Handle")),
        comp("EventTrigger", pointerUp=[op("scrollBar_Up", target=p)]),
    ], [
        obj("Handle", [comp("RectTransform", anchorMin=[0.4, 0], anchorMax=[0.6, 1], pivot=[0.5, 0.5], sizeDelta=[0, 0],
                            anchoredPosition=[0, 0]), image("#f1f4f7")]),
        # The arrows at the bar's ends, the words on a chip above it: the knob rests in the middle and
        # would hide them there.
        lbl("ArrowLeft", "\u25c0", rt_box(0, 0, 60, 70), 26, "#8a97a3"),
        lbl("ArrowRight", "\u25b6", rt_box(0, 0, 60, 70, anchor=(1, 0)), 26, "#8a97a3"),
        obj("Caption", [rt_box(0, -6, 260, 40, anchor=(0.5, 0), pivot=(0.5, 1)), image(UI["readout"], raycast=False)],
            [lbl("Label", "steer at junctions", rt_stretch(), 24, UI["text"])]),
    ])
    readout = panel("Readouts", rt_box(-330, 24, 660, 120, anchor=(0.5, 0), pivot=(0, 0)), [
        lbl("LabelSpeed", "speed", rt_box(10, 6, 200, 30), 22, UI["muted"]),
        lbl("TextSpeed", "0", rt_box(10, 34, 200, 76), 56, UI["text"], style="Bold"),
        lbl("LabelTime", "time", rt_box(230, 6, 200, 30), 22, UI["muted"]),
        obj("TextTimer", [rt_box(230, 34, 200, 76), text("0", 56, UI["accent"], "MiddleCenter", "Bold"),
                          comp("Animation", enabled=False, clip=asset("Career/Anim/timerPulse"), playAutomatically=True)]),
        lbl("LabelMileage", "mileage", rt_box(450, 6, 200, 30), 22, UI["muted"]),
        lbl("TextMileage", "0", rt_box(450, 34, 200, 76), 56, UI["text"], style="Bold"),
    ], color=UI["readout"])
    gp3 = obj("gp_3", [rt_stretch()], [
        readout, accel, steer,
        hold_button("ButtonBrake", "Brake", rt_box(-180, -60, 160, 160, anchor=(1, 1)),
                    [op("applyBrakes_Down", target=p)], [op("applyBrakes_Up", target=p)], color=UI["danger"], size=32),
    ])
    # Group 4: the bus controls.
    gp4 = obj("gp_4", [rt_stretch()], [
        hold_button("ButtonBusLeft", "\u25c0", rt_box(40, -60, 150, 150, anchor=(0, 1)),
                    [op("steerLeftDown", target="Bus")], [op("steerLeftUp", target="Bus")], size=56),
        hold_button("ButtonBusRight", "\u25b6", rt_box(210, -60, 150, 150, anchor=(0, 1)),
                    [op("steerRightDown", target="Bus")], [op("steerRightUp", target="Bus")], size=56),
        hold_button("ButtonBusBrake", "Brake", rt_box(-220, -60, 160, 150, anchor=(1, 1)),
                    [op("brakeDown", target="Bus")], [op("brakeUp", target="Bus")], color=UI["danger"], size=32),
        hold_button("ButtonBusGas", "Gas", rt_box(-40, -60, 160, 150, anchor=(1, 1)),
                    [op("gasDown", target="Bus")], [op("gasUp", target="Bus")], color=UI["go"], size=32),
        panel("BusReadout", rt_box(24, 130, 240, 100), [
            lbl("LabelBusSpeed", "speed", rt_box(0, 4, 240, 28), 22, UI["muted"]),
            lbl("TextBusSpeed", "0", rt_box(0, 30, 240, 66), 52, UI["text"], style="Bold"),
        ], color=UI["readout"]),
    ])
    # Shown in the data so that the gun finds it by its tag; the level hides it until a fight.
    shoot = gbutton("ShootButton", "Fire (F)", rt_box(-230, -250, 200, 150, anchor=(1, 1)), [],
                    color="#8e3b2e", size=32,
                    extra=[comp("EventTrigger", pointerDown=[op("ShootPressed")], pointerUp=[op("ShootNotPressed")])])
    shoot["tag"] = "shoot button"
    # The bar steps aside while the pause dialog is up; the fight's next report brings it back.
    hide_at_pause = comp("HideHealthbarAtpause", Pause=ref("DialogsCanvas/PauseDialog"))
    outer = obj("Outerbar", [rt_box(-260, 150, 520, 44, anchor=(0.5, 0), pivot=(0, 0)), image("#1b2631e6"),
                             hide_at_pause], [
        lbl("Caption", "ARMOUR", rt_box(-130, 0, 120, 44, anchor=(0, 0)), 22, UI["accent"], "MiddleRight", "Bold"),
    ], active=False)
    health = obj("HealthBar", [rt_box(-254, 156, 508, 32, anchor=(0.5, 0), pivot=(0, 0)),
                               image("#3ddc62", type="Filled", fillMethod="Horizontal", fillOrigin=0,
                                     fillAmount=1.0, raycast=False), dict(hide_at_pause)], active=False)
    door = gbutton("ButtonOpenDoor", "", rt_box(-90, -290, 180, 180, anchor=(0.5, 1)), [op("openDoor")],
                   active=False, color="#ffffff",
                   children=[lbl("Caption", "Doors (E)", rt_box(-30, 184, 240, 40), 26, UI["text"], style="Bold")])
    door["components"][1] = image("#ffffff", "Career/UI/doorsClosed")
    door_other = gbutton("ButtonOtherDoor", "", rt_box(-90, -290, 180, 180, anchor=(0.5, 1)),
                         [op("trainStopped_PeopleInit")], active=False, color="#ffffff")
    door_other["components"][1] = image("#ffffff", "Career/UI/doorsClosed")
    return obj(HUD_PATH, [comp("Canvas", sortingOrder=0), comp("RectTransform"),
                          comp("HUD", accel_Slider=ref(slider_path), leftRight_scroll=ref(steer_path)),
                          comp("FireKey", shootButton=ref(p + "/ShootButton"))],
               [gp1, gp2, gp3, gp4, shoot, door, door_other, outer, health, mirror_frame()])


def dialog(name, title, body_children, buttons, height=520, active=False, beside_banner=False):
    """A dialog over a dim backdrop: child 0 is the box, its child 0 the body. Centred, or, for the dialogs
    that come with the large banner on the right (pause and the level's end), centred at 30 % of the width
    so the banner (from 62 % on) leaves it whole at every screen shape."""
    box_children = [obj("Body", [rt_box(0, 90, 900, height - 220)], body_children),
                    lbl("Title", title, rt_box(0, 20, 900, 70), 46, UI["accent"], style="Bold")] + buttons
    cx = 0.3 if beside_banner else 0.5
    return obj(name, [rt_stretch(), image(UI["backdrop"])], [
        obj("Box", [rt_box(-450, -height / 2, 900, height, anchor=(cx, 0.5), pivot=(0, 0)), image(UI["panelSolid"])],
            box_children),
    ], active=active)


def end_dialogs():
    """The complete dialog with its count-ups, the rate dialog and the new-locomotive offer."""
    def row(name, caption, value_name, colour):
        return obj(name, [rt_box(140, 0, 620, 76)], [
            panel("Back", rt_stretch(), [], color=UI["readout"]),
            lbl("Caption", caption, rt_box(24, 0, 260, 76), 32, UI["muted"], "MiddleLeft"),
            lbl(value_name, "0", rt_box(-24, 0, 320, 76, anchor=(1, 0)), 48, colour, "MiddleRight", "Bold"),
        ])
    coins = row("TextCoins", "Coins earned", "CoinText", UI["accent"])
    coins["components"][0] = rt_box(140, 64, 620, 76)
    mileage = row("TextMileage", "Mileage", "MilageText", UI["text"])
    mileage["components"][0] = rt_box(140, 156, 620, 76)
    complete = dialog("LevelCompleteDialog", "Level complete!", [
        obj("CongratsText", [rt_box(40, 0, 820, 50), text("Mileage bonus: +10,000 coins!", 32, UI["go"], "MiddleCenter",
                                                          "Bold")], active=False),
        coins, mileage,
        obj("BusText", [rt_box(40, 40, 820, 180), text("", 34, UI["text"], "MiddleCenter", "Normal")], active=False),
    ], [
        gbutton("ButtonNewTrain", "New locomotive", rt_box(60, 420, 360, 90), [op("newTrainUnlock")]),
        gbutton("ButtonNext", "Next", rt_box(480, 420, 360, 90), [op("next_button_pressed")], color=UI["go"]),
    ], height=560, beside_banner=True)
    rate = dialog("RateDialog", "Enjoying the ride?", [
        lbl("Text", "Tell others what you think of the game.", rt_box(40, 0, 820, 200), 32, UI["text"]),
    ], [gbutton("ButtonNotNow", "Not now", rt_box(120, 400, 300, 90), [op("not_now_rate")]),
        gbutton("ButtonRate", "Rate", rt_box(480, 400, 300, 90), [op("rateUSButton")], color=UI["go"])],
        beside_banner=True)
    new_train = dialog("NewTrainDialog", "A new locomotive", [
        lbl("Text", "Faster locomotives wait in the shed. Go there now and unlock one with your coins?",
            rt_box(40, 0, 820, 200), 32, UI["text"]),
    ], [gbutton("ButtonNotNowUnlock", "Not now", rt_box(120, 400, 300, 90), [op("notNowUnlock_Train")]),
        gbutton("ButtonUnlockNow", "To the shed", rt_box(480, 400, 300, 90), [op("unlockNow")], color=UI["go"])],
        beside_banner=True)
    return complete, rate, new_train


def dialogs_canvas(levels):
    binding_lines = "\n".join("%s  \u2014  %s" % (k, v) for k, v in BINDINGS)
    objective = dialog("ObjectiveDialog", "Objective", [
        lbl("Text", "", rt_box(40, 0, 820, 230), 32, UI["text"]),
    ], [gbutton("ButtonOk", "OK", rt_box(330, 400, 240, 90), [op("Ok_dailoug_pressed")], color=UI["go"])])
    pause = dialog("PauseDialog", "Paused", [
        lbl("BindingsTitle", "Keyboard and gamepad", rt_box(40, 0, 820, 40), 28, UI["text"], "UpperLeft", "Bold"),
        lbl("Bindings", binding_lines, rt_box(40, 46, 820, 380), 25, UI["muted"], "UpperLeft"),
    ], [
        gbutton("ButtonResume", "Resume", rt_box(40, 620, 260, 90), [op("resume_game_play")], color=UI["go"]),
        gbutton("ButtonRestart", "Restart", rt_box(320, 620, 260, 90), [op("restart_game_play")]),
        gbutton("ButtonHome", "Home", rt_box(600, 620, 260, 90), [op("home")]),
        obj("TogglePauseOnFocusLoss", [rt_box(40, 540, 820, 56), image("#00000000"),
                                       comp("Toggle", graphic=ref("DialogsCanvas/PauseDialog/Box/TogglePauseOnFocusLoss/Box/Check"),
                                            onValueChanged=[binding(GC, "setPauseOnFocusLoss", pass_value=True)])], [
            obj("Box", [rt_box(0, 6, 44, 44), image("#f1f4f7")], [
                obj("Check", [rt_box(8, 8, 28, 28), image("#2e9d57", raycast=False)])]),
            lbl("Label", "Pause when the window loses focus", rt_box(60, 0, 760, 56), 28, UI["text"], "MiddleLeft"),
        ]),
    ], height=740, beside_banner=True)
    fail = dialog("LevelFailDialog", "Level failed", [
        lbl("Reason", "", rt_box(40, 0, 820, 170), 34, UI["accent"]),
        lbl("Text", "The run is over. Try again?", rt_box(40, 190, 820, 80), 34, UI["text"]),
    ], [
        gbutton("ButtonRestart", "Restart", rt_box(120, 400, 300, 90), [op("restart_game_play")], color=UI["go"]),
        gbutton("ButtonHome", "Home", rt_box(480, 400, 300, 90), [op("home")]),
    ], beside_banner=True)
    complete, rate, new_train = end_dialogs()
    hints = [
        "Press the brake early: a heavy train takes a long way to stop.",
        "The throttle sets where the speed is heading; the train follows it step by step.",
        "Turn the headlights on in tunnels and at night.",
        "Hold the steering bar left or right before a junction to choose your way.",
        "The camera button cycles the views of your locomotive.",
        "Faster locomotives wait for you in the showroom.",
        "Keep an eye on the clock: it turns red in the last 30 seconds.",
    ]
    loading = obj("LoadingScreen", [rt_stretch(), image("#101820")], [
        lbl("Title", "Loading\u2026", rt_box(0, 300, 1920, 100), 72, UI["text"], style="Bold"),
        obj("Hint", [rt_box(260, 520, 1400, 140), text("", 36, UI["accent"], "MiddleCenter"),
                     comp("Hint_Populate_Data", hint_data=hints)]),
        lbl("Footer", "Switchyard career", rt_box(0, 900, 1920, 60), 28, UI["muted"]),
    ], active=False)
    return obj("DialogsCanvas", [comp("Canvas", sortingOrder=5), comp("RectTransform")],
               [objective, pause, fail, complete, rate, new_train, loading])


# ----------------------------------------------------------------------------------------------
# Pictures, skies, materials and clips
# ----------------------------------------------------------------------------------------------

def make_assets():
    ui_dir = os.path.join(CAREER, "UI")
    os.makedirs(ui_dir, exist_ok=True)
    rect, circle, polygon = gs.rect, gs.circle, gs.polygon
    lamp = [(0.28, 0.30), (0.55, 0.30), (0.55, 0.70), (0.28, 0.70)]
    beams_on = [(rect(0.60, 0.30 + k * 0.15, 0.86, 0.36 + k * 0.15), "#ffe066") for k in range(3)]
    gs.draw(os.path.join(ui_dir, "lightOn.png"), 128,
            [(circle(0.5, 0.5, 0.48), "#2e4a62"), (polygon(lamp), "#ffe066"), (circle(0.30, 0.5, 0.20), "#ffe066")]
            + beams_on)
    gs.draw(os.path.join(ui_dir, "lightOff.png"), 128,
            [(circle(0.5, 0.5, 0.48), "#2e3a46"), (polygon(lamp), "#7c8792"), (circle(0.30, 0.5, 0.20), "#7c8792"),
             (polygon([(0.15, 0.80), (0.22, 0.87), (0.85, 0.20), (0.78, 0.13)]), "#d0453a")])
    gs.draw(os.path.join(ui_dir, "doorsClosed.png"), 128,
            [(circle(0.5, 0.5, 0.48), "#2e9d57"), (rect(0.26, 0.2, 0.49, 0.8), "#f1f4f7"),
             (rect(0.51, 0.2, 0.74, 0.8), "#f1f4f7")])
    gs.draw(os.path.join(ui_dir, "doorsOpen.png"), 128,
            [(circle(0.5, 0.5, 0.48), "#b7413e"), (rect(0.18, 0.2, 0.34, 0.8), "#f1f4f7"),
             (rect(0.66, 0.2, 0.82, 0.8), "#f1f4f7"), (rect(0.36, 0.2, 0.64, 0.8), "#3b2a20")])
    sky_dir = os.path.join(CAREER, "Sky")
    os.makedirs(sky_dir, exist_ok=True)
    # The dusk and night skies bring their own dimmer light from everywhere.
    skies = {"sky1": ("#f6c27a", "#fde9c9", None), "sky2": ("#3b3f7a", "#e58f65", "#4a4660"),
             "sky3": ("#05070f", "#1b2440", "#1c2236")}
    for name, (top, bottom, ambient) in skies.items():
        sky = {"shader": "Skybox", "skyTop": top, "skyBottom": bottom}
        if ambient:
            sky["ambient"] = ambient
        write_json(os.path.join(sky_dir, name + ".mat.json"), sky)
    mat_dir = os.path.join(CAREER, "Materials")
    os.makedirs(mat_dir, exist_ok=True)
    write_json(os.path.join(mat_dir, "headlightLens.mat.json"),
               {"shader": "Standard", "color": "#fffbe0", "emissive": "#fff3c8"})
    for name in ("mountainTunnel", "subwayTunnel1", "subwayTunnel2", "cityTunnel"):
        write_json(os.path.join(mat_dir, name + ".mat.json"), {"shader": "Standard", "color": "#ffffff"})
    anim_dir = os.path.join(CAREER, "Anim")
    os.makedirs(anim_dir, exist_ok=True)
    # The station's signal clears once the loading screen has gone.
    write_json(os.path.join(anim_dir, "stationOpening.clip.json"), {
        "length": 2.0, "loop": False,
        "tracks": [{"path": "Signal/go", "property": "active", "keys": [[0, False], [1.5, True]]},
                   {"path": "Signal/lamp", "property": "active", "keys": [[0, True], [1.5, False]]}],
        "events": [{"time": 2.0, "function": "doorEnabler"}]})
    gen_level_stations.make_assets(write_json, CAREER)
    gen_level_combat.make_assets(write_json, anim_dir)
    write_json(os.path.join(anim_dir, "timerPulse.clip.json"), {
        "length": 1.0, "loop": True,
        "tracks": [{"path": "", "property": "localScale", "keys": [[0, [1, 1, 1]], [0.5, [1.15, 1.15, 1]], [1, [1, 1, 1]]]}]})


def bus_reveal(bus_at):
    """Level 2's opening flight over the map, which comes down behind the waiting bus (at `bus_at`, facing
    +x) and ends looking at it, so the player meets the bus before driving it."""
    def looking_at(frm):
        dx, dy, dz = (bus_at[i] - frm[i] for i in range(3))
        return [round(math.degrees(math.atan2(-dy, math.hypot(dx, dz))), 2),
                round(math.degrees(math.atan2(dx, dz)), 2), 0]
    path = [[-120, 90, -160], [bus_at[0] + 60, 50, bus_at[2] + 70], [bus_at[0] - 22, 9, bus_at[2] + 9]]
    turns = [[28, 40, 0], looking_at(path[1]), looking_at(path[2])]
    # Yaw keys blend as written: the flight turns the short way round from one to the next.
    for k in (1, 2):
        while turns[k][1] - turns[k - 1][1] > 180:
            turns[k][1] -= 360
        while turns[k][1] - turns[k - 1][1] < -180:
            turns[k][1] += 360
    write_json(os.path.join(CAREER, "Anim", "busReveal.clip.json"), {
        "length": 15.0, "loop": False,
        "tracks": [{"path": "", "property": "localPosition", "keys": [[0, path[0]], [7.5, path[1]], [15, path[2]]]},
                   {"path": "", "property": "localEulerAngles",
                    "keys": [[0, turns[0]], [7.5, turns[1]], [15, turns[2]]]}]})


def write_json(path, data):
    atomicfile.write_json(path, data)


# ----------------------------------------------------------------------------------------------
# The scene
# ----------------------------------------------------------------------------------------------

def tunnel_marker(name, pos):
    mats = {k: asset("Career/Materials/" + k) for k in ("mountainTunnel", "subwayTunnel1", "subwayTunnel2", "cityTunnel")}
    return obj(name, [comp("BoxCollider", isTrigger=True, center=[0, 3, 0], size=[8, 6, 2]),
                      comp("UnderGroundDetection", isGoingUnderGround=False, **mats)], pos=pos)


MARKERS = ["caveEntrance", "caveEnding", "caveEndingSideEntrance_Subway", "caveStartingSideEntrance_Subway",
           "caveStartingSideEntrance_Tunnel", "caveEndingSideEntrance_Tunnel"]


def scene(levels):
    roots = []
    roots.append(gs.SOUND_MANAGER_FALLBACK)
    # The menu's wallet lives on into the level; started on its own, the level brings one (the later copy
    # gives way to the first).
    roots.append(gen_menu.wallet())
    roots.append(obj("Main Camera", [comp("Camera", fieldOfView=60.0, nearClipPlane=0.3, farClipPlane=3000.0),
                                     comp("SmoothFollow", distance=30.0, height=16.0, rotationDamping=3.0,
                                          heightDamping=3.0)],
                     pos=[0, 30, -60], tag="MainCamera"))
    roots.append(obj("Directional Light", [comp("Light", type="Directional", intensity=1.1, color="#fff4e0")],
                     rot=[50, -30, 0]))
    roots.append(obj("AudioListener", [comp("AudioListener")]))
    for i, m in enumerate(MARKERS):
        roots.append(tunnel_marker(m, [-400 - 20 * i, 0, -400]))
    for n in range(1, LEVEL_COUNT + 1):
        roots.append(level_root(n, levels[n]))
    bus, reveal, end_scene = bus_objects()
    roots += [bus, reveal, end_scene]
    maps = [obj("Controller", [rt_box(24, 240, 340, 60), image("#0f151b80")], [
        lbl("Text", "Drive: arrows or W/A/S/D", rt_stretch(), 22, UI["muted"])], active=False)]
    roots.append(obj("MapsCanvas", [comp("Canvas", sortingOrder=1), comp("RectTransform"),
                                    comp("turnoffthings", Map2=ref("Level_2/Map2"), Map5=ref("Level_5/Map5"),
                                         Map9=ref("Level_9/Map9"), Map12=ref("Level_12/Map12"),
                                         Map14=ref("Level_14/Map14"), Controller=ref("MapsCanvas/Controller"),
                                         Objective=ref("DialogsCanvas/ObjectiveDialog"))], maps))
    roots.append(hud_canvas())
    roots.append(dialogs_canvas(levels))
    roots.append(controller(levels))
    return {"name": "Level1", "environment": {"sky": {"top": "#4a7fc0", "bottom": "#dfe8f2"}, "ambient": "#6a6a70"},
            "objects": roots}


def controller(levels):
    d = "DialogsCanvas/"
    h = HUD_PATH + "/"
    fields = {
        "objective_dailoug": ref(d + "ObjectiveDialog"),
        "objectiveText": [levels[n]["objective"] for n in range(1, LEVEL_COUNT + 1)],
        "TextMileage": ref(d + "LevelCompleteDialog/Box/Body/TextMileage"),
        "TextCoins": ref(d + "LevelCompleteDialog/Box/Body/TextCoins"),
        "gp_1": ref(h + "gp_1"), "gp_2": ref(h + "gp_2"), "gp_3": ref(h + "gp_3"), "gp_4": ref(h + "gp_4"),
        "loadingScreenObject": ref(d + "LoadingScreen"),
        "pause_dailoug": ref(d + "PauseDialog"),
        "level_fail": ref(d + "LevelFailDialog"),
        "level_complete": ref(d + "LevelCompleteDialog"),
        "totalLevels": [None] + [ref("Level_%d" % n) for n in range(1, LEVEL_COUNT + 1)],
        "trains": [asset("Career/Trains/train%d" % i) for i in range(4)],
        "rate_us_dialoug": ref(d + "RateDialog"),
        "openDoor_button": ref(h + "ButtonOpenDoor"),
        "ShootButton": ref(h + "ShootButton"),
        "_hud": ref(HUD_PATH),
        "speedText": ref(h + "gp_3/Readouts/TextSpeed"),
        "totalTime_Aloted": [float(levels[n]["seconds"]) for n in range(1, LEVEL_COUNT + 1)],
        "doors": [asset("Career/UI/doorsClosed"), asset("Career/UI/doorsOpen")],
        "door_Open_button": ref(h + "ButtonOpenDoor"),
        "otherDoor_OpenButton": ref(h + "ButtonOtherDoor"),
        "directionLight": ref("Directional Light"),
        "mileageText": ref(h + "gp_3/Readouts/TextMileage"),
        "Map2": ref("Level_2/Map2"), "Map5": ref("Level_5/Map5"), "Map9": ref("Level_9/Map9"),
        "Map12": ref("Level_12/Map12"), "Map14": ref("Level_14/Map14"),
        "Controller": ref("MapsCanvas/Controller"),
        "CutScene2": ref("CutScene2"), "Bus": ref("Bus"), "Buscam": ref("Bus/Buscam"), "CutScene1": ref("CutScene1"),
        "skyboxMat1": asset("Career/Sky/sky1"), "skyboxMat2": asset("Career/Sky/sky2"),
        "skyboxMat3": asset("Career/Sky/sky3"),
        "lightMode": [asset("Career/UI/lightOn"), asset("Career/UI/lightOff")],
        "lightButton": ref(h + "gp_2/ButtonLight"),
        "congratsText": ref(d + "LevelCompleteDialog/Box/Body/CongratsText"),
        "milageText": ref(d + "LevelCompleteDialog/Box/Body/TextMileage/MilageText"),
        "coinText": ref(d + "LevelCompleteDialog/Box/Body/TextCoins/CoinText"),
        "unlockNewTrain": ref(d + "NewTrainDialog"),
        "failReasonText": ref(d + "LevelFailDialog/Box/Body/Reason"),
        "busCompleteText": ref(d + "LevelCompleteDialog/Box/Body/BusText"),
        "newTrainButton": ref(d + "LevelCompleteDialog/Box/ButtonNewTrain"),
    }
    for m in MARKERS:
        fields[m] = ref(m)
    return obj("GameController", [
        comp("Gameplay_Script_Handler", **fields),
        comp("TimeScript", TimerText=ref(h + "gp_3/Readouts/TextTimer"), mm_ss=True),
        gen_level_stations.pick_up_component(levels),
        comp("AudioSource", clip=asset("Sounds/horn"), playOnAwake=False),
        comp("DrivingKeys", hud=ref(HUD_PATH), bus=ref("Bus"),
             focusToggle=ref("DialogsCanvas/PauseDialog/Box/TogglePauseOnFocusLoss")),
    ], tag="GameController")


def main():
    levels = read_levels()
    make_assets()
    trains_dir = os.path.join(CAREER, "Trains")
    os.makedirs(trains_dir, exist_ok=True)
    for i in range(4):
        write_json(os.path.join(trains_dir, "train%d.json" % i), locomotive(i))
    doc = scene(levels)
    level2 = next(o for o in doc["objects"] if o["name"] == "Level_2")
    bus_reveal(next(c for c in level2["children"] if c["name"] == "SpawnPoint")["position"])
    write_json(os.path.join(SCENES, "Level1.json"), doc)
    write_grounded_pieces()
    print("wrote Level1 with %d levels and 4 locomotives" % LEVEL_COUNT)


if __name__ == "__main__":
    main()
