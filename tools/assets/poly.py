"""3D models: game/Poly/<name>.xml, and their colour swatches game/Tex/Poly/colors.png.

Usage: poly.py POLY_DIR TEX_POLY_DIR (normally game/Poly and game/Tex/Poly).

The model file. Root element `Model` with `tex` = "Tex/Poly/colors.png" (the model texture) and
the four material children `Diffuse`, `Ambient`, `Specular` (with `pow`) and `Emissive`, each
with `r`, `g`, `b`, `a`. All four are always written: a material colour that is left out reads as
white, so a missing `Emissive` would make a model glow and a missing `Specular` would give it a
white sheen. Then one `Poly` element per part (`type` "index", `glow` "0": flat normals, flat
shading) with its vertices `V` (`x`, `y`, `z`, `u`, `v`) and triangles `I` (`a`, `b`, `c`,
indices into the part's own vertices). The reader computes the normals; the files carry none.
The binary `Poly/<name>.poly` is a cache the game writes on first load, so it is never shipped.

Colour. The format has no vertex colours and one material per model, so every face takes its
colour from the swatch texture: an 8 x 8 grid of 8 x 8 pixel cells of flat palette colours
(SWATCHES below, row by row), and all vertices of a face sit on the centre of one cell, so
filtering at any distance gives the pure colour. Every face (a flat polygon of the model, fanned
into triangles) has vertices of its own, so each vertex takes the normal of its own face whichever
face the reader lets win, and flat shading shows the true facets.

Geometry. Every model is built from convex pieces (boxes, prisms, cones, faceted balls, convex
hulls of jittered points with fixed seeds), each with its faces wound so that
cross(b - a, c - a) points out of the piece: the winding of the land's own triangles, whose
normals point up. Faces that lie flat on the ground (z = 0, facing down) are left out.

Conventions (world units; a land cell is 48, a person about 44 tall):
- z is up. x runs to the screen's right, y toward the viewer (the bottom of the screen).
- Terrain objects stand on their origin: z = 0 is the ground under them (the land adds its own
  height at the placing point), and the origin is the middle of the footprint unless noted. Their
  front (door, gate) faces +y, toward the camera; "dir" turns them. Walls, fences and palisades
  run along x and tile every 48 units (the end posts of neighbouring fence sections coincide).
- Effects have their origin at their centre and point along -y, the facing direction 0, so
  turning one by a facing in half turns points it along that facing. "ring", "slash" and "flamefan" have
  radius 1: the spreading and sweeping kinds draw their model scaled by the current radius.
  Effects are drawn without depth test, so they glow with a full emissive material (every face
  shows its swatch colour as it is) and their parts are written back to front, the brightest
  last; each piece's faces are ordered from those facing away from the camera to those facing it.

Models (size in world units, x by y by z; SIZES holds the exact bounds, which the self-check
holds the geometry to):

  Terrain                                          Effects
  tree         round tree          37 x 37 x 56    arrow      arrow, tip at y -12   4 x 24 x 4
  pine         pine                34 x 35 x 72    fireball   fire bolt, tail +y    16 x 24 x 16
  rock         boulder             28 x 22 x 14    blast      burst, radius 1       2 x 2 x 2
  fence        rail fence          52 x 4 x 18     iceshard   ice spike, tip -y     6 x 22 x 5.5
  cottage      thatched cottage    44 x 38 x 48    ring       heal ring, radius 1   2 x 1.9 x 0.6
  mill         mill, wheel at +x   64 x 48 x 58    sparkle    heal sparkle          6 x 6 x 10
  well         roofed well         26 x 24 x 36    slash      blade arc, radius 1   0.8 x 0.45 x 0.1
  palisade     stakes and rails    48 x 7 x 42     stone      falling stone         16 x 15 x 14
  wall         crenellated wall    48 x 14 x 42    thrust     lance thrust, tip -y  12 x 36 x 7
  bridge       span, deck at z 0   96 x 36 x 28    drainorb   drain orb, tail +y    9 x 17 x 10
  barrowstone  standing stone      16 x 10 x 38    flamefan   breath arc, radius 1  0.7 x 0.8 x 0.16
  gate         gatehouse, closed   80 x 24 x 64    bolt       lightning, tip -y     8 x 28 x 2
  gateway      gatehouse, open     80 x 24 x 64
  watchtower   timber tower        30 x 30 x 68
  tent         camp tent           38 x 28 x 28
  traprock     boulder on props    28 x 24 x 24

The mill's origin is the middle of the building (the wheel stands out toward +x and dips 2 below
the ground into the race); the bridge's origin is the middle of its deck top (piers go down to
-18, rails up to 10); the rock and the barrow stone are sunk 2 into the ground. The trap rock
marks a trap on the land; its radius (24, the boulder's top) is the pick-up radius of the trap.

Self-check before anything is written: every index inside its part's vertices, no triangle of
(nearly) zero area, all triangles of a face in one plane, every piece convex with all faces
turned outward (every vertex of the piece on or behind each face's plane), at most 65535
vertices a part, and the bounds as in SIZES. Numbers are written with fixed decimals, so every
run writes the same bytes.
"""
import itertools
import math
import sys

import numpy as np
from PIL import Image

from palette import C, save_png

TEX_PATH = "Tex/Poly/colors.png"
SWATCHES = [
    "ink", "ink_soft", "white", "paper", "paper_dark", "vale_red", "vale_red_dark", "gold",
    "gold_dark", "gold_light", "blue_deep", "blue", "blue_light", "sky", "moss_deep", "moss",
    "leaf", "leaf_light", "ember_deep", "ember", "wood", "wood_light", "stone", "stone_light",
    "stone_dark", "steel", "silver", "heal", "fire", "fire_light", "ice", "mana",
    "violet", "violet_light",
]
CELL = 8
GRID = 8
TEX_SIZE = CELL * GRID
TOWARD_CAMERA = np.array([0.0, 0.5, math.sqrt(0.75)])  # the camera looks down 30 degrees off vertical

