#!/usr/bin/python3
"""Generates the game's model set (glTF 2.0 binaries) from the descriptions in this file.

Run from anywhere:  /usr/bin/python3 tools/gen_models.py
Standard library only (tools/modelkit.py does the geometry and the writing). The output is committed
under assets/models/; the game and the tests only read it. tools/gen_pieces.py writes the builder's
track and road models (assets/models/pieces/) the same way.

Also writes the loader's test fixture, tests/engine/fixtures/render/Models/two_parts.glb, and the crossing
barrier's animator (assets/resources/Anim/barrier.anim.json), whose states play the barrier model's clips.
"""

import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import modelkit  # noqa: E402
import atomicfile  # noqa: E402  (files written whole or not at all)
from modelkit import Model  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "assets", "models")
FIXTURE = os.path.join(ROOT, "tests", "engine", "fixtures", "render", "Models", "two_parts.glb")
BARRIER_CONTROLLER = os.path.join(ROOT, "assets", "resources", "Anim", "barrier.anim.json")

GLASS = "#27435c"
DARK = "#222222"
WHEEL = "#303030"
LAMP = "#fffbe0"


def fixture():
    """Two meshes (a textured body and a glowing door), and an animation that opens the door."""
    m = Model()
    checker = modelkit.png_bytes(4, 4, lambda x, y: (255, 0, 0, 255) if (x + y) % 2 == 0 else (0, 0, 255, 255))
    m.material("paint", "#ffffff", texture=checker)
    m.material("lamp", "#ffcc00", emissive="#ff8000")
    body = m.node("Body", pos=[0, 1, 0])
    body.mesh("paint").box([0, 0, 0], [2, 2, 4])
    door = body.child("Door", pos=[1, 0, 0])
    door.mesh("lamp").box([0.05, 0, 0], [0.1, 1.5, 1])
    m.animate("open", [(door, "translation", [0, 1], [[1, 0, 0], [1, 0, 1]]),
                       (door, "rotation", [0, 1], [[0, 0, 0], [0, 90, 0]])])
    return m


# ----------------------------------------------------------------------------------------------
# Shared parts
# ----------------------------------------------------------------------------------------------

def wheelset(mesh, z, radius, track=1.5, width=0.18):
    for s in (-1, 1):
        mesh.cylinder([s * track / 2, radius, z], radius, width, rot=[0, 0, 90], segments=14)


def bogie(node, z, radius, mat_frame, mat_wheel, span=2.2):
    f = node.mesh(mat_frame)
    f.box([0, radius + 0.15, z], [2.2, 0.35, span + 1.0])
    for s in (-1, 1):
        f.box([s * 1.0, radius, z], [0.12, 0.5, span + 0.6])
    w = node.mesh(mat_wheel)
    for dz in (-span / 2, span / 2):
        wheelset(w, z + dz, radius)


def windows_along(mesh, x, y, zs, w, h, depth=0.06):
    for z in zs:
        mesh.box([x, y, z], [depth, h, w])


def write(name, model):
    path = os.path.join(OUT, name + ".glb")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    model.write(path)
    return os.path.getsize(path)


def main():
    os.makedirs(os.path.dirname(FIXTURE), exist_ok=True)
    fixture().write(FIXTURE)
    total = 0
    count = 0
    for name, build in MODELS:
        total += write(name, build())
        count += 1
    atomicfile.write_json(BARRIER_CONTROLLER, barrier_controller())
    print("%d models, %d bytes (and the fixture, and the barrier's animator)" % (count, total))


MODELS = []

# ----------------------------------------------------------------------------------------------
# Locomotives: four eras and sizes. Origin on the rails, nose towards +z. Locomotives 2 and 3 keep
# three roots and a "Body" with three children: their headlight comes right after the model's nodes.
# ----------------------------------------------------------------------------------------------

LOCO_COLOURS = {
    "Puffer": {"body": "#2e6b3f", "band": "#d4a72c"},
    "Regional": {"body": "#1f5fa8", "band": "#f2f2ee"},
    "Express": {"body": "#c0392b", "band": "#f4f4f4"},
    "Bullet": {"body": "#f4f4f4", "band": "#ef7d1a"},
}


def common_materials(m, colours):
    m.material("body", colours["body"])
    m.material("band", colours["band"])
    m.material("dark", "#1c1c1c")
    m.material("frame", DARK)
    m.material("glass", GLASS)
    m.material("metal", "#9aa0a6")
    m.material("wheel", WHEEL)
    m.material("lamp", LAMP, emissive="#fff1c4")
    m.material("red", "#b33a2e")


def steam_engine():
    """A small tank engine: boiler with smokebox and chimney, side tanks, cab, three coupled wheels."""
    m = Model()
    common_materials(m, LOCO_COLOURS["Puffer"])
    m.material("brass", "#c9a23a")
    frame = m.node("frame")
    f = frame.mesh("frame")
    f.box([0, 1.25, 0], [2.5, 0.5, 9.4])
    r = frame.mesh("red")
    for z in (4.7, -4.7):
        r.box([0, 1.2, z], [3.0, 0.6, 0.2])
    buf = frame.mesh("metal")
    for z, d in ((4.95, 1), (-4.95, -1)):
        for s in (-1, 1):
            buf.cylinder([s * 1.0, 1.2, z], 0.18, 0.4, rot=[90, 0, 0], segments=8)
            buf.cylinder([s * 1.0, 1.2, z + d * 0.22], 0.3, 0.06, rot=[90, 0, 0], segments=10)
    # Cowcatcher under the front beam.
    frame.mesh("dark").wedge([0, 0.55, 4.6], [2.6, 0.8, 0.8], rot=[0, 180, 0])
    boiler = m.node("boiler")
    b = boiler.mesh("body")
    b.cylinder([0, 2.55, 1.3], 1.0, 5.6, rot=[90, 0, 0], segments=18)
    bands = boiler.mesh("band")
    for z in (-1.2, 0.4, 2.2, 3.7):
        bands.cylinder([0, 2.55, z], 1.04, 0.14, rot=[90, 0, 0], segments=18)
    d = boiler.mesh("dark")
    d.cylinder([0, 2.55, 4.2], 1.06, 0.7, rot=[90, 0, 0], segments=18)  # smokebox
    d.cylinder([0, 2.55, 4.58], 0.9, 0.08, rot=[90, 0, 0], segments=18)  # its door
    d.cylinder([0, 3.95, 4.1], 0.3, 1.1, segments=12)  # chimney
    d.cylinder([0, 4.55, 4.1], 0.42, 0.18, segments=12)  # its cap
    br = boiler.mesh("brass")
    br.cylinder([0, 3.7, 1.4], 0.42, 0.65, segments=12)  # dome
    br.cylinder([0, 4.05, 1.4], 0.32, 0.1, segments=12)
    br.cylinder([0, 3.6, -0.6], 0.12, 0.5, segments=8)  # whistle
    # Side tanks along the boiler.
    for s in (-1, 1):
        b.box([s * 1.12, 2.15, 1.2], [0.5, 1.3, 4.2])
    bands.box([1.38, 2.15, 1.2], [0.02, 0.12, 4.2])
    bands.box([-1.38, 2.15, 1.2], [0.02, 0.12, 4.2])
    cab = m.node("cab")
    c = cab.mesh("body")
    c.box([0, 2.9, -3.1], [2.8, 2.8, 2.9])
    g = cab.mesh("glass")
    for s in (-1, 1):
        g.box([s * 1.405, 3.45, -2.5], [0.02, 0.8, 1.0])
        g.box([s * 0.75, 3.6, -1.645], [0.8, 0.7, 0.02])
    cab.mesh("dark").box([0, 4.4, -3.1], [3.1, 0.18, 3.3])
    cab.mesh("band").box([0, 2.0, -3.1], [2.84, 0.12, 2.94])
    wheels = m.node("wheels")
    w = wheels.mesh("red")
    met = wheels.mesh("metal")
    for z in (3.0, 1.1, -0.8):
        wheelset(w, z, 0.75, track=1.55, width=0.16)
    for s in (-1, 1):
        met.box([s * 0.9, 0.75, 1.1], [0.08, 0.16, 4.0])  # coupling rod
        met.box([s * 0.9, 1.4, 3.6], [0.3, 0.5, 1.0])  # cylinder block
    wheels.mesh("frame").cylinder([0, 0.45, -3.6], 0.45, 1.5, rot=[0, 0, 90], segments=10)  # trailing axle
    lamp = m.node("lamp")
    lamp.mesh("lamp").box([0, 3.65, 4.55], [0.45, 0.4, 0.12])
    lamp.mesh("dark").box([0, 3.65, 4.4], [0.55, 0.5, 0.25])
    return m


