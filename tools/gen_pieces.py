#!/usr/bin/python3
"""Generates the layout builder's track pieces, vehicles and built-in layouts.

Run from anywhere:  /usr/bin/python3 tools/gen_pieces.py
Needs python3-pil. The output is committed; the game and the tests only read it.

What it writes (all under assets/resources/):
  RoadAndTrainPrefabs/<piece>.json   one block template per piece
  RailAndRoadImages/<piece>.png      the piece's 128x128 top-down picture (same name as the template)
  RailAndRoadImages/SwitchButton/    the two pictures of a switch's own button
  Anim/switchPoints.anim.json        switch points: Straight / ToTurn / Turn / ToStraight
  Vehicles/                          locomotive, wagon, road car, follow camera
  TrackContainers/BuiltInTracks.tracks.json and thumbnails/   the layouts that ship with the game

Geometry every piece shares:
  * A cell is CELL (40) world units square, centred on the block root; a block stands at the
    position of its base-track child with no rotation.
  * North is +z, east is +x. A picture's top edge is north and its right edge east, so the grid
    shows the layout as seen from above.
  * Rails run at RAIL_Y (1.0) above the block root: every path object stands at that height with
    its nodes at local y 0, and vehicles' origins ride there.
  * Every end of a path that leaves the cell lies on an edge midpoint ((0, +-20) or (+-20, 0) in
    x/z), so neighbouring pieces meet at coinciding end nodes.
  * The block root carries a box collider over the whole cell, its top below the rails, so a
    locomotive's downward ray finds the block it stands on and its forward look-ahead, cast at
    rail height, passes over the track.
  * The cell is large because trains brake from speed 10 over fixed distances: about 25 units at
    an end block (its path runs 34 units to the buffer) and about 34 at a station (40 units), so
    both stops end inside their own block.

Grid of the built-in layouts: 14 columns by 10 rows, cell index = row * 14 + column, row 0 along
the north edge and column 0 along the west edge. They use rows 0 to 8 only, so the 130-tile player
(cells 0 to 129) can play every one of them.
"""

import base64
import io
import json
import math
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import modelkit  # noqa: E402
import atomicfile  # noqa: E402  (files written whole or not at all)

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
RES = os.path.join(ROOT, "assets", "resources")
PREFABS = os.path.join(RES, "RoadAndTrainPrefabs")
IMAGES = os.path.join(RES, "RailAndRoadImages")
ANIM = os.path.join(RES, "Anim")
VEHICLES = os.path.join(RES, "Vehicles")
PIECE_MODELS = os.path.join(ROOT, "assets", "models", "pieces")

CELL = 40.0
HALF = CELL / 2
RAIL_Y = 1.0
GAUGE = 1.5
CURVE_NODES = 9
STRAIGHT_NODES = 5
PICTURE = 128
GRID_COLS, GRID_ROWS = 14, 10

# Edge midpoints of a cell, in block space (x, z), and the unit vector pointing out of the cell.
EDGE = {"N": (0.0, HALF), "E": (HALF, 0.0), "S": (0.0, -HALF), "W": (-HALF, 0.0)}
OUT = {"N": (0.0, 1.0), "E": (1.0, 0.0), "S": (0.0, -1.0), "W": (-1.0, 0.0)}
OPPOSITE = {"N": "S", "S": "N", "E": "W", "W": "E"}
# The corner of the cell where the curve joining two edges has its centre.
CORNER = {frozenset("NE"): (HALF, HALF), frozenset("SE"): (HALF, -HALF),
          frozenset("SW"): (-HALF, -HALF), frozenset("NW"): (-HALF, HALF)}

# Palette shared by the 3D blocks and the pictures.
C = {
    "grass": "#6f9a4c", "grassEdge": "#5f8841", "ballast": "#8d8272", "ballastPic": "#a59884",
    "sleeper": "#4b3a2c", "rail": "#a9b0ba", "railPic": "#d7dce3", "asphalt": "#55595f",
    "roadLine": "#f2f2ee", "platform": "#cfc8b8", "platformEdge": "#e8c547", "roof": "#7d4f3a",
    "wall": "#d9c9a8", "buffer": "#c0392b", "bufferFrame": "#3b3b3b", "barrierRed": "#d03a2f",
    "barrierWhite": "#f4f4f4", "post": "#6b6f75", "lampGreen": "#3ddc62", "lampYellow": "#ffc933",
    "lampRed": "#ff3b30", "marker": "#ff00ff", "deck": "#6e5a44", "lever": "#2d2d2d",
    "locoBody": "#2e6b3f", "locoBand": "#d4a72c", "frame": "#222222", "beam": "#b33a2e",
    "wheel": "#303030", "cab": "#24553a", "roofDark": "#1c1c1c", "wagonBody": "#7a2e2e",
    "wagonRoof": "#8f949a", "carBody": "#f0b429", "carGlass": "#27435c", "tyre": "#1f1f1f",
}


# ----------------------------------------------------------------------------------------------
# Scene-object helpers
# ----------------------------------------------------------------------------------------------

def r3(v):
    """Rounds a vector for the file: positions stay exact to 1e-4, -0 becomes 0."""
    return [round(float(x), 4) + 0.0 for x in v]


def obj(name, pos=None, rot=None, scale=None, tag=None, comps=None, children=None, active=None, model=None):
    o = {"name": name}
    if model:
        o["model"] = model
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = r3(pos)
    if rot is not None and any(abs(a) > 1e-9 for a in rot):
        o["rotation"] = r3(rot)
    if scale is not None:
        o["scale"] = r3(scale)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def comp(type_name, enabled=None, **fields):
    c = {"type": type_name}
    if enabled is not None:
        c["enabled"] = enabled
    if fields:
        c["fields"] = fields
    return c


def mesh(kind, color):
    return comp("MeshRenderer", mesh=kind, color=color)


def box(name, pos, size, color, yaw=0.0, rot=None):
    return obj(name, pos, rot if rot is not None else [0, yaw, 0], size, comps=[mesh("box", color)])


def cylinder(name, pos, radius, length, color, rot=None):
    """A cylinder along y unless rotated; the primitive is radius 0.5 and height 2."""
    return obj(name, pos, rot or [0, 0, 0], [radius * 2, length / 2, radius * 2], comps=[mesh("cylinder", color)])


def yaw_of(dx, dz):
    """Yaw in degrees that turns +z onto the direction (dx, dz)."""
    return math.degrees(math.atan2(dx, dz))


def ref(path):
    return {"ref": path}


def asset(path):
    return {"asset": path}


# ----------------------------------------------------------------------------------------------
# Path shapes (block space, x/z)
# ----------------------------------------------------------------------------------------------

def straight(a, b, n=STRAIGHT_NODES):
    (ax, az), (bx, bz) = EDGE[a], EDGE[b]
    return [(ax + (bx - ax) * i / (n - 1), az + (bz - az) * i / (n - 1)) for i in range(n)]


def curve(a, b, n=CURVE_NODES):
    """Quarter circle of radius HALF from edge a to edge b, centred on their shared corner."""
    cx, cz = CORNER[frozenset(a + b)]
    (ax, az), (bx, bz) = EDGE[a], EDGE[b]
    a0 = math.atan2(az - cz, ax - cx)
    a1 = math.atan2(bz - cz, bx - cx)
    d = a1 - a0
    while d > math.pi:
        d -= 2 * math.pi
    while d < -math.pi:
        d += 2 * math.pi
    pts = []
    for i in range(n):
        t = a0 + d * i / (n - 1)
        pts.append((cx + HALF * math.cos(t), cz + HALF * math.sin(t)))
    # The ends land exactly on the edge midpoints.
    pts[0], pts[-1] = EDGE[a], EDGE[b]
    return pts