# (x0, x1, y0, y1, z0, z1) of every model, checked against the geometry.
SIZES = {
    "tree": (-18.5, 18.5, -18.5, 18.5, 0, 56),
    "pine": (-16, 18, -17.5, 17.5, 0, 72),
    "rock": (-14, 14, -11, 11, -2, 12),
    "fence": (-26, 26, -2, 2, 0, 18),
    "cottage": (-22, 22, -19, 19, 0, 48),
    "mill": (-26, 38, -24, 24, -2, 56),
    "well": (-13, 13, -12, 12, 0, 36),
    "palisade": (-24, 24, -4, 3, 0, 42),
    "wall": (-24, 24, -7, 7, 0, 42),
    "bridge": (-48, 48, -18, 18, -18, 10),
    "barrowstone": (-8, 8, -5, 5, -2, 36),
    "gate": (-40, 40, -12, 12, 0, 64),
    "gateway": (-40, 40, -12, 12, 0, 64),
    "watchtower": (-15, 15, -15, 15, 0, 68),
    "tent": (-19, 19, -14, 14, 0, 28),
    "traprock": (-14, 14, -11, 13, 0, 24),
    "arrow": (-2, 2, -12, 12, -2, 2),
    "fireball": (-8, 8, -8, 16, -8, 8),
    "blast": (-1, 1, -1, 1, -1, 1),
    "iceshard": (-3, 3, -11, 11, -2.6, 2.9),
    "ring": (-1, 1, -0.95, 0.95, 0, 0.6),
    "sparkle": (-3, 3, -3, 3, -5, 5),
    "slash": (-0.8, 0, -1, -0.55, -0.05, 0.05),
    "stone": (-8, 8, -7.5, 7.5, -7, 7),
    "thrust": (-6, 6, -18, 18, -3.5, 3.5),
    "drainorb": (-4.62, 4.62, -4.62, 12, -5, 5),
    "flamefan": (-0.71, 0, -1, -0.21, -0.08, 0.08),
    "bolt": (-4, 4, -14, 14, -1, 1),
}


def fmt(value, places):
    text = "%.*f" % (places, value)
    return "0." + "0" * places if text == "-0." + "0" * places else text


