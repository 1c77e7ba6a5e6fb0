"""Builds low-poly models from simple solids and writes them as glTF 2.0 binaries (.glb).

Standard library only, so the model set rebuilds anywhere (CI included). Used by tools/gen_models.py
and tools/gen_pieces.py.

Space: everything is authored in the game's space, +x right, +y up, +z forward, angles as the scene
files write them (degrees, applied z, then x, then y). A face's front is the side its normal points to.
On writing, x is mirrored into glTF's right-handed space (front +z), and the game's loader mirrors it
back, so a model looks the same in any glTF viewer as in the game.
"""

import json
import math
import struct

import atomicfile


# ----------------------------------------------------------------------------------------------
# Small vector and rotation helpers
# ----------------------------------------------------------------------------------------------

def add(a, b):
    return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]


def sub(a, b):
    return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]


def scale(a, s):
    return [a[0] * s, a[1] * s, a[2] * s]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def norm(a):
    n = math.sqrt(dot(a, a))
    return [a[0] / n, a[1] / n, a[2] / n] if n > 1e-12 else [0.0, 1.0, 0.0]


def quat_axis(axis, deg):
    h = math.radians(deg) / 2
    s = math.sin(h)
    return [axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h)]  # x, y, z, w


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return [aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz]


def euler(rot):
    """The game's rotation from Euler degrees: z first, then x, then y."""
    if not rot:
        return [0.0, 0.0, 0.0, 1.0]
    qx = quat_axis([1, 0, 0], rot[0])
    qy = quat_axis([0, 1, 0], rot[1])
    qz = quat_axis([0, 0, 1], rot[2])
    return quat_mul(quat_mul(qy, qx), qz)


def rotate(q, v):
    x, y, z, w = q
    u = [x, y, z]
    t = scale(cross(u, v), 2.0)
    return add(add(v, scale(t, w)), cross(u, t))


# ----------------------------------------------------------------------------------------------
# Meshes
# ----------------------------------------------------------------------------------------------

class Mesh:
    """Triangles of one material: positions, normals, uvs and indices, fronts as the normals say."""

    def __init__(self):
        self.positions, self.normals, self.uvs, self.indices = [], [], [], []

    def empty(self):
        return not self.indices

    def vertex(self, p, n, uv=(0.0, 0.0)):
        self.positions.append([float(p[0]), float(p[1]), float(p[2])])
        self.normals.append(norm(n))
        self.uvs.append([float(uv[0]), float(uv[1])])
        return len(self.positions) - 1

    def tri(self, a, b, c, n=None):
        """A flat triangle; its front is `n` (or the side a, b, c turn about by the right hand)."""
        face = cross(sub(b, a), sub(c, a))
        if n is None:
            n = face
        elif dot(face, n) < 0:
            b, c = c, b
        i = [self.vertex(p, n) for p in (a, b, c)]
        self.indices += i

    def quad(self, a, b, c, d, n=None, uvs=((0, 0), (0, 1), (1, 1), (1, 0))):
        """A flat quad a-b-c-d (in order round its edge); its front is `n`."""
        face = cross(sub(b, a), sub(c, a))
        if n is None:
            n = face
        pts = [a, b, c, d]
        if dot(face, n) < 0:
            pts = [a, d, c, b]
            uvs = [uvs[0], uvs[3], uvs[2], uvs[1]]
        i = [self.vertex(p, n, uv) for p, uv in zip(pts, uvs)]
        self.indices += [i[0], i[1], i[2], i[0], i[2], i[3]]

    def extend(self, other, pos=(0, 0, 0), rot=None, size=(1, 1, 1)):
        """Adds another mesh scaled, turned and moved."""
        q = euler(rot)
        base = len(self.positions)
        for p, n, uv in zip(other.positions, other.normals, other.uvs):
            sp = [p[0] * size[0], p[1] * size[1], p[2] * size[2]]
            sn = [n[0] / size[0], n[1] / size[1], n[2] / size[2]]
            self.positions.append(add(rotate(q, sp), list(pos)))
            self.normals.append(norm(rotate(q, sn)))
            self.uvs.append(list(uv))
        flip = size[0] * size[1] * size[2] < 0
        for t in range(0, len(other.indices), 3):
            a, b, c = other.indices[t:t + 3]
            self.indices += [base + a, base + c, base + b] if flip else [base + a, base + b, base + c]

    def box(self, pos, size, rot=None):
        self.extend(unit_box(), pos, rot, size)

    def cylinder(self, pos, radius, length, rot=None, segments=12):
        """Along y before turning (as the engine's cylinder), `length` long."""
        self.extend(unit_cylinder(segments), pos, rot, [radius * 2, length, radius * 2])

    def wedge(self, pos, size, rot=None):
        """A box whose top slopes from full height at -z to nothing at +z (noses, roofs)."""
        self.extend(unit_wedge(), pos, rot, size)

    def bounds(self):
        lo = [min(p[k] for p in self.positions) for k in range(3)]
        hi = [max(p[k] for p in self.positions) for k in range(3)]
        return lo, hi