def dense(points, step=0.5):
    """The polyline resampled finely (pictures)."""
    out = [points[0]]
    for (ax, az), (bx, bz) in zip(points, points[1:]):
        ln = math.hypot(bx - ax, bz - az)
        k = max(1, int(ln / step))
        for i in range(1, k + 1):
            out.append((ax + (bx - ax) * i / k, az + (bz - az) * i / k))
    return out


def shape(spec):
    """A path from a short text: "S-N" straight, "S~E" curve."""
    if "-" in spec:
        a, b = spec.split("-")
        return straight(a, b)
    a, b = spec.split("~")
    if OPPOSITE[a] == b:
        raise ValueError(spec)
    return curve(a, b)


# ----------------------------------------------------------------------------------------------
# 3D geometry
# ----------------------------------------------------------------------------------------------

MODELS = {}  # file stem under assets/models/pieces -> modelkit.Model


def smooth(points, step=1.0):
    """The path resampled every `step` units along a Catmull-Rom curve through its nodes, so curves
    come out round while every node stays on them."""
    pts = [tuple(p) for p in points]
    out = [pts[0]]
    for i in range(len(pts) - 1):
        p0, p1, p2 = pts[max(i - 1, 0)], pts[i], pts[i + 1]
        p3 = pts[min(i + 2, len(pts) - 1)]
        ln = math.hypot(p2[0] - p1[0], p2[1] - p1[1])
        k = max(1, int(round(ln / step)))
        for j in range(1, k + 1):
            t = j / k
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[c]) + (-p0[c] + p2[c]) * t + (2 * p0[c] - 5 * p1[c] + 4 * p2[c] - p3[c]) * t2 +
                                    (-p0[c] + 3 * p1[c] - 3 * p2[c] + p3[c]) * t3) for c in range(2)))
    return out


def is_straight(points):
    """Whether every point of a path lies on the line through its ends."""
    (ax, az), (bx, bz) = points[0], points[-1]
    return all(abs((bx - ax) * (z - az) - (bz - az) * (x - ax)) < 1e-6 for x, z in points)


def sweep_line(points):
    """The line a rail or road profile is swept along: a straight path needs only its two ends (a
    resampled one sent forty times the triangles through the pipeline for the same picture), a curve
    its smoothed points."""
    if is_straight(points):
        return [tuple(points[0]), tuple(points[-1])]
    return smooth(points)


def stations_along(points, spacing, first=None):
    """Stations every `spacing` units along a polyline: (x, z, yaw)."""
    segs = [(a, b, math.hypot(b[0] - a[0], b[1] - a[1])) for a, b in zip(points, points[1:])]
    total = sum(s[2] for s in segs)
    n = max(1, int(total / spacing))
    out = []
    for j in range(n):
        d = (j + 0.5) * total / n if first is None else first + j * spacing
        if d > total:
            break
        for a, b, ln in segs:
            if d <= ln or (a, b, ln) == segs[-1]:
                t = min(1.0, d / ln) if ln > 0 else 0.0
                out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, yaw_of(b[0] - a[0], b[1] - a[1])))
                break
            d -= ln
    return out


def model_ref(name, model, key):
    """An object showing `model` from assets/models/pieces; equal geometry is written once."""
    digest = modelkit.hashlib_digest(model)
    for stem, m in MODELS.items():
        if modelkit.hashlib_digest(m) == digest:
            return obj(name, [0, 0, 0], model="Models/pieces/" + stem)
    stem = key
    k = 2
    while stem in MODELS:
        stem = "%s_%d" % (key, k)
        k += 1
    MODELS[stem] = model
    return obj(name, [0, 0, 0], model="Models/pieces/" + stem)


def track_model(points, lift=0.0):
    """Ballast with sloped shoulders, timber sleepers every metre and two rails with a head and a foot."""
    m = modelkit.Model()
    m.material("ballast", C["ballast"])
    m.material("sleeper", C["sleeper"])
    m.material("rail", C["rail"])
    line = [(x, lift, z) for x, z in sweep_line(points)]
    n = m.node("ballast")
    n.mesh("ballast").extend(modelkit.ribbon([list(p) for p in line],
                                             [(-2.6, 0.0), (-1.7, 0.52), (1.7, 0.52), (2.6, 0.0)]))
    sl = m.node("sleepers").mesh("sleeper")
    for x, z, yaw in stations_along(smooth(points, 0.5), 0.9):
        sl.box([x, 0.6 + lift, z], [2.6, 0.16, 0.26], rot=[0, yaw, 0])
    rails = m.node("rails").mesh("rail")
    head = [(-0.075, 0.68), (-0.075, 0.71), (-0.02, 0.74), (-0.02, 0.9), (-0.045, 0.92), (-0.045, 1.0),
            (0.045, 1.0), (0.045, 0.92), (0.02, 0.9), (0.02, 0.74), (0.075, 0.71), (0.075, 0.68)]
    for side in (-1, 1):
        o = side * GAUGE / 2
        rails.extend(modelkit.ribbon([list(p) for p in line], [(u + o, v) for u, v in head]))
    return m


def track_geometry(name, points, lift=0.0):
    """The track model along a path (block space)."""
    return model_ref(name, track_model(points, lift), "track_" + path_key(points))


def path_key(points):
    (ax, az), (bx, bz) = points[0], points[-1]

    def edge(x, z):
        for k, (ex, ez) in EDGE.items():
            if abs(ex - x) < 1e-6 and abs(ez - z) < 1e-6:
                return k
        return "m"
    kind = "straight" if is_straight(points) else "curve"
    return "%s_%s%s" % (kind, edge(ax, az), edge(bx, bz))


def road_model(points, dashes=True, skip=None):
    """Asphalt 8 wide with kerbs, white edge lines and centre dashes (block space, ground level)."""
    m = modelkit.Model()
    m.material("asphalt", C["asphalt"])
    m.material("kerb", "#a7a399")
    m.material("roadLine", C["roadLine"])
    line = [[x, 0.0, z] for x, z in sweep_line(points)]
    m.node("asphalt").mesh("asphalt").extend(modelkit.ribbon(line, [(-4.0, 0.0), (-4.0, 0.12), (4.0, 0.12), (4.0, 0.0)]))
    kerb = m.node("kerbs").mesh("kerb")
    for side in (-1, 1):
        kerb.extend(modelkit.ribbon(line, [(side * 4.0, 0.12), (side * 4.0, 0.2), (side * 4.5, 0.2), (side * 4.5, 0.0)]))
    lines = m.node("markings").mesh("roadLine")
    for side in (-1, 1):
        lines.extend(modelkit.ribbon(line, [(side * 3.6 - 0.12, 0.125), (side * 3.6 + 0.12, 0.125)]))
    if dashes:
        for x, z, yaw in stations_along(smooth(points, 0.25), 4.0, first=2.0):
            if not (skip and skip(x, z)):
                lines.box([x, 0.125, z], [0.22, 0.01, 2.0], rot=[0, yaw, 0])
    return m


def road_geometry(name, points, dashes=True, skip=None):
    """The road model along a path (block space, ground level), with the tarmac's outline as empty
    "asphalt" objects: the road car keeps its wheels inside them."""
    o = model_ref(name, road_model(points, dashes, skip), "road_" + path_key(points))
    marks = []
    for i, ((ax, az), (bx, bz)) in enumerate(zip(points, points[1:])):
        ln = math.hypot(bx - ax, bz - az)
        marks.append(obj("asphalt%d" % i, [(ax + bx) / 2, 0.06, (az + bz) / 2], [0, yaw_of(bx - ax, bz - az), 0],
                         [8.0, 0.12, ln + 0.9]))
    o["children"] = marks
    return o


