#!/usr/bin/python3
"""Generates the scenes of the main menu, the rail-layout builder and the two layout players, and the
builder's UI templates and pictures.

Run from anywhere:  python3 tools/gen_scenes.py      (standard library only)
The output is committed; the game and the tests only read it.

What it writes:
  assets/scenes/MainMenu.json                              the builder's entry of the main menu (the career
                                                           menu around it comes from gen_menu.py)
  assets/scenes/createTrackScenePlayMode.json              the builder
  assets/scenes/CreateGameUsingCreatedTrackAndChoice.json  player with a choice of built-in layouts
  assets/scenes/CreateGameUsingCreatedTrack.json           player of the featured built-in layout
  assets/resources/BuilderUI/                              list items, the "tap" template and clips,
                                                           the base track, panel animations, pictures

Geometry:
  * The grid is 14 columns by 10 rows; cell index = row * 14 + column, row 0 along the north edge,
    column 0 along the west edge (as the track pieces and the built-in layouts have it).
  * 3D: base_i stands at the centre of its 40-unit cell, north is +z, the layout centred on the origin.
  * 2D: the grid cells ("base(i)") are 128-pixel pictures (1.28 units) in the XY plane of the object
    "baseStationController", far above the 3D layout (y = GRID_Y) where no follow camera reaches; an
    orthographic camera looks at them along +z. Picture top = north, so the grid reads like a map.
"""

import json
import math
import os
import shutil
import struct
import zlib

import atomicfile  # noqa: E402  (files written whole or not at all)

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SCENES = os.path.join(ROOT, "assets", "scenes")
RES = os.path.join(ROOT, "assets", "resources")
UI_DIR = os.path.join(RES, "BuilderUI")
PARTS_DIR = os.path.join(RES, "RoadAndTrainPrefabs")
PICTURES_DIR = os.path.join(RES, "RailAndRoadImages")

COLS, ROWS = 14, 10
CELL_3D = 40.0
CELL_PICTURE = 1.28             # a 128-pixel picture at 100 pixels per unit
CELL_SPACING = 1.30             # a thin seam between cells keeps the grid readable
GRID_Y = 4000.0                 # the 2D grid hangs here, out of every follow camera's reach
REF_W, REF_H = 1920, 1080

PALETTE_W = 688                 # the builder's palette, along the right edge
BUILDER_MIN = (1600, 900)       # the fewest canvas units the builder's layout holds at
GRID_MARGIN = 0.4               # world units of ground around the grid in its view

# Colours of the builder's interface.
COL = {
    "bg": "#161d25", "bar": "#1f2933", "panel": "#25313e", "panelDark": "#1b242e", "button": "#36506a",
    "buttonText": "#f1f4f7", "go": "#2e9d57", "danger": "#b7413e", "text": "#e8edf2", "muted": "#9aa8b6",
    "message": "#ffd54a", "field": "#0f151b", "item": "#2b3947", "accent": "#4aa3df", "backdrop": "#000000a8",
}

SOUND_MANAGER_FALLBACK = {
    "name": "SoundManager",
    "components": [{"type": "SoundManager_Script", "fields": {
        "mmSound": {"asset": "Sounds/menuMusic"}, "gpSound": {"asset": "Sounds/gameplayMusic"},
        "buttonClick": {"asset": "Sounds/click"}, "levelFail": {"asset": "Sounds/levelFailed"},
        "levelComplete": {"asset": "Sounds/levelComplete"}, "trainDoors": {"asset": "Sounds/doors"},
        "explosion": {"asset": "Sounds/explosion"}, "trainBrake": {"asset": "Sounds/brake"}}}],
    "children": [
        {"name": "Music", "components": [{"type": "AudioSource", "fields": {"loop": True, "playOnAwake": False}}]},
        {"name": "Unused"},
        {"name": "Effects", "components": [{"type": "AudioSource", "fields": {"playOnAwake": False}}]},
        {"name": "Jingle", "components": [{"type": "AudioSource", "fields": {"playOnAwake": False}}]},
    ],
}


# ----------------------------------------------------------------------------------------------
# PNG pictures, drawn with coverage sampling so edges are smooth
# ----------------------------------------------------------------------------------------------

