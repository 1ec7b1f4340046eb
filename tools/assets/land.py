"""Terrain textures: game/Tex/Land/<type>.png, one per land type, 64 x 64, seamless.

The land mesh repeats a texture once per cell, so each picture tiles with itself in both
directions: every motif that crosses an edge is drawn again on the opposite side. The ground is a
flat colour with a few quiet motifs (tufts, stones, ripples), so the map reads at a glance.

    grass.png    1 grass: green with light tufts and a few flowers
    road.png     2 road: packed earth with ruts and pebbles
    forest.png   3 forest: dark green with round tree crowns (drawn from above)
    hill.png     4 hill: olive with contour arcs and stones
    shallow.png  5 shallow water (fords): light blue with ripples and pebbles
    deep.png     6 deep water: dark blue with long waves
    marsh.png    7 marsh: murky green with reeds and pools
    stone.png    8 stone floor: grey flagstones in a running bond
    snow.png     9 snow: white-blue with soft drifts
"""
import sys

import numpy as np

from palette import Sketch, save_png

N = 64


def tiled(s, draw, x, y):
    """Draws a motif at (x, y) and at its wrapped copies, so the texture tiles."""
    for dx in (-N, 0, N):
        for dy in (-N, 0, N):
            draw(s, x + dx, y + dy)


def spots(seed, count):
    rng = np.random.default_rng(seed)
    return [(float(rng.uniform(0, N)), float(rng.uniform(0, N))) for _ in range(count)]


def base(colour):
    s = Sketch(N, N)
    s.rect((0, 0, N, N), colour, outline=None)
    return s


def grass():
    s = base("leaf")
    for x, y in spots(1, 14):
        tiled(s, lambda s, x, y: s.line([(x - 2, y + 2), (x, y - 2), (x + 2, y + 2)], "leaf_light", 1.0), x, y)
    for x, y in spots(2, 3):
        tiled(s, lambda s, x, y: s.ellipse((x - 1.3, y - 1.3, x + 1.3, y + 1.3), "gold_light", outline=None), x, y)
    return s


def road():
    s = base("wood_light")
    for y in (20, 44):
        s.rect((0, y - 1, N, y + 1), "wood", outline=None)
    for x, y in spots(3, 10):
        tiled(s, lambda s, x, y: s.ellipse((x - 1.2, y - 0.9, x + 1.2, y + 0.9), "paper_dark", outline=None), x, y)
    return s


def forest():
    s = base("moss_deep")
    for x, y in [(14, 14), (46, 12), (30, 36), (58, 42), (10, 52), (40, 60)]:
        tiled(s, lambda s, x, y: (s.ellipse((x - 11, y - 11, x + 11, y + 11), "moss", width=1.2),
                                  s.ellipse((x - 6, y - 7, x + 2, y + 1), "leaf", outline=None)), x, y)
    return s


def hill():
    s = base("leaf")
    s.rect((0, 0, N, N), (120, 140, 76, 255), outline=None)
    for x, y in [(20, 24), (52, 54)]:
        tiled(s, lambda s, x, y: (s.arc((x - 16, y - 10, x + 16, y + 10), 200, 340, (96, 112, 60, 255), 1.5),
                                  s.arc((x - 10, y - 5, x + 10, y + 7), 200, 340, (96, 112, 60, 255), 1.5)), x, y)
    for x, y in spots(4, 4):
        tiled(s, lambda s, x, y: s.ellipse((x - 2, y - 1.5, x + 2, y + 1.5), "stone_light", width=0.8), x, y)
    return s


def shallow():
    s = base("sky")
    for x, y in spots(5, 6):
        tiled(s, lambda s, x, y: s.arc((x - 6, y - 2, x + 6, y + 2), 200, 340, "white", 1.0), x, y)
    for x, y in spots(6, 4):
        tiled(s, lambda s, x, y: s.ellipse((x - 1.5, y - 1, x + 1.5, y + 1), "blue_light", outline=None), x, y)
    return s


def deep():
    s = base("blue")
    for y in (10, 30, 50):
        for x in (0, 32):
            tiled(s, lambda s, x, y: s.arc((x, y - 3, x + 16, y + 3), 200, 340, "blue_light", 1.3),
                  x + (y % 20), y)
    return s


def marsh():
    s = base("moss")
    for x, y in [(16, 20), (48, 48)]:
        tiled(s, lambda s, x, y: s.ellipse((x - 9, y - 5, x + 9, y + 5), (70, 110, 110, 255), width=1), x, y)
    for x, y in spots(7, 8):
        tiled(s, lambda s, x, y: (s.line([(x, y + 3), (x - 1, y - 3)], "leaf_light", 1),
                                  s.line([(x + 2, y + 3), (x + 3, y - 2)], "leaf_light", 1)), x, y)
    return s


def stone():
    s = base("stone")
    for row in range(4):
        y = row * 16
        off = 16 if row % 2 else 0
        for k in range(3):
            x = off + k * 32
            tiled(s, lambda s, x, y: s.rect((x + 0.5, y + 0.5, x + 31.5, y + 15.5), "stone_light",
                                             outline="stone_dark", width=1, radius=1.5), x, y)
    return s


def snow():
    s = base("white")
    for x, y in [(18, 16), (48, 44), (10, 50)]:
        tiled(s, lambda s, x, y: s.arc((x - 14, y - 6, x + 14, y + 6), 200, 340, "ice", 1.6), x, y)
    return s


TYPES = [("grass", grass), ("road", road), ("forest", forest), ("hill", hill), ("shallow", shallow),
         ("deep", deep), ("marsh", marsh), ("stone", stone), ("snow", snow)]


def make(out_dir):
    for name, fn in TYPES:
        save_png(fn().done().convert("RGB"), "%s/%s.png" % (out_dir, name))


if __name__ == "__main__":
    make(sys.argv[1])