def ground_tile():
    """The cell's own ground; players of built-in layouts may hide it."""
    return box("_canRemove", [0, -0.1, 0], [CELL, 0.2, CELL], C["grass"])


def node_objects(points, annotations):
    nodes = []
    for i, (x, z) in enumerate(points):
        side, cross = annotations.get(i, (0, 0))
        nodes.append(obj("node (%d)" % i, [x, 0, z], tag="railSingleNode", scale=[0.6, 0.6, 0.6], comps=[
            comp("bNode", switchBlockSwitchSideType=side, crossStrightRailDirection=cross),
            mesh("sphere", C["marker"]),
        ]))
    return nodes


def path_object(name, points, flags=None, annotations=None, mode=0):
    """A "railComponent" object holding one path; its nodes are its direct children."""
    flags = flags or {}
    annotations = annotations or {}
    fields = {
        "isRailSwitchBlock": flags.get("switch", False),
        "isRailEndBlock": flags.get("end", False),
        "isRoadCrossBlock": flags.get("roadCross", False),
        "isRailStation": flags.get("station", False),
        "bn": [ref("%s/node (%d)" % (name, i)) for i in range(len(points))],
        "_nodeSwitchMode": mode,
    }
    return obj(name, [0, RAIL_Y, 0], tag="railComponent", comps=[comp("pathNodes", **fields)],
               children=node_objects(points, annotations))


def block(name, children, extra_comps=None):
    comps = [comp("BoxCollider", center=[0, 0.3, 0], size=[CELL, 0.6, CELL])] + (extra_comps or [])
    return obj(name, tag="railBlock", comps=comps, children=[ground_tile()] + children)


# ----------------------------------------------------------------------------------------------
# Pieces
# ----------------------------------------------------------------------------------------------

PIECES = {}      # name -> template dict
DRAWINGS = {}    # name -> list of drawing operations for the picture
EDGES = {}       # name -> {"rail": set of edges, "road": set of edges} (layout checks)


def add(name, template, drawing, rail=(), road=()):
    assert name not in PIECES, name
    PIECES[name] = template
    DRAWINGS[name] = drawing
    EDGES[name] = {"rail": set(rail), "road": set(road)}


def plain_rail(name, spec):
    pts = shape(spec)
    add(name, block(name, [track_geometry("track", pts), path_object("railComponent", pts)]),
        [("rail", pts)], rail=spec.replace("~", "-").split("-"))


def station(name, a, b):
    pts = straight(a, b)
    (ax, az), (bx, bz) = EDGE[a], EDGE[b]
    yaw = yaw_of(bx - ax, bz - az)
    # Platform on the right-hand side of the path's direction, at the height of a wagon floor.
    rx, rz = math.cos(math.radians(yaw)), -math.sin(math.radians(yaw))
    off = 4.6
    px, pz = rx * off, rz * off
    deco = [
        obj("platform", [px, 0, pz], [0, yaw, 0], model="Models/platform_short"),
        obj("building", [rx * 10.5, 0, rz * 10.5], [0, yaw + 90, 0], model="Models/house_town"),
    ]
    tpl = block(name, [track_geometry("track", pts), obj("station", children=deco),
                       path_object("railComponent", pts, flags={"station": True})],
                extra_comps=[comp("RkRailStationController")])
    add(name, tpl, [("platform", (a, b)), ("rail", pts)], rail=(a, b))


def end_block(name, buffer_side):
    """Track from the opposite edge to a buffer stop near the buffer_side edge."""
    a = OPPOSITE[buffer_side]
    ax, az = EDGE[a]
    ox, oz = OUT[buffer_side]
    stop = HALF - 6.0  # last node; a locomotive braking from 10 stops about 25 units in
    pts = [(ax + ox * (HALF + stop) * i / (STRAIGHT_NODES - 1), az + oz * (HALF + stop) * i / (STRAIGHT_NODES - 1))
           for i in range(STRAIGHT_NODES)]
    yaw = yaw_of(ox, oz)
    bx, bz = ox * (HALF - 4.5), oz * (HALF - 4.5)
    lx, lz = math.cos(math.radians(yaw)), -math.sin(math.radians(yaw))
    # The buffer model's beam faces +z: turned towards the train that comes in.
    buf = [obj("buffer", [bx - ox * 0.8, 0, bz - oz * 0.8], [0, yaw_of(-ox, -oz), 0], model="Models/buffer_stop")]
    track_pts = pts[:-1] + [(bx, bz)]
    tpl = block(name, [track_geometry("track", track_pts), obj("bufferStop", children=buf),
                       path_object("railComponent", pts, flags={"end": True})])
    add(name, tpl, [("rail", track_pts), ("buffer", buffer_side)], rail=(a,))


def crossing(name):
    h, v = straight("W", "E"), straight("S", "N")
    tpl = block(name, [
        track_geometry("trackOriz", h), track_geometry("trackVert", v, lift=0.005),
        path_object("railOriz", h, annotations={0: (0, 1), len(h) - 1: (0, 1)}),
        path_object("railVert", v, annotations={0: (0, 2), len(v) - 1: (0, 2)}),
    ])
    add(name, tpl, [("rail", h), ("rail", v)], rail="NESW")


# Switch types: where the common end, the straight branch and the turn branch leave the cell.
# The station panel's arrow points along the straight branch for GoAhead and along the turn branch
# for GoTurn (type 0 down/left, 1 left/up, 2 up/right, 3 right/down), so the turn is always the
# right-hand branch seen from the common end.
SWITCH_TYPES = {0: ("N", "S", "W"), 1: ("E", "W", "N"), 2: ("S", "N", "E"), 3: ("W", "E", "S")}


def switch_piece(t):
    name = "railSwich_%d" % t
    common, ahead, turn = SWITCH_TYPES[t]
    sp, tp = straight(common, ahead), curve(common, turn)
    cx, cz = EDGE[common]
    ix, iz = -OUT[common][0], -OUT[common][1]          # into the cell from the common end
    yaw = yaw_of(ix, iz)
    lx, lz = math.cos(math.radians(yaw)), -math.sin(math.radians(yaw))  # right of that direction
    # The points (two blades hinged 9 units in) and the lever stand on the left of the common end
    # come from the switch's model, with a lamp for each setting; its animations throw them.
    hx, hz = cx + ix * 9.0, cz + iz * 9.0
    sx, sz = cx + ix * 7.0 - lx * 3.4, cz + iz * 7.0 - lz * 3.4
    MODELS["switch_points_%d" % t] = switch_points_model([hx, 0, hz], [sx, 0, sz], yaw)
    # Screen canvases only: a button per switch would pile up on screen, so the builder's pieces keep
    # theirs hidden (useManualSwitching false) and throw the points from the station panel; the button
    # is still there because throwing the points changes its picture.
    canvas = obj("switchCanvas", comps=[comp("Canvas", enabled=False)], children=[
        obj("ButtonSwitch", comps=[
            comp("RectTransform", anchorMin=[1, 0], anchorMax=[1, 0], pivot=[1, 0], sizeDelta=[120, 120]),
            comp("Image", sprite=asset("RailAndRoadImages/SwitchButton/switchGoAhead")),
            comp("Button", onClick=[{"target": ref("switchPoints"), "operation": "goyRailSwitchButton",
                                     "passSelf": True}]),
        ]),
    ])
    points = obj("switchPoints", [0, 0, 0], model="Models/pieces/switch_points_%d" % t, comps=[
        comp("Animator", controller=asset("Anim/switchPoints")),
        comp("RkRotateRailSwitch",
             imageGoAhead=asset("RailAndRoadImages/SwitchButton/switchGoAhead"),
             imageGoTurn=asset("RailAndRoadImages/SwitchButton/switchGoTurn"),
             rotationGoTurn=[0, 6, 0], rotationGoAhead=[0, 0, 0],
             angleReference=ref("switchPoints/bladesFrame/blades"),
             useManualSwitching=False,
             controlCanvas=ref("switchPoints/switchCanvas")),
    ], children=[canvas])
    tpl = block(name, [
        track_geometry("trackStraight", sp), track_geometry("trackTurn", tp, lift=0.005), points,
        path_object("railStraight", sp, flags={"switch": True}, annotations={0: (3, 0), len(sp) - 1: (2, 0)}, mode=0),
        path_object("railTurn", tp, flags={"switch": True}, annotations={0: (3, 0), len(tp) - 1: (1, 0)}, mode=1),
    ])
    add(name, tpl, [("rail", sp), ("rail", tp), ("lever", (common, ahead))], rail=(common, ahead, turn))