_UNIT = {}


def unit_box():
    if "box" not in _UNIT:
        m = Mesh()
        h = 0.5
        for axis in range(3):
            for sgn in (-1, 1):
                n = [0, 0, 0]
                n[axis] = sgn
                u, v = (axis + 1) % 3, (axis + 2) % 3
                corners = []
                for cu, cv in ((-h, -h), (-h, h), (h, h), (h, -h)):
                    p = [0, 0, 0]
                    p[axis], p[u], p[v] = sgn * h, cu, cv
                    corners.append(p)
                m.quad(*corners, n=n)
        _UNIT["box"] = m
    return _UNIT["box"]


def unit_cylinder(segments):
    key = "cyl%d" % segments
    if key not in _UNIT:
        m = Mesh()
        ring = [(math.cos(2 * math.pi * i / segments) * 0.5, math.sin(2 * math.pi * i / segments) * 0.5)
                for i in range(segments)]
        for i in range(segments):
            (x0, z0), (x1, z1) = ring[i], ring[(i + 1) % segments]
            a, b = [x0, -0.5, z0], [x1, -0.5, z1]
            c, d = [x1, 0.5, z1], [x0, 0.5, z0]
            # Smooth sides: each corner takes its own outward normal.
            base = len(m.positions)
            for p in (a, b, c, d):
                m.vertex(p, [p[0], 0, p[2]])
            tri = [base, base + 1, base + 2, base, base + 2, base + 3]
            if dot(cross(sub(b, a), sub(c, a)), [x0 + x1, 0, z0 + z1]) < 0:
                tri = [base, base + 2, base + 1, base, base + 3, base + 2]
            m.indices += tri
            m.tri([0, 0.5, 0], d, c, n=[0, 1, 0])
            m.tri([0, -0.5, 0], a, b, n=[0, -1, 0])
        _UNIT[key] = m
    return _UNIT[key]


def unit_wedge():
    if "wedge" not in _UNIT:
        m = Mesh()
        h = 0.5
        m.quad([-h, -h, -h], [h, -h, -h], [h, -h, h], [-h, -h, h], n=[0, -1, 0])
        m.quad([-h, -h, -h], [h, -h, -h], [h, h, -h], [-h, h, -h], n=[0, 0, -1])
        m.quad([-h, h, -h], [h, h, -h], [h, -h, h], [-h, -h, h], n=[0, 1, 1])
        m.tri([-h, -h, -h], [-h, h, -h], [-h, -h, h], n=[-1, 0, 0])
        m.tri([h, -h, -h], [h, h, -h], [h, -h, h], n=[1, 0, 0])
        _UNIT["wedge"] = m
    return _UNIT["wedge"]