def swatch_uv(colour):
    i = SWATCHES.index(colour)
    return ((i % GRID) * CELL + CELL / 2) / TEX_SIZE, ((i // GRID) * CELL + CELL / 2) / TEX_SIZE


# ---------------------------------------------------------------- convex pieces

class Piece:
    """A convex solid: its points and its faces, each a loop of point indices wound outward
    with a colour name."""

    def __init__(self, points, faces):
        self.points = points
        self.faces = faces


def hull(points, colour, ground=False):
    """The convex hull of `points` as a Piece. `colour` is a swatch name or a function of the
    face's outward normal and centre. With `ground`, faces flat on z = 0 facing down are left
    out."""
    p = np.array(points, dtype=float)
    n = len(p)
    extent = max(1.0, float(np.max(p.max(axis=0) - p.min(axis=0))))
    tol = 1e-6 * extent
    for i in range(n):
        for j in range(i):
            assert np.linalg.norm(p[i] - p[j]) > tol, "coincident hull points"
    tri = np.array(list(itertools.combinations(range(n), 3)))
    a, b, c = p[tri[:, 0]], p[tri[:, 1]], p[tri[:, 2]]
    nrm = np.cross(b - a, c - a)
    length = np.linalg.norm(nrm, axis=1)
    keep = length > 1e-9 * extent * extent
    tri, a, nrm, length = tri[keep], a[keep], nrm[keep], length[keep]
    nrm = nrm / length[:, None]
    dist = p @ nrm.T - np.sum(nrm * a, axis=1)[None, :]
    below = np.all(dist <= tol, axis=0)
    above = np.all(dist >= -tol, axis=0)
    seen = set()
    faces = []
    for k in range(len(tri)):
        if not (below[k] or above[k]):
            continue
        on = tuple(int(i) for i in np.nonzero(np.abs(dist[:, k]) <= tol)[0])
        if on in seen:
            continue
        seen.add(on)
        normal = nrm[k] if below[k] else -nrm[k]
        loop = _face_loop(p, list(on), normal)
        centre = p[loop].mean(axis=0)
        if ground and normal[2] < -0.999 and np.all(np.abs(p[loop][:, 2]) < 1e-9):
            continue
        name = colour(normal, centre) if callable(colour) else colour
        faces.append((loop, name))
    faces.sort(key=lambda f: f[0])
    return Piece(p, faces)


def _face_loop(p, on, normal):
    """The points of one face in order around the outward normal, starting with the lowest
    index, with points in the middle of an edge dropped."""
    q = p[on]
    centre = q.mean(axis=0)
    u = q[0] - centre
    u /= np.linalg.norm(u)
    v = np.cross(normal, u)
    ang = [math.atan2(float(np.dot(r - centre, v)), float(np.dot(r - centre, u))) % (2 * math.pi) for r in q]
    loop = [on[i] for i in sorted(range(len(on)), key=lambda i: ang[i])]
    changed = True
    while changed and len(loop) > 3:
        changed = False
        for i in range(len(loop)):
            e0 = p[loop[i]] - p[loop[i - 1]]
            e1 = p[loop[(i + 1) % len(loop)]] - p[loop[i]]
            if np.linalg.norm(np.cross(e0, e1)) < 1e-9 * max(1.0, np.linalg.norm(e0) * np.linalg.norm(e1)):
                del loop[i]
                changed = True
                break
    first = loop.index(min(loop))
    return loop[first:] + loop[:first]


def up_colour(top, side, bottom=None, slope=0.5):
    """Colour by face direction: `top` for faces turned up more than `slope`, `bottom` for those
    turned down as much, `side` for the rest."""
    def pick(normal, centre):
        if normal[2] > slope:
            return top
        if bottom is not None and normal[2] < -slope:
            return bottom
        return side
    return pick


# ---------------------------------------------------------------- point sets

def box(x0, y0, z0, x1, y1, z1):
    return [(x, y, z) for x in (x0, x1) for y in (y0, y1) for z in (z0, z1)]


def ring(cx, cy, z, r, k, phase=0.0, ry=None):
    ry = r if ry is None else ry
    return [(cx + r * math.cos(phase + 2 * math.pi * i / k), cy + ry * math.sin(phase + 2 * math.pi * i / k), z)
            for i in range(k)]


def frustum(cx, cy, z0, z1, r0, r1, k, phase=0.0):
    """A k-sided column from radius r0 at z0 to r1 at z1; r1 = 0 makes a cone."""
    top = [(cx, cy, z1)] if r1 == 0 else ring(cx, cy, z1, r1, k, phase)
    return ring(cx, cy, z0, r0, k, phase) + top


def ball(cx, cy, cz, rx, ry, rz, k, bands, phase=0.0):
    """A faceted ellipsoid: the poles and `bands` rings of k points between them."""
    pts = [(cx, cy, cz - rz), (cx, cy, cz + rz)]
    for j in range(bands):
        lat = -math.pi / 2 + math.pi * (j + 1) / (bands + 1)
        off = phase + (math.pi / k if j % 2 else 0.0)
        pts += ring(cx, cy, cz + rz * math.sin(lat), rx * math.cos(lat), k, off, ry * math.cos(lat))
    return pts


def jitter(points, rng, amount, keep_z=False):
    """Moves each point by up to `amount` (a fraction of its distance from the points' centre)
    toward or away from that centre."""
    p = np.array(points, dtype=float)
    centre = p.mean(axis=0)
    out = []
    for r in p:
        f = 1.0 + float(rng.uniform(-amount, amount))
        q = centre + (r - centre) * f
        if keep_z:
            q[2] = r[2]
        out.append(tuple(q))
    return out


def turn_z(points, angle, about=(0.0, 0.0)):
    """Turns points about the z axis through `about` by `angle` radians, from +x toward +y."""
    c, s = math.cos(angle), math.sin(angle)
    ax, ay = about
    return [(ax + (x - ax) * c - (y - ay) * s, ay + (x - ax) * s + (y - ay) * c, z) for x, y, z in points]


def turn_x(points, angle, about=(0.0, 0.0)):
    """Turns points about the x axis through (y, z) = `about` by `angle` radians, from +y toward +z."""
    c, s = math.cos(angle), math.sin(angle)
    ay, az = about
    return [(x, ay + (y - ay) * c - (z - az) * s, az + (y - ay) * s + (z - az) * c) for x, y, z in points]


def move(points, dx=0.0, dy=0.0, dz=0.0):
    return [(x + dx, y + dy, z + dz) for x, y, z in points]


def facing_dir(theta):
    """The direction of a facing in half turns: 0 is -y, 0.5 is +x."""
    return math.sin(math.pi * theta), -math.cos(math.pi * theta)


# ---------------------------------------------------------------- models

class Model:
    def __init__(self, name, about, effect=False):
        self.name = name
        self.about = about
        self.effect = effect
        self.parts = []

    def part(self, title, *pieces):
        self.parts.append((title, list(pieces)))


def roof_prism(x0, x1, y0, y1, z_eave, z_ridge):
    """A gable roof along x: eaves at y0 and y1, the ridge over their middle."""
    ym = (y0 + y1) / 2
    return [(x, y, z_eave) for x in (x0, x1) for y in (y0, y1)] + [(x, ym, z_ridge) for x in (x0, x1)]


def tree():
    m = Model("tree", "round tree")
    rng = np.random.default_rng(101)
    m.part("trunk", hull(frustum(0, 0, 0, 24, 3.2, 2.2, 6), "wood", ground=True))
    crown = []
    for x, y, z in jitter(ball(0, 0, 37, 20, 20, 19, 8, 3), rng, 0.06):
        f = min(1.0, 20.0 / max(1e-9, math.hypot(x, y)))  # no wider than 40 ...
        crown.append((x * f, y * f, min(max(z, 18.0), 56.0)))  # ... nor taller than 56
    m.part("crown", hull(crown, up_colour("leaf_light", "leaf", "moss", 0.75)))
    return m


def pine():
    m = Model("pine", "pine")
    m.part("trunk", hull(frustum(0, 0, 0, 16, 3.0, 2.4, 6), "wood", ground=True))
    tiers = [(10, 36, 18, 0.0), (26, 54, 14, 0.4), (42, 72, 10, 0.8)]
    m.part("boughs", *[hull(frustum(0, 0, z0, z1, r, 0, 7, ph), up_colour("moss", "moss", "moss_deep"))
                       for z0, z1, r, ph in tiers])
    return m


def rock_points(seed, rx, ry, rz, sink):
    rng = np.random.default_rng(seed)
    pts = jitter(ball(0, 0, 0, rx, ry, rz, 7, 3), rng, 0.12)
    p = np.array(pts)
    lo, hi = p.min(axis=0), p.max(axis=0)
    # stretch back to the nominal extents so the sizes stay exact
    p = (p - (lo + hi) / 2) / (hi - lo) * np.array([2 * rx, 2 * ry, 2 * rz])
    p[:, 2] += rz - sink
    return [tuple(r) for r in p]


def rock():
    m = Model("rock", "boulder, sunk 2 into the ground")
    m.part("boulder", hull(rock_points(202, 14, 11, 7, 2), up_colour("stone_light", "stone", None, 0.7)))
    return m


def fence():
    m = Model("fence", "rail fence section, tiles every 48 along x")
    posts = [hull(box(x - 2, -2, 0, x + 2, 2, 18), up_colour("wood_light", "wood"), ground=True)
             for x in (-24, 0, 24)]
    rails = [hull(box(-24, -1, z, 24, 1, z + 3), "wood_light") for z in (6, 12)]
    m.part("posts", *posts)
    m.part("rails", *rails)
    return m


def cottage():
    m = Model("cottage", "thatched cottage, door toward +y")
    m.part("walls", hull(box(-20, -16, 0, 20, 16, 24), "paper", ground=True),
           hull(roof_prism(-20, 20, -16, 16, 24, 38), "paper"))
    frame = [hull(box(x - 1.2, y - 1.2, 0, x + 1.2, y + 1.2, 24), "wood", ground=True)
             for x in (-20, 20) for y in (-16, 16)]
    frame += [hull(box(-20, y - 1.2, 22, 20, y + 1.2, 24.4), "wood") for y in (-16, 16)]
    m.part("timbers", *frame)
    m.part("roof", hull(roof_prism(-22, 22, -19, 19, 21, 42), up_colour("gold_dark", "gold_dark", "ember")))
    m.part("chimney", hull(box(9, -9, 28, 14, -4, 48), up_colour("stone_dark", "stone")))
    openings = [hull(box(-4, 16, 0, 4, 16.8, 15), "wood", ground=True)]
    openings += [hull(box(x - 3.5, 16, 9, x + 3.5, 16.6, 16), "ink_soft") for x in (-12, 12)]
    openings += [hull(box(x, -3.5, 9, x + 0.6 * (1 if x > 0 else -1), 3.5, 16), "ink_soft") for x in (20, -20)]
    m.part("door and windows", *openings)
    return m


def mill():
    m = Model("mill", "water mill, origin in the middle of the building, wheel toward +x")
    m.part("base", hull(box(-24.6, -20.6, 0, 24.6, 20.6, 12), up_colour("stone_light", "stone"), ground=True))
    m.part("walls", hull(box(-24, -20, 12, 24, 20, 34), "paper"),
           hull(roof_prism(-24, 24, -20, 20, 34, 52), "paper"))
    m.part("roof", hull(roof_prism(-26, 26, -23, 23, 31, 56), up_colour("ember", "ember", "ember_deep")))
    openings = [hull(box(-5, 20.6, 0, 5, 21.4, 17), "wood", ground=True)]
    openings += [hull(box(x - 3.5, 20, 22, x + 3.5, 20.6, 29), "ink_soft") for x in (-14, 14)]
    openings.append(hull(box(-3.5, 20, 40, 3.5, 20.6, 46), "ink_soft"))
    m.part("door and windows", *openings)
    # the wheel turns about the x axis through (y, z) = (0, 22)
    def around(x, r, a):
        return x, r * math.cos(a), 22 + r * math.sin(a)

    parts = [hull([around(x, 3.2, 2 * math.pi * i / 8) for x in (24.0, 38.0) for i in range(8)], "ember_deep")]
    seg = 8
    for i in range(seg):
        a0, a1 = 2 * math.pi * i / seg, 2 * math.pi * (i + 1) / seg
        parts.append(hull([around(x, r, a) for x in (28.0, 36.0) for r in (19.0, 22.0) for a in (a0, a1)], "wood"))
    for i in range(seg):
        a = 2 * math.pi * (i + 0.5) / seg
        paddle = box(28.5, -1.0, 0, 35.5, 1.0, 6.0)  # stands on the rim, along the radius
        paddle = turn_x(move(paddle, dz=19.5), a - math.pi / 2, about=(0.0, 0.0))
        parts.append(hull(move(paddle, dz=22), "wood_light"))
    for i in range(4):
        a = math.pi * i / 4 + math.pi / 8
        spoke = box(31, -19.5, -1.0, 33, 19.5, 1.0)
        parts.append(hull(move(turn_x(spoke, a), dz=22), "wood"))
    m.part("wheel", *parts)
    return m


def well():
    m = Model("well", "roofed well")
    segs = []
    k = 8
    for i in range(k):
        a0, a1 = 2 * math.pi * i / k, 2 * math.pi * (i + 1) / k
        pts = [(r * math.cos(a), r * math.sin(a), z) for r in (9.0, 12.0) for a in (a0, a1) for z in (0.0, 10.0)]
        segs.append(hull(pts, up_colour("stone_light", "stone"), ground=True))
    m.part("stone ring", *segs)
    m.part("water", hull(frustum(0, 0, 0, 7, 9.4, 9.4, 8, math.pi / 8), "blue_deep", ground=True))
    posts = [hull(box(x - 1.2, -1.2, 8, x + 1.2, 1.2, 30), "wood") for x in (-10.5, 10.5)]
    axle = [(x, 1.0 * math.cos(2 * math.pi * i / 6), 24 + 1.0 * math.sin(2 * math.pi * i / 6))
            for x in (-9.3, 9.3) for i in range(6)]
    m.part("posts", *posts, hull(axle, "wood_light"))
    m.part("roof", hull(roof_prism(-13, 13, -8, 8, 28, 36),
                        up_colour("vale_red_dark", "vale_red_dark", "ember_deep")))
    m.part("bucket", hull(frustum(0, 0, 14, 19, 2.2, 2.8, 6), "wood_light"))
    return m


def palisade():
    m = Model("palisade", "palisade section, tiles every 48 along x, rails on the -y side")
    stakes = []
    for i in range(8):
        x0 = -24 + 6 * i
        pts = box(x0 + 0.3, -3, 0, x0 + 5.7, 3, 34) + [(x0 + 3, 0, 42)]
        stakes.append(hull(pts, up_colour("wood_light", "wood", None, 0.3), ground=True))
    m.part("stakes", *stakes)
    m.part("rails", *[hull(box(-24, -4, z, 24, -3, z + 4), "ember") for z in (10, 26)])
    return m


def wall():
    m = Model("wall", "stone wall section with battlements, tiles every 48 along x")
    m.part("plinth", hull(box(-24, -7, 0, 24, 7, 4), up_colour("stone", "stone_dark"), ground=True))
    m.part("wall", hull(box(-24, -6, 4, 24, 6, 34), up_colour("stone_light", "stone")))
    m.part("merlons", *[hull(box(x - 3.5, -6, 34, x + 3.5, 6, 42), up_colour("stone_light", "stone"))
                        for x in (-18, -6, 6, 18)])
    return m


def bridge():
    m = Model("bridge", "bridge span along x, origin in the middle of the deck top")
    m.part("piers", *[hull(box(x - 4, -14, -18, x + 4, 14, -3), "stone_dark") for x in (-24, 24)])
    m.part("beams", *[hull(box(-48, y0, -8, 48, y1, -3), "wood") for y0, y1 in ((-18, -15), (15, 18))])
    m.part("deck", hull(box(-48, -16, -3, 48, 16, 0), up_colour("wood_light", "wood")))
    posts = [hull(box(x - 1.5, y0, 0, x + 1.5, y1, 8), "wood", ground=True)
             for x in (-46.5, -22.5, 0, 22.5, 46.5) for y0, y1 in ((-18, -15), (15, 18))]
    m.part("posts", *posts)
    m.part("rails", *[hull(box(-48, y0, 8, 48, y1, 10), "wood_light") for y0, y1 in ((-18, -15), (15, 18))])
    return m


def barrowstone():
    m = Model("barrowstone", "standing stone of the barrow, sunk 2 into the ground")
    rng = np.random.default_rng(303)
    base = [(-8, -5, -2), (8, -5, -2), (8, 5, -2), (-8, 5, -2)]
    upper = [(-7, -4.5, 18), (7, -4.2, 17), (6.5, 4.5, 19), (-6.8, 4, 18.5),
             (-3.5, -3, 34), (3.8, -2.6, 33), (3.2, 3, 34.5), (-3, 2.8, 33.5), (0.4, 0.2, 36)]
    pts = base + jitter(upper, rng, 0.02, keep_z=True)
    m.part("stone", hull(pts, up_colour("moss", "stone_dark", None, 0.6)))
    return m


def gatehouse(name, closed):
    m = Model(name, "gatehouse, %s, gate toward +y" % ("closed" if closed else "open"))
    stone = up_colour("stone_light", "stone")
    m.part("towers", *[hull(box(x0, -12, 0, x1, 12, 56), stone, ground=True) for x0, x1 in ((-40, -24), (24, 40))])
    m.part("arch", hull(box(-24, -10, 40, 24, 10, 56), stone))
    merlons = []
    for x0, x1 in ((-40, -24), (24, 40)):
        for mx in (x0, x1 - 5):
            for my in (-12, 7):
                merlons.append(hull(box(mx, my, 56, mx + 5, my + 5, 64), stone))
    merlons += [hull(box(x - 3, 5, 56, x + 3, 10, 62), stone) for x in (-15, 0, 15)]
    m.part("battlements", *merlons)
    if closed:
        m.part("doors", hull(box(-24, -2, 0, 24, 2, 40), up_colour("wood", "wood"), ground=True))
        m.part("bands", *[hull(box(-24, 2, z, 24, 2.6, z + 2.5), "stone_dark") for z in (8, 28)])
    else:
        m.part("threshold", hull(box(-24, -10, 0, 24, 10, 1), "stone_dark", ground=True))
    return m


def watchtower():
    m = Model("watchtower", "timber watchtower of the forts")
    legs = []
    for sx in (-1, 1):
        for sy in (-1, 1):
            pts = [(sx * 12.5 + dx, sy * 12.5 + dy, 0.0) for dx in (-1.5, 1.5) for dy in (-1.5, 1.5)]
            pts += [(sx * 10.5 + dx, sy * 10.5 + dy, 52.0) for dx in (-1.5, 1.5) for dy in (-1.5, 1.5)]
            legs.append(hull(pts, "wood", ground=True))
    m.part("legs", *legs)
    m.part("braces", *[hull(box(-12, y - 0.8, 16, 12, y + 0.8, 18.5), "wood_light") for y in (-11.6, 11.6)])
    m.part("platform", hull(box(-14, -14, 40, 14, 14, 43), up_colour("wood_light", "wood")))
    walls = [hull(box(-14, y0, 43, 14, y1, 50), "wood") for y0, y1 in ((-14, -12.5), (12.5, 14))]
    walls += [hull(box(x0, -12.5, 43, x1, 12.5, 50), "wood") for x0, x1 in ((-14, -12.5), (12.5, 14))]
    m.part("parapet", *walls)
    m.part("roof", hull([(x, y, 51) for x in (-15, 15) for y in (-15, 15)] + [(0, 0, 68)],
                        up_colour("ember", "ember", "ember_deep", 0.3)))
    return m


def tent():
    m = Model("tent", "camp tent along x")
    m.part("canvas", hull(roof_prism(-18, 18, -14, 14, 0, 24), "paper_dark", ground=True))
    m.part("poles", *[hull(frustum(x, 0, 0, 28, 0.9, 0.6, 5), "wood", ground=True) for x in (-18.5, 18.5)])
    return m


def traprock():
    m = Model("traprock", "loose boulder on props: the falling-stone trap")
    props = []
    for seed, (x, y) in zip((401, 402, 403), ((-8, -6), (8, -5), (1, 8))):
        pts = rock_points(seed, 6, 5, 4, 0)
        props.append(hull(move(pts, x, y), up_colour("stone_light", "stone_dark", None, 0.7), ground=False))
    m.part("props", *props)
    m.part("boulder", hull(move(rock_points(404, 12, 11, 9, 0), 0, 0, 6),
                           up_colour("stone_light", "stone", None, 0.7)))
    return m


# ---------------------------------------------------------------- effects

def arrow():
    m = Model("arrow", "arrow, tip toward -y", effect=True)
    m.part("fletching", hull([(-2, 12, -0.25), (2, 12, -0.25), (-2, 12, 0.25), (2, 12, 0.25),
                              (0, 6, -0.25), (0, 6, 0.25)], "vale_red"),
           hull([(-0.25, 12, -2), (-0.25, 12, 2), (0.25, 12, -2), (0.25, 12, 2), (-0.25, 6, 0), (0.25, 6, 0)],
                "white"))
    m.part("shaft", hull(box(-0.5, -8.5, -0.5, 0.5, 11, 0.5), "wood_light"))
    m.part("head", hull([(-2, -8, 0), (2, -8, 0), (0, -8, -2), (0, -8, 2), (0, -12, 0)], "steel"))
    return m


def fireball():
    m = Model("fireball", "fire bolt, flying toward -y with its tail at +y", effect=True)
    rng = np.random.default_rng(505)
    outer = jitter(ball(0, 0, 0, 8, 8, 8, 8, 3), rng, 0.05)
    outer = [(x, y if y < 0 else y * 2.0, z) for x, y, z in outer]
    p = np.array(outer)
    p[:, 0] *= 8 / np.abs(p[:, 0]).max()
    p[:, 2] *= 8 / np.abs(p[:, 2]).max()
    p[:, 1] = np.where(p[:, 1] < 0, p[:, 1] * 8 / -p[:, 1].min(), p[:, 1] * 16 / p[:, 1].max())
    m.part("flame", hull([tuple(r) for r in p], "fire"))
    m.part("core", hull(ball(0, -1.5, 0, 5, 6, 5, 8, 3), "fire_light"))
    m.part("heart", hull(ball(0, -2.5, 0, 2.6, 2.6, 2.6, 6, 2), "white"))
    return m


def blast():
    m = Model("blast", "fire burst of radius 1 for the spreading kinds", effect=True)
    spikes = []
    dirs = [(1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)]
    s = 1 / math.sqrt(3)
    dirs += [(sx * s, sy * s, sz * s) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
    for d in dirs:
        d = np.array(d, dtype=float)
        u = np.cross(d, [0.0, 0.0, 1.0] if abs(d[2]) < 0.9 else [1.0, 0.0, 0.0])
        u /= np.linalg.norm(u)
        v = np.cross(d, u)
        base = [tuple(d * 0.35 + 0.22 * (math.cos(a) * u + math.sin(a) * v))
                for a in (0, 2 * math.pi / 3, 4 * math.pi / 3)]
        spikes.append(hull(base + [tuple(d)], "fire"))
    m.part("spikes", *spikes)
    m.part("core", hull(ball(0, 0, 0, 0.55, 0.55, 0.55, 8, 3), "fire_light"))
    m.part("heart", hull(ball(0, 0, 0, 0.3, 0.3, 0.3, 6, 2), "white"))
    return m


def iceshard():
    m = Model("iceshard", "ice spike, tip toward -y", effect=True)
    body = [(3 * math.cos(a), y, 3 * math.sin(a)) for y in (-4.0, 5.0) for a in
            [2 * math.pi * i / 6 for i in range(6)]]
    m.part("shard", hull(body + [(0, -11, 0), (0, 11, 0)], "ice"))
    m.part("glint", hull([(-0.8, -10, 0.9), (0.8, -10, 0.9), (0, -3, 2.7), (-1.2, 4, 2.9), (1.2, 4, 2.9),
                          (0, -3, 2.2)], "white"))
    return m


def heal_ring():
    m = Model("ring", "heal ring of radius 1 on the ground, with rising sparkles", effect=True)
    k = 10
    segs = []
    for i in range(k):
        a0, a1 = 2 * math.pi * i / k, 2 * math.pi * (i + 1) / k
        pts = [(r * math.cos(a), r * math.sin(a), z) for r in (0.82, 1.0) for a in (a0, a1) for z in (0.0, 0.05)]
        segs.append(hull(pts, "heal"))
    m.part("ring", *segs)
    sparks = []
    for i in range(6):
        a = 2 * math.pi * (i + 0.25) / 6
        r = 0.62 if i % 2 else 0.78
        cz = 0.18 + 0.07 * ((i * 5) % 6)
        cx, cy = r * math.cos(a), r * math.sin(a)
        sparks.append(hull([(cx - 0.05, cy, cz), (cx + 0.05, cy, cz), (cx, cy - 0.05, cz), (cx, cy + 0.05, cz),
                            (cx, cy, cz - 0.1), (cx, cy, cz + 0.1)], "leaf_light"))
    m.part("sparkles", *sparks)
    return m


def sparkle():
    m = Model("sparkle", "heal sparkle: a four-pointed star", effect=True)
    m.part("glow", hull([(-3, 0, 0), (3, 0, 0), (0, -3, 0), (0, 3, 0), (0, 0, -5), (0, 0, 5)], "leaf_light"))
    m.part("heart", hull([(-1.2, 0, 0), (1.2, 0, 0), (0, -1.2, 0), (0, 1.2, 0), (0, 0, -2), (0, 0, 2)], "white"))
    return m


def slash():
    m = Model("slash", "blade arc of radius 1; its leading edge points along -y, it trails back toward -x",
              effect=True)
    k = 7
    sweep = 0.3  # half turns behind the leading edge
    segs, edge = [], []
    for i in range(k):
        t0, t1 = i / k, (i + 1) / k
        pts, rim = [], []
        for t in (t0, t1):
            ux, uy = facing_dir(-sweep * t)
            inner = 0.70 + 0.26 * t  # the band thins toward its tail
            thick = 0.05 * (1 - 0.8 * t)
            for z in (-thick, thick):
                pts += [(inner * ux, inner * uy, z), (ux, uy, z)]
                rim += [(0.93 * ux, 0.93 * uy, z * 0.6), (ux, uy, z * 0.6)]
        segs.append(hull(pts, "silver"))
        if i < k - 2:
            edge.append(hull(rim, "white"))
    m.part("blade", *segs)
    m.part("edge", *edge)
    return m


def stone():
    m = Model("stone", "falling stone", effect=True)
    m.part("stone", hull(rock_points(606, 8, 7.5, 7, 7), up_colour("stone_light", "stone", "stone_dark", 0.6)))
    return m


def thrust():
    m = Model("thrust", "lance thrust: a steel head at -y on a short shaft, with a wake behind it", effect=True)
    m.part("wake", hull([(-6, 18, -0.3), (6, 18, -0.3), (-6, 18, 0.3), (6, 18, 0.3), (0, -2, -0.3), (0, -2, 0.3)],
                        "white"))
    m.part("shaft", hull(box(-1, -6, -1, 1, 18, 1), "wood_light"))
    head = [(3.5 * math.cos(a), -6.0, 3.5 * math.sin(a)) for a in
            [math.pi / 2 + 2 * math.pi * i / 6 for i in range(6)]]
    m.part("head", hull(head + [(0, -18, 0)], "steel"))
    return m


def drainorb():
    m = Model("drainorb", "drained life: a violet orb flying toward -y with its tail at +y", effect=True)
    tail = [(3 * math.cos(a), 0.0, 3 * math.sin(a)) for a in [2 * math.pi * i / 6 for i in range(6)]]
    m.part("tail", hull(tail + [(0, 12, 0)], "violet"))
    m.part("orb", hull(ball(0, 0, 0, 5, 5, 5, 8, 3), "violet"))
    m.part("heart", hull(ball(0, -1, 0, 2.8, 2.8, 2.8, 6, 2), "violet_light"))
    return m


def flamefan():
    m = Model("flamefan", "breath of fire of radius 1; its leading edge points along -y, it trails back "
              "toward -x", effect=True)
    k = 6
    sweep = 0.25  # half turns behind the leading edge
    outer, inner = [], []
    for i in range(k):
        t0, t1 = i / k, (i + 1) / k
        pts, core = [], []
        for t in (t0, t1):
            ux, uy = facing_dir(-sweep * t)
            thick = 0.08 * (1 - 0.7 * t)
            for z in (-thick, thick):
                pts += [(0.3 * ux, 0.3 * uy, z), (ux, uy, z)]
                core += [(0.45 * ux, 0.45 * uy, z * 0.5), (0.85 * ux, 0.85 * uy, z * 0.5)]
        outer.append(hull(pts, "fire"))
        inner.append(hull(core, "fire_light"))
    m.part("flame", *outer)
    m.part("core", *inner)
    return m


def bolt():
    m = Model("bolt", "lightning bolt, a zigzag with its tip at -y", effect=True)
    path = [(0, -14, 0), (3, -4, 0), (-3, 4, 0), (0, 14, 0)]
    segs = []
    for (x0, y0, _), (x1, y1, _) in zip(path, path[1:]):
        pts = []
        for x, y in ((x0, y0), (x1, y1)):
            pts += [(x - 1, y, 0), (x + 1, y, 0), (x, y, -1), (x, y, 1)]
        segs.append(hull(pts, "gold_light"))
    m.part("bolt", *segs)
    return m


MODELS = [tree, pine, rock, fence, cottage, mill, well, palisade, wall, bridge, barrowstone,
          lambda: gatehouse("gate", True), lambda: gatehouse("gateway", False), watchtower, tent, traprock,
          arrow, fireball, blast, iceshard, heal_ring, sparkle, slash, stone, thrust, drainorb, flamefan, bolt]


# ---------------------------------------------------------------- output and self-check

def part_mesh(pieces, effect):
    """Vertices (x, y, z, u, v rounded as written) and triangles of one part, plus the faces for
    the check: (piece index, [triangle indices])."""
    verts, tris, faces = [], [], []
    for pi, piece in enumerate(pieces):
        order = piece.faces
        if effect:
            def facing(face):
                q = piece.points[face[0]]
                n = np.cross(q[1] - q[0], q[2] - q[0])
                return float(np.dot(n / np.linalg.norm(n), TOWARD_CAMERA))
            order = sorted(piece.faces, key=facing)
        for loop, colour in order:
            u, v = swatch_uv(colour)
            first = len(verts)
            for i in loop:
                x, y, z = (float(fmt(c, 3)) for c in piece.points[i])
                verts.append((x, y, z, u, v))
            face_tris = []
            for i in range(1, len(loop) - 1):
                face_tris.append(len(tris))
                tris.append((first, first + i, first + i + 1))
            faces.append((pi, face_tris))
    return verts, tris, faces


def check(model, meshes):
    name = model.name
    lo = np.full(3, np.inf)
    hi = np.full(3, -np.inf)
    for (title, pieces), (verts, tris, faces) in zip(model.parts, meshes):
        where = "%s/%s" % (name, title)
        assert 0 < len(verts) <= 65535, where + ": vertex count"
        assert tris, where + ": no triangles"
        p = np.array([v[:3] for v in verts])
        lo, hi = np.minimum(lo, p.min(axis=0)), np.maximum(hi, p.max(axis=0))
        for t in tris:
            assert all(0 <= i < len(verts) for i in t), where + ": index out of range"
            a, b, c = p[list(t)]
            n = np.cross(b - a, c - a)
            longest = max(np.linalg.norm(b - a), np.linalg.norm(c - b), np.linalg.norm(a - c))
            assert np.linalg.norm(n) > 1e-4 * longest * longest, where + ": degenerate triangle %r" % (t,)
        piece_pts = {}
        for pi, face_tris in faces:
            pts = np.array(sorted({tuple(p[i]) for k in face_tris for i in tris[k]}))
            piece_pts.setdefault(pi, []).append(pts)
        for pi, face_tris in faces:
            allp = np.concatenate(piece_pts[pi])
            size = max(1.0, float(np.max(allp.max(axis=0) - allp.min(axis=0))))
            normals = []
            for k in face_tris:
                a, b, c = p[list(tris[k])]
                n = np.cross(b - a, c - a)
                n = n / np.linalg.norm(n)
                assert abs(np.linalg.norm(n) - 1.0) < 1e-9, where + ": normal not unit length"
                normals.append(n)
                # outward and convex: no point of the piece in front of the face's plane
                ahead = (allp - a) @ n
                assert ahead.max() <= 2e-3 * size, where + ": face turned inward or piece not convex"
            for n in normals[1:]:
                assert np.dot(n, normals[0]) > 0.999, where + ": face not flat"
    want = SIZES[name]
    got = (lo[0], hi[0], lo[1], hi[1], lo[2], hi[2])
    assert all(abs(g - w) <= 0.05 * max(1.0, abs(w)) + 0.01 for g, w in zip(got, want)), \
        "%s: bounds %s, expected %s" % (name, tuple(round(g, 3) for g in got), want)


def model_xml(model, meshes):
    size = SIZES[model.name]
    bounds = tuple(fmt(s, 2).rstrip("0").rstrip(".") for s in size)
    where = "origin at its centre, pointing along -y" if model.effect else "standing on its origin"
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- %s, made by tools/assets/poly.py: x %s..%s, y %s..%s, z %s..%s world units, z up, %s -->"
             % ((model.about,) + bounds + (where,)),
             '<Model tex="%s">' % TEX_PATH]
    emissive = 1.0 if model.effect else 0.0
    for tag, rgb in (("Diffuse", 1.0), ("Ambient", 1.0), ("Emissive", emissive)):
        lines.append('  <%s r="%s" g="%s" b="%s" a="1.000"/>' % ((tag,) + (fmt(rgb, 3),) * 3))
    lines.append('  <Specular r="0.000" g="0.000" b="0.000" a="1.000" pow="0.000"/>')
    for (title, _), (verts, tris, _) in zip(model.parts, meshes):
        lines.append("  <!-- %s: %d triangles -->" % (title, len(tris)))
        lines.append('  <Poly type="index" glow="0">')
        for x, y, z, u, v in verts:
            lines.append('    <V x="%s" y="%s" z="%s" u="%s" v="%s"/>' % (fmt(x, 3), fmt(y, 3), fmt(z, 3),
                                                                         fmt(u, 4), fmt(v, 4)))
        for a, b, c in tris:
            lines.append('    <I a="%d" b="%d" c="%d"/>' % (a, b, c))
        lines.append("  </Poly>")
    lines += ["</Model>", ""]
    return "\n".join(lines)


def swatch_texture():
    img = Image.new("RGB", (TEX_SIZE, TEX_SIZE), C["ink"])
    px = img.load()
    for i, name in enumerate(SWATCHES):
        x0, y0 = (i % GRID) * CELL, (i // GRID) * CELL
        for y in range(y0, y0 + CELL):
            for x in range(x0, x0 + CELL):
                px[x, y] = C[name]
    return img


def make(poly_dir, tex_dir):
    assert len(SWATCHES) <= GRID * GRID and len(set(SWATCHES)) == len(SWATCHES)
    outputs = []
    for make_model in MODELS:
        model = make_model()
        meshes = [part_mesh(pieces, model.effect) for _, pieces in model.parts]
        check(model, meshes)
        outputs.append((model.name, model_xml(model, meshes), sum(len(t) for _, t, _ in meshes)))
    assert sorted(n for n, _, _ in outputs) == sorted(SIZES), "every model has its size"
    save_png(swatch_texture(), tex_dir + "/colors.png")
    for name, text, _ in outputs:
        with open("%s/%s.xml" % (poly_dir, name), "w", newline="\n") as f:
            f.write(text)
    if "-v" in sys.argv:
        for name, _, count in outputs:
            print("%-12s %4d triangles" % (name, count))


if __name__ == "__main__":
    make(sys.argv[1], sys.argv[2])