def crossing_deck_model(rail_axis):
    """The road's deck over the track: timber boards along the rails with a flangeway inside each rail,
    asphalt ramps up from the road on both sides. Built with the rails along x, turned for "V"."""
    m = modelkit.Model()
    m.material("deck", C["deck"])
    m.material("deckDark", "#5a4937")
    m.material("asphalt", C["asphalt"])
    m.material("edge", "#e8c547")
    n = m.node("deck", rot=[0, 0 if rail_axis == "H" else 90, 0])
    top, half_len, half_w = 0.95, 3.8, 2.2
    inner = GAUGE / 2 - 0.17          # the flangeway leaves room for the wheels inside each rail
    outer = GAUGE / 2 + 0.08
    boards = [(-inner, inner, 0.68)] + [(s_ * outer, s_ * half_w, 0.0) for s_ in (-1, 1)]
    k = 0
    for z0, z1, bottom in boards:
        lo, hi = min(z0, z1), max(z0, z1)
        count = max(1, int(round((hi - lo) / 0.3)))
        w = (hi - lo) / count
        for i in range(count):
            n.mesh("deck" if k % 2 == 0 else "deckDark").box(
                [0, (top + bottom) / 2, lo + w * (i + 0.5)], [2 * half_len, top - bottom, w - 0.03])
            k += 1
    for side in (-1, 1):
        # A yellow edge where the deck meets each ramp, and the ramp down to the road.
        n.mesh("edge").box([0, top + 0.005, side * (half_w - 0.08)], [2 * half_len, 0.01, 0.16])
        n.mesh("asphalt").wedge([0, top / 2, side * (half_w + 0.75)], [2 * half_len, top, 1.5],
                                rot=[0, 0 if side > 0 else 180, 0])
    return m


SWITCH_THROW = 0.6     # seconds for the points to go over
SWITCH_BLADE_YAW = 6.0  # degrees the blades turn towards the right-hand branch
SWITCH_LEVER = 35.0     # the lever's lean either way, in degrees about its pivot


def switch_points_model(hinge, stand_at, yaw):
    """A switch's moving parts in block space: the two blades on "bladesFrame/blades" and the lever
    frame "stand" (a concrete plinth, a cast-iron box with the throw lever, a post carrying the lamp
    housing, a lamp for each setting). Animations Straight, ToTurn, Turn, ToStraight turn the blades
    and the lever; the lamps are switched by the scene (a model cannot hide a node)."""
    m = modelkit.Model()
    m.material("blade", C["railPic"])
    m.material("concrete", "#a3a19a")
    m.material("iron", C["lever"])
    m.material("post", C["post"])
    m.material("lever", "#c23b22")
    m.material("white", "#f4f4f4")
    m.material("green", C["lampGreen"], emissive=C["lampGreen"])
    m.material("yellow", C["lampYellow"], emissive=C["lampYellow"])
    frame = m.node("bladesFrame", pos=hinge, rot=[0, yaw, 0])
    blades = frame.child("blades")
    rails = blades.child("bladeRails").mesh("blade")
    for side in (-1, 1):
        rails.box([side * (GAUGE / 2 - 0.1), 0.86, -4.0], [0.12, 0.28, 8.0])
    stand = m.node("stand", pos=stand_at, rot=[0, yaw, 0])
    base = stand.child("standBase")
    base.mesh("concrete").box([0, 0.1, 0], [1.2, 0.2, 1.6])
    base.mesh("iron").box([0, 0.55, 0], [0.8, 0.7, 1.2])
    base.mesh("iron").box([0, 0.93, 0], [0.9, 0.06, 1.3])
    base.mesh("post").cylinder([0, 2.05, 0], 0.12, 2.2, segments=8)
    base.mesh("iron").box([0, 3.3, 0], [0.7, 0.7, 0.7])       # lamp housing
    base.mesh("iron").box([0, 3.72, 0], [0.8, 0.1, 0.8])      # its cap
    lever = stand.child("lever", pos=[0.25, 0.96, 0.0], rot=[-SWITCH_LEVER, 0, 0])
    lever.mesh("lever").box([0, 0.55, 0], [0.1, 1.1, 0.1])
    lever.mesh("white").box([0, 1.12, 0], [0.16, 0.16, 0.16])  # handle
    for name, colour in (("lampStraight", "green"), ("lampTurn", "yellow")):
        # The lens shows on every side of the housing.
        stand.child(name, pos=[0, 3.3, 0]).mesh(colour).box([0, 0, 0], [0.74, 0.44, 0.74])

    def pose(turn):
        return [(blades, "rotation", [0.0], [[0, SWITCH_BLADE_YAW if turn else 0.0, 0]]),
                (lever, "rotation", [0.0], [[SWITCH_LEVER if turn else -SWITCH_LEVER, 0, 0]])]

    def throw(turn):
        b0, b1 = (0.0, SWITCH_BLADE_YAW) if turn else (SWITCH_BLADE_YAW, 0.0)
        l0, l1 = (-SWITCH_LEVER, SWITCH_LEVER) if turn else (SWITCH_LEVER, -SWITCH_LEVER)
        # The lever goes over first and the blades follow it.
        return [(lever, "rotation", [0.0, SWITCH_THROW * 0.5], [[l0, 0, 0], [l1, 0, 0]]),
                (blades, "rotation", [0.0, SWITCH_THROW * 0.25, SWITCH_THROW], [[0, b0, 0], [0, b0, 0], [0, b1, 0]])]

    m.animate("Straight", pose(False))
    m.animate("ToTurn", throw(True))
    m.animate("Turn", pose(True))
    m.animate("ToStraight", throw(False))
    return m


def barrier(name, pos, yaw):
    """A post with an arm pivoting at its top ("barrierPost" and "arm" come from the model, whose
    animations swing the arm); the arm lies across the road along local -x when down."""
    return obj(name, pos, [0, yaw, 0], comps=[comp("Animator", controller=asset("Anim/barrier"))],
               model="Models/barrier")


