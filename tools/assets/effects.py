"""Battle effect pictures: game/Tex/System/effect.png (256 x 256) and its plane file effect.xml.

Every picture sits in a 32 x 32 cell, drawn about the cell's centre; pictures with a direction
(blades, arrows, missiles, bolts) point up, and the battle turns them along their flight. The battle
draws them as camera-facing billboards, tinted and faded by the attack, so the pictures keep to
bright colours on a transparent ground with a soft glow rather than hard outlines.

Planes (cell order, eight to a row), by the names attacks ask for:
    knife arrow ray fire water ice bomb thunder
    lightbit dark wblow drain missile fenix rock feather
    shock bshock edge flare wflare splash moon windbit
    gao iwasi sickle mist triangle spirit puff heal
    fireball blast iceshard slash sparkle ring
    miss (48 x 16, the word over a unit that avoided a hit)
"""
import math
import sys

import numpy as np
from PIL import Image

from palette import C, Sketch, save_png, write_planes

CELL = 32
W, H = 256, 256
NAMES = ["knife", "arrow", "ray", "fire", "water", "ice", "bomb", "thunder",
         "lightbit", "dark", "wblow", "drain", "missile", "fenix", "rock", "feather",
         "shock", "bshock", "edge", "flare", "wflare", "splash", "moon", "windbit",
         "gao", "iwasi", "sickle", "mist", "triangle", "spirit", "puff", "heal",
         "fireball", "blast", "iceshard", "slash", "sparkle", "ring"]
MISS = ("miss", 0, 224, 48, 16)


def a(colour, alpha):
    c = C[colour] if isinstance(colour, str) else colour
    return (c[0], c[1], c[2], alpha)


def glow(colour, inner=0.0, power=1.5):
    """A round soft glow filling the cell: full at the centre, none at the edge."""
    c = C[colour]
    y, x = np.mgrid[0:CELL, 0:CELL]
    r = np.hypot(x - (CELL - 1) / 2, y - (CELL - 1) / 2) / (CELL / 2)
    alpha = np.clip(1.0 - np.maximum(r - inner, 0) / (1.0 - inner), 0, 1) ** power
    arr = np.zeros((CELL, CELL, 4), dtype=np.uint8)
    arr[..., 0], arr[..., 1], arr[..., 2] = c
    arr[..., 3] = (alpha * 255).astype(np.uint8)
    return Image.fromarray(arr, "RGBA")


def ringed(colour, width=0.25):
    """A glowing ring at the cell's edge (blast fronts)."""
    c = C[colour]
    y, x = np.mgrid[0:CELL, 0:CELL]
    r = np.hypot(x - (CELL - 1) / 2, y - (CELL - 1) / 2) / (CELL / 2)
    alpha = np.clip(1.0 - np.abs(r - (1.0 - width)) / width, 0, 1) * np.clip(r * 1.5, 0, 1)
    arr = np.zeros((CELL, CELL, 4), dtype=np.uint8)
    arr[..., 0], arr[..., 1], arr[..., 2] = c
    arr[..., 3] = (alpha * 230).astype(np.uint8)
    return Image.fromarray(arr, "RGBA")


def over(base, top):
    return Image.alpha_composite(base, top)


def sketch():
    return Sketch(CELL, CELL)


def star(s, cx, cy, r0, r1, n, fill, turn=0.0):
    pts = []
    for i in range(n * 2):
        r = r1 if i % 2 == 0 else r0
        t = math.pi * i / n + turn
        pts.append((cx + r * math.sin(t), cy - r * math.cos(t)))
    s.poly(pts, a(fill, 255), outline=None)