def barrel_roof(width, rise, length, end, across=16, round_end=4):
    """A coach's barrel roof on y = 0, along z: a half-elliptic arch `width` wide rising `rise`, closed at
    each end by a quarter-ellipsoid `end` long, and a flat underside. One surface with the ellipsoid's own
    normals, so the ends meet the barrel without a seam or a flat disc and light slides over them evenly."""
    m = Mesh()
    a, b, c, half = width / 2, rise, end, length / 2

    def point(t, phi, sgn):
        # t runs across the arch (0 .. pi), phi from the barrel (0) to the tip of an end (pi / 2).
        x, y = a * math.cos(t) * math.cos(phi), b * math.sin(t) * math.cos(phi)
        z = sgn * (half + c * math.sin(phi))
        return [x, y, z], [x / (a * a), y / (b * b), (z - sgn * half) / (c * c) if phi > 0 else 0.0]

    def strip(rows):
        # rows: lists of (point, normal) from one end to the other; quads between neighbours.
        for r0, r1 in zip(rows, rows[1:]):
            for i in range(across):
                base = len(m.positions)
                for p, n in (r0[i], r0[i + 1], r1[i + 1], r1[i]):
                    m.vertex(p, n if dot(n, n) > 1e-12 else [0, 1, 0])
                pa, pb, pc = m.positions[base], m.positions[base + 1], m.positions[base + 2]
                out = add(add(m.normals[base], m.normals[base + 1]), m.normals[base + 2])
                if dot(cross(sub(pb, pa), sub(pc, pa)), out) < 0:
                    m.indices += [base, base + 2, base + 1, base, base + 3, base + 2]
                else:
                    m.indices += [base, base + 1, base + 2, base, base + 2, base + 3]

    def row(phi, sgn):
        return [point(math.pi * i / across, phi, sgn) for i in range(across + 1)]

    ends = [math.pi / 2 * k / round_end for k in range(round_end + 1)]
    strip([row(phi, -1) for phi in reversed(ends)] + [row(phi, 1) for phi in ends])
    # The underside, seen where the roof overhangs the body.
    outline = ([point(0, phi, 1)[0] for phi in ends] + [point(math.pi, phi, 1)[0] for phi in reversed(ends)] +
               [point(math.pi, phi, -1)[0] for phi in ends] + [point(0, phi, -1)[0] for phi in reversed(ends)])
    centre = len(m.positions)
    m.vertex([0, 0, 0], [0, -1, 0])
    ring = [m.vertex(p, [0, -1, 0]) for p in outline]
    for i in range(len(ring)):
        j, k = ring[i], ring[(i + 1) % len(ring)]
        pa, pb = m.positions[j], m.positions[k]
        if cross(pa, pb)[1] < 0:
            m.indices += [centre, j, k]
        else:
            m.indices += [centre, k, j]
    return m


def ribbon(points, profile, closed=False):
    """Sweeps a 2D profile [(across, up), ...] (outline, in order) along points [x, y, z] on the
    ground; each profile edge becomes a strip facing outwards. Flat-shaded per strip."""
    m = Mesh()
    frames = []
    for i, p in enumerate(points):
        a = points[max(i - 1, 0)]
        b = points[min(i + 1, len(points) - 1)]
        d = norm([b[0] - a[0], 0, b[2] - a[2]])
        side = [d[2], 0, -d[0]]  # right of the direction of travel
        frames.append((p, side))
    centre_up = sum(v for _, v in profile) / len(profile)
    centre_across = sum(u for u, _ in profile) / len(profile)
    edges = len(profile) if closed else len(profile) - 1
    for k in range(edges):
        (u0, v0), (u1, v1) = profile[k], profile[(k + 1) % len(profile)]
        mid_u, mid_v = (u0 + u1) / 2, (v0 + v1) / 2
        out = [mid_u - centre_across, mid_v - centre_up]
        for i in range(len(frames) - 1):
            (p0, s0), (p1, s1) = frames[i], frames[i + 1]
            q = [add(add(p0, scale(s0, u0)), [0, v0, 0]), add(add(p1, scale(s1, u0)), [0, v0, 0]),
                 add(add(p1, scale(s1, u1)), [0, v1, 0]), add(add(p0, scale(s0, u1)), [0, v1, 0])]
            sm = scale(add(s0, s1), 0.5)
            n = add(scale(sm, out[0]), [0, out[1], 0])
            if abs(out[0]) < 1e-9 and abs(out[1]) < 1e-9:
                n = [0, 1, 0]
            m.quad(*q, n=n)
    return m


# ----------------------------------------------------------------------------------------------
# Models and the .glb writer
# ----------------------------------------------------------------------------------------------