def level_crossing(name, rail_axis):
    if rail_axis == "H":
        rail, road = straight("W", "E"), straight("S", "N")
        barriers = [barrier("barrier_1", [5.5, 0, 5.0], 0.0), barrier("barrier_2", [-5.5, 0, -5.0], 180.0)]
        skip = lambda x, z: abs(z) < 3.5
    else:
        rail, road = straight("S", "N"), straight("W", "E")
        barriers = [barrier("barrier_1", [5.0, 0, -5.5], 90.0), barrier("barrier_2", [-5.0, 0, 5.5], 270.0)]
        skip = lambda x, z: abs(x) < 3.5
    tpl = block(name, [
        road_geometry("road", road, skip=skip), track_geometry("track", rail, lift=0.0),
        model_ref("deck", crossing_deck_model(rail_axis), "crossing_deck_" + rail_axis),
        obj("barriers", children=barriers),
        path_object("railComponent", rail, flags={"roadCross": True}),
    ], extra_comps=[comp("RkRailBarriersController", barrierAnim_1=ref("barriers/barrier_1"),
                         barrierAnim_2=ref("barriers/barrier_2"))])
    ends = ("W", "E") if rail_axis == "H" else ("S", "N")
    road_ends = ("S", "N") if rail_axis == "H" else ("W", "E")
    add(name, tpl, [("road", road), ("rail", rail), ("stripes", rail_axis)], rail=ends, road=road_ends)


TRAIN_SPACING = 10.0  # locomotive and wagons are 9.0 long with a coupling between them
# The vehicles are drawn 9.6 long and squeezed to 9.0: with their centres 10 apart on the track, their
# inner corners stay clear of each other round the 20-unit curves.
BODY_SQUEEZE = 9.0 / 9.6


def train_piece(wagons, heading):
    """A straight with a locomotive start heading out of the `heading` edge and up to 3 wagons."""
    name = "rail_train@%d@%s" % (wagons, heading)
    back = OPPOSITE[heading]
    (bx, bz), (fx, fz) = EDGE[back], EDGE[heading]
    ox, oz = OUT[heading]
    # Three nodes: the walker starts for node (2), so the train stands between node (1) and the end.
    pts = [(bx, bz), (bx + ox, bz + oz), (fx, fz)]
    yaw = yaw_of(ox, oz)
    start = HALF - 5.0
    marks = [obj("trainLocomotorPos", [ox * start, RAIL_Y, oz * start], [0, yaw, 0])]
    for i in range(3):
        d = start - TRAIN_SPACING * (i + 1)
        marks.append(obj("trainVagon_%d" % i, [ox * d, RAIL_Y, oz * d], [0, yaw, 0]))
    tpl = block(name, [track_geometry("track", straight(back, heading))] + marks +
                [path_object("railComponent", pts)])
    add(name, tpl, [("rail", straight(back, heading)), ("train", (heading, wagons))], rail=(back, heading))


def road_piece(name, spec, car=False):
    pts = shape(spec)
    children = [road_geometry("road", pts)]
    drawing = [("road", pts)]
    if car:
        a, b = spec.split("-")
        ox, oz = OUT[b]
        yaw = yaw_of(ox, oz)
        lx, lz = math.cos(math.radians(yaw)), -math.sin(math.radians(yaw))
        children.append(obj("Car", [lx * 2.0 - ox * 4.0, 0.12, lz * 2.0 - oz * 4.0], [0, yaw, 0]))
        drawing.append(("car", b))
    ends = spec.replace("~", "-").split("-")
    add(name, block(name, children), drawing, road=ends)


def crossroads(name):
    h, v = straight("W", "E"), straight("S", "N")
    tpl = block(name, [road_geometry("roadOriz", h, skip=lambda x, z: abs(x) < 5),
                       road_geometry("roadVert", v, skip=lambda x, z: abs(z) < 5)])
    add(name, tpl, [("road", h), ("road", v), ("junction", None)], road="NESW")


def make_pieces():
    plain_rail("railStraightH", "W-E")
    plain_rail("railStraightV", "S-N")
    plain_rail("railCurveNE", "N~E")
    plain_rail("railCurveSE", "S~E")
    plain_rail("railCurveSW", "S~W")
    plain_rail("railCurveNW", "N~W")
    for t in range(4):
        switch_piece(t)
    crossing("railCrossing")
    station("railStationH", "W", "E")
    station("railStationV", "S", "N")
    for side in "NESW":
        end_block("railEnd" + side, side)
    level_crossing("railLevelCrossingH", "H")
    level_crossing("railLevelCrossingV", "V")
    for heading in "NESW":
        for w in range(4):
            train_piece(w, heading)
    road_piece("roadStraightH", "W-E")
    road_piece("roadStraightV", "S-N")
    road_piece("roadCurveNE", "N~E")
    road_piece("roadCurveSE", "S~E")
    road_piece("roadCurveSW", "S~W")
    road_piece("roadCurveNW", "N~W")
    crossroads("roadCrossroads")
    road_piece("road_carH", "W-E", car=True)
    road_piece("road_carV", "S-N", car=True)
    for n in PIECES:
        # The builder reads kinds from names; nothing may pass for a kind it is not.
        assert ("_train" in n) == n.startswith("rail_train@"), n
        assert ("car" in n) == n.startswith("road_car"), n
        assert ("Swich" in n) == n.startswith("railSwich_"), n
        assert "#" not in n and "(" not in n and ")" not in n, n


# ----------------------------------------------------------------------------------------------
# Animator controllers
# ----------------------------------------------------------------------------------------------

def switch_controller():
    # The blades' and the lever's movement are the switch model's own animations (the same in every
    # type's model: both are turned in their own frame); the lamps are switched here.
    def state(name, turn, moving):
        st = {"name": name, "from": "Models/pieces/switch_points_0#" + name,
              "tracks": [{"path": "stand/lampStraight", "property": "active",
                          "keys": ([[0, False]] if moving else []) + [[SWITCH_THROW if moving else 0, not turn]]},
                         {"path": "stand/lampTurn", "property": "active",
                          "keys": ([[0, False]] if moving else []) + [[SWITCH_THROW if moving else 0, turn]]}]}
        if not moving:
            st["length"] = 0.1
        return st

    return {
        "parameters": [{"name": "goTurn", "type": "trigger"}, {"name": "goStraight", "type": "trigger"}],
        "defaultState": "Straight",
        "states": [state("Straight", False, False), state("ToTurn", True, True), state("Turn", True, False),
                   state("ToStraight", False, True)],
        "transitions": [
            {"from": "Straight", "to": "ToTurn", "trigger": "goTurn"},
            {"from": "ToStraight", "to": "ToTurn", "trigger": "goTurn"},
            {"from": "Turn", "to": "ToTurn", "trigger": "goTurn"},
            {"from": "ToTurn", "to": "ToStraight", "trigger": "goStraight"},
            {"from": "Turn", "to": "ToStraight", "trigger": "goStraight"},
            {"from": "Straight", "to": "ToStraight", "trigger": "goStraight"},
            {"from": "ToTurn", "to": "Turn", "exitTime": 1.0},
            {"from": "ToStraight", "to": "Straight", "exitTime": 1.0},
        ],
    }


# ----------------------------------------------------------------------------------------------
# Vehicles
# ----------------------------------------------------------------------------------------------

def wheelset(prefix, zs, radius, track, color):
    """Wheels on both sides at the given positions along the vehicle (axle along x)."""
    out = []
    for i, z in enumerate(zs):
        for side, s in (("L", -1), ("R", 1)):
            out.append(cylinder("%s%s%d" % (prefix, side, i), [s * track / 2, radius, z], radius, 0.25, color,
                                rot=[0, 0, 90]))
    return out


def vehicle_collider(width, height, length):
    # The origin rides on the rails inside the box, so the vehicle's own rays never hit it.
    return comp("BoxCollider", center=[0, height / 2 - 0.2, 0], size=[width, height, length])