def diesel_hood():
    """A mid-century road switcher: long hood with grilles, a cab near the rear, two bogies."""
    m = Model()
    common_materials(m, LOCO_COLOURS["Regional"])
    frame = m.node("frame")
    frame.mesh("frame").box([0, 1.3, 0], [2.9, 0.4, 10.4])
    frame.mesh("band").box([0, 1.3, 0], [2.94, 0.14, 10.44])
    frame.mesh("dark").box([0, 0.85, 0], [2.0, 0.6, 3.6])  # fuel tank
    frame.mesh("metal").box([1.4, 2.6, 1.2], [0.05, 0.05, 7.0])
    frame.mesh("metal").box([-1.4, 2.6, 1.2], [0.05, 0.05, 7.0])
    hood = m.node("hood")
    h = hood.mesh("body")
    h.box([0, 2.5, 1.3], [2.2, 2.0, 7.0])
    h.box([0, 3.55, 1.3], [1.9, 0.1, 6.9])
    hood.mesh("band").box([0, 2.05, 1.3], [2.24, 0.3, 7.04])
    gr = hood.mesh("dark")
    for z in (-0.6, 0.6, 1.8, 3.0):
        for s in (-1, 1):
            gr.box([s * 1.105, 2.7, z], [0.02, 0.9, 0.9])
    gr.cylinder([0, 3.85, 2.6], 0.22, 0.5, segments=10)
    gr.cylinder([0, 3.85, 1.6], 0.22, 0.5, segments=10)
    gr.cylinder([0, 3.62, 0.2], 0.55, 0.08, segments=14)  # fan
    cab = m.node("cab")
    cab.mesh("body").box([0, 3.05, -3.4], [2.9, 3.1, 2.8])
    cab.mesh("dark").box([0, 4.67, -3.4], [3.0, 0.16, 3.0])
    g = cab.mesh("glass")
    g.box([0.7, 3.8, -1.995], [1.0, 0.9, 0.02])
    g.box([-0.7, 3.8, -1.995], [1.0, 0.9, 0.02])
    for s in (-1, 1):
        g.box([s * 1.455, 3.8, -3.4], [0.02, 0.8, 1.6])
    cab.mesh("band").box([0, 2.05, -3.4], [2.94, 0.3, 2.84])
    running = m.node("bogies")
    for z in (3.6, -3.6):
        bogie(running, z, 0.5, "frame", "wheel", span=2.0)
    for z in (5.25, -5.25):
        running.mesh("red").box([0, 1.3, z], [3.0, 0.5, 0.2])
    lamp = m.node("lamps")
    lamp.mesh("lamp").box([0, 3.35, 4.81], [0.5, 0.3, 0.02])
    lamp.mesh("lamp").box([0, 3.05, -4.81], [0.5, 0.3, 0.02])
    return m


def electric_express():
    """A 1970s electric: a long flat-sided hull with a raked nose, a pantograph and two bogies."""
    m = Model()
    common_materials(m, LOCO_COLOURS["Express"])
    body = m.node("Body")
    hull = body.child("hull")
    hb = hull.mesh("body")
    hb.box([0, 2.7, -0.3], [3.0, 2.8, 10.4])
    hb.wedge([0, 2.7, 5.6], [3.0, 2.8, 1.4])  # raked nose
    hull.mesh("glass").wedge([0, 3.55, 5.62], [2.6, 0.95, 1.25])
    hg = hull.mesh("glass")
    for z in (-4.5, 4.2):
        for s in (-1, 1):
            hg.box([s * 1.505, 3.3, z], [0.02, 0.8, 0.9])
    hull.mesh("dark").box([0, 1.25, 0], [2.8, 0.3, 11.6])
    stripe = body.child("stripe")
    stripe.mesh("band").box([0, 2.0, -0.3], [3.04, 0.4, 10.44])
    stripe.mesh("band").wedge([0, 2.0, 5.6], [3.04, 0.4, 1.44])
    roof = body.child("roof")
    roof.mesh("metal").box([0, 4.2, -0.3], [2.7, 0.22, 10.0])
    roof.mesh("dark").box([0, 4.4, 1.6], [1.0, 0.3, 2.0])  # roof equipment
    pant = m.node("Pantograph", pos=[0, 4.3, -1.6])
    pd = pant.mesh("dark")
    pd.box([0, 0.45, 0.5], [0.1, 1.2, 0.1], rot=[40, 0, 0])
    pd.box([0, 1.25, -0.1], [0.1, 1.2, 0.1], rot=[-40, 0, 0])
    pd.box([0, 1.7, 0.3], [1.8, 0.08, 0.25])
    pant.mesh("metal").box([0, 0.05, 0], [1.2, 0.1, 1.0])
    running = m.node("Bogies")
    for z in (3.7, -3.7):
        bogie(running, z, 0.5, "frame", "wheel", span=2.4)
    running.mesh("lamp").box([0.9, 1.8, 6.3], [0.4, 0.25, 0.02])
    running.mesh("lamp").box([-0.9, 1.8, 6.3], [0.4, 0.25, 0.02])
    return m


def high_speed():
    """A modern high-speed power car: a long pointed nose, a wrap-round window band and skirts."""
    m = Model()
    common_materials(m, LOCO_COLOURS["Bullet"])
    body = m.node("Body")
    hull = body.child("hull")
    hb = hull.mesh("body")
    hb.box([0, 2.6, -1.0], [3.1, 2.8, 9.0])
    hb.wedge([0, 2.6, 4.75], [3.1, 2.8, 2.5])
    hb.wedge([0, 1.7, 6.6], [3.0, 1.0, 1.6])
    hb.box([0, 3.95, -1.0], [2.8, 0.1, 8.8])
    stripe = body.child("stripe")
    stripe.mesh("band").box([0, 1.9, -1.0], [3.14, 0.35, 9.04])
    stripe.mesh("band").wedge([0, 1.9, 4.75], [3.14, 0.35, 2.54])
    window = body.child("window")
    window.mesh("glass").box([0, 3.2, -1.0], [3.14, 0.55, 8.0])
    window.mesh("glass").wedge([0, 3.2, 4.55], [2.6, 0.6, 1.6])
    skirt = m.node("Skirt")
    skirt.mesh("dark").box([0, 1.1, 0.0], [3.0, 0.5, 11.0])
    skirt.mesh("band").box([0, 0.95, 0.0], [3.04, 0.12, 11.04])
    running = m.node("Bogies")
    for z in (3.0, -4.0):
        bogie(running, z, 0.45, "frame", "wheel", span=2.4)
    running.mesh("lamp").box([0.85, 1.75, 6.5], [0.5, 0.18, 0.02], rot=[0, 0, 0])
    running.mesh("lamp").box([-0.85, 1.75, 6.5], [0.5, 0.18, 0.02], rot=[0, 0, 0])
    return m


# The coach doors: a leaf each side of the body's middle that slides back along the body. The career's
# boarding waits for DOOR_SLIDE_SECONDS, so the leaves' travel and timing are set here once.
DOOR_X, DOOR_Y, DOOR_SLIDE, DOOR_SLIDE_SECONDS = 1.48, 2.6, 1.7, 0.9


def coach_doors(m, body_colour):
    """Lit doorways and the door leaves "doorL" and "doorR" (roots of the model, left at the engine's -x),
    and the animations Closed, Opening, Open and Closing."""
    m.material("doorway", "#f3d28a", emissive="#6a5020")
    m.material("door", shade(body_colour, 0.55))
    m.material("doorGlass", GLASS)
    leaves = []
    # The file's +x is the engine's -x (the left side).
    for name, x in (("L", DOOR_X), ("R", -DOOR_X)):
        s = 1 if x > 0 else -1
        m.node("doorway" + name, pos=[x - s * 0.025, DOOR_Y, 0]).mesh("doorway").box([0, 0, 0], [0.02, 2.0, 1.6])
        leaf = m.node("door" + name, pos=[x, DOOR_Y, 0])
        leaf.mesh("door").box([0, 0, 0], [0.04, 2.0, 1.6])
        leaf.mesh("doorGlass").box([s * 0.015, 0.45, 0], [0.03, 0.7, 1.1])
        leaf.mesh("frame").box([s * 0.03, -0.15, -0.65], [0.04, 0.35, 0.06])  # the handle
        leaves.append((leaf, x))

    def pose(z):
        return [(leaf, "translation", [0.0], [[x, DOOR_Y, z]]) for leaf, x in leaves]

    def slide(z0, z1):
        steps = 6
        times = [DOOR_SLIDE_SECONDS * i / steps for i in range(steps + 1)]
        ease = [0.5 - 0.5 * math.cos(math.pi * i / steps) for i in range(steps + 1)]
        return [(leaf, "translation", times, [[x, DOOR_Y, z0 + (z1 - z0) * e] for e in ease]) for leaf, x in leaves]

    m.animate("Closed", pose(0.0))
    m.animate("Opening", slide(0.0, DOOR_SLIDE))
    m.animate("Open", pose(DOOR_SLIDE))
    m.animate("Closing", slide(DOOR_SLIDE, 0.0))


def coach(era, length, colours):
    """A passenger coach of an era: "old" (panelled, with a raised clerestory), "mid", "modern" (flush),
    with doors in the middle of each side that open and close (see coach_doors)."""
    m = Model()
    m.material("body", colours["body"])
    m.material("roof", colours["roof"])
    m.material("band", colours["stripe"])
    m.material("frame", DARK)
    m.material("glass", GLASS)
    m.material("wheel", WHEEL)
    half = length / 2
    frame = m.node("frame")
    frame.mesh("frame").box([0, 1.25, 0], [2.8, 0.5, length])
    for z in (half - 1.6, -half + 1.6):
        bogie(frame, z, 0.45 if era != "old" else 0.5, "frame", "wheel", span=1.8)
    body = m.node("box")
    b = body.mesh("body")
    b.box([0, 2.75, 0], [2.9, 2.5, length - 0.8])
    body.mesh("band").box([0, 2.25, 0], [2.94, 0.28, length - 0.76])
    g = body.mesh("glass")
    n = int((length - 3.2) / 1.6)
    for i in range(n):
        z = -half + 1.6 + (i + 0.5) * (length - 3.2) / n
        if abs(z) < 1.0:
            continue
        for s in (-1, 1):
            g.box([s * 1.455, 3.15, z], [0.02, 0.75 if era != "modern" else 0.65, 1.1 if era != "modern" else 1.3])
    if era == "old":
        for z in (-half + 0.6, half - 0.6):
            body.mesh("frame").box([0, 1.9, z], [2.92, 0.05, 0.05])
    roof = m.node("roof")
    r = roof.mesh("roof")
    if era == "old":
        r.box([0, 4.1, 0], [3.1, 0.2, length - 0.6])
        r.box([0, 4.35, 0], [1.6, 0.35, length - 1.6])
    elif era == "mid":
        # One smooth shell with rounded ends: a barrel with end caps pushed into it showed a seam and
        # striped shadows where the caps' flat facets lay almost along the sun.
        r.extend(modelkit.barrel_roof(2.95, 0.32, length - 0.6, 0.25), [0, 3.98, 0])
    else:
        r.box([0, 4.05, 0], [2.9, 0.2, length - 0.8])
        r.box([0, 4.2, 0], [2.4, 0.15, length - 1.2])
    coach_doors(m, colours["body"])
    return m