class Node:
    def __init__(self, name, pos=None, rot=None, size=None, children=None):
        self.name = name
        self.pos = list(pos) if pos else [0.0, 0.0, 0.0]
        self.rot = euler(rot) if rot and len(rot) == 3 else (list(rot) if rot else [0.0, 0.0, 0.0, 1.0])
        self.size = list(size) if size else [1.0, 1.0, 1.0]
        self.parts = {}  # material name -> Mesh
        self.children = list(children or [])

    def mesh(self, material):
        return self.parts.setdefault(material, Mesh())

    def child(self, name, **kw):
        n = Node(name, **kw)
        self.children.append(n)
        return n


class Model:
    def __init__(self):
        self.materials = {}  # name -> dict(color, emissive, texture)
        self.roots = []
        self.animations = []  # (name, [(node, "translation"|"rotation"|"scale", times, values)])

    def material(self, name, color, emissive=None, texture=None):
        self.materials[name] = {"color": color, "emissive": emissive, "texture": texture}
        return name

    def node(self, name, **kw):
        n = Node(name, **kw)
        self.roots.append(n)
        return n

    def animate(self, name, channels):
        """channels: [(node, path, times, values)]: positions and scales [x, y, z] in the parent's
        space, rotations as Euler degrees [x, y, z] or quaternions [x, y, z, w]."""
        self.animations.append((name, channels))

    def write(self, path):
        atomicfile.write_bytes(path, self.to_glb())

    def to_glb(self):
        w = _Writer(self)
        return w.glb()


def hex_colour(c):
    if isinstance(c, str):
        c = c.lstrip("#")
        vals = [int(c[i:i + 2], 16) / 255.0 for i in (0, 2, 4)]
        alpha = int(c[6:8], 16) / 255.0 if len(c) >= 8 else 1.0
        return vals + [alpha]
    return list(c) + ([1.0] if len(c) == 3 else [])


def _round(v):
    return float("%.6g" % v)