def locomotive():
    return obj("trainLocomotor", tag="Player", active=False, comps=[
        comp("SplineWalker", isLocomotor=True, use_Raycast=True, trainTimeToStopAtStation=10.0),
        comp("AudioSource", playOnAwake=False),
        comp("RkTrainSoundController", hornClip=asset("Sounds/horn"), goingClip=asset("Sounds/trainBackgroundSound"),
             stoppingClip=asset("Sounds/stopping"), doorsClip=asset("Sounds/doors")),
        comp("Rigidbody", isKinematic=True, useGravity=False),
        vehicle_collider(3.0, 4.6, 9.6 * BODY_SQUEEZE),
    ], children=[obj("body", scale=[1, 1, BODY_SQUEEZE], model="Models/loco_puffer"),
                 # A goods train's engine (the build picks it), as long as the Puffer on the rails.
                 obj("bodyGoods", scale=[1, 1, BODY_SQUEEZE * 10.4 / 11.14], model="Models/loco_freight",
                     active=False)])


# The wagon's looks: the coach, and the goods bodies a goods train shows instead (the build picks one).
WAGON_LOOKS = [("body", "coach_puffer"), ("bodyBox", "freight_box"), ("bodyTank", "freight_tank"),
               ("bodyOpen", "freight_open")]


def wagon():
    looks = [obj(name, scale=[1, 1, BODY_SQUEEZE], model="Models/" + model, active=None if k == 0 else False)
             for k, (name, model) in enumerate(WAGON_LOOKS)]
    return obj("trainVagon", tag="trainVagon", active=False, comps=[
        comp("SplineWalker", isLocomotor=False),
        comp("Rigidbody", isKinematic=True, useGravity=False),
        vehicle_collider(3.0, 4.4, 9.6 * BODY_SQUEEZE),
    ], children=looks)


def road_car():
    return obj("roadCar", tag="Player", active=False, comps=[
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("BoxCollider", center=[0, 0.9, 0], size=[2.0, 1.8, 4.3]),
        # Arrow keys and the on-screen pedals drive it along the roads.
        comp("RkRoadCarController"),
    ], children=[obj("body", model="Models/car_saloon")])


def follow_camera():
    return obj("MainCameraTrain", tag="MainCamera", comps=[
        comp("Camera", fieldOfView=60.0, nearClipPlane=0.3, farClipPlane=3000.0),
        comp("SmoothFollow", distance=40.0, height=15.0, rotationDamping=3.0, heightDamping=3.0),
    ])


# ----------------------------------------------------------------------------------------------
# Pictures
# ----------------------------------------------------------------------------------------------

SS = 4                      # supersampling
S = PICTURE * SS
PX = S / CELL               # picture pixels per world unit


def to_px(x, z):
    return ((x + HALF) * PX, (HALF - z) * PX)


def quad(draw, a, b, half_width, fill):
    """A rectangle around the segment a-b (picture pixels)."""
    (ax, ay), (bx, by) = a, b
    ln = math.hypot(bx - ax, by - ay) or 1.0
    nx, ny = -(by - ay) / ln * half_width, (bx - ax) / ln * half_width
    draw.polygon([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)], fill=fill)


def band(draw, pts, width_px, fill, round_joins=True):
    p = [to_px(x, z) for x, z in dense(pts, 1.0)]
    for a, b in zip(p, p[1:]):
        quad(draw, a, b, width_px / 2, fill)
    if round_joins:
        # Only where the line bends: a join at a straight end would stick out past it.
        for (x0, y0), (x, y), (x1, y1) in zip(p, p[1:], p[2:]):
            turn = abs((x - x0) * (y1 - y) - (y - y0) * (x1 - x))
            if turn > 1e-3 * math.hypot(x - x0, y - y0) * math.hypot(x1 - x, y1 - y):
                r = width_px / 2
                draw.ellipse([x - r, y - r, x + r, y + r], fill=fill)


def offset_line(pts, off):
    """The polyline shifted sideways by off world units (to the right of its direction)."""
    p = dense(pts, 0.5)
    out = []
    for i, (x, z) in enumerate(p):
        a, b = p[max(0, i - 1)], p[min(len(p) - 1, i + 1)]
        dx, dz = b[0] - a[0], b[1] - a[1]
        ln = math.hypot(dx, dz) or 1.0
        out.append((x + dz / ln * off, z - dx / ln * off))
    return out


def along(pts, spacing):
    """Points and directions every `spacing` units along a polyline."""
    p = dense(pts, 0.1)
    out, acc = [], spacing / 2
    for (ax, az), (bx, bz) in zip(p, p[1:]):
        ln = math.hypot(bx - ax, bz - az)
        while acc <= ln:
            t = acc / ln
            out.append(((ax + (bx - ax) * t, az + (bz - az) * t), (bx - ax, bz - az)))
            acc += spacing
        acc -= ln
    return out


def rot_rect(draw, center, direction, length_px, width_px, fill, outline=None):
    """A rectangle centred at a world point, its length along a world direction."""
    cx, cy = to_px(*center)
    dx, dz = direction
    ln = math.hypot(dx, dz) or 1.0
    ux, uy = dx / ln, -dz / ln            # along, in picture space
    vx, vy = -uy, ux                      # across
    hl, hw = length_px / 2, width_px / 2
    pts = [(cx + ux * hl + vx * hw, cy + uy * hl + vy * hw), (cx + ux * hl - vx * hw, cy + uy * hl - vy * hw),
           (cx - ux * hl - vx * hw, cy - uy * hl - vy * hw), (cx - ux * hl + vx * hw, cy - uy * hl + vy * hw)]
    draw.polygon(pts, fill=fill, outline=outline)
    return pts


# Picture widths, in pixels of the 128 picture (exaggerated against the 3D track so it reads small).
BALLAST_W, SLEEPER_L, SLEEPER_W, RAIL_OFF, RAIL_W = 30, 24, 4.5, 1.9, 2.6
ROAD_W = 44


def draw_rails(draw, rails):
    for pts in rails:
        band(draw, pts, BALLAST_W * SS, C["ballastPic"])
    for pts in rails:
        for c, d in along(pts, 2.6):
            rot_rect(draw, c, (-d[1], d[0]), SLEEPER_L * SS, SLEEPER_W * SS, C["sleeper"])
    for pts in rails:
        for s in (-1, 1):
            band(draw, offset_line(pts, s * RAIL_OFF), RAIL_W * SS, C["railPic"])


def draw_roads(draw, roads, dashes=True, gap=None):
    for pts in roads:
        band(draw, pts, ROAD_W * SS, C["asphalt"])
    for pts in roads:
        for s in (-1, 1):
            band(draw, offset_line(pts, s * 5.6), 1.5 * SS, C["roadLine"], round_joins=False)
    if dashes:
        for pts in roads:
            for c, d in along(pts, 4.0):
                if gap and gap(*c):
                    continue
                rot_rect(draw, c, d, 2.2 * PX, 1.6 * SS, C["roadLine"])