def picture(name):
    s = sketch()
    if name == "knife":
        s.poly([(16, 2), (20, 20), (16, 24), (12, 20)], a("silver", 255), outline=a("steel", 255), width=1)
        s.rect((13, 23, 19, 30), a("wood", 255), outline=None)
        return s.done()
    if name == "arrow":
        s.line([(16, 6), (16, 30)], a("wood_light", 255), width=2)
        s.poly([(16, 1), (20, 9), (12, 9)], a("silver", 255), outline=None)
        s.poly([(16, 24), (20, 31), (16, 28), (12, 31)], a("white", 255), outline=None)
        return s.done()
    if name == "ray":
        return over(glow("gold_light", 0.3), _line_glow("white", 3))
    if name in ("fire", "fireball", "flare"):
        base = glow("fire", 0.2)
        star(s, 16, 17, 5, 11, 7, "fire_light")
        s.ellipse((11, 12, 21, 22), a("white", 230), outline=None)
        return over(base, s.done())
    if name in ("water", "splash"):
        base = glow("mana", 0.3) if name == "water" else ringed("sky")
        s.ellipse((10, 10, 22, 24), a("sky", 220), outline=None)
        s.ellipse((12, 12, 16, 16), a("white", 230), outline=None)
        return over(base, s.done())
    if name in ("ice", "iceshard"):
        s.poly([(16, 1), (22, 16), (16, 31), (10, 16)], a("ice", 235), outline=a("white", 255), width=1)
        return over(glow("ice", 0.5, 2.0), s.done())
    if name == "bomb":
        s.ellipse((8, 10, 26, 28), a("ink_soft", 255), outline=a("ink", 255), width=1)
        s.line([(21, 11), (24, 5)], a("wood_light", 255), width=1.5)
        star(s, 25, 4, 1.5, 4, 5, "fire_light")
        return s.done()
    if name in ("thunder", "lightbit"):
        base = glow("gold_light" if name == "thunder" else "sky", 0.3)
        if name == "thunder":
            s.poly([(18, 1), (10, 17), (16, 17), (12, 31), (23, 12), (17, 12), (21, 1)], a("white", 255),
                   outline=None)
        else:
            star(s, 16, 16, 3, 9, 4, "white")
        return over(base, s.done())
    if name == "dark":
        base = glow("violet", 0.2)
        s.ellipse((10, 10, 22, 22), a("ink", 220), outline=None)
        return over(base, s.done())
    if name in ("wblow", "windbit"):
        for i, r in enumerate((13, 9, 5)):
            s.arc((16 - r, 16 - r, 16 + r, 16 + r), 200 + i * 30, 340 + i * 30, a("leaf_light", 230), width=2)
        return over(glow("white", 0.6, 2.0), s.done())
    if name == "drain":
        star(s, 16, 16, 4, 10, 6, "violet_light")
        return over(glow("violet", 0.3), s.done())
    if name == "missile":
        s.poly([(16, 2), (20, 10), (20, 24), (12, 24), (12, 10)], a("steel", 255), outline=a("ink", 255), width=1)
        star(s, 16, 27, 2, 5, 5, "fire_light")
        return s.done()
    if name == "fenix":
        s.poly([(16, 2), (30, 18), (20, 16), (16, 30), (12, 16), (2, 18)], a("fire", 240), outline=None)
        s.poly([(16, 6), (22, 16), (16, 22), (10, 16)], a("fire_light", 255), outline=None)
        return over(glow("fire", 0.4), s.done())
    if name == "rock":
        s.poly([(9, 6), (22, 4), (29, 15), (24, 27), (10, 29), (3, 17)], a("stone", 255), outline=a("stone_dark", 255),
               width=1.5)
        star(s, 16, 6, 2, 6, 5, "fire_light")
        return s.done()
    if name == "feather":
        s.ellipse((12, 2, 20, 30), a("white", 240), outline=a("paper_dark", 255), width=1)
        s.line([(16, 3), (16, 31)], a("paper_dark", 255), width=1)
        return s.done()
    if name in ("shock", "bshock", "wflare", "ring", "blast"):
        colour = {"shock": "fire_light", "bshock": "blue_light", "wflare": "mana", "ring": "violet_light",
                  "blast": "fire"}[name]
        base = ringed(colour, 0.3 if name != "blast" else 0.6)
        return over(base, glow("white", 0.7, 3.0)) if name == "blast" else base
    if name in ("edge", "slash", "sickle", "moon"):
        colour = {"edge": "silver", "slash": "white", "sickle": "steel", "moon": "gold_light"}[name]
        s.arc((4, 4, 28, 28), 200, 340, a(colour, 255), width=4)
        s.arc((6, 6, 26, 26), 210, 330, a("white", 200), width=1.5)
        return over(glow(colour, 0.6, 2.0), s.done())
    if name == "gao":
        s.poly([(4, 24), (16, 2), (28, 24), (22, 20), (16, 28), (10, 20)], a("vale_red", 230), outline=None)
        return over(glow("fire", 0.5), s.done())
    if name == "iwasi":
        s.ellipse((10, 4, 22, 26), a("blue_light", 255), outline=a("blue", 255), width=1)
        s.poly([(16, 24), (22, 31), (10, 31)], a("blue_light", 255), outline=None)
        return s.done()
    if name == "mist":
        return glow("heal", 0.0, 1.0)
    if name == "triangle":
        s.poly([(16, 3), (29, 27), (3, 27)], None, outline=None)
        s.line([(16, 3), (29, 27), (3, 27), (16, 3)], a("vale_red", 255), width=2.5)
        return over(glow("vale_red", 0.5), s.done())
    if name == "spirit":
        s.ellipse((9, 6, 23, 22), a("white", 220), outline=None)
        s.poly([(9, 14), (23, 14), (20, 30), (16, 24), (12, 30)], a("white", 200), outline=None)
        return over(glow("sky", 0.3), s.done())
    if name == "puff":
        for cx, cy, r in ((12, 18, 8), (20, 16, 8), (16, 11, 7)):
            s.ellipse((cx - r, cy - r, cx + r, cy + r), a("stone_light", 200), outline=None)
        return s.done()
    if name == "heal":
        for cx, cy, r in ((16, 8, 5), (9, 20, 3.5), (23, 22, 4)):
            star(s, cx, cy, r * 0.35, r, 4, "white")
        return over(glow("heal", 0.3, 2.0), s.done())
    if name == "sparkle":
        star(s, 16, 16, 2.5, 14, 4, "gold_light")
        return over(glow("gold", 0.5, 2.0), s.done())
    raise ValueError(name)


def _line_glow(colour, width):
    s = sketch()
    s.line([(16, 1), (16, 31)], a(colour, 255), width=width)
    return s.done()


def miss():
    s = Sketch(48, 16)
    s.text((24, 8), "MISS", 11, fill="sky", stroke=1, stroke_fill="ink", anchor="mm")
    return s.done()


def make(out_dir):
    sheet = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    planes = []
    for i, name in enumerate(NAMES):
        x, y = (i % 8) * CELL, (i // 8) * CELL
        sheet.alpha_composite(picture(name), (x, y))
        planes.append((name, x, y, CELL, CELL))
    sheet.alpha_composite(miss(), (MISS[1], MISS[2]))
    planes.append(MISS)
    save_png(sheet, out_dir + "/effect.png")
    write_planes(out_dir + "/effect.xml", "Tex/System/effect.png", planes,
                 "Battle effect pictures of effect.png (drawn by tools/assets/effects.py).")


if __name__ == "__main__":
    make(sys.argv[1])
