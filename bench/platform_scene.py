#!/usr/bin/env python3
"""Writes bench/platform_scene.json: the desktop renderer's bench scene.

140 rail blocks (the game's own track pieces, 14 x 10 cells of 40 units), 32 vehicles (locomotives,
wagons and road cars drawn from the game's vehicle templates, kept to their meshes so nothing drives
them) and a full UI canvas (top bar, buttons with labels, slider, scroll bar, toggle, input field,
fills and a minimap picture), seen by a perspective camera over the whole grid.

Run: python3 bench/platform_scene.py   then
     xvfb-run -a -s "-screen 0 1280x720x24" build/dev/switchyard --scene bench/platform_scene.json \
         --bench-frames 600 --mute
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RES = os.path.join(ROOT, "assets", "resources")
CELL = 40.0
COLS, ROWS = 14, 10

PIECES = ["railStraightH", "railStraightV", "railCurveNE", "railCurveNW", "railCurveSE", "railCurveSW",
          "railCrossing", "railSwich_0", "railSwich_1", "railStationH", "railLevelCrossingH", "railEndE"]


def meshes_only(obj):
    """The object tree with only its drawing kept."""
    out = {k: obj[k] for k in ("name", "position", "rotation", "scale") if k in obj}
    comps = [c for c in obj.get("components", []) if c["type"] == "MeshRenderer"]
    if comps:
        out["components"] = comps
    kids = [meshes_only(c) for c in obj.get("children", [])]
    if kids:
        out["children"] = kids
    return out


def vehicle(kind, name, pos, yaw):
    with open(os.path.join(RES, "Vehicles", kind + ".json")) as f:
        v = meshes_only(json.load(f))
    v["name"] = name
    v["position"] = pos
    v["rotation"] = [0, yaw, 0]
    return v


def rect(amin, amax, pivot, pos, size):
    return {"type": "RectTransform", "fields": {"anchorMin": amin, "anchorMax": amax, "pivot": pivot,
                                                  "anchoredPosition": pos, "sizeDelta": size}}


def label(text, size=34, align="MiddleCenter", style="Normal"):
    return {"name": "Label", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
                                            {"type": "Text", "fields": {"text": text, "fontSize": size,
                                                                        "alignment": align, "fontStyle": style,
                                                                        "raycastTarget": False}}]}


def button(name, text, pos, size=(260, 84), anchor=(0, 0)):
    return {"name": name, "components": [rect(list(anchor), list(anchor), [0, 0], list(pos), list(size)),
                                         {"type": "Image", "fields": {}}, {"type": "Button", "fields": {}}],
            "children": [label(text)]}


def canvas():
    top = {"name": "TopBar", "components": [rect([0, 0], [1, 0], [0.5, 0], [0, 0], [0, 110]),
                                            {"type": "Image", "fields": {}}],
           "children": [
               {"name": "Title", "components": [rect([0, 0], [0, 1], [0, 0.5], [40, 0], [700, 0]),
                                                {"type": "Text", "fields": {"text": "Switchyard \u2014 Layout 7",
                                                                            "fontSize": 46, "fontStyle": "Bold",
                                                                            "alignment": "MiddleLeft"}}]},
               {"name": "Coins", "components": [rect([1, 0], [1, 1], [1, 0.5], [-40, 0], [500, 0]),
                                                {"type": "Text", "fields": {"text": "Coins 12 480   Mileage 311 km",
                                                                            "fontSize": 34, "alignment": "MiddleRight"}}]},
           ]}
    side = {"name": "Palette", "components": [rect([0, 0], [0, 1], [0, 0], [20, 130], [300, -260]),
                                              {"type": "Image", "fields": {}}],
            "children": [button("Part%d" % i, name, (20, 20 + i * 96)) for i, name in enumerate(
                ["Straight", "Curve", "Switch", "Crossing", "Station", "Level crossing", "End stop", "Erase"])]}
    slider = {"name": "Speed", "components": [rect([1, 1], [1, 1], [1, 1], [-60, -190], [520, 36]),
                                              {"type": "Slider", "fields": {"value": 0.62, "handleRect": {"ref": "Canvas/Speed/Handle"},
                                                                             "fillRect": {"ref": "Canvas/Speed/Fill"}}}],
              "children": [
                  {"name": "Background", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
                                                         {"type": "Image", "fields": {}}]},
                  {"name": "Fill", "components": [rect([0, 0], [0.62, 1], [0, 0.5], [0, 0], [0, 0]),
                                                   {"type": "Image", "fields": {}}]},
                  {"name": "Handle", "components": [rect([0.62, 0], [0.62, 1], [0.5, 0.5], [0, 0], [44, 20]),
                                                     {"type": "Image", "fields": {}}]},
              ]}
    scroll = {"name": "ListBar", "components": [rect([1, 0], [1, 1], [1, 0], [-20, 130], [24, -520]),
                                                {"type": "Scrollbar", "fields": {"value": 0.3, "size": 0.25,
                                                                                 "direction": "TopToBottom",
                                                                                 "handleRect": {"ref": "Canvas/ListBar/Area/Handle"}}},
                                                {"type": "Image", "fields": {}}],
              "children": [{"name": "Area", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])],
                            "children": [{"name": "Handle", "components": [rect([0, 0.3], [1, 0.55], [0.5, 0.5], [0, 0], [0, 0]),
                                                                              {"type": "Image", "fields": {}}]}]}]}
    toggle = {"name": "Sound", "components": [rect([1, 1], [1, 1], [1, 1], [-60, -290], [64, 64]),
                                              {"type": "Image", "fields": {}},
                                              {"type": "Toggle", "fields": {"graphic": {"ref": "Canvas/Sound/Check"}}}],
              "children": [{"name": "Check", "components": [rect([0.2, 0.2], [0.8, 0.8], [0.5, 0.5], [0, 0], [0, 0]),
                                                             {"type": "Image", "fields": {}}]}]}
    field = {"name": "TrackName", "components": [rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -40], [640, 90]),
                                                 {"type": "Image", "fields": {}},
                                                 {"type": "InputField", "fields": {"text": "Riverside loop",
                                                                                   "textComponent": {"ref": "Canvas/TrackName/Text"}}}],
             "children": [{"name": "Text", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-40, 0]),
                                                           {"type": "Text", "fields": {"text": "Riverside loop", "fontSize": 38,
                                                                                       "alignment": "MiddleLeft"}}]}]}
    timer = {"name": "Timer", "components": [rect([1, 1], [1, 1], [1, 1], [-60, -400], [150, 150]),
                                             {"type": "Image", "fields": {"type": "Filled", "fillMethod": "Radial360",
                                                                          "fillAmount": 0.7, "color": "#f2a12c"}}]}
    fuel = {"name": "Fuel", "components": [rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -150], [640, 26]),
                                           {"type": "Image", "fields": {"type": "Filled", "fillAmount": 0.45,
                                                                        "color": "#5fc46a"}}]}
    hint = {"name": "Hint", "components": [rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 130], [900, 60]),
                                           {"type": "Text", "fields": {"text": "Drag a part from the palette onto the grid. "
                                                                       "Tap a switch to throw it.", "fontSize": 30,
                                                                       "alignment": "UpperCenter"}}]}
    children = [top, side, slider, scroll, toggle, field, timer, fuel, hint]
    return {"name": "Canvas", "components": [{"type": "Canvas", "fields": {}}], "children": children}


def main():
    objects = [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 330, -300], "rotation": [52, 0, 0],
         "components": [{"type": "Camera", "fields": {"fieldOfView": 55, "farClipPlane": 3000}}]},
        {"name": "Sun", "rotation": [50, -35, 0],
         "components": [{"type": "Light", "fields": {"type": "Directional", "color": "#fff2dc"}}]},
    ]
    grid = {"name": "Grid", "children": []}
    for r in range(ROWS):
        for c in range(COLS):
            i = r * COLS + c
            grid["children"].append({"template": "RoadAndTrainPrefabs/" + PIECES[(i * 7 + r) % len(PIECES)],
                                     "name": "base(%d)" % i,
                                     "position": [(c - (COLS - 1) / 2) * CELL, 0, (r - (ROWS - 1) / 2) * CELL]})
    objects.append(grid)
    vehicles = {"name": "Vehicles", "children": []}
    kinds = ["trainLocomotor", "trainVagon", "trainVagon", "roadCar"]
    for i in range(32):
        row = i // 8
        x = ((i % 8) - 3.5) * 60
        z = (row - 1.5) * 80 + 10
        vehicles["children"].append(vehicle(kinds[i % 4], "vehicle%d" % i, [x, 0.4, z], 90 if row % 2 else -90))
    objects.append(vehicles)
    objects.append(canvas())
    scene = {"name": "PlatformBench",
             "environment": {"sky": {"top": "#3c74bd", "bottom": "#dbe6f1"}, "ambient": "#6c737c"},
             "objects": objects}
    with open(os.path.join(ROOT, "bench", "platform_scene.json"), "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