def draw_piece(name):
    img = Image.new("RGBA", (S, S), C["grass"])
    draw = ImageDraw.Draw(img)
    draw.rectangle([0, 0, S - 1, S - 1], outline=C["grassEdge"], width=2 * SS)
    ops = DRAWINGS[name]
    rails = [p for k, p in ops if k == "rail"]
    roads = [p for k, p in ops if k == "road"]
    kinds = {k: v for k, v in ops}
    junction = "junction" in kinds
    crossing_gap = None
    if "stripes" in kinds:
        axis = kinds["stripes"]
        crossing_gap = (lambda x, z: abs(z) < 7) if axis == "H" else (lambda x, z: abs(x) < 7)
    draw_roads(draw, roads, gap=(lambda x, z: abs(x) < 7 and abs(z) < 7) if junction else crossing_gap)
    if "platform" in kinds:
        a, b = kinds["platform"]
        (ax, az), (bx, bz) = EDGE[a], EDGE[b]
        d = (bx - ax, bz - az)
        ln = math.hypot(*d)
        rx, rz = d[1] / ln, -d[0] / ln
        rot_rect(draw, (rx * 7.5, rz * 7.5), d, 30 * PX, 7.0 * PX, C["platform"])
        rot_rect(draw, (rx * 4.4, rz * 4.4), d, 30 * PX, 0.9 * PX, C["platformEdge"])
        rot_rect(draw, (rx * 13.5, rz * 13.5), d, 14 * PX, 5.0 * PX, C["roof"])
    if "stripes" in kinds:
        axis = kinds["stripes"]
        # Red and white bars across the road where the barriers come down, and the deck between rails.
        for s in (-1, 1):
            for i in range(5):
                t = -4.0 + 2.0 * i
                col = C["barrierRed"] if i % 2 == 0 else C["barrierWhite"]
                if axis == "H":
                    rot_rect(draw, (t, s * 7.5), (1, 0), 2.0 * PX, 1.4 * PX, col)
                else:
                    rot_rect(draw, (s * 7.5, t), (0, 1), 2.0 * PX, 1.4 * PX, col)
        if axis == "H":
            rot_rect(draw, (0, 0), (0, 1), 10 * PX, 12 * PX, C["deck"])
        else:
            rot_rect(draw, (0, 0), (1, 0), 10 * PX, 12 * PX, C["deck"])
    draw_rails(draw, rails)
    if "stripes" in kinds:
        axis = kinds["stripes"]
        # The road surface runs across the track between the rails' heads.
        rail_dir = (1, 0) if axis == "H" else (0, 1)
        rot_rect(draw, (0, 0), rail_dir, (ROAD_W - 2) * SS, (BALLAST_W + 2) * SS, C["asphalt"])
        for pts in rails:
            for s in (-1, 1):
                band(draw, offset_line(pts, s * RAIL_OFF), RAIL_W * SS, C["railPic"])
        posts = [(5.5, 5.0), (-5.5, -5.0)] if axis == "H" else [(5.0, -5.5), (-5.0, 5.5)]
        for x, z in posts:
            px, py = to_px(x, z)
            r = 1.6 * SS
            draw.ellipse([px - r, py - r, px + r, py + r], fill=C["barrierRed"], outline=C["barrierWhite"], width=SS)
    if "buffer" in kinds:
        side = kinds["buffer"]
        ox, oz = OUT[side]
        c = (ox * (HALF - 4.5), oz * (HALF - 4.5))
        rot_rect(draw, c, (oz, -ox), 9 * PX, 2.2 * PX, C["bufferFrame"])
        rot_rect(draw, (c[0] - ox * 1.0, c[1] - oz * 1.0), (oz, -ox), 10 * PX, 1.4 * PX, C["buffer"])
    if "lever" in kinds:
        common, ahead = kinds["lever"]
        cx, cz = EDGE[common]
        ix, iz = -OUT[common][0], -OUT[common][1]
        lx, lz = iz, -ix
        c = (cx + ix * 7.0 - lx * 5.0, cz + iz * 7.0 - lz * 5.0)
        rot_rect(draw, c, (ix, iz), 2.6 * PX, 2.6 * PX, C["lever"])
        px, py = to_px(*c)
        r = 0.9 * PX
        draw.ellipse([px - r, py - r, px + r, py + r], fill=C["lampGreen"])
    if "train" in kinds:
        heading, wagons = kinds["train"]
        ox, oz = OUT[heading]
        start = HALF - 5.0
        loco = (ox * start, oz * start)
        rot_rect(draw, loco, (ox, oz), 9.0 * PX, 4.2 * PX, C["locoBody"], outline=C["frame"])
        cab = (loco[0] - ox * 3.0, loco[1] - oz * 3.0)
        rot_rect(draw, cab, (ox, oz), 3.0 * PX, 4.2 * PX, C["cab"])
        # A pointed nose shows which way the train will leave.
        tip = to_px(loco[0] + ox * 6.4, loco[1] + oz * 6.4)
        b1 = to_px(loco[0] + ox * 4.4 + oz * 2.1, loco[1] + oz * 4.4 - ox * 2.1)
        b2 = to_px(loco[0] + ox * 4.4 - oz * 2.1, loco[1] + oz * 4.4 + ox * 2.1)
        draw.polygon([tip, b1, b2], fill=C["locoBand"])
        for i in range(wagons):
            d = start - TRAIN_SPACING * (i + 1)
            rot_rect(draw, (ox * d, oz * d), (ox, oz), 8.6 * PX, 4.2 * PX, C["wagonBody"], outline=C["frame"])
    if "car" in kinds:
        b = kinds["car"]
        ox, oz = OUT[b]
        lx, lz = oz, -ox
        c = (lx * 2.6, lz * 2.6)
        rot_rect(draw, c, (ox, oz), 9.0 * PX, 4.6 * PX, C["carBody"], outline=C["frame"])
        rot_rect(draw, (c[0] + ox * 1.2, c[1] + oz * 1.2), (ox, oz), 2.2 * PX, 3.6 * PX, C["carGlass"])
    return img.resize((PICTURE, PICTURE), Image.LANCZOS)


def draw_switch_button(turn):
    """The switch's own button: an arrow straight on, or bending right."""
    n = 64 * SS
    img = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([2 * SS, 2 * SS, n - 2 * SS, n - 2 * SS], fill="#263238", outline="#eceff1", width=3 * SS)
    col = C["lampYellow"] if turn else C["lampGreen"]
    w = 7 * SS
    if not turn:
        d.rectangle([n / 2 - w / 2, n * 0.38, n / 2 + w / 2, n * 0.80], fill=col)
        d.polygon([(n / 2, n * 0.18), (n * 0.30, n * 0.42), (n * 0.70, n * 0.42)], fill=col)
    else:
        d.rectangle([n / 2 - w / 2, n * 0.52, n / 2 + w / 2, n * 0.80], fill=col)
        d.line([(n / 2, n * 0.56), (n * 0.62, n * 0.36)], fill=col, width=w)
        d.polygon([(n * 0.80, n * 0.24), (n * 0.52, n * 0.26), (n * 0.70, n * 0.50)], fill=col)
    return img.resize((64, 64), Image.LANCZOS)


# ----------------------------------------------------------------------------------------------
# Built-in layouts
# ----------------------------------------------------------------------------------------------

TOKENS = {
    "h": "railStraightH", "v": "railStraightV", "NE": "railCurveNE", "SE": "railCurveSE",
    "SW": "railCurveSW", "NW": "railCurveNW", "x": "railCrossing", "stH": "railStationH",
    "stV": "railStationV", "lcH": "railLevelCrossingH", "lcV": "railLevelCrossingV",
    "rh": "roadStraightH", "rv": "roadStraightV", "rNE": "roadCurveNE", "rSE": "roadCurveSE",
    "rSW": "roadCurveSW", "rNW": "roadCurveNW", "r+": "roadCrossroads", "cH": "road_carH", "cV": "road_carV",
}
for _t in range(4):
    TOKENS["s%d" % _t] = "railSwich_%d" % _t
