#!/usr/bin/python3
"""Generates the game's model set (glTF 2.0 binaries) from the descriptions in this file.

Run from anywhere:  /usr/bin/python3 tools/gen_models.py
Standard library only (tools/modelkit.py does the geometry and the writing). The output is committed
under assets/models/; the game and the tests only read it. tools/gen_pieces.py writes the builder's
track and road models (assets/models/pieces/) the same way.

Also writes the loader's test fixture, tests/engine/fixtures/render/Models/two_parts.glb.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import modelkit  # noqa: E402
from modelkit import Model  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "assets", "models")
FIXTURE = os.path.join(ROOT, "tests", "engine", "fixtures", "render", "Models", "two_parts.glb")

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
    print("%d models, %d bytes (and the fixture)" % (count, total))


MODELS = []


if __name__ == "__main__":
    sys.exit(main())