def write_png(path, w, h, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..255; rows from the top."""
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    atomicfile.write_bytes(path, png)


def hex_rgba(h):
    h = h.lstrip("#")
    v = [int(h[i:i + 2], 16) for i in range(0, len(h), 2)]
    return v + [255] if len(v) == 3 else v


def draw(path, size, layers, samples=4):
    """layers: list of (inside(x, y) -> bool over 0..1 coordinates, colour); later layers on top."""
    cols = [hex_rgba(c) for _, c in layers]

    def pixel(px, py):
        acc = [0.0, 0.0, 0.0, 0.0]
        for sy in range(samples):
            for sx in range(samples):
                u = (px + (sx + 0.5) / samples) / size
                v = (py + (sy + 0.5) / samples) / size
                c = None
                for (inside, _), col in zip(layers, cols):
                    if inside(u, v):
                        c = col
                if c is None:
                    continue
                a = c[3] / 255.0
                for i in range(3):
                    acc[i] += c[i] * a
                acc[3] += a
        n = samples * samples
        if acc[3] <= 0:
            return (0, 0, 0, 0)
        return (int(acc[0] / acc[3]), int(acc[1] / acc[3]), int(acc[2] / acc[3]), int(255 * acc[3] / n))

    write_png(path, size, size, pixel)


def rect(x0, y0, x1, y1):
    return lambda u, v: x0 <= u <= x1 and y0 <= v <= y1


def circle(cx, cy, r):
    return lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda u, v: r0 * r0 <= (u - cx) ** 2 + (v - cy) ** 2 <= r1 * r1


def diamond(cx, cy, r):
    return lambda u, v: abs(u - cx) + abs(v - cy) <= r


def polygon(points):
    def inside(u, v):
        n, c = len(points), False
        j = n - 1
        for i in range(n):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > v) != (yj > v) and u < (xj - xi) * (v - yi) / (yj - yi) + xi:
                c = not c
            j = i
        return c
    return inside


def grow(points, d):
    """A polygon pushed out by d from its centre, for outlines."""
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    out = []
    for x, y in points:
        l = math.hypot(x - cx, y - cy) or 1
        out.append((x + (x - cx) / l * d, y + (y - cy) / l * d))
    return out


def make_pictures():
    pics = os.path.join(UI_DIR, "Pictures")
    os.makedirs(pics, exist_ok=True)
    # The empty cell: dark ground with a light frame, so the grid reads at a glance.
    draw(os.path.join(UI_DIR, "basePlaneBordered.png"), 128, [
        (rect(0, 0, 1, 1), "#8c9aa6"),
        (rect(0.035, 0.035, 0.965, 0.965), "#2f3b46"),
        (rect(0.47, 0.44, 0.53, 0.56), "#3b4854"),
        (rect(0.44, 0.47, 0.56, 0.53), "#3b4854"),
    ], samples=2)
    # Train indicators: tinted red for the train being driven, yellow for the others; the shapes
    # differ too (a solid diamond and a ring) so they read apart without colour.
    draw(os.path.join(UI_DIR, "trainIndicatorFollowed.png"), 128, [
        (diamond(0.5, 0.5, 0.40), "#202020"),
        (diamond(0.5, 0.5, 0.33), "#ffffff"),
        (diamond(0.5, 0.5, 0.12), "#202020"),
    ])
    draw(os.path.join(UI_DIR, "trainIndicatorOther.png"), 128, [
        (ring(0.5, 0.5, 0.20, 0.40), "#202020"),
        (ring(0.5, 0.5, 0.25, 0.35), "#ffffff"),
    ])
    # The switch arrow points up; the panel turns it to the direction the points are set.
    arrow = [(0.5, 0.08), (0.86, 0.46), (0.63, 0.46), (0.63, 0.9), (0.37, 0.9), (0.37, 0.46), (0.14, 0.46)]
    draw(os.path.join(UI_DIR, "switchArrow.png"), 128, [
        (polygon(grow(arrow, 0.05)), "#101010"),
        (polygon(arrow), "#35e0ff"),
    ])
    # Frame of a palette item: tinted green when selected (the frame and its light border turn green).
    draw(os.path.join(pics, "paletteFrame.png"), 128, [
        (rect(0, 0, 1, 1), "#dfe5ea"),
        (rect(0.05, 0.05, 0.95, 0.95), "#5c6977"),
    ], samples=2)


# ----------------------------------------------------------------------------------------------
# Scene objects
# ----------------------------------------------------------------------------------------------

def r(v, n=4):
    return [round(float(x), n) + 0.0 for x in v]


def obj(name, comps=None, children=None, pos=None, rot=None, scale=None, tag=None, active=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = r(pos)
    if rot is not None:
        o["rotation"] = r(rot)
    if scale is not None:
        o["scale"] = r(scale)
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


def ref(path):
    return {"ref": path}


def asset(path):
    return {"asset": path}


# Shapes for generated scenes: primitives with a colour or a material, and objects showing a model.

def r3(v):
    return [round(float(x), 4) + 0.0 for x in v]


def mesh(kind, color=None, material=None):
    if material:
        return comp("MeshRenderer", mesh=kind, material=asset(material))
    return comp("MeshRenderer", mesh=kind, color=color)


def box(name, pos, size, color, rot=None, active=None):
    return obj(name, [mesh("box", color)], pos=pos, scale=size, rot=rot, active=active)


def cyl(name, pos, radius, length, color, rot=None):
    return obj(name, [mesh("cylinder", color)], pos=pos, scale=[radius * 2, length, radius * 2], rot=rot)


def sphere(name, pos, radius, color):
    return obj(name, [mesh("sphere", color)], pos=pos, scale=[radius * 2] * 3)


def modelled(name, model, children=None, **kw):
    """An object showing a model from assets/models (its nodes become its first children)."""
    o = obj(name, children=children, **kw)
    o["model"] = "Models/" + model
    return o


def binding(target, operation, argument=None, pass_self=False, pass_value=False):
    b = {"target": ref(target), "operation": operation}
    if argument is not None:
        b["argument"] = argument
    if pass_self:
        b["passSelf"] = True
    if pass_value:
        b["passValue"] = True
    return b


# --- UI placement. The UI's y grows downwards; (0, 0) anchors are the parent's top-left corner.

def rt_box(x, y, w, h, anchor=(0, 0), pivot=None):
    """A fixed-size element placed from an anchor point of its parent: x, y are the offsets of its
    pivot from that point (pivot defaults to the same corner as the anchor)."""
    pivot = pivot if pivot is not None else anchor
    return comp("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor), pivot=list(pivot),
                sizeDelta=[w, h], anchoredPosition=[x, y])


def rt_stretch(left=0, top=0, right=0, bottom=0):
    """Fills the parent, less the margins."""
    return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], pivot=[0.5, 0.5],
                sizeDelta=[-(left + right), -(top + bottom)], anchoredPosition=[(left - right) / 2, (top - bottom) / 2])


def rt_top(h, y=0, left=0, right=0):
    """Full width, pinned to the top edge."""
    return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0],
                sizeDelta=[-(left + right), h], anchoredPosition=[(left - right) / 2, y])


def rt_edges(left=None, top=None, right=None, bottom=None, w=0, h=0, centred=False):
    """Pinned to the parent's edges that are given (offsets in from them); an axis with both edges given
    stretches between them, one with a single edge keeps the size w or h at that edge. "centred" puts
    the pivot in the middle (sliding panels: their Body then sits at local (0, 0) when open)."""
    def axis(lo, hi, size):
        if lo is not None and hi is not None:
            return 0, 1, 0.5, -(lo + hi), (lo - hi) / 2
        if hi is not None:
            return (1, 1, 0.5, size, -hi - size / 2) if centred else (1, 1, 1, size, -hi)
        return (0, 0, 0.5, size, (lo or 0) + size / 2) if centred else (0, 0, 0, size, lo or 0)
    ax0, ax1, px, sx, x = axis(left, right, w)
    ay0, ay1, py, sy, y = axis(top, bottom, h)
    return comp("RectTransform", anchorMin=[ax0, ay0], anchorMax=[ax1, ay1], pivot=[px, py],
                sizeDelta=[sx, sy], anchoredPosition=[x, y])


def image(color, sprite=None, raycast=True, **extra):
    f = {"color": color, "raycastTarget": raycast}
    if sprite:
        f["sprite"] = asset(sprite)
    f.update(extra)
    return comp("Image", **f)


def text(t, size=28, color=None, align="MiddleCenter", style="Normal", raycast=False):
    return comp("Text", text=t, fontSize=size, color=color or COL["text"], alignment=align, fontStyle=style,
                raycastTarget=raycast)


def label(name, t, rect_comp, size=28, color=None, align="MiddleCenter", style="Normal"):
    return obj(name, [rect_comp, text(t, size, color, align, style)])


def relay(function, target=None, autofind=False, include_children=False):
    f = {"functionToCall": function}
    if target:
        f["toSendGameObject"] = ref(target)
    if autofind:
        f["wantAutoFind"] = True
        f["toSendGameObjectTag"] = "GameController"
    if include_children:
        f["includeChildren"] = True
    return comp("RkUIButtonMessageForUUI", **f)


def button(name, caption, rect_comp, function="gotButtonClick", target="GameController", color=None,
           size=28, autofind=False, extra=None, interactable=True, active=None):
    """A push button whose click goes through the builder's button relay (with its tap sound)."""
    comps = [rect_comp, image(color or COL["button"]),
             comp("Button", interactable=interactable)]
    if function:
        comps.append(relay(function, None if autofind else target, autofind))
    if extra:
        comps.extend(extra)
    return obj(name, comps, [label("Label", caption, rt_stretch(8, 4, 8, 4), size, COL["buttonText"])], active=active)


def slider(name, rect_comp, lo, hi, value, controller="GameController"):
    """A slider that moves the grid camera and, while the pointer is on it, keeps grid clicks off."""
    path = name  # filled in by the caller through the handle reference
    return obj(name, [
        rect_comp, image("#0f151b"),
        comp("Slider", minValue=lo, maxValue=hi, value=value, handleRect=ref("@HANDLE@"), fillRect=ref("@FILL@"),
             onValueChanged=[binding(controller, "SliderCameraZoom", pass_self=True)]),
        comp("EventTrigger",
             pointerEnter=[binding(controller, "OnSliderCameraZoomSliderPointerEnter")],
             pointerExit=[binding(controller, "OnSliderCameraZoomSliderPointerExit")]),
    ], [
        obj("Fill", [comp("RectTransform", anchorMin=[0, 0], anchorMax=[0.5, 1], pivot=[0, 0.5],
                          sizeDelta=[0, -16], anchoredPosition=[0, 0]), image(COL["accent"], raycast=False)]),
        obj("HandleArea", [rt_stretch(14, 0, 14, 0)], [
            obj("Handle", [comp("RectTransform", anchorMin=[0.5, 0], anchorMax=[0.5, 1], pivot=[0.5, 0.5],
                                sizeDelta=[28, 8], anchoredPosition=[0, 0]), image("#f1f4f7")]),
        ]),
    ])


def fix_slider_refs(s, path):
    for c in s["components"]:
        if c["type"] == "Slider":
            c["fields"]["handleRect"] = ref(path + "/HandleArea/Handle")
            c["fields"]["fillRect"] = ref(path + "/Fill")
    return s


def canvas(name, children, sorting=0, comps=None, active=None, minimum=None):
    """A root canvas; "minimum" is the fewest units across and down its layout needs, so a larger
    interface scale stops growing there."""
    fields = {"sortingOrder": sorting}
    if minimum:
        fields["minimumSize"] = list(minimum)
    return obj(name, [comp("Canvas", **fields), comp("RectTransform")] + (comps or []), children, active=active)


def sliding_panel(name, rect_comp, body_children, controller, open_at_start=False, others=None, extra=None,
                  body_color=None):
    """A panel that slides in and out by its animation states; its "Body" child moves."""
    comps = [rect_comp,
             comp("Animator", controller=asset("BuilderUI/Anim/" + controller)),
             comp("RkUIDragAndHide", useAnimations=True, openAtStart=open_at_start,
                  tapClip=asset("Sounds/tap"), dragClip=asset("Sounds/drag"),
                  othersPanelToHide=[ref(o) for o in (others or [])])]
    comps += extra or []
    # The Body starts where the closed state holds it, so a panel never shows for the frame before its
    # animator has run.
    dx, dy = SLIDES[controller]
    body_rect = rt_stretch()
    body_rect["fields"]["anchoredPosition"] = [dx, dy]
    body = obj("Body", [body_rect, image(body_color or COL["panel"])], body_children)
    return obj(name, comps, [body])


# How far each kind of sliding panel's Body moves out of view when closed (canvas units, y down).
SLIDES = {"panelSlideLeft": (-620, 0), "panelSlideRight": (820, 0), "panelSlideUp": (0, -720)}


def slide_controller(fname, offset, seconds=0.25):
    """States of a sliding panel: closed (default, Body pushed out by offset), chatView (slides in),
    chatViewClose (slides out). The state names are those RkUIDragAndHide plays by default."""
    closed = [offset[0], offset[1], 0]
    opened = [0, 0, 0]

    def state(name, a, b, length):
        return {"name": name, "length": length,
                "tracks": [{"path": "Body", "property": "localPosition", "keys": [[0, a], [length, b]]}]}

    doc = {"parameters": [], "defaultState": "closed",
           "states": [state("closed", closed, closed, 0.01), state("chatView", closed, opened, seconds),
                      state("chatViewClose", opened, closed, seconds)],
           "transitions": []}
    os.makedirs(os.path.join(UI_DIR, "Anim"), exist_ok=True)
    atomicfile.write_json(os.path.join(UI_DIR, "Anim", fname + ".anim.json"), doc, newline=False)


def rt_box_c(x, y, w, h, anchor=(0, 0)):
    """Like rt_box with the pivot in the middle: x, y are still the top-left corner's offsets from the
    anchor (for an anchor on the right or bottom, negative offsets). Sliding panels use it, so that their
    Body sits at local (0, 0) when open."""
    return comp("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor), pivot=[0.5, 0.5],
                sizeDelta=[w, h], anchoredPosition=[x + w / 2, y + h / 2])


# ----------------------------------------------------------------------------------------------
# Grid, base track and 3D surroundings
# ----------------------------------------------------------------------------------------------

def cell_xy(i):
    col, row = i % COLS, i // COLS
    return (col - (COLS - 1) / 2) * CELL_SPACING, ((ROWS - 1) / 2 - row) * CELL_SPACING


def grid_cell(i):
    x, y = cell_xy(i)
    return obj("base(%d)" % i, [
        comp("SpriteRenderer", sprite=asset("BuilderUI/basePlaneBordered")),
        comp("RkOnCreateBaseController"),
        comp("OnMouseEventController", receiverMessageTag="GameController", functionToCall="gotClickOnTrackPartContainer"),
        comp("BoxCollider2D", size=[CELL_PICTURE, CELL_PICTURE]),
    ], [
        obj("New Sprite", [comp("SpriteRenderer", enabled=False, sprite=asset("BuilderUI/trainIndicatorOther"),
                                sortingOrder=2)], pos=[0, 0, -0.01], scale=[0.7, 0.7, 1]),
        obj("New Sprite (1)", [comp("SpriteRenderer", enabled=False, sprite=asset("BuilderUI/switchArrow"),
                                    sortingOrder=3)], pos=[0, 0, -0.02], scale=[0.55, 0.55, 1]),
    ], pos=[x, y, 0], tag="trackBaseContainer")


def grid_root(count, active=None):
    return obj("baseStationController", children=[grid_cell(i) for i in range(count)], pos=[0, GRID_Y, 0], active=active)


def grid_view(rows=ROWS):
    """Orthographic size, position and viewport aspect of a camera that shows the grid's first `rows`
    rows (all of them by default) in a viewport of that aspect (the viewport follows a UI area, so the
    grid fills it at any screen shape)."""
    w = COLS * CELL_SPACING + 2 * GRID_MARGIN
    # Rows left out are taken off the bottom, with no ground below the last row shown, where the next
    # row would peek in.
    h = rows * CELL_SPACING + GRID_MARGIN + (GRID_MARGIN if rows == ROWS else 0)
    top = GRID_Y + ROWS / 2 * CELL_SPACING + GRID_MARGIN
    return h / 2, (0.0, top - h / 2), w / h


# The grass of the pieces' own ground (whose top is at 0). The empty cells and the country round the
# board are the same grass just under it, edge to edge, so the board reads as one meadow with the line
# laid on it rather than a field of tiles; where they lie under a piece, the same colour hides which one
# the depth test picks.
MEADOW = "#6f9a4c"


def make_base_track():
    """The 3D base track: base_0 ... base_139 at the centres of their cells, each with a ground tile."""
    children = []
    for i in range(COLS * ROWS):
        col, row = i % COLS, i // COLS
        x = (col - (COLS - 1) / 2) * CELL_3D
        z = ((ROWS - 1) / 2 - row) * CELL_3D
        children.append(obj("base_%d" % i, children=[
            obj("tile", [comp("MeshRenderer", mesh="plane", color=MEADOW)], pos=[0, -0.01, 0],
                scale=[CELL_3D / 10, 1, CELL_3D / 10])], pos=[x, 0, z]))
    doc = obj("CompleteRealBaseTrack", children=children)
    atomicfile.write_json(os.path.join(UI_DIR, "CompleteRealBaseTrack.json"), doc, newline=False)


def countryside():
    """Copses, farmsteads and low hills round the board, placed the same way on every run: never on a
    cell, so no piece a player lays runs through a tree."""
    state = [2024]

    def rnd():
        state[0] = (state[0] * 1103515245 + 12345) % (1 << 31)
        return state[0] / float(1 << 31)

    half_x, half_z = COLS * CELL_3D / 2 + 24, ROWS * CELL_3D / 2 + 24   # the board and a verge
    out = []

    def clear_of_board(x, z, r):
        return abs(x) > half_x + r or abs(z) > half_z + r

    # Copses in a band round the board, thinning out towards the hills.
    k = 0
    for c in range(16):
        a = 2 * math.pi * (c + rnd() * 0.7) / 16
        d = 1.15 + rnd() * 0.55
        cx, cz = math.cos(a) * half_x * d, math.sin(a) * half_z * d * 1.1
        for _ in range(4 + int(rnd() * 5)):
            x, z = cx + (rnd() - 0.5) * 60, cz + (rnd() - 0.5) * 60
            if not clear_of_board(x, z, 6):
                continue
            kind = "pine" if rnd() < 0.35 else "broad"
            sc = 1.4 + rnd() * 1.0
            out.append(modelled("tree%d" % k, "tree_meadow_" + kind, pos=[x, 0, z], scale=[sc] * 3,
                                rot=[0, int(rnd() * 360), 0]))
            k += 1
    # A few farmsteads between the copses, turned to the board.
    for h in range(6):
        a = 2 * math.pi * (h + 0.5 + rnd() * 0.4) / 6
        x, z = math.cos(a) * (half_x + 70), math.sin(a) * (half_z + 70)
        yaw = int(round(-math.degrees(a) / 90.0)) * 90 % 360
        out.append(modelled("house%d" % h, "house_farm" if h % 2 else "house_cottage", pos=[x, 0, z],
                            scale=[1.6] * 3, rot=[0, yaw, 0]))
    # Low hills far out, so the horizon is not a flat line.
    for i in range(12):
        a = 2 * math.pi * (i + rnd() * 0.6) / 12
        sc = 5.0 + rnd() * 4.0
        out.append(modelled("hill%d" % i, "hill_green", pos=[math.cos(a) * (half_x + 420), -2.0,
                                                            math.sin(a) * (half_z + 380)],
                            scale=[sc, sc * (0.45 + rnd() * 0.4), sc], rot=[0, int(rnd() * 360), 0]))
    return obj("Countryside", children=out)


def world_objects():
    """Ground, the countryside round the board, sun and the sound listener around the 3D layout."""
    return [
        obj("Ground", [comp("MeshRenderer", mesh="plane", color=MEADOW)], pos=[0, -0.02, 0], scale=[300, 1, 300]),
        countryside(),
        obj("Sun", [comp("Light", type="Directional", intensity=1.1, color="#fff4e0")], rot=[50, -30, 0]),
        obj("AudioListener", [comp("AudioListener")]),
    ]


ENVIRONMENT = {"sky": {"top": "#4a7fc0", "bottom": "#dfe8f2"}, "ambient": "#6a6a70"}


# ----------------------------------------------------------------------------------------------
# Palette
# ----------------------------------------------------------------------------------------------

PART_ORDER = ["railStraight", "railCurve", "railSwich", "railCrossing", "railLevelCrossing", "railStation",
              "railEnd", "rail_train", "roadStraight", "roadCurve", "roadCrossroads", "road_car"]
DIRS = {"H": "E-W", "V": "N-S", "N": "N", "S": "S", "E": "E", "W": "W",
        "NE": "N-E", "NW": "N-W", "SE": "S-E", "SW": "S-W"}


def part_names():
    """Every part that has both a block template and a picture, grouped by kind."""
    names = []
    for f in sorted(os.listdir(PARTS_DIR)):
        if f.endswith(".json"):
            n = f[:-5]
            if os.path.exists(os.path.join(PICTURES_DIR, n + ".png")):
                names.append(n)

    def key(n):
        for i, p in enumerate(PART_ORDER):
            if n.startswith(p):
                return (i, n)
        return (len(PART_ORDER), n)
    return sorted(names, key=key)


def part_caption(n):
    if n.startswith("rail_train@"):
        _, wagons, heading = n.split("@")
        return "Train +%s %s" % (wagons, heading)
    if n.startswith("road_car"):
        return "Car " + DIRS.get(n[len("road_car"):], "")
    if n.startswith("railSwich_"):
        return "Switch " + n.split("_")[1]
    table = [("railStraight", "Rail"), ("railCurve", "Curve"), ("railLevelCrossing", "Level X"),
             ("railCrossing", "Crossing"), ("railStation", "Station"), ("railEnd", "Buffer"),
             ("roadStraight", "Road"), ("roadCurve", "Bend"), ("roadCrossroads", "Crossroads")]
    for prefix, word in table:
        if n.startswith(prefix):
            rest = n[len(prefix):]
            return (word + " " + DIRS.get(rest, rest)).strip()
    return n


PALETTE_COLS = 5
ITEM_W, ITEM_H, ITEM_GAP = 120, 150, 10


def palette_items(controller="GameController"):
    items = []
    for k, n in enumerate(part_names()):
        col, row = k % PALETTE_COLS, k // PALETTE_COLS
        x = 12 + col * (ITEM_W + ITEM_GAP)
        y = 10 + row * (ITEM_H + ITEM_GAP)
        items.append(obj("TrackPart_" + n, [
            rt_box(x, y, ITEM_W, ITEM_H),
            image("#ffffff", "BuilderUI/Pictures/paletteFrame"),
            comp("Button", transition="ColorTint"),
            relay("gotClickOnTrackPartSelection", controller),
        ], [
            # The picture is what the player drags onto a cell; it is held by its middle while dragged.
            # A press that does not move on is a click, which bubbles to the item and selects it.
            obj("propImage", [rt_box_c(10, 10, ITEM_W - 20, ITEM_W - 20),
                              image("#ffffff", "RailAndRoadImages/" + n),
                              comp("CanvasGroup"), comp("RkDragHandler")]),
            label("Caption", part_caption(n), rt_box(2, ITEM_W - 6, ITEM_W - 4, ITEM_H - ITEM_W + 4), 15, COL["text"]),
        ], tag="trackPartImageContainer"))
    rows = (len(items) + PALETTE_COLS - 1) // PALETTE_COLS
    return items, 10 + rows * (ITEM_H + ITEM_GAP)


# ----------------------------------------------------------------------------------------------
# Builder UI templates
# ----------------------------------------------------------------------------------------------

def make_templates():
    item = obj("CreatedAssetDataItemCreateRunTime", [rt_box(0, 0, 500, 132), image(COL["item"])], [
        obj("ImageTrackType", [rt_box(10, 10, 160, 112), comp("RawImage", enabled=False, color="#ffffff")]),
        # One line: a long name shrinks rather than wrapping under itself.
        label("TextAssetName", "", rt_box(184, 14, 306, 40), 24, COL["text"], "MiddleLeft", "Bold"),
        button("ButtonLoadAsset", "Load", rt_box(184, 70, 148, 52), "gotLoadAssetButtonClick", color=COL["go"],
               autofind=True),
        button("ButtonDeleteAsset", "Delete", rt_box(342, 70, 148, 52), "gotDeleteAssetButtonClick",
               color=COL["danger"], autofind=True),
    ])
    nodata = obj("CreatedAssetsItemNodata", [rt_box(0, 0, 500, 132), image(COL["item"])], [
        obj("ImageTrackType", [rt_box(10, 10, 112, 112), image("#3a4755", "BuilderUI/basePlaneBordered")]),
        label("TextNoData", "No saved tracks yet.\nLay one out and press Save.", rt_box(136, 8, 356, 116), 22,
              COL["muted"], "MiddleLeft"),
    ])
    play_item = obj("ToPlayTrackDataItem", [rt_box(0, 0, 760, 150), image(COL["item"])], [
        obj("ImageTrackType", [rt_box(10, 10, 184, 130), comp("RawImage", color="#ffffff")]),
        label("TextAssetName", "", rt_box(210, 10, 330, 130), 30, COL["text"], "MiddleLeft", "Bold"),
        button("ButtonPlayTrack", "Play", rt_box(556, 40, 190, 70), "gotLoadAssetButtonClick", color=COL["go"],
               size=32, autofind=True),
    ])
    tap = obj("tap", [comp("AudioSource", clip=asset("Sounds/tap"), playOnAwake=True, volume=0.8),
                      comp("RkTapSound")])
    for doc in (item, nodata, play_item, tap):
        atomicfile.write_json(os.path.join(UI_DIR, doc["name"] + ".json"), doc, newline=False)
    # The clips that panels fall back to by their bare names.
    for clip in ("tap", "drag"):
        shutil.copyfile(os.path.join(RES, "Sounds", clip + ".ogg"), os.path.join(UI_DIR, clip + ".ogg"))


# ----------------------------------------------------------------------------------------------
# The builder scene
# ----------------------------------------------------------------------------------------------

def list_view(name, content_name, rect_comp):
    """A scroll view whose content stacks the items added at run time."""
    return obj(name, [rect_comp, image(COL["panelDark"]),
                      comp("ScrollRect", content=ref("@CONTENT@"), viewport=ref("@VIEWPORT@"), horizontal=False)], [
        obj("Viewport", [rt_stretch(4, 4, 4, 4), image("#ffffff", raycast=True), comp("Mask", showMaskGraphic=False)], [
            obj(content_name, [rt_top(40), comp("RkVerticalListLayout", spacing=10, padding=8)]),
        ]),
    ])


def fix_list_refs(view, path, content_name):
    for c in view["components"]:
        if c["type"] == "ScrollRect":
            c["fields"]["content"] = ref(path + "/Viewport/" + content_name)
            c["fields"]["viewport"] = ref(path + "/Viewport")
    return view


def pedal_panel(path_prefix, right=20, bottom=110):
    return obj("PanelCarPedals", [rt_edges(right=right, bottom=bottom, w=410, h=230)], [
        label("TextDriveHint", "Arrow keys drive the car", rt_box(0, 0, 410, 40), 22, COL["text"]),
        obj("ButtonCarBrake", [rt_box(0, 50, 190, 170), image(COL["danger"]), comp("Button"),
                               comp("RkCarPedal", pedal=1)],
            [label("Label", "Brake", rt_stretch(), 32, COL["buttonText"], style="Bold")]),
        obj("ButtonCarGas", [rt_box(220, 50, 190, 170), image(COL["go"]), comp("Button"),
                             comp("RkCarPedal", pedal=0)],
            [label("Label", "Gas", rt_stretch(), 32, COL["buttonText"], style="Bold")]),
    ], active=False)


# The ad banner's foot of the screen: 640 units wide in the middle of a canvas at least 1920 wide, so
# what stays left of 630 or keeps to the right edge within 620 is never under it.
BANNER_CLEAR_LEFT = 630
BANNER_CLEAR_RIGHT = 620


def running_bar(prefix_buttons=None, right=None, reverse_active=True, legend_at_right=False):
    """Camera, station panel, speed and reverse controls along the bottom edge, clear of the ad banner's
    middle, with the legend of the station panel: beside them up to `right` units from the right edge, or
    with `legend_at_right` at the right edge, on the far side of the banner."""
    b = 13
    kids = prefix_buttons or []
    reverse = button("ButtonReverse", "Reverse (R)", rt_edges(left=436, bottom=b, w=170, h=64))
    if not reverse_active:
        reverse["active"] = False
    legend = "Station panel: \u25c6 red = your train, \u25cb yellow = other trains, arrows show the points"
    if legend_at_right:
        legend_rect = rt_edges(right=24, bottom=b, w=BANNER_CLEAR_RIGHT - 40, h=64)
    else:
        legend_rect = rt_edges(left=620, right=right, bottom=b, w=520, h=64)
    kids += [
        button("ButtonChangeCamera", "Camera", rt_edges(left=16, bottom=b, w=150, h=64)),
        button("TrainSpeedDown", "Slower", rt_edges(left=176, bottom=b, w=120, h=64), "gotClickOnTrainSpeed"),
        button("TrainSpeedUp", "Faster", rt_edges(left=306, bottom=b, w=120, h=64), "gotClickOnTrainSpeed"),
        # A train standing at a buffer stop or in a siding turns round and runs back.
        reverse,
        label("TextLegend", legend, legend_rect, 18, COL["muted"], "MiddleLeft"),
    ]
    return kids


def builder_scene():
    cam_size, (cam_x, cam_y), grid_aspect = grid_view()
    items, content_h = palette_items()
    default_item = "GameController/CanvasBuilder/PanelTrackPartChoice/PaletteScroll/PaletteViewport/" \
                   "PanelToDragSpritesList/TrackPart_railStraightH"

    # The top bar: editing on the left, saving, panels and building on the right, the name field
    # taking what is between; it holds at the builder's narrowest canvas (BUILDER_MIN_W).
    top = [
        obj("TopBar", [rt_top(96), image(COL["bar"])]),
        button("ButtonMainMenu", "\u25c0 Menu", rt_box(16, 16, 110, 64)),
        button("ButtonReload", "Reload", rt_box(134, 16, 110, 64)),
        button("ButtonCleanTrack", "Clear", rt_box(252, 16, 100, 64), color=COL["danger"]),
        button("ButtonUndo", "Undo", rt_box(360, 16, 96, 64)),
        button("ButtonRedo", "Redo", rt_box(464, 16, 96, 64)),
        obj("InputFieldTrackName", [rt_edges(left=576, right=764, top=16, h=64), image(COL["field"]),
                                    comp("InputField", textComponent=ref("@TEXT@"), placeholder=ref("@PLACEHOLDER@"),
                                         characterLimit=24)], [
            # 24 letters fit on the one line at this size.
            label("Placeholder", "Track name (up to 24 letters)", rt_stretch(14, 0, 76, 0), 21, COL["muted"],
                  "MiddleLeft", "Italic"),
            label("Text", "", rt_stretch(14, 0, 76, 0), 21, COL["text"], "MiddleLeft"),
            # How many of the 24 letters are used; it turns to the message colour at the limit.
            label("TextNameCount", "0/24", rt_edges(right=10, top=0, bottom=0, w=62), 18, COL["muted"],
                  "MiddleRight"),
        ]),
        button("ButtonSaveRailTrack", "Save", rt_edges(right=656, top=16, w=100, h=64)),
        button("ButtonSavedTracks", "My tracks", rt_edges(right=498, top=16, w=150, h=64), "gotButtonController",
               target="GameController/CanvasBuilder/PanelCreatedTracks"),
        button("ButtonSettings", "View", rt_edges(right=390, top=16, w=100, h=64), "gotButtonController",
               target="CanvasViewSettings/PanelSettings"),
        button("ButtonViewStationController", "Station panel", rt_edges(right=192, top=16, w=190, h=64),
               interactable=False),
        button("ButtonCreateTrack", "Play \u25b6", rt_edges(right=16, top=16, w=168, h=64), color=COL["go"], size=30),
        label("TextMessageOnGameSettings", "", rt_edges(left=24, right=PALETTE_W + 32, top=104, h=56), 34,
              COL["message"], style="Bold"),
        # What the grid's camera shows it in: what the bars and the palette leave.
        obj("GridArea", [rt_edges(left=24, top=166, right=PALETTE_W + 32, bottom=106)]),
    ]
    for o in top:
        if o["name"] == "InputFieldTrackName":
            for c in o["components"]:
                if c["type"] == "InputField":
                    p = "GameController/CanvasBuilder/InputFieldTrackName/"
                    c["fields"]["textComponent"] = ref(p + "Text")
                    c["fields"]["placeholder"] = ref(p + "Placeholder")

    palette_path = "GameController/CanvasBuilder/PanelTrackPartChoice/PaletteScroll"
    # The palette holds to the right edge from below the top bar to the bottom; the list of pieces
    # takes the height the screen gives, the bin and the hints stay at its foot.
    palette = obj("PanelTrackPartChoice", [rt_edges(right=16, top=112, bottom=16, w=PALETTE_W), image(COL["panel"])], [
        label("TextPaletteTitle", "Track pieces \u2013 drag onto cells, or pick and click",
              rt_edges(left=0, right=0, top=8, h=44), 22, COL["text"], style="Bold"),
        obj("PaletteScroll", [rt_edges(left=0, right=0, top=56, bottom=216), image(COL["panelDark"]),
                              comp("ScrollRect", content=ref(palette_path + "/PaletteViewport/PanelToDragSpritesList"),
                                   viewport=ref(palette_path + "/PaletteViewport"), horizontal=False)], [
            obj("PaletteViewport", [rt_stretch(), image("#ffffff"), comp("Mask", showMaskGraphic=False)], [
                obj("PanelToDragSpritesList", [rt_top(content_h)], items),
            ]),
        ]),
        # A piece let go anywhere but on a cell stays where it fell; dropped here it is thrown away.
        obj("trashCan", [rt_edges(left=14, right=14, bottom=138, h=70), image(COL["danger"] + "90")], [
            label("Label", "\u2716  Drop a piece here to throw it away", rt_stretch(8, 4, 8, 4), 22,
                  COL["buttonText"]),
        ]),
        label("TextEditHint", "Click a filled cell to clear it, or drag its piece to another cell.",
              rt_edges(left=0, right=0, bottom=90, h=40), 19, COL["muted"]),
        label("TextEditHint2", "Ctrl+Z / Ctrl+Y: undo / redo.   Play \u25b6 (top right) runs the layout.",
              rt_edges(left=0, right=0, bottom=40, h=40), 19, COL["muted"]),
    ])

    list_path = "GameController/CanvasBuilder/PanelCreatedTracks/Body/ScrollViewCreatedDataView"
    created = sliding_panel("PanelCreatedTracks", rt_edges(left=24, top=166, bottom=106, w=540, centred=True), [
        label("TextCreatedTitle", "My tracks", rt_edges(left=0, right=0, top=6, h=50), 30, COL["text"], style="Bold"),
        fix_list_refs(list_view("ScrollViewCreatedDataView", "ContentCreatedassetDataRoot",
                                rt_edges(left=10, right=10, top=60, bottom=70)),
                      list_path, "ContentCreatedassetDataRoot"),
        button("ButtonCloseCreatedTracks", "Close", rt_edges(right=10, bottom=10, w=160, h=52), "gotButtonController",
               target="GameController/CanvasBuilder/PanelCreatedTracks"),
    ], "panelSlideLeft", others=["CanvasViewSettings/PanelSettings"])

    bottom_bar = [obj("BottomBar", [rt_edges(left=0, right=PALETTE_W + 32, bottom=0, h=90), image(COL["bar"])])] + \
        running_bar(right=PALETTE_W + 42, reverse_active=False)
    for o in bottom_bar:
        if o["name"] == "ButtonChangeCamera":
            for c in o["components"]:
                if c["type"] == "Button":
                    c["fields"]["interactable"] = False

    # The pedals show only while the layout runs, when the palette is gone: they keep to the right edge,
    # clear of the station panel's cells.
    builder_canvas = canvas("CanvasBuilder", top + [palette, created] + bottom_bar +
                            [pedal_panel("")], minimum=BUILDER_MIN)

    settings_path = "CanvasViewSettings/PanelSettings/Body/"
    sliders = []
    rows = [("SliderCameraZoom", "Zoom", 4.0, 14.0, cam_size),
            ("SliderCameraZoomMoveDX", "Left / right", cam_x - 10, cam_x + 10, cam_x),
            ("SliderCameraZoomMoveUPDOWN", "Up / down", cam_y - 7, cam_y + 7, cam_y)]
    for k, (name, caption, lo, hi, v) in enumerate(rows):
        y = 64 + k * 76
        sliders.append(label("Label" + name, caption, rt_box(20, y, 180, 56), 24, COL["text"], "MiddleLeft"))
        sliders.append(fix_slider_refs(slider(name, rt_box(210, y + 8, 440, 40), round(lo, 3), round(hi, 3), round(v, 3)),
                                       settings_path + name))
    settings_h = 64 + len(rows) * 76 + 56
    # In the grid's top right corner, clear of the palette and the bars; it slides down from the top.
    settings = sliding_panel("PanelSettings", rt_edges(right=PALETTE_W + 32, top=166, w=680, h=settings_h,
                                                       centred=True), [
        label("TextSettingsTitle", "View (clicks on the grid wait while this is open)", rt_box(0, 8, 680, 44), 22,
              COL["text"], style="Bold"),
    ] + sliders + [
        button("ButtonCloseSettings", "Close", rt_edges(right=20, bottom=12, w=160, h=44), "gotButtonController",
               target="CanvasViewSettings/PanelSettings", size=24),
    ], "panelSlideUp", others=["GameController/CanvasBuilder/PanelCreatedTracks"])
    settings_canvas = canvas("CanvasViewSettings", [settings], sorting=1, minimum=BUILDER_MIN)

    dialog_canvas = canvas("CanvasDialogs", [
        obj("PanelConfirmDeleteTrack", [rt_stretch(), image(COL["backdrop"])], [
            obj("Dialog", [rt_box(-360, -150, 720, 300, anchor=(0.5, 0.5), pivot=(0, 0)), image(COL["panel"])], [
                label("TextConfirmDeleteTrack", "Delete the track?", rt_box(20, 20, 680, 150), 32, COL["text"]),
                button("ButtonCancelDeleteTrack", "Keep it", rt_box(60, 200, 260, 72)),
                button("ButtonConfirmDeleteTrack", "Delete", rt_box(400, 200, 260, 72), color=COL["danger"]),
            ]),
        ], active=False),
    ], sorting=10)

    controller = comp("RkTrainGameController",
                      carPrefab=asset("Vehicles/roadCar"), trainPrefab=asset("Vehicles/trainLocomotor"),
                      vagonPrefab=asset("Vehicles/trainVagon"), MainCameraTrainPrefab=asset("Vehicles/MainCameraTrain"),
                      cameraSettings=ref("CameraGrid"), CompleteRealBaseTrack=asset("BuilderUI/CompleteRealBaseTrack"),
                      baseStationController=ref("baseStationController"),
                      defaultCurrentSelectedTrackPartImage=ref(default_item),
                      defaultSpriteOnTrackContainer=asset("BuilderUI/basePlaneBordered"),
                      updateStationPanel=True)
    objects = [
        obj("GameController", [controller], [builder_canvas], tag="GameController"),
        settings_canvas,
        dialog_canvas,
        obj("CameraGrid", [comp("Camera", orthographic=True, orthographicSize=round(cam_size, 4), nearClipPlane=0.1,
                                farClipPlane=60, depth=1, clearFlags="SolidColor", backgroundColor=COL["bg"]),
                           comp("CameraViewportFit", area=ref("GameController/CanvasBuilder/GridArea"),
                                aspect=round(grid_aspect, 4))],
            pos=[cam_x, cam_y, -20], tag="MainCamera"),
        # The screen around the grid's viewport.
        obj("CameraBackdrop", [comp("Camera", depth=-10, clearFlags="SolidColor", backgroundColor=COL["bg"],
                                    cullingMask=0)]),
        grid_root(COLS * ROWS),
    ] + world_objects()
    return {"name": "createTrackScenePlayMode", "environment": ENVIRONMENT, "objects": objects}


# ----------------------------------------------------------------------------------------------
# The two players
# ----------------------------------------------------------------------------------------------

MINIMAP_RECT = [0.64, 0.63, 0.34, 0.34]   # x, y, width, height of the screen, from the bottom-left
MINIMAP_W = 640                           # the station panel's corner of the game canvas, in canvas units


def station_panel_camera(rows=ROWS):
    half_h, (x, y), aspect = grid_view(rows)
    # The viewport follows the corner the game canvas keeps for it; until that canvas shows, the
    # fixed rectangle stands.
    return obj("CameraStationPanel", [comp("Camera", orthographic=True, orthographicSize=round(half_h, 4),
                                           nearClipPlane=0.1, farClipPlane=60, depth=2, clearFlags="SolidColor",
                                           backgroundColor=COL["bg"], rect=MINIMAP_RECT),
                                      comp("CameraViewportFit", area=ref("GameCanvas/StationPanelArea"),
                                           aspect=round(aspect, 4))],
               pos=[x, round(y, 4), -20])


def game_canvas(active, panel_rows=ROWS):
    kids = [
        obj("TopBar", [rt_box(0, 0, 760, 96), image(COL["bar"] + "e0")]),
        button("ButtonMainmenu", "\u25c0 Menu", rt_box(16, 16, 150, 64)),
        button("ButtonStationPanel", "Station panel", rt_box(176, 16, 240, 64)),
        label("TextStationPanelHint", "Click a switch tile on the panel to throw it", rt_box(426, 16, 330, 64), 19,
              COL["text"], "MiddleLeft"),
        # Two halves, either side of where the ad banner stands.
        obj("BottomBar", [rt_edges(left=0, bottom=0, w=BANNER_CLEAR_LEFT, h=90), image(COL["bar"] + "e0")]),
        obj("BottomBarLegend", [rt_edges(right=0, bottom=0, w=BANNER_CLEAR_RIGHT, h=90),
                                image(COL["bar"] + "e0")]),
        obj("StationPanelArea", [rt_edges(right=24, top=24, w=MINIMAP_W,
                                          h=round(MINIMAP_W / grid_view(panel_rows)[2]))]),
    ] + running_bar(legend_at_right=True) + [pedal_panel("")]
    return canvas("GameCanvas", kids, active=active, minimum=BUILDER_MIN)


def player_controller(type_name, **extra):
    fields = dict(carPrefab=asset("Vehicles/roadCar"), trainPrefab=asset("Vehicles/trainLocomotor"),
                  vagonPrefab=asset("Vehicles/trainVagon"), MainCameraTrainPrefab=asset("Vehicles/MainCameraTrain"),
                  CompleteRealBaseTrack=asset("BuilderUI/CompleteRealBaseTrack"),
                  baseStationController=ref("baseStationController"), updateStationPanel=True,
                  tracksDataContainer=asset("TrackContainers/BuiltInTracks"), CameraStationPanel=ref("CameraStationPanel"))
    fields.update(extra)
    return comp(type_name, **fields)


def choice_scene():
    list_path = "CanvasTrackChoice/ScrollViewTrackChoice"
    choice = canvas("CanvasTrackChoice", [
        obj("Background", [rt_stretch(), image(COL["bg"])]),
        label("TextChoiceTitle", "Choose a layout to play", rt_box(0, 40, 1920, 90, anchor=(0, 0)), 56, COL["text"],
              style="Bold"),
        fix_list_refs(list_view("ScrollViewTrackChoice", "ContentCreatedassetDataRoot",
                                rt_box(-400, 160, 800, 860, anchor=(0.5, 0), pivot=(0, 0))),
                      list_path, "ContentCreatedassetDataRoot"),
        button("ButtonMainmenu", "\u25c0 Menu", rt_box(16, 16, 150, 64)),
    ])
    objects = [
        obj("GameController", [player_controller("DemoGameControllerWithChoice",
                                                 ToPlayTrackDataItemPrefab=asset("BuilderUI/ToPlayTrackDataItem"),
                                                 CanvasTrackChoice=ref("CanvasTrackChoice"),
                                                 GameCanvas=ref("GameCanvas"))], tag="GameController"),
        choice,
        game_canvas(active=False),
        obj("CameraBackdrop", [comp("Camera", depth=-10, clearFlags="SolidColor", backgroundColor=COL["bg"])]),
        station_panel_camera(),
        grid_root(COLS * ROWS, active=False),
    ] + world_objects()
    return {"name": "CreateGameUsingCreatedTrackAndChoice", "environment": ENVIRONMENT, "objects": objects}


def fixed_scene():
    # Its panel has 130 tiles, nine whole rows and four over; the featured layout keeps to the nine, so
    # the panel shows those and leaves the short tenth row out of view.
    tiles, shown_rows = 130, 130 // COLS
    objects = [
        obj("GameController", [player_controller("DemoGameController", trackIdxToUseInGame=0,
                                                 removeTrackContainerTiles=True)], tag="GameController"),
        game_canvas(active=True, panel_rows=shown_rows),
        station_panel_camera(shown_rows),
        grid_root(tiles),
    ] + world_objects()
    return {"name": "CreateGameUsingCreatedTrack", "environment": ENVIRONMENT, "objects": objects}


# ----------------------------------------------------------------------------------------------
# Main menu
# ----------------------------------------------------------------------------------------------

PREVIEW = [["railCurveSE", "railStraightH", "rail_train@1@E", "railStraightH", "railCurveSW"],
           ["railStraightV", None, None, None, "railStraightV"],
           ["railCurveNE", "railStraightH", "railStationH", "railStraightH", "railCurveNW"]]


def main_menu_scene():
    menu_path = "MainMenuCanvas/PanelBuilderMenu"
    cell = 120
    preview_cells = []
    for row, parts in enumerate(PREVIEW):
        for col, part in enumerate(parts):
            pic = ("RailAndRoadImages/" + part) if part else "BuilderUI/basePlaneBordered"
            preview_cells.append(obj("PreviewCell_%d_%d" % (row, col),
                                     [rt_box(40 + col * (cell + 4), 40 + row * (cell + 4), cell, cell),
                                      image("#ffffff", pic, raycast=False)]))
    preview = obj("TrackEditorPreview", [rt_box(180, 340, 700, 640), image(COL["panel"])], preview_cells + [
        label("TextPreview", "Lay rails, points, stations and roads on a 14 \u00d7 10 grid, save the layout, then "
                             "watch your trains run it in 3D and throw the points from the station panel.",
              rt_box(30, 440, 640, 180), 26, COL["text"]),
    ], active=False)

    def menu_button(name, caption, y, color=None):
        return button(name, caption, rt_box(40, y, 680, 90), target=menu_path, color=color, size=32)

    # It holds to the right edge between the counters along the top and the row of links along the
    # foot of the main screen, so both stay in reach while it is open.
    builder_menu = sliding_panel("PanelBuilderMenu", rt_edges(right=40, top=130, bottom=320, w=760, centred=True), [
        label("TextBuilderMenuTitle", "Track Builder", rt_box(0, 12, 760, 70), 48, COL["text"], style="Bold"),
        menu_button("ButtonCreatePlayMode", "Build your own layout", 96, COL["go"]),
        menu_button("ButtonPlayGameChooseTheTrack", "Play a layout of your choice", 198),
        menu_button("ButtonPlayGameManualSetTheTrack ", "Play the featured layout", 300),
        menu_button("ButtonViewCreateTrackEditor", "What is the builder?", 402),
        button("ButtonCloseBuilderMenu", "Close", rt_edges(right=40, bottom=20, w=200, h=64), "gotButtonController",
               target=menu_path),
    ], "panelSlideRight", extra=[comp("MainMenuController", trackEditorImage=ref("MainMenuCanvas/TrackEditorPreview"))])

    menu_canvas = canvas("MainMenuCanvas", [
        obj("Background", [rt_stretch(), image("#14202c")]),
        obj("PanelMainScreen", [rt_stretch()], [
            # The left column; the builder menu slides in on the right.
            label("TextTitle", "SWITCHYARD", rt_box(0, 110, 1060, 150), 120, "#f4d35e", style="Bold"),
            label("TextSubtitle", "Trains, points and the layouts you build", rt_box(0, 260, 1060, 60), 34, COL["text"]),
            button("ButtonOpenTrackBuilder", "Track Builder \u25b6", rt_box(230, 420, 600, 120),
                   "gotButtonController", target=menu_path, color=COL["go"], size=44),
        ]),
        preview,
        builder_menu,
    ])
    sound = load_sound_manager()
    objects = [
        sound,
        obj("Main Camera", [comp("Camera", clearFlags="SolidColor", backgroundColor="#14202c"), comp("AudioListener")],
            tag="MainCamera"),
        menu_canvas,
    ]
    return {"name": "MainMenu", "objects": objects}


def load_sound_manager():
    """The sound manager of the menu scene as it stands in the current file (its owner may have tuned
    it), or the standard one."""
    path = os.path.join(SCENES, "MainMenu.json")
    try:
        with open(path) as f:
            for o in json.load(f).get("objects", []):
                if o.get("name") == "SoundManager":
                    return o
    except (OSError, ValueError):
        pass
    return SOUND_MANAGER_FALLBACK


def write_scene(doc):
    atomicfile.write_json(os.path.join(SCENES, doc["name"] + ".json"), doc)


def main():
    os.makedirs(UI_DIR, exist_ok=True)
    os.makedirs(SCENES, exist_ok=True)
    make_pictures()
    make_base_track()
    make_templates()
    for name, offset in SLIDES.items():
        slide_controller(name, offset)
    import gen_menu  # the career menu wraps the builder's entry of the main menu
    gen_menu.main()
    write_scene(builder_scene())
    write_scene(choice_scene())
    write_scene(fixed_scene())


if __name__ == "__main__":
    main()