for _side in "NESW":
    TOKENS["e" + _side] = "railEnd" + _side
    for _w in range(4):
        TOKENS["t%s%d" % (_side, _w)] = "rail_train@%d@%s" % (_w, _side)

# Each map is rows of space-separated tokens ("." = empty cell), from the north edge down.
LAYOUTS = [
    ("Loop", [
        ". .  .   .   .   .   .   .   .   .   .   .   .   .",
        ". SE h   h   h   stH h   h   h   h   h   h   SW  .",
        ". v  .   .   .   .   .   .   .   .   .   .   v   .",
        ". v  .   .   .   .   .   .   .   .   .   .   stV .",
        ". v  .   .   .   .   .   .   .   .   .   .   v   .",
        ". v  .   .   .   .   .   .   .   .   .   .   v   .",
        ". v  .   .   .   .   .   .   .   .   .   .   v   .",
        ". NE h   tE2 h   h   h   h   tE1 h   h   h   NW  .",
    ]),
    ("Figure Eight", [
        ". .  .   .   .   .   .   .   .   .   .   .   .   .",
        ". .  SE  h   h   stH SW  .   .   .   .   .   .   .",
        ". .  v   .   .   .   v   .   .   .   .   .   .   .",
        ". .  v   .   .   .   v   .   .   .   .   .   .   .",
        ". .  NE  h   tE1 h   x   h   h   h   SW  .   .   .",
        ". .  .   .   .   .   v   .   .   .   v   .   .   .",
        ". .  .   .   .   .   v   .   .   .   tS0 .   .   .",
        ". .  .   .   .   .   NE  h   stH h   NW  .   .   .",
    ]),
    ("Yard", [
        ". .  .   .   .   .   .   .   .   .   .   .   .   .",
        ". SE h   h   h   stH h   h   h   h   h   h   SW  .",
        ". v  .   .   .   .   .   .   .   .   .   .   v   .",
        ". v  .   .   .   .   .   .   .   .   .   .   v   .",
        ". v  .   .   .   .   .   .   .   .   .   .   v   .",
        ". NE h   tE3 h   s3  h   h   h   s3  h   h   NW  .",
        ". .  .   .   .   NE  stH h   eE  NE  stH h   eE  .",
    ]),
    ("Level Crossing", [
        ". .  .   .   .   .   rSE rh  rh  rSW .   .   .   .",
        ". SE h   h   h   h   lcH h   h   lcH h   SW  .   .",
        ". v  .   .   .   .   rv  .   .   rv  .   v   .   .",
        ". v  .   .   .   .   cV  .   .   rv  .   v   .   .",
        ". v  .   .   .   .   rv  .   .   rv  .   stV .   .",
        ". v  .   .   .   .   rv  .   .   rv  .   v   .   .",
        ". NE h   tE2 h   h   lcH h   h   lcH h   NW  .   .",
        ". .  .   .   .   .   rNE rh  rh  rNW .   .   .   .",
    ]),
]


def layout_cells(rows):
    cells = {}
    for r, line in enumerate(rows):
        toks = line.split()
        assert len(toks) == GRID_COLS, (r, line)
        for c, t in enumerate(toks):
            if t != ".":
                cells[(r, c)] = TOKENS[t]
    return cells


STEP = {"N": (-1, 0), "S": (1, 0), "E": (0, 1), "W": (0, -1)}


def check_layout(name, cells):
    """Every rail end meets a rail end of the neighbour and every road end a road end, and the
    130-tile player holds every cell."""
    for (r, c), piece in cells.items():
        assert r * GRID_COLS + c < 130, (name, r, c)
        for kind in ("rail", "road"):
            for side in EDGES[piece][kind]:
                dr, dc = STEP[side]
                other = cells.get((r + dr, c + dc))
                assert other and OPPOSITE[side] in EDGES[other][kind], \
                    "%s: %s at row %d col %d has an open %s end to the %s" % (name, piece, r, c, kind, side)
    assert any("_train" in p or "_car" in p for p in cells.values()), name


def layout_lines(cells):
    return ["base(%d)#%s" % (r * GRID_COLS + c, p) for (r, c), p in sorted(cells.items())]


def thumbnail(cells, pictures, tile=24):
    img = Image.new("RGBA", (GRID_COLS * tile, GRID_ROWS * tile), C["grass"])
    empty = Image.new("RGBA", (tile, tile), C["grass"])
    ImageDraw.Draw(empty).rectangle([0, 0, tile - 1, tile - 1], outline=C["grassEdge"])
    for r in range(GRID_ROWS):
        for c in range(GRID_COLS):
            p = cells.get((r, c))
            img.paste(pictures[p].resize((tile, tile), Image.LANCZOS) if p else empty, (c * tile, r * tile))
    return img


# ----------------------------------------------------------------------------------------------
# Output
# ----------------------------------------------------------------------------------------------

def write_json(path, data):
    atomicfile.write_json(path, data)


def save_png(img, path):
    out = io.BytesIO()
    img.save(out, format="PNG", optimize=True)
    atomicfile.write_bytes(path, out.getvalue())


def clean(folder, suffix):
    if os.path.isdir(folder):
        for f in os.listdir(folder):
            if f.endswith(suffix):
                os.remove(os.path.join(folder, f))


def write_models():
    os.makedirs(PIECE_MODELS, exist_ok=True)
    clean(PIECE_MODELS, ".glb")
    for stem, m in sorted(MODELS.items()):
        m.write(os.path.join(PIECE_MODELS, stem + ".glb"))


def main():
    make_pieces()
    write_models()
    clean(PREFABS, ".json")
    clean(IMAGES, ".png")
    pictures = {}
    for name, tpl in PIECES.items():
        write_json(os.path.join(PREFABS, name + ".json"), tpl)
        pictures[name] = draw_piece(name)
        save_png(pictures[name], os.path.join(IMAGES, name + ".png"))
    save_png(draw_switch_button(False), os.path.join(IMAGES, "SwitchButton", "switchGoAhead.png"))
    save_png(draw_switch_button(True), os.path.join(IMAGES, "SwitchButton", "switchGoTurn.png"))
    write_json(os.path.join(ANIM, "switchPoints.anim.json"), switch_controller())
    write_json(os.path.join(VEHICLES, "trainLocomotor.json"), locomotive())
    write_json(os.path.join(VEHICLES, "trainVagon.json"), wagon())
    write_json(os.path.join(VEHICLES, "roadCar.json"), road_car())
    write_json(os.path.join(VEHICLES, "MainCameraTrain.json"), follow_camera())
    tracks = []
    for name, rows in LAYOUTS:
        cells = layout_cells(rows)
        check_layout(name, cells)
        tracks.append((name, layout_lines(cells), thumbnail(cells, pictures)))
    write_builtin(tracks)
    print("%d pieces, %d layouts" % (len(PIECES), len(tracks)))


def write_builtin(tracks):
    """The built-in container: each layout's lines, name and thumbnail (a PNG beside the container)."""
    folder = os.path.join(RES, "TrackContainers")
    thumbs = os.path.join(folder, "thumbnails")
    clean(thumbs, ".png")
    entries = []
    for name, lines, thumb in tracks:
        rel = "thumbnails/%s.png" % name.replace(" ", "")
        save_png(thumb, os.path.join(folder, rel))
        entries.append({"trackname": name, "lines": lines, "thumbnail": rel})
    write_json(os.path.join(folder, "BuiltInTracks.tracks.json"), {
        "format": "switchyard-track-container", "version": 1, "activeTrackToPlay": 0, "tracks": entries})


if __name__ == "__main__":
    sys.exit(main())