WAGON_STYLES = [
    # locomotive name, era, length, colours
    ("Puffer", "old", 9.6, {"body": "#7a2e2e", "roof": "#8f949a", "stripe": "#d4a72c"}),
    ("Regional", "mid", 9.6, {"body": "#2c4d7a", "roof": "#c9ced3", "stripe": "#f2f2ee"}),
    ("Express", "mid", 10.6, {"body": "#e9e9e9", "roof": "#6b6f75", "stripe": "#c0392b"}),
    ("Bullet", "modern", 10.6, {"body": "#f4f4f4", "roof": "#9aa0a6", "stripe": "#ef7d1a"}),
]

MODELS += [("loco_puffer", steam_engine), ("loco_regional", diesel_hood), ("loco_express", electric_express),
           ("loco_bullet", high_speed)]
MODELS += [("coach_" + name.lower(), (lambda e=era, l=length, c=colours: coach(e, l, c)))
           for name, era, length, colours in WAGON_STYLES]


# ----------------------------------------------------------------------------------------------
# Road vehicles. Origin on the road, front towards +z.
# ----------------------------------------------------------------------------------------------

def bus():
    """A single-deck city bus: rounded roof edge, a wide windscreen, side windows, doors and lamps.
    Its wheels stay outside the model (the bus turns them)."""
    m = Model()
    m.material("paint", "#f0b429")
    m.material("band", "#c0392b")
    m.material("dark", "#2b2b2b")
    m.material("roof", "#e0e0e0")
    m.material("glass", GLASS)
    m.material("lamp", LAMP, emissive="#fff1c4")
    m.material("tail", "#d0281e", emissive="#600000")
    body = m.node("body")
    p = body.mesh("paint")
    p.box([0, 2.45, 0], [2.55, 2.3, 10.0])
    p.cylinder([0.95, 3.6, 0], 0.35, 9.9, rot=[90, 0, 0], segments=10)
    p.cylinder([-0.95, 3.6, 0], 0.35, 9.9, rot=[90, 0, 0], segments=10)
    body.mesh("roof").box([0, 3.85, 0], [1.9, 0.2, 9.9])
    body.mesh("band").box([0, 1.75, 0], [2.59, 0.3, 10.04])
    body.mesh("dark").box([0, 1.05, 0], [2.5, 0.5, 9.8])
    g = body.mesh("glass")
    g.box([0, 2.85, 5.005], [2.3, 1.5, 0.02])  # windscreen
    g.box([0, 3.1, -5.005], [2.0, 0.8, 0.02])
    for i in range(6):
        z = -4.0 + i * 1.45
        g.box([-1.285, 2.95, z], [0.02, 1.0, 1.25])
        if i not in (4,):
            g.box([1.285, 2.95, z], [0.02, 1.0, 1.25])
    body.mesh("dark").box([1.28, 2.3, 3.3], [0.03, 2.2, 1.2])  # front door
    body.mesh("dark").box([1.28, 2.3, -0.6], [0.03, 2.2, 1.2])  # middle door
    body.mesh("dark").box([0, 4.05, 4.6], [1.6, 0.3, 0.06])  # destination board
    lamps = m.node("lamps")
    lamps.mesh("lamp").box([-0.9, 1.6, 5.02], [0.4, 0.25, 0.04])
    lamps.mesh("lamp").box([0.9, 1.6, 5.02], [0.4, 0.25, 0.04])
    lamps.mesh("tail").box([-1.0, 1.6, -5.02], [0.3, 0.4, 0.04])
    lamps.mesh("tail").box([1.0, 1.6, -5.02], [0.3, 0.4, 0.04])
    return m


def wheel(radius=0.6, width=0.4):
    """A road wheel along x: tyre and hub, centred on its axle."""
    m = Model()
    m.material("tyre", "#1f1f1f")
    m.material("hub", "#9aa0a6")
    n = m.node("tyre")
    n.mesh("tyre").cylinder([0, 0, 0], radius, width, rot=[0, 0, 90], segments=16)
    n.mesh("hub").cylinder([0, 0, 0], radius * 0.55, width + 0.04, rot=[0, 0, 90], segments=10)
    return m


def car(paint, kind):
    """A small road car: "hatch" (short, tall), "saloon" (three boxes) or "van" (tall and square)."""
    m = Model()
    m.material("paint", paint)
    m.material("glass", GLASS)
    m.material("dark", "#2b2b2b")
    m.material("tyre", "#1f1f1f")
    m.material("lamp", "#fff6d8", emissive="#fff1c4")
    m.material("tail", "#d0281e", emissive="#500000")
    body = m.node("body")
    p = body.mesh("paint")
    g = body.mesh("glass")
    if kind == "van":
        p.box([0, 1.2, -0.2], [1.9, 1.6, 3.8])
        p.wedge([0, 1.1, 1.95], [1.9, 1.4, 0.5])
        g.box([0, 1.55, 1.71], [1.6, 0.55, 0.02])
        g.box([-0.955, 1.6, 1.1], [0.02, 0.5, 0.8])
        g.box([0.955, 1.6, 1.1], [0.02, 0.5, 0.8])
    else:
        long = 4.2 if kind == "saloon" else 3.7
        p.box([0, 0.75, 0], [1.9, 0.7, long])
        cab = 2.2 if kind == "saloon" else 2.4
        cz = -0.3 if kind == "saloon" else -0.5
        p.box([0, 1.4, cz], [1.75, 0.6, cab])
        g.box([0, 1.42, cz + cab / 2 + 0.01], [1.6, 0.5, 0.02])
        g.box([0, 1.42, cz - cab / 2 - 0.01], [1.5, 0.45, 0.02])
        for s in (-1, 1):
            g.box([s * 0.88, 1.42, cz], [0.02, 0.45, cab - 0.3])
    front = 1.96 if kind == "van" else (2.11 if kind == "saloon" else 1.86)
    back = -2.11 if kind == "van" else (-2.11 if kind == "saloon" else -1.86)
    body.mesh("dark").box([0, 0.45, 0], [1.92, 0.2, 4.0 if kind != "hatch" else 3.6])
    lamps = m.node("lamps")
    lamps.mesh("lamp").box([-0.6, 0.85, front], [0.35, 0.2, 0.02])
    lamps.mesh("lamp").box([0.6, 0.85, front], [0.35, 0.2, 0.02])
    lamps.mesh("tail").box([-0.7, 0.85, back], [0.3, 0.2, 0.02])
    lamps.mesh("tail").box([0.7, 0.85, back], [0.3, 0.2, 0.02])
    wheels = m.node("wheels")
    for z in (1.35, -1.35):
        wheels.mesh("tyre").cylinder([0.975, 0.38, z], 0.38, 0.25, rot=[0, 0, 90], segments=14)
        wheels.mesh("tyre").cylinder([-0.975, 0.38, z], 0.38, 0.25, rot=[0, 0, 90], segments=14)
    return m


MODELS += [("bus", bus), ("bus_wheel", wheel),
           ("car_hatch", lambda: car("#2f7fc1", "hatch")), ("car_saloon", lambda: car("#c0392b", "saloon")),
           ("car_van", lambda: car("#e8e4da", "van"))]


# ----------------------------------------------------------------------------------------------
# Scenery and the station. Origin on the ground.
# ----------------------------------------------------------------------------------------------

THEMES = {
    "meadow": {"tree": "#2f6b34", "trunk": "#5b3b22"},
    "village": {"tree": "#3f7a3a", "trunk": "#5b3b22"},
    "rock": {"tree": "#35573a", "trunk": "#4b3422"},
    "city": {"tree": "#3d6b45", "trunk": "#4b3422"},
    "coast": {"tree": "#3c7a4a", "trunk": "#6b4a2a"},
    "lake": {"tree": "#2d5f3a", "trunk": "#4b3422"},
}


def shade(colour, f):
    c = modelkit.hex_colour(colour)
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v * f * 255)))) for v in c[:3])


def blob(mesh, centre, radius, rings=5, segments=8, squash=1.0, dome=False):
    """A faceted ball (tree crowns, bushes), or with `dome` its upper half only (hills): flat faces read
    well at a distance."""
    pts = []
    for r in range(rings + 1):
        v = math.pi * r / rings * (0.5 if dome else 1.0)
        row = []
        for k in range(segments):
            u = 2 * math.pi * (k + 0.5 * (r % 2)) / segments
            row.append([centre[0] + radius * math.sin(v) * math.cos(u), centre[1] + radius * squash * math.cos(v),
                        centre[2] + radius * math.sin(v) * math.sin(u)])
        pts.append(row)
    for r in range(rings):
        for k in range(segments):
            a, b = pts[r][k], pts[r][(k + 1) % segments]
            c, d = pts[r + 1][(k + 1) % segments], pts[r + 1][k]
            mid = [(a[i] + c[i]) / 2 - centre[i] for i in range(3)]
            if r > 0:
                mesh.tri(a, b, c, n=mid)
            if r < rings - 1 or dome:
                mesh.tri(a, c, d, n=mid)


def cone(mesh, base, radius, height, segments=8):
    top = [base[0], base[1] + height, base[2]]
    for k in range(segments):
        u0, u1 = 2 * math.pi * k / segments, 2 * math.pi * (k + 1) / segments
        a = [base[0] + radius * math.cos(u0), base[1], base[2] + radius * math.sin(u0)]
        b = [base[0] + radius * math.cos(u1), base[1], base[2] + radius * math.sin(u1)]
        um = (u0 + u1) / 2
        mesh.tri(a, b, top, n=[math.cos(um) * height, radius, math.sin(um) * height])
        mesh.tri(a, b, base, n=[0, -1, 0])