class _Writer:
    def __init__(self, model):
        self.model = model
        self.bin = bytearray()
        self.views, self.accessors = [], []
        self.doc = {"asset": {"version": "2.0", "generator": "switchyard modelkit"}, "scene": 0,
                    "scenes": [{"nodes": []}], "nodes": [], "meshes": [], "materials": []}

    def view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        v = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            v["target"] = target
        self.bin += data
        self.views.append(v)
        return len(self.views) - 1

    def floats(self, rows, kind, minmax=False, target=None):
        width = len(rows[0])
        data = struct.pack("<%df" % (len(rows) * width), *[c for r in rows for c in r])
        a = {"bufferView": self.view(data, target), "componentType": 5126, "count": len(rows), "type": kind}
        if minmax:
            a["min"] = [min(r[k] for r in rows) for k in range(width)]
            a["max"] = [max(r[k] for r in rows) for k in range(width)]
        self.accessors.append(a)
        return len(self.accessors) - 1

    def ints(self, values):
        big = max(values) > 65535
        data = struct.pack("<%d%s" % (len(values), "I" if big else "H"), *values)
        a = {"bufferView": self.view(data, 34963), "componentType": 5125 if big else 5123, "count": len(values),
             "type": "SCALAR"}
        self.accessors.append(a)
        return len(self.accessors) - 1

    def materials(self):
        index = {}
        textures, images, samplers = [], [], []
        for name in sorted(self.model.materials):
            m = self.model.materials[name]
            c = hex_colour(m["color"])
            mat = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": [_round(x) for x in c],
                                                         "metallicFactor": 0.0, "roughnessFactor": 0.9}}
            if m["emissive"]:
                mat["emissiveFactor"] = [_round(x) for x in hex_colour(m["emissive"])[:3]]
            if c[3] < 1.0:
                mat["alphaMode"] = "BLEND"
            if m["texture"]:
                if not samplers:
                    samplers.append({"magFilter": 9729, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497})
                images.append({"name": name, "mimeType": "image/png", "bufferView": self.view(m["texture"])})
                textures.append({"source": len(images) - 1, "sampler": 0})
                mat["pbrMetallicRoughness"]["baseColorTexture"] = {"index": len(textures) - 1}
            index[name] = len(self.doc["materials"])
            self.doc["materials"].append(mat)
        if images:
            self.doc["images"], self.doc["textures"], self.doc["samplers"] = images, textures, samplers
        return index

    def mesh(self, node, mat_index):
        prims = []
        for name in sorted(node.parts):
            m = node.parts[name]
            if m.empty():
                continue
            # Into glTF's space: mirror x, and turn each face back over.
            pos = [[_round(-p[0]), _round(p[1]), _round(p[2])] for p in m.positions]
            nrm = [[_round(-n[0]), _round(n[1]), _round(n[2])] for n in m.normals]
            uv = [[_round(u[0]), _round(u[1])] for u in m.uvs]
            idx = []
            for t in range(0, len(m.indices), 3):
                a, b, c = m.indices[t:t + 3]
                idx += [a, c, b]
            prims.append({"attributes": {"POSITION": self.floats(pos, "VEC3", True, 34962),
                                         "NORMAL": self.floats(nrm, "VEC3", target=34962),
                                         "TEXCOORD_0": self.floats(uv, "VEC2", target=34962)},
                          "indices": self.ints(idx), "material": mat_index[name]})
        if not prims:
            return None
        self.doc["meshes"].append({"name": node.name, "primitives": prims})
        return len(self.doc["meshes"]) - 1

    def node(self, n, mat_index, ids):
        out = {"name": n.name}
        if any(abs(x) > 1e-9 for x in n.pos):
            out["translation"] = [_round(-n.pos[0]), _round(n.pos[1]), _round(n.pos[2])]
        x, y, z, w = n.rot
        if abs(w - 1.0) > 1e-9:
            out["rotation"] = [_round(x), _round(-y), _round(-z), _round(w)]
        if n.size != [1.0, 1.0, 1.0]:
            out["scale"] = [_round(s) for s in n.size]
        mesh = self.mesh(n, mat_index)
        if mesh is not None:
            out["mesh"] = mesh
        index = len(self.doc["nodes"])
        self.doc["nodes"].append(out)
        ids[id(n)] = index
        kids = [self.node(c, mat_index, ids) for c in n.children]
        if kids:
            out["children"] = kids
        return index

    def glb(self):
        mat_index = self.materials()
        ids = {}
        self.doc["scenes"][0]["nodes"] = [self.node(r, mat_index, ids) for r in self.model.roots]
        anims = []
        for name, channels in self.model.animations:
            samplers, chans = [], []
            for node, path, times, values in channels:
                if path == "translation":
                    vals = [[-v[0], v[1], v[2]] for v in values]
                    kind = "VEC3"
                elif path == "scale":
                    vals = [list(v) for v in values]
                    kind = "VEC3"
                else:
                    qs = [euler(v) if len(v) == 3 else list(v) for v in values]
                    vals = [[q[0], -q[1], -q[2], q[3]] for q in qs]
                    kind = "VEC4"
                t = self.floats([[float(x)] for x in times], "SCALAR", True)
                v = self.floats([[_round(c) for c in r] for r in vals], kind)
                samplers.append({"input": t, "output": v, "interpolation": "LINEAR"})
                chans.append({"sampler": len(samplers) - 1, "target": {"node": ids[id(node)], "path": path}})
            anims.append({"name": name, "samplers": samplers, "channels": chans})
        if anims:
            self.doc["animations"] = anims
        if not self.doc["materials"]:
            del self.doc["materials"]
        if not self.doc["meshes"]:
            del self.doc["meshes"]
        while len(self.bin) % 4:
            self.bin.append(0)
        self.doc["buffers"] = [{"byteLength": len(self.bin)}]
        self.doc["bufferViews"] = self.views
        self.doc["accessors"] = self.accessors
        js = json.dumps(self.doc, separators=(",", ":"), sort_keys=True).encode()
        while len(js) % 4:
            js += b" "
        total = 12 + 8 + len(js) + 8 + len(self.bin)
        out = struct.pack("<4sII", b"glTF", 2, total)
        out += struct.pack("<II", len(js), 0x4E4F534A) + js
        out += struct.pack("<II", len(self.bin), 0x004E4942) + bytes(self.bin)
        return out


def png_bytes(width, height, pixel):
    """An RGBA PNG from pixel(x, y) -> (r, g, b, a) in 0..255 (zlib from the standard library)."""
    import zlib
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(pixel(x, y))

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def hashlib_digest(model):
    """A digest of the bytes a model writes (to write equal models once)."""
    import hashlib
    return hashlib.sha1(model.to_glb()).hexdigest()
