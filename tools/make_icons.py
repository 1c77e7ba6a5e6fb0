#!/usr/bin/python3
"""Makes the desktop icons from the game's own track pictures.

Run from anywhere:  /usr/bin/python3 tools/make_icons.py
Needs python3-pil. The output is committed; installing copies it.

Four 128x128 builder pieces laid two by two make a small yard (a curve, the points, a train and a
buffer stop), drawn at 256x256 on a rounded dark tile and scaled down for the smaller sizes:
  packaging/linux/icons/hicolor/<N>x<N>/apps/switchyard.png   N = 48, 128, 256
"""

import os

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PIECES = os.path.join(ROOT, "assets", "resources", "RailAndRoadImages")
OUT = os.path.join(ROOT, "packaging", "linux", "icons", "hicolor")

# Top row then bottom row; the track runs from the train through the points into the curve.
LAYOUT = [["railCurveSE", "railSwich_1"], ["railCurveNE", "rail_train@0@W"]]
SIZES = [48, 128, 256]
BIG = 256
RADIUS = 40
BORDER = 10


def piece(name):
    with Image.open(os.path.join(PIECES, name + ".png")) as im:
        return im.convert("RGBA")


def big_icon():
    tile = (BIG - 2 * BORDER) // 2
    yard = Image.new("RGBA", (2 * tile, 2 * tile))
    for row, names in enumerate(LAYOUT):
        for col, name in enumerate(names):
            yard.paste(piece(name).resize((tile, tile), Image.LANCZOS), (col * tile, row * tile))
    icon = Image.new("RGBA", (BIG, BIG), (0, 0, 0, 0))
    draw = ImageDraw.Draw(icon)
    draw.rounded_rectangle([0, 0, BIG - 1, BIG - 1], RADIUS, fill=(38, 44, 54, 255))
    inner = Image.new("L", yard.size, 0)
    ImageDraw.Draw(inner).rounded_rectangle([0, 0, yard.size[0] - 1, yard.size[1] - 1], RADIUS - BORDER, fill=255)
    icon.paste(yard, (BORDER, BORDER), inner)
    return icon


def main():
    icon = big_icon()
    for n in SIZES:
        folder = os.path.join(OUT, "%dx%d" % (n, n), "apps")
        os.makedirs(folder, exist_ok=True)
        out = icon if n == BIG else icon.resize((n, n), Image.LANCZOS)
        out.save(os.path.join(folder, "switchyard.png"), optimize=True)
        print("wrote", os.path.relpath(os.path.join(folder, "switchyard.png"), ROOT))


if __name__ == "__main__":
    main()