def broadleaf(theme):
    m = Model()
    m.material("leaves", THEMES[theme]["tree"])
    m.material("leavesLight", shade(THEMES[theme]["tree"], 1.25))
    m.material("trunk", THEMES[theme]["trunk"])
    m.node("trunk").mesh("trunk").cylinder([0, 1.6, 0], 0.35, 3.2, segments=7)
    crown = m.node("crown")
    blob(crown.mesh("leaves"), [0, 4.4, 0], 2.2, squash=0.85)
    blob(crown.mesh("leavesLight"), [0.9, 5.3, 0.5], 1.3)
    blob(crown.mesh("leavesLight"), [-1.0, 4.9, -0.6], 1.2)
    return m


def pine(theme):
    m = Model()
    m.material("needles", shade(THEMES[theme]["tree"], 0.85))
    m.material("trunk", THEMES[theme]["trunk"])
    m.node("trunk").mesh("trunk").cylinder([0, 1.0, 0], 0.25, 2.0, segments=6)
    crown = m.node("crown").mesh("needles")
    for i, (y, r) in enumerate(((1.4, 2.0), (2.9, 1.6), (4.3, 1.15))):
        cone(crown, [0, y, 0], r, 2.4 - i * 0.3, segments=9)
    return m


def bricks(base, mortar, size=128, rows=16):
    """A brick wall picture: `rows` courses, every other one set off by half a brick."""
    b, mo = modelkit.hex_colour(base), modelkit.hex_colour(mortar)
    h = size // rows

    def px(x, y):
        row = y // h
        off = (size // 16) if row % 2 else 0
        joint = y % h == 0 or (x + off) % (size // 8) == 0
        c = mo if joint else [v * (0.92 + 0.08 * (((x * 7 + y * 13 + row * 5) % 5) / 4)) for v in b]
        return tuple(int(round(v * 255)) for v in c[:3]) + (255,)
    return modelkit.png_bytes(size, size, px)


def house(wall, roof, storeys=1, brick=False):
    """A house: walls, a pitched roof with gable ends, windows, a door and a chimney; brick walls
    carry a picture."""
    m = Model()
    if brick:
        m.material("wall", "#ffffff", texture=bricks(wall, "#d8d2c4"))
    else:
        m.material("wall", wall)
    m.material("roof", roof)
    m.material("glass", "#3a5570")
    m.material("door", "#5b3b22")
    m.material("trim", "#f2efe6")
    h = 3.0 * storeys
    w, d = 7.0, 6.0
    walls = m.node("walls")
    walls.mesh("wall").box([0, h / 2, 0], [w, h, d])
    g = walls.mesh("glass")
    for st in range(storeys):
        y = 1.7 + st * 3.0
        for x in (-2.2, 2.2):
            g.box([x, y, d / 2 + 0.01], [1.1, 1.1, 0.02])
            g.box([x, y, -d / 2 - 0.01], [1.1, 1.1, 0.02])
        g.box([w / 2 + 0.01, y, 0], [0.02, 1.1, 1.1])
        g.box([-w / 2 - 0.01, y, 0], [0.02, 1.1, 1.1])
    walls.mesh("door").box([0, 1.05, d / 2 + 0.02], [1.1, 2.1, 0.04])
    walls.mesh("trim").box([0, 0.1, 0], [w + 0.1, 0.2, d + 0.1])
    roofn = m.node("roof")
    r = roofn.mesh("roof")
    rise = 2.4
    over = 0.4
    for s in (-1, 1):
        a = [-(w / 2 + over), h - 0.2, s * (d / 2 + over)]
        b = [w / 2 + over, h - 0.2, s * (d / 2 + over)]
        c = [w / 2 + over, h + rise, 0]
        dd = [-(w / 2 + over), h + rise, 0]
        r.quad(a, b, c, dd, n=[0, d / 2, s * rise])
        r.quad(a, b, c, dd, n=[0, -d / 2, -s * rise])
    gable = roofn.mesh("wall")
    for s in (-1, 1):
        gable.tri([s * w / 2, h, -d / 2], [s * w / 2, h, d / 2], [s * w / 2, h + rise - 0.3, 0], n=[s, 0, 0])
    roofn.mesh("roof").box([1.8, h + rise - 0.2, -1.0], [0.6, 1.6, 0.6])
    return m


def hill(colour, rock):
    """A rolling hill: a low faceted dome with a few rocks; scaled up where it stands."""
    m = Model()
    m.material("grass", colour)
    m.material("grassDark", shade(colour, 0.9))
    m.material("rock", rock)
    n = m.node("hill")
    blob(n.mesh("grass"), [0, -1, 0], 20, rings=4, segments=12, squash=0.45, dome=True)
    blob(n.mesh("grassDark"), [9, -1, 5], 9, rings=3, segments=8, squash=0.6, dome=True)
    for x, z, rr in ((4, -8, 1.6), (-7, 3, 1.2), (-2, 10, 1.0)):
        top = -1 + 9 * math.sqrt(max(0.0, 1 - (x * x + z * z) / 400.0))  # the dome's surface there
        blob(n.mesh("rock"), [x, top - 0.2, z], rr, rings=3, segments=6, squash=0.7)
    return m


def rock(colour):
    m = Model()
    m.material("rock", colour)
    m.material("rockDark", shade(colour, 0.85))
    n = m.node("rock")
    blob(n.mesh("rock"), [0, 0.1, 0], 0.6, rings=3, segments=7, squash=0.6)
    blob(n.mesh("rockDark"), [0.45, 0.0, 0.25], 0.35, rings=3, segments=6, squash=0.6)
    return m


def platform(length=34.0, width=4.5):
    """A station platform along z: deck with a yellow edge on its -x side, a shelter with a bench,
    lamps, a name board on posts and a clock. The deck's top is at 1.1."""
    m = Model()
    m.material("deck", "#cfc8b8")
    m.material("kerb", "#a59e90")
    m.material("edge", "#e8c547")
    m.material("steel", "#5b5f65")
    m.material("roof", "#7d4f3a")
    m.material("glass", "#9fc3d9a0")
    m.material("board", "#1f3a5a")
    m.material("boardText", "#f2f2ee")
    m.material("wood", "#8a5a34")
    m.material("lamp", LAMP, emissive="#fff1c4")
    deck = m.node("deck")
    deck.mesh("deck").box([0, 0.55, 0], [width, 1.1, length])
    deck.mesh("kerb").box([-width / 2 + 0.15, 0.5, 0], [0.3, 1.0, length + 0.02])
    deck.mesh("edge").box([-width / 2 + 0.45, 1.105, 0], [0.4, 0.01, length])
    shelter = m.node("shelter", pos=[0.8, 1.1, 0])
    st = shelter.mesh("steel")
    for z in (-4.5, 0.0, 4.5):
        st.box([1.0, 1.3, z], [0.2, 2.6, 0.2])
    shelter.mesh("roof").box([0.2, 2.7, 0], [2.6, 0.18, 10.5], rot=[0, 0, -6])
    shelter.mesh("glass").box([1.05, 1.3, 0], [0.04, 2.2, 9.0])
    bench = shelter.mesh("wood")
    bench.box([0.5, 0.5, -2.2], [0.5, 0.08, 2.4])
    bench.box([0.5, 0.5, 2.2], [0.5, 0.08, 2.4])
    bench.box([0.75, 0.8, -2.2], [0.06, 0.5, 2.4])
    bench.box([0.75, 0.8, 2.2], [0.06, 0.5, 2.4])
    sign = m.node("nameBoard", pos=[0.6, 1.1, 10.0])
    sign.mesh("steel").box([0, 1.3, -2.0], [0.12, 2.6, 0.12])
    sign.mesh("steel").box([0, 1.3, 2.0], [0.12, 2.6, 0.12])
    sign.mesh("board").box([0, 2.8, 0], [0.15, 0.9, 4.6])
    sign.mesh("boardText").box([-0.08, 2.8, 0], [0.02, 0.3, 3.2])
    lamps = m.node("lamps")
    for z in (-14.0, -7.0, 7.0, 14.0):
        lamps.mesh("steel").box([0.9, 2.6, z], [0.12, 3.0, 0.12])
        lamps.mesh("lamp").box([0.7, 4.1, z], [0.5, 0.2, 0.3])
    return m


def signal():
    """A colour-light signal: a mast on a base with a ladder and a head with hooded lamp openings,
    facing +z. The lamps themselves are left to the scene, which lights one or the other: their
    places are (0, 5.75, 0.2) and (0, 5.05, 0.2)."""
    m = Model()
    m.material("steel", "#4a4e54")
    m.material("head", "#1c1c1c")
    m.material("hood", "#2b2b2b")
    m.material("stripe", "#f2f2ee")
    mast = m.node("mast")
    mast.mesh("steel").box([0, 0.3, 0], [0.8, 0.6, 0.8])
    mast.mesh("steel").cylinder([0, 3.0, 0], 0.12, 5.0, segments=8)
    rails = mast.mesh("hood")
    for x in (-0.18, 0.18):
        rails.box([x, 2.5, -0.25], [0.04, 4.0, 0.04])
    for i in range(9):
        rails.box([0, 0.9 + i * 0.42, -0.25], [0.36, 0.03, 0.03])
    head = m.node("head", pos=[0, 5.4, 0])
    head.mesh("head").box([0, 0, 0], [0.7, 1.5, 0.35])
    head.mesh("stripe").box([0, -0.85, 0], [0.72, 0.08, 0.37])
    head.mesh("hood").box([0, 0.55, 0.25], [0.5, 0.06, 0.25])
    head.mesh("hood").box([0, -0.15, 0.25], [0.5, 0.06, 0.25])
    return m


def buffer_stop():
    """A buffer stop at the end of a line, facing +z: a steel frame with a red beam, two buffers and
    a lamp on top."""
    m = Model()
    m.material("frame", "#3b3b3b")
    m.material("beam", "#c0392b")
    m.material("metal", "#9aa0a6")
    m.material("lamp", "#ff3b30", emissive="#ff3b30")
    n = m.node("frame")
    f = n.mesh("frame")
    for x in (-0.75, 0.75):
        f.box([x, 1.1, -0.3], [0.25, 1.6, 0.25])
        f.box([x, 0.9, -1.3], [0.22, 0.22, 2.2], rot=[-28, 0, 0])
    f.box([0, 0.4, -0.6], [1.9, 0.2, 2.2])
    n.mesh("beam").box([0, 1.8, 0.0], [3.4, 0.7, 0.3])
    m_ = n.mesh("metal")
    for x in (-1.1, 1.1):
        m_.cylinder([x, 1.8, 0.35], 0.16, 0.4, rot=[90, 0, 0], segments=10)
        m_.cylinder([x, 1.8, 0.58], 0.3, 0.06, rot=[90, 0, 0], segments=12)
    n.mesh("lamp").box([0, 2.5, 0.05], [0.4, 0.35, 0.2])
    return m


# The barrier arm's swing, in degrees about the pivot's z: up while the road is open, flat across the
# road when down. The builder's level crossings play these animations; their controller's timing
# and the arm's end positions come from here.
BARRIER_OPEN = -80.0
BARRIER_CLOSED = 0.0
BARRIER_SWING = 1.5


def barrier():
    """A level-crossing barrier: a post with warning lamps and a St Andrew's cross, and an arm of red
    and white boards pivoting at the post's top, lying along -x when down. Animations (the arm's
    rotation): goDown and goUp, the swings the crossing's triggers of the same names play, and the poses
    Up and Down they end in."""
    m = Model()
    m.material("post", "#6b6f75")
    m.material("white", "#f4f4f4")
    m.material("red", "#d03a2f")
    m.material("lamp", "#ff3b30", emissive="#b02020")
    m.material("tipLamp", "#ff3b30", emissive="#ff3b30")
    m.material("black", "#1c1c1c")
    n = m.node("barrierPost")
    n.mesh("post").box([0, 0.2, 0], [0.9, 0.4, 0.9])
    n.mesh("post").cylinder([0, 1.2, 0], 0.16, 2.0, segments=8)
    n.mesh("post").box([0, 2.1, 0.0], [0.5, 0.5, 0.5])  # the pivot housing
    n.mesh("black").box([0, 2.7, 0.25], [1.0, 0.35, 0.12])
    n.mesh("lamp").cylinder([-0.3, 2.7, 0.33], 0.13, 0.04, rot=[90, 0, 0], segments=10)
    n.mesh("lamp").cylinder([0.3, 2.7, 0.33], 0.13, 0.04, rot=[90, 0, 0], segments=10)
    cross = n.mesh("white")
    cross.box([0, 3.35, 0.1], [1.4, 0.2, 0.05], rot=[0, 0, 30])
    cross.box([0, 3.35, 0.12], [1.4, 0.2, 0.05], rot=[0, 0, -30])
    arm = m.node("arm", pos=[0, 2.1, 0], rot=[0, 0, BARRIER_OPEN])
    boards = arm.child("boards")
    for i in range(6):
        boards.mesh("red" if i % 2 == 0 else "white").box([-0.5 - 1.5 * i - 0.75, 0, 0.45], [1.5, 0.3, 0.12])
    boards.mesh("post").box([0.55, 0, 0.45], [1.1, 0.45, 0.22])  # counterweight
    boards.mesh("post").cylinder([0, 0, 0.3], 0.1, 0.4, rot=[90, 0, 0], segments=8)  # axle
    boards.mesh("tipLamp").box([-9.3, 0.22, 0.45], [0.18, 0.14, 0.14])

    def pose(z):
        return [(arm, "rotation", [0.0], [[0, 0, z]])]

    def swing(z0, z1):
        # Eased at both ends, as a motor-driven arm starts and stops.
        steps = 6
        times = [BARRIER_SWING * i / steps for i in range(steps + 1)]
        ease = [0.5 - 0.5 * math.cos(math.pi * i / steps) for i in range(steps + 1)]
        return [(arm, "rotation", times, [[0, 0, z0 + (z1 - z0) * e] for e in ease])]

    m.animate("Up", pose(BARRIER_OPEN))
    m.animate("goDown", swing(BARRIER_OPEN, BARRIER_CLOSED))
    m.animate("Down", pose(BARRIER_CLOSED))
    m.animate("goUp", swing(BARRIER_CLOSED, BARRIER_OPEN))
    return m


def barrier_controller():
    """The barrier's animator: each trigger plays the model's swing of its name, which ends in its pose;
    the states take every key from the model file."""
    def state(name, length=None):
        st = {"name": name, "from": "Models/barrier#" + name}
        if length is not None:
            st["length"] = length
        return st

    return {
        "parameters": [{"name": "goDown", "type": "trigger"}, {"name": "goUp", "type": "trigger"}],
        "defaultState": "Up",
        "states": [state("Up", 0.1), state("goDown"), state("Down", 0.1), state("goUp")],
        # A trigger met during the swing toward its own pose waits for the pose, which takes it without
        # moving; every other one is taken where it is met, so none is left to fire later.
        "transitions": [
            {"from": "Up", "to": "goDown", "trigger": "goDown"},
            {"from": "goUp", "to": "goDown", "trigger": "goDown"},
            {"from": "Down", "to": "Down", "trigger": "goDown"},
            {"from": "goDown", "to": "goUp", "trigger": "goUp"},
            {"from": "Down", "to": "goUp", "trigger": "goUp"},
            {"from": "Up", "to": "Up", "trigger": "goUp"},
            {"from": "goDown", "to": "Down", "exitTime": 1.0},
            {"from": "goUp", "to": "Up", "exitTime": 1.0},
        ],
    }


MODELS += [("tree_%s_%s" % (theme, kind), (lambda t=theme, k=kind: broadleaf(t) if k == "broad" else pine(t)))
           for theme in sorted(THEMES) for kind in ("broad", "pine")]
MODELS += [("house_cottage", lambda: house("#d9c9a8", "#8b3a2e")), ("house_town", lambda: house("#9c4a36", "#4a4e58", 2, brick=True)),
           ("house_farm", lambda: house("#e8dcc0", "#6b4a2a")),
           ("hill_green", lambda: hill("#6f9a4c", "#8a8a84")), ("hill_dry", lambda: hill("#9a9a6e", "#6e6a64")),
           ("rock_grey", lambda: rock("#8a8a84")), ("rock_sand", lambda: rock("#b08a6a")),
           ("platform", platform), ("platform_short", lambda: platform(30.0, 5.0)), ("signal", signal),
           ("buffer_stop", buffer_stop), ("barrier", barrier)]


def lighthouse():
    """A lighthouse for the coast: a stone foot, a tapering tower in red and white bands, a gallery,
    the lit lantern room and a red cap; about 26 units tall, door towards +z."""
    m = Model()
    m.material("stone", "#8d8a82")
    m.material("white", "#f2efe6")
    m.material("red", "#b8332b")
    m.material("dark", "#2d3136")
    m.material("lantern", "#ffe9a8", emissive="#c9a440")
    m.material("door", "#4a3424")
    foot = m.node("foot")
    foot.mesh("stone").cylinder([0, 0.8, 0], 3.4, 1.6, segments=16)
    tower = m.node("tower")
    bands, band_h, r0, r1 = 6, 3.2, 2.6, 1.7
    for i in range(bands):
        r = r0 + (r1 - r0) * (i + 0.5) / bands
        tower.mesh("white" if i % 2 == 0 else "red").cylinder([0, 1.6 + band_h * (i + 0.5), 0], r, band_h,
                                                             segments=16)
    tower.mesh("door").box([0, 2.7, r0 - 0.05], [1.1, 2.2, 0.3])
    top = 1.6 + band_h * bands
    gallery = m.node("gallery", pos=[0, top, 0])
    gallery.mesh("dark").cylinder([0, 0.15, 0], 2.4, 0.3, segments=16)
    rail = gallery.mesh("dark")
    for k in range(12):
        a = 2 * math.pi * k / 12
        rail.box([math.cos(a) * 2.3, 0.75, math.sin(a) * 2.3], [0.08, 0.9, 0.08])
    rail.cylinder([0, 1.2, 0], 2.35, 0.08, segments=16)
    gallery.mesh("lantern").cylinder([0, 1.4, 0], 1.3, 2.2, segments=12)
    gallery.mesh("red").cylinder([0, 2.7, 0], 1.6, 0.4, segments=12)
    gallery.mesh("red").cylinder([0, 3.3, 0], 0.8, 0.8, segments=10)
    gallery.mesh("dark").cylinder([0, 4.0, 0], 0.12, 0.6, segments=6)
    return m


MODELS += [("lighthouse", lighthouse)]


# ----------------------------------------------------------------------------------------------
# Freight, enemies and the tunnel. Origin on the rails or the ground, front towards +z.
# ----------------------------------------------------------------------------------------------

def freight(kind, length=9.6):
    """A freight wagon: "box" (a van with sliding doors), "tank" (a tank on a frame) or "open"
    (a low-sided wagon with a load of logs)."""
    m = Model()
    m.material("frame", DARK)
    m.material("wheel", WHEEL)
    m.material("body", {"box": "#7a4a2e", "tank": "#3a3f45", "open": "#5e6b4a"}[kind])
    m.material("trim", {"box": "#5a3620", "tank": "#c9c9c9", "open": "#3b4630"}[kind])
    m.material("load", "#8a6a44")
    half = length / 2
    frame = m.node("frame")
    frame.mesh("frame").box([0, 1.25, 0], [2.8, 0.4, length])
    for z in (half - 1.6, -half + 1.6):
        bogie(frame, z, 0.45, "frame", "wheel", span=1.8)
    body = m.node("body")
    if kind == "box":
        body.mesh("body").box([0, 2.75, 0], [2.9, 2.6, length - 0.4])
        body.mesh("trim").box([0, 4.1, 0], [3.0, 0.15, length - 0.2])
        for s in (-1, 1):
            body.mesh("trim").box([s * 1.46, 2.7, 0], [0.04, 2.3, 2.0])
            for z in [-half + 0.6 + i * 1.2 for i in range(int(length / 1.2))]:
                body.mesh("trim").box([s * 1.455, 2.75, z], [0.02, 2.5, 0.08])
    elif kind == "tank":
        body.mesh("body").cylinder([0, 2.6, 0], 1.3, length - 1.0, rot=[90, 0, 0], segments=18)
        body.mesh("trim").cylinder([0, 2.6, -half + 0.5], 1.32, 0.1, rot=[90, 0, 0], segments=18)
        body.mesh("trim").cylinder([0, 2.6, half - 0.5], 1.32, 0.1, rot=[90, 0, 0], segments=18)
        body.mesh("trim").cylinder([0, 4.0, 0], 0.4, 0.3, segments=12)
        body.mesh("frame").box([0, 4.15, 0], [0.06, 0.06, length - 1.2])
    else:
        body.mesh("body").box([0, 1.9, 0], [2.9, 0.9, length - 0.2])
        body.mesh("load").box([0, 2.4, 0], [2.6, 0.05, length - 0.6])
        for x in (-0.85, 0.0, 0.85):
            for y in (2.7, 3.3):
                body.mesh("load").cylinder([x + (0.42 if y > 3 else 0), y, 0], 0.32, length - 1.0, rot=[90, 0, 0],
                                           segments=8)
    return m


def freight_diesel():
    """The other trains' locomotive: a heavy freight diesel, cab forward behind a short nose, a long
    hood with radiator grilles and a walkway, six axles in two bogies, in a yard livery."""
    m = Model()
    common_materials(m, {"body": "#4a4f57", "band": "#e0a526"})
    frame = m.node("frame")
    frame.mesh("frame").box([0, 1.35, 0], [3.0, 0.45, 11.0])
    frame.mesh("band").box([0, 1.35, 0], [3.04, 0.16, 11.04])
    frame.mesh("dark").box([0, 0.85, -0.5], [2.2, 0.7, 4.0])  # fuel tank
    for s in (-1, 1):
        frame.mesh("metal").box([s * 1.45, 2.55, -0.5], [0.05, 0.05, 8.6])  # handrails
        for z in (-4.6, -2.2, 0.2, 2.6):
            frame.mesh("metal").box([s * 1.45, 2.05, z], [0.05, 1.0, 0.05])
    cab = m.node("cab")
    cab.mesh("body").box([0, 3.1, 3.2], [2.9, 3.1, 2.6])
    cab.mesh("body").wedge([0, 2.2, 4.9], [2.6, 1.3, 0.8])  # the short nose
    cab.mesh("dark").box([0, 4.72, 3.2], [3.0, 0.16, 2.8])
    g = cab.mesh("glass")
    g.box([0.65, 3.9, 4.51], [1.0, 0.8, 0.02])
    g.box([-0.65, 3.9, 4.51], [1.0, 0.8, 0.02])
    for s in (-1, 1):
        g.box([s * 1.455, 3.9, 3.3], [0.02, 0.8, 1.4])
    cab.mesh("band").box([0, 2.1, 3.2], [2.94, 0.3, 2.64])
    hood = m.node("hood")
    hood.mesh("body").box([0, 2.6, -1.9], [2.3, 2.2, 7.4])
    hood.mesh("band").box([0, 2.1, -1.9], [2.34, 0.3, 7.44])
    gr = hood.mesh("dark")
    for z in (-4.6, -3.6, -2.6):
        for s in (-1, 1):
            gr.box([s * 1.155, 2.9, z], [0.02, 1.2, 0.8])
    for z in (-4.2, -2.8):
        gr.cylinder([0, 3.72, z], 0.5, 0.06, segments=14)  # fans
    gr.cylinder([0, 3.9, 0.6], 0.2, 0.6, segments=10)  # exhaust
    running = m.node("bogies")
    for z in (3.4, -3.6):
        bogie(running, z, 0.5, "frame", "wheel", span=2.6)
        wheelset(running.mesh("wheel"), z, 0.5)  # the middle axle
    lamp = m.node("lamps")
    lamp.mesh("lamp").box([0, 2.75, 5.31], [0.6, 0.25, 0.02])
    lamp.mesh("lamp").box([0, 3.3, -5.61], [0.5, 0.25, 0.02])
    return m


def truck(armed):
    """An army truck, cab forward with a canvas-covered load bed; `armed` puts a launcher rack on the bed."""
    m = Model()
    m.material("olive", "#556b2f")
    m.material("canvas", "#6b6b4a")
    m.material("dark", "#2b2b2b")
    m.material("glass", GLASS)
    m.material("tyre", "#1f1f1f")
    m.material("rocket", "#b0b4b8")
    m.material("warhead", "#c0392b")
    chassis = m.node("chassis")
    chassis.mesh("dark").box([0, 0.9, 0], [2.2, 0.4, 7.0])
    for z in (2.4, -1.2, -2.6):
        for s in (-1, 1):
            chassis.mesh("tyre").cylinder([s * 1.05, 0.55, z], 0.55, 0.45, rot=[0, 0, 90], segments=14)
    cab = m.node("cab")
    cab.mesh("olive").box([0, 2.0, 2.6], [2.4, 1.8, 1.8])
    cab.mesh("olive").box([0, 1.4, 3.7], [2.3, 0.9, 0.6])
    cab.mesh("glass").box([0, 2.35, 3.51], [2.0, 0.7, 0.02])
    cab.mesh("dark").box([0, 1.2, 4.02], [2.2, 0.4, 0.06])
    bed = m.node("bed")
    bed.mesh("olive").box([0, 1.4, -1.6], [2.4, 0.6, 4.2])
    if armed:
        rack = bed.child("rack", pos=[0, 1.9, -1.6], rot=[-20, 0, 0])
        rack.mesh("dark").box([0, 0, 0], [1.8, 0.2, 3.4])
        for x in (-0.55, 0.0, 0.55):
            for y in (0.3, 0.75):
                rack.mesh("rocket").cylinder([x, y, 0], 0.16, 3.0, rot=[90, 0, 0], segments=8)
                rack.mesh("warhead").cylinder([x, y, 1.6], 0.16, 0.3, rot=[90, 0, 0], segments=8)
    else:
        bed.mesh("canvas").box([0, 2.5, -1.6], [2.3, 1.6, 4.0])
        bed.mesh("canvas").cylinder([0, 3.3, -1.6], 1.15, 4.0, rot=[90, 0, 0], segments=12)
    return m


def rocket_launcher():
    """A towed rocket launcher on its own: a base with outriggers and a tilted tube rack, facing +z."""
    m = Model()
    m.material("olive", "#4f5f2c")
    m.material("dark", "#2b2b2b")
    m.material("rocket", "#b0b4b8")
    m.material("warhead", "#c0392b")
    base = m.node("base")
    base.mesh("olive").box([0, 0.5, 0], [2.2, 0.8, 2.6])
    for s in (-1, 1):
        base.mesh("dark").box([s * 1.6, 0.2, 0.6], [1.4, 0.15, 0.3], rot=[0, s * 30, 0])
        base.mesh("dark").box([s * 1.6, 0.2, -0.6], [1.4, 0.15, 0.3], rot=[0, -s * 30, 0])
    turret = m.node("turret", pos=[0, 1.0, 0])
    turret.mesh("olive").cylinder([0, 0.15, 0], 0.8, 0.3, segments=14)
    rack = turret.child("rack", pos=[0, 0.9, 0], rot=[-30, 0, 0])
    rack.mesh("olive").box([0, 0, 0], [1.9, 1.1, 2.8])
    for x in (-0.6, 0.0, 0.6):
        for y in (-0.25, 0.25):
            rack.mesh("dark").cylinder([x, y, 1.42], 0.2, 0.05, rot=[90, 0, 0], segments=10)
            rack.mesh("warhead").cylinder([x, y, 1.38], 0.14, 0.04, rot=[90, 0, 0], segments=8)
    return m


def tunnel_portal(style="stone"):
    """A tunnel mouth for one track along z, as wide and high as the career's tunnels: "stone" an arched
    face of blocks with wing walls, "concrete" (a city line) a square opening in a concrete face with a
    lintel. A dark bore behind hides the hillside's inside; the hill over it is left to the scene."""
    m = Model()
    stone = style == "stone"
    m.material("stone", "#8a857a" if stone else "#b5b9bd")
    m.material("dark", "#101010")
    m.material("trim", "#6e6a62" if stone else "#8d9196")
    face = m.node("face")
    st = face.mesh("stone")
    half = 4.9  # the opening's half width; the tunnel's walls stand just inside it
    w, h, r = half * 2, 4.2 if stone else 7.4, half if stone else 0.0
    segs = 12
    outer_w, outer_h = half + 4.5, (h + r + 1.6) if stone else h + 2.2
    # The face: blocks beside the opening and, for the arch, wedges between the arc and the top.
    st.box([-(w / 2 + (outer_w - w / 2) / 2), outer_h / 2, 0], [outer_w - w / 2, outer_h, 1.0])
    st.box([(w / 2 + (outer_w - w / 2) / 2), outer_h / 2, 0], [outer_w - w / 2, outer_h, 1.0])
    if stone:
        for k in range(segs):
            a0, a1 = math.pi * k / segs, math.pi * (k + 1) / segs
            for za, n in ((0.5, [0, 0, 1]), (-0.5, [0, 0, -1])):
                p0 = [r * math.cos(a0), h + r * math.sin(a0), za]
                p1 = [r * math.cos(a1), h + r * math.sin(a1), za]
                q0 = [max(-w / 2, min(w / 2, p0[0] * 1.4)), outer_h, za]
                q1 = [max(-w / 2, min(w / 2, p1[0] * 1.4)), outer_h, za]
                st.quad(p0, p1, q1, q0, n=n)
            # the arch's underside
            a = [r * math.cos(a0), h + r * math.sin(a0), 0.5]
            b = [r * math.cos(a1), h + r * math.sin(a1), 0.5]
            c = [b[0], b[1], -0.5]
            d = [a[0], a[1], -0.5]
            mid = (a0 + a1) / 2
            face.mesh("trim").quad(a, b, c, d, n=[-math.cos(mid), -math.sin(mid), 0])
            # the voussoirs: a raised ring of blocks round the arch
            am = (a0 + a1) / 2
            face.mesh("trim").box([(r + 0.45) * math.cos(am), h + (r + 0.45) * math.sin(am), 0.55],
                                  [0.85, 2 * (r + 0.45) * math.sin(math.pi / segs / 2) * 0.92, 0.2],
                                  rot=[0, 0, math.degrees(am) - 90])
    else:
        st.box([0, h + (outer_h - h) / 2, 0], [w, outer_h - h, 1.0])
        face.mesh("trim").box([0, h + 0.4, 0.55], [w + 0.6, 0.8, 0.2])
    for s in (-1, 1):
        face.mesh("trim").box([s * (w / 2 + 0.05), h / 2, 0], [0.1, h, 1.0])
    face.mesh("trim").box([0, outer_h + 0.2, 0.1], [outer_w * 2 + 0.4, 0.4, 1.3])
    for s in (-1, 1):
        face.mesh("stone").box([s * (outer_w + 2.5), 2.5, 2.0], [5.0, 5.0, 0.8], rot=[0, s * 25, 0])
    bore_mouth(m.node("bore").mesh("dark"), w / 2, h, r, -0.5)
    return m


def bore_mouth(mesh, half, h, r, z, segs=12):
    """The dark of a bore seen from outside: one face across the opening, just behind the portal's face,
    showing its front to the outside only. A closed box would stand as a black wall in front of a driver
    coming out of the tunnel; this face is seen from behind there, and not drawn."""
    out = [0, 0, 1]
    mesh.quad([-half, 0, z], [half, 0, z], [half, h, z], [-half, h, z], n=out)
    for k in range(segs if r > 0 else 0):
        a0, a1 = math.pi * k / segs, math.pi * (k + 1) / segs
        mesh.tri([0, h, z], [r * math.cos(a0), h + r * math.sin(a0), z], [r * math.cos(a1), h + r * math.sin(a1), z],
                 n=out)


MODELS += [("freight_box", lambda: freight("box")), ("freight_tank", lambda: freight("tank")),
           ("freight_open", lambda: freight("open")), ("truck", lambda: truck(False)),
           ("truck_launcher", lambda: truck(True)), ("loco_freight", freight_diesel), ("rocket_launcher", rocket_launcher),
           ("tunnel_portal", tunnel_portal), ("tunnel_portal_city", lambda: tunnel_portal("concrete"))]


# ----------------------------------------------------------------------------------------------
# People: three builds in two sets of clothes. Origin between the feet, facing +z. The legs hang from
# the hips ("LegL", "LegR", roots), the arms from the shoulders of "Body", which carries the head.
# Animations: Idle (breathing) and isWalking (a stride of WALK_SECONDS, limbs swinging WALK_SWING).
# ----------------------------------------------------------------------------------------------

WALK_SECONDS, WALK_SWING, IDLE_SECONDS = 0.7, 28.0, 2.0

PERSON_BUILDS = {
    # leg length, torso height, width, depth, arm length, head radius
    "average": (0.8, 0.68, 0.5, 0.28, 0.62, 0.19),
    "broad": (0.76, 0.66, 0.6, 0.36, 0.6, 0.2),
    "tall": (0.92, 0.74, 0.44, 0.26, 0.7, 0.18),
}

PERSON_LOOKS = [
    # build, shirt, trousers, skin, hair, shoes
    ("average", "#c0392b", "#2c3e50", "#f0c8a0", "#3b2a20", "#1f1f1f"),
    ("broad", "#2e86c1", "#5d4037", "#a8714f", "#1a1a1a", "#3a2a1a"),
    ("tall", "#f1c40f", "#34495e", "#d8a47f", "#6b4a2a", "#1f1f1f"),
    ("average", "#16a085", "#263238", "#7a4b2e", "#111111", "#4a3020"),
    ("broad", "#8e44ad", "#34495e", "#f0c8a0", "#9a7a50", "#1f1f1f"),
    ("tall", "#d35400", "#2c3e50", "#a8714f", "#2a1a12", "#2b2b2b"),
]


def person(build, shirt, trousers, skin, hair, shoes):
    m = Model()
    leg, torso, width, depth, arm, head = PERSON_BUILDS[build]
    m.material("shirt", shirt)
    m.material("trousers", trousers)
    m.material("skin", skin)
    m.material("hair", hair)
    m.material("shoes", shoes)
    legs = []
    for name, x in (("LegL", 0.13 * width / 0.5), ("LegR", -0.13 * width / 0.5)):
        n = m.node(name, pos=[x, leg + 0.02, 0])
        n.mesh("trousers").box([0, -leg / 2, 0], [0.19, leg, 0.19])
        n.mesh("shoes").box([0, -leg + 0.03, 0.05], [0.21, 0.1, 0.3])
        legs.append(n)
    body_y = leg + torso / 2
    body = m.node("Body", pos=[0, body_y, 0])
    body.mesh("shirt").box([0, 0, 0], [width, torso, depth])
    body.mesh("trousers").box([0, -torso / 2 + 0.06, 0], [width * 0.96, 0.14, depth * 1.02])  # the belt line
    body.mesh("skin").cylinder([0, torso / 2 + 0.05, 0], 0.07, 0.12, segments=8)  # the neck
    h = body.child("Head", pos=[0, torso / 2 + 0.1 + head, 0])
    blob(h.mesh("skin"), [0, 0, 0], head, rings=4, segments=8, squash=1.1)
    blob(h.mesh("hair"), [0, head * 0.35, -0.03], head * 1.02, rings=3, segments=8, squash=0.75, dome=True)
    h.mesh("hair").box([0, head * 0.2, 0.02], [0.05, 0.04, 0.04])  # keeps the hair's front on its nose side
    arms = []
    for name, x in (("ArmL", width / 2 + 0.07), ("ArmR", -width / 2 - 0.07)):
        a = body.child(name, pos=[x, torso / 2 - 0.06, 0])
        a.mesh("shirt").box([0, -arm * 0.45, 0], [0.14, arm * 0.9, 0.15])
        a.mesh("skin").box([0, -arm + 0.05, 0], [0.12, 0.14, 0.13])
        arms.append(a)

    def rest(n):
        return (n, "rotation", [0.0], [[0, 0, 0]])

    def swing(n, sign):
        t = WALK_SECONDS
        return (n, "rotation", [0, t / 2, t], [[sign * WALK_SWING, 0, 0], [-sign * WALK_SWING, 0, 0],
                                               [sign * WALK_SWING, 0, 0]])
    t = WALK_SECONDS
    bob = (body, "translation", [0, t / 4, t / 2, 3 * t / 4, t],
           [[0, body_y + (0.04 if k % 2 else 0.0), 0] for k in range(5)])
    breathe = (body, "scale", [0, IDLE_SECONDS / 2, IDLE_SECONDS], [[1, 1, 1], [1.02, 1.015, 1.02], [1, 1, 1]])
    m.animate("Idle", [rest(n) for n in legs + arms] + [(body, "translation", [0.0], [[0, body_y, 0]]), breathe])
    m.animate("isWalking", [swing(legs[0], 1), swing(legs[1], -1), swing(arms[0], -1), swing(arms[1], 1), bob,
                            (body, "scale", [0.0], [[1, 1, 1]])])
    return m


MODELS += [("person_%d" % i, (lambda look=look: person(*look))) for i, look in enumerate(PERSON_LOOKS)]


# ----------------------------------------------------------------------------------------------
# The gun on the first wagon's roof, its origin at the roof hatch: the ring it turns on, and the turret's
# visible part, "Lift", which rests folded small inside the roof and comes up to its full size above the
# hatch. The object carrying the model turns toward the target; Lift only rises and falls.
# ----------------------------------------------------------------------------------------------

GUN_LIFT_IN, GUN_LIFT_OUT, GUN_SCALE_IN = [0, -0.9, 0], [0, 0.95, 0], 0.35
GUN_OUT_SECONDS, GUN_IN_SECONDS = 1.4, 1.6


def gun():
    m = Model()
    m.material("olive", "#4f5a3a")
    m.material("shield", "#434d31")
    m.material("dark", "#222222")
    m.material("metal", "#6b6f75")
    m.material("mount", "#3b3f36")
    m.node("ring").mesh("mount").cylinder([0, 0.12, 0], 1.25, 0.24, segments=18)
    lift = m.node("Lift", pos=GUN_LIFT_IN, size=[GUN_SCALE_IN] * 3)
    lift.mesh("olive").box([0, 0, 0], [1.5, 0.9, 1.7])
    lift.mesh("olive").wedge([0, 0.55, 0.2], [1.3, 0.2, 1.2], rot=[0, 180, 0])
    lift.mesh("metal").cylinder([0, -0.55, 0], 0.55, 0.2, segments=14)  # the ring it turns on
    lift.mesh("shield").box([0, 0.15, -0.95], [1.7, 0.8, 0.15])
    lift.mesh("dark").box([0, 0.3, -1.03], [1.0, 0.12, 0.02])  # the sight slit
    for x in (-0.28, 0.28):
        lift.mesh("dark").cylinder([x, 0.15, -1.8], 0.13, 2.4, rot=[90, 0, 0], segments=10)
        lift.mesh("dark").cylinder([x, 0.15, -2.95], 0.17, 0.2, rot=[90, 0, 0], segments=10)  # muzzle brake
        lift.mesh("metal").cylinder([x, 0.15, -1.05], 0.2, 0.3, rot=[90, 0, 0], segments=10)  # the mantlet

    def move(seconds, p0, p1, s0, s1):
        steps = 8
        times = [seconds * i / steps for i in range(steps + 1)]
        ease = [(i / steps) ** 2 * (3 - 2 * i / steps) for i in range(steps + 1)]
        return [(lift, "translation", times, [[p0[k] + (p1[k] - p0[k]) * e for k in range(3)] for e in ease]),
                (lift, "scale", times, [[s0 + (s1 - s0) * e] * 3 for e in ease])]
    m.animate("GunAnimation", move(GUN_OUT_SECONDS, GUN_LIFT_IN, GUN_LIFT_OUT, GUN_SCALE_IN, 1.0))
    m.animate("GunHideAnimation", move(GUN_IN_SECONDS, GUN_LIFT_OUT, GUN_LIFT_IN, 1.0, GUN_SCALE_IN))
    return m


# ----------------------------------------------------------------------------------------------
# Enemy posts, the cave mouth
# ----------------------------------------------------------------------------------------------

def bunker():
    """A concrete gun emplacement facing +z: a base, walls with a firing slit, a roof with a turret and
    its barrel, sandbags in front and a flag behind. Origin on the ground."""
    m = Model()
    m.material("concrete", "#7d7b66")
    m.material("base", "#6b6a58")
    m.material("roof", "#5a5948")
    m.material("dark", "#151515")
    m.material("steel", "#4a4a3c")
    m.material("sand", "#b9a77a")
    m.material("sandDark", "#a08f66")
    m.material("flag", "#b7413e")
    n = m.node("bunker")
    n.mesh("base").box([0, 0.9, 0], [8.0, 1.8, 7.0])
    n.mesh("base").wedge([0, 1.5, 3.9], [8.0, 0.6, 0.8], rot=[0, 180, 0])
    c = n.mesh("concrete")
    c.box([0, 2.6, -0.3], [6.4, 1.8, 4.8])
    for x in (-2.6, 2.6):
        c.box([x, 2.6, 2.4], [1.2, 1.8, 0.6])
    c.box([0, 2.3, 2.4], [4.0, 1.2, 0.6])
    c.box([0, 3.35, 2.4], [4.0, 0.3, 0.6])
    n.mesh("dark").box([0, 3.05, 2.35], [4.0, 0.3, 0.5])  # the slit
    n.mesh("roof").box([0, 3.7, 0], [7.0, 0.5, 6.0])
    n.mesh("roof").box([0, 4.0, 0], [6.2, 0.1, 5.2])
    t = n.child("turret", pos=[0, 4.3, 0.4])
    t.mesh("steel").cylinder([0, 0, 0], 1.3, 0.9, segments=16)
    t.mesh("steel").cylinder([0, 0.5, 0], 1.0, 0.2, segments=16)
    t.mesh("dark").cylinder([0, 0.1, 2.2], 0.22, 3.6, rot=[90, 0, 0], segments=10)
    t.mesh("dark").cylinder([0, 0.1, 1.2], 0.4, 0.5, rot=[90, 0, 0], segments=10)
    for x0 in (-3.6, 3.6):
        for row in range(3):
            for k in range(4 - row):
                x = x0 - 1.2 + 0.3 * row + k * 0.7
                blob(n.mesh("sand" if (k + row) % 2 else "sandDark"), [x, 0.25 + row * 0.38, 3.9], 0.42,
                     rings=3, segments=6, squash=0.5)
    n.mesh("steel").cylinder([-3.4, 2.5, -2.6], 0.06, 5.0, segments=6)
    n.mesh("flag").box([-2.7, 4.6, -2.6], [1.3, 0.8, 0.05])
    return m


def cave_mouth():
    """A rough opening in a rock face for one track along z, as wide and high as the career's tunnels:
    boulders round the opening, a rock mass over it and a dark bore. Origin on the rails at the face."""
    import random
    rnd = random.Random(7)
    m = Model()
    m.material("rock", "#7a746a")
    m.material("rockDark", "#5f5a52")
    m.material("rockLight", "#948c80")
    m.material("dark", "#0c0c0c")
    n = m.node("face")
    half, spring = 5.2, 4.2
    # Boulders following the opening's edge, then a second ring further out.
    for ring, (r_add, size) in enumerate(((0.9, 1.5), (3.0, 2.4))):
        count = 13 + ring * 3
        for k in range(count):
            a = math.pi * k / (count - 1)
            x = (half + r_add) * math.cos(a)
            y = spring + (half + r_add) * 0.85 * math.sin(a)
            mat = ("rock", "rockDark", "rockLight")[rnd.randrange(3)]
            blob(n.mesh(mat), [x, y, rnd.uniform(-0.6, 0.4)], size * rnd.uniform(0.85, 1.2), rings=3,
                 segments=rnd.choice((5, 6, 7)), squash=rnd.uniform(0.7, 1.0))
        for s in (-1, 1):
            for k in range(3):
                y = spring * k / 3 + 0.6
                blob(n.mesh("rockDark"), [s * (half + r_add), y, rnd.uniform(-0.4, 0.4)], size * 0.95, rings=3,
                     segments=6, squash=0.9)
    # The mass of the hill above and beside it.
    blob(n.mesh("rock"), [0, spring + 4.0, -6.0], 13.0, rings=4, segments=10, squash=0.6, dome=True)
    for s in (-1, 1):
        blob(n.mesh("rockDark"), [s * 13.0, 0.0, -3.0], 7.5, rings=3, segments=8, squash=0.9, dome=True)
    bore_mouth(m.node("bore").mesh("dark"), half, spring, half, -0.5)
    return m


MODELS += [("gun", gun), ("bunker", bunker), ("cave_mouth", cave_mouth)]

# ----------------------------------------------------------------------------------------------
# The locomotive shed of the menus: a back wall of brick piers and tall windows, roof trusses on
# columns, and the turntables' track. Origin on the floor at the middle of the wall, the shed toward -z.
# ----------------------------------------------------------------------------------------------

def shed(bays=12, bay=17.0):
    m = Model()
    m.material("brick", "#7a4636")
    m.material("brickDark", "#5e3428")
    m.material("stone", "#a39e92")
    m.material("window", "#cfe0ea", emissive="#5a6a72")
    m.material("frame", "#2b2f33")
    m.material("steel", "#3b4650")
    m.material("floor", "#4a525a")
    wall = m.node("wall")
    width = bays * bay
    wall.mesh("brick").box([0, 11, 0.6], [width, 22, 1.2])
    wall.mesh("stone").box([0, 0.6, -0.1], [width, 1.2, 0.3])  # the plinth
    wall.mesh("stone").box([0, 22.3, 0.4], [width, 0.6, 1.6])  # the cornice
    for k in range(bays):
        x = -width / 2 + bay * (k + 0.5)
        # a tall arched window between two piers
        wall.mesh("window").box([x, 9.5, -0.02], [7.0, 11.0, 0.05])
        wall.mesh("window").cylinder([x, 15.0, -0.02], 3.5, 0.05, rot=[90, 0, 0], segments=16)
        for i in range(1, 4):
            wall.mesh("frame").box([x - 3.5 + 1.75 * i, 11.0, -0.06], [0.12, 14.5, 0.06])
        for y in (6.5, 10.5, 14.5):
            wall.mesh("frame").box([x, y, -0.06], [7.0, 0.12, 0.06])
        wall.mesh("stone").box([x, 3.8, -0.15], [7.6, 0.4, 0.4])  # the sill
        wall.mesh("brickDark").box([x - bay / 2, 11, -0.3], [1.6, 22, 0.8])  # pier
    wall.mesh("brickDark").box([width / 2, 11, -0.3], [1.6, 22, 0.8])
    # Roof trusses off the piers; their columns stand behind the menu's camera, out of the model.
    roof = m.node("roof")
    for k in range(bays + 1):
        x = -width / 2 + bay * k
        roof.mesh("steel").box([x, 21.5, -20], [0.4, 0.8, 40])  # the tie beam
        roof.mesh("steel").box([x, 20.6, -0.9], [0.5, 1.2, 0.6])  # its bracket on the pier
        for z in (-6, -12, -18, -24, -30, -36):
            roof.mesh("steel").box([x, 23.0, z], [0.2, 2.2, 0.2])
    return m


def turntable_track(length=12.4):
    """The rails across a turntable: two rails on sleepers, along z, resting on the deck."""
    m = Model()
    m.material("rail", "#8c8f94")
    m.material("sleeper", "#5a4634")
    n = m.node("track")
    for s in (-1, 1):
        n.mesh("rail").box([s * 0.75, 0.18, 0], [0.12, 0.16, length])
    k = int(length / 0.7)
    for i in range(k):
        n.mesh("sleeper").box([0, 0.06, -length / 2 + 0.35 + i * (length - 0.7) / (k - 1)], [2.4, 0.12, 0.3])
    return m


MODELS += [("shed", shed), ("turntable_track", turntable_track)]

if __name__ == "__main__":
    sys.exit(main())
