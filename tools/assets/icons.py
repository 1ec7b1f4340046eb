"""Item and skill icons: game/Tex/Icon/items.png and game/Tex/Icon/skills.png.

Every icon is a 24 x 24 cell; the sheets are 8 cells wide. The icon named at index i lies at
x = 24 * (i % 8), y = 24 * (i // 8), w = h = 24. Names, in index order:

items.png (192 x 96):
     0 sword      1 broadsword  2 dagger     3 spear      4 lance      5 bow        6 longbow    7 staff
     8 rod        9 mace       10 axe       11 leather   12 mail      13 plate     14 robe      15 vestment
    16 shield    17 ring       18 amulet    19 boots     20 cloak     21 potion    22 elixir    23 tonic
    24 tome      25 crest      26 key       27 letter    28 gem       29 banner    30 herb      31 coin

skills.png (192 x 48):
     0 slash      1 smite      2 arrow      3 volley     4 fire       5 frost      6 thunder    7 heal
     8 regen      9 guard     10 haste     11 rally     12 counter   13 evade     14 pierce    15 ward

The same names and rectangles are written to game/Tex/Icon/items.xml and skills.xml, plane files
for the item and skill data to take the icons from.
"""
import math
import sys

from PIL import Image

from palette import Sketch, save_png, write_planes

ITEMS = ["sword", "broadsword", "dagger", "spear", "lance", "bow", "longbow", "staff",
         "rod", "mace", "axe", "leather", "mail", "plate", "robe", "vestment",
         "shield", "ring", "amulet", "boots", "cloak", "potion", "elixir", "tonic",
         "tome", "crest", "key", "letter", "gem", "banner", "herb", "coin"]
SKILLS = ["slash", "smite", "arrow", "volley", "fire", "frost", "thunder", "heal",
          "regen", "guard", "haste", "rally", "counter", "evade", "pierce", "ward"]

O = 1.2  # outline width of icons


def blade(s, length, width, tip, metal="silver"):
    """A diagonal blade from the lower left to the upper right, `length` along the diagonal."""
    pts = [(5, 19 - width), (5 + width, 19), (5 + length, 19 - length + width * 0.2), (5 + length + tip, 19 - length - tip),
           (5 + length - width * 0.2, 19 - length)]
    s.poly(pts, metal, width=O)


def sword_like(s, length, width, guard="gold", grip="wood", metal="silver"):
    s.poly([(9, 11), (18.5, 1.5), (22.5, 1.5), (22.5, 5.5), (13, 15)], metal, width=O)
    if length < 10:
        pass
    s.line([(11.5, 12.5), (20.5, 3.5)], "steel", 1)
    s.poly([(5.5, 11.5), (8, 9), (15, 16), (12.5, 18.5)], guard, width=O)
    s.poly([(7.5, 15), (9, 16.5), (4.5, 21), (3, 19.5)], grip, width=O)
    s.ellipse((1.5, 19.5, 5, 23), guard, width=1)


def pole(s, head, shaft="wood"):
    s.poly([(2.5, 20.5), (4, 22), (17, 9), (15.5, 7.5)], shaft, width=O)
    head(s)


def draw_item(s, name):
    if name == "sword":
        sword_like(s, 12, 3)
    elif name == "broadsword":
        s.poly([(7, 11), (17, 1), (23, 1), (23, 7), (13, 17)], "steel", width=O)
        s.line([(10.5, 13.5), (20, 4)], "silver", 1.2)
        s.poly([(4, 11), (7, 8), (16, 17), (13, 20)], "vale_red", width=O)
        s.poly([(7.5, 15), (9, 16.5), (4.5, 21), (3, 19.5)], "wood", width=O)
        s.ellipse((1.5, 19.5, 5, 23), "gold", width=1)
    elif name == "dagger":
        s.poly([(10, 14), (17, 6), (20, 4), (18, 7), (12, 16)], "silver", width=O)
        s.poly([(7, 12), (9, 10), (15, 16), (13, 18)], "gold", width=O)
        s.poly([(9, 16), (10.5, 17.5), (6, 22), (4.5, 20.5)], "ember", width=O)
    elif name == "spear":
        pole(s, lambda s: s.poly([(14, 6), (22, 2), (18, 10)], "silver", width=O))
    elif name == "lance":
        s.poly([(3, 21), (5, 23), (22, 2), (20.5, 1.5)], "steel", width=O)
        s.poly([(3, 14), (10, 21), (5, 23), (1, 19)], "vale_red", width=O)
    elif name in ("bow", "longbow"):
        wood = "wood" if name == "bow" else "ember"
        s.arc((3, 3, 35, 35) if name == "longbow" else (4, 4, 32, 32), 180, 270, "ink", 4)
        s.arc((3, 3, 35, 35) if name == "longbow" else (4, 4, 32, 32), 180, 270, wood, 2)
        end = 3.5 if name == "longbow" else 4.5
        s.line([(end + 0.5, 19), (19, end + 0.5)], "paper_dark", 1)
        s.line([(9, 15), (20, 4)], "wood_light", 1.2)
        s.poly([(19, 3), (22, 2), (21, 5)], "steel", width=0.8)
    elif name == "staff":
        pole(s, lambda s: s.ellipse((13, 2, 22, 11), "leaf_light", width=O))
    elif name == "rod":
        s.poly([(4, 21), (5.5, 22.5), (16, 12), (14.5, 10.5)], "stone_dark", width=O)
        s.poly([(17, 2), (22, 7), (17, 12), (12, 7)], "violet_light", width=O)
    elif name == "mace":
        pole(s, lambda s: (s.ellipse((12, 3, 22, 13), "steel", width=O),
                           s.ellipse((15, 6, 19, 10), "silver", outline=None)))
    elif name == "axe":
        pole(s, lambda s: s.poly([(12, 4), (17, 1), (23, 7), (20, 12), (15, 9)], "silver", width=O))
    elif name == "leather":
        s.poly([(5, 4), (9, 2), (12, 4), (15, 2), (19, 4), (20, 21), (4, 21)], "wood", width=O)
        s.line([(12, 5), (12, 20)], "ember", 1)
        s.line([(5, 12), (19, 12)], "ember", 1)
    elif name == "mail":
        s.poly([(5, 4), (9, 2), (12, 4), (15, 2), (19, 4), (20, 21), (4, 21)], "steel", width=O)
        for y in range(7, 20, 3):
            for x in range(7, 18, 3):
                s.ellipse((x - 0.9, y - 0.9, x + 0.9, y + 0.9), "stone_dark", outline=None)
    elif name == "plate":
        s.poly([(4, 5), (9, 2), (15, 2), (20, 5), (19, 21), (5, 21)], "silver", width=O)
        s.line([(12, 3), (12, 20)], "steel", 1.4)
        s.poly([(5, 13), (19, 13), (19, 16), (5, 16)], "gold", width=0.8)
    elif name == "robe":
        s.poly([(8, 2), (16, 2), (21, 22), (3, 22)], "violet", width=O)
        s.poly([(10, 2), (14, 2), (12, 9)], "violet_light", width=0.8)
        s.line([(12, 9), (12, 21)], "gold", 1)
    elif name == "vestment":
        s.poly([(8, 2), (16, 2), (21, 22), (3, 22)], "white", width=O)
        s.poly([(10.5, 6), (13.5, 6), (13.5, 20), (10.5, 20)], "blue_light", outline=None)
        s.poly([(8, 10), (16, 10), (16, 12.5), (8, 12.5)], "blue_light", outline=None)
    elif name == "shield":
        s.poly([(4, 3), (20, 3), (20, 11), (12, 22), (4, 11)], "vale_red", width=O)
        s.poly([(12, 5), (18, 5), (18, 11), (12, 19)], "gold", outline=None)
    elif name == "ring":
        s.ellipse((5, 8, 19, 22), "gold", width=O)
        s.ellipse((8.5, 11.5, 15.5, 18.5), (0, 0, 0, 0), width=O)
        s.poly([(9, 4), (12, 1.5), (15, 4), (12, 8)], "ice", width=1)
    elif name == "amulet":
        s.arc((5, 1, 19, 15), 0, 180, "gold_dark", 1.4)
        s.poly([(12, 11), (18, 16), (12, 22), (6, 16)], "vale_red", width=O)
        s.ellipse((10, 14, 14, 18), "gold_light", outline=None)
    elif name == "boots":
        s.poly([(6, 3), (13, 3), (13, 15), (21, 17), (21, 21), (6, 21)], "wood", width=O)
        s.line([(6.5, 7), (12.5, 7)], "ember", 1.2)
    elif name == "cloak":
        s.poly([(9, 2), (15, 2), (21, 21), (16, 19), (12, 22), (8, 19), (3, 21)], "moss", width=O)
        s.ellipse((10, 2.5, 14, 6.5), "gold", width=0.8)
    elif name in ("potion", "elixir", "tonic"):
        liquid = {"potion": "vale_red", "elixir": "mana", "tonic": "leaf"}[name]
        s.ellipse((5, 9, 19, 23), "ice", width=O)
        s.chord((6.2, 10.2, 17.8, 21.8), 0, 180, liquid)
        s.rect((9.5, 3, 14.5, 10.5), "ice", width=O)
        s.rect((9, 1.5, 15, 4.5), "wood", width=1)
        s.ellipse((8, 12, 10.5, 14.5), "white", outline=None)
    elif name == "tome":
        s.rect((4, 3, 20, 21), "vale_red_dark", width=O, radius=1.5)
        s.rect((6.5, 5, 20, 19), "paper", width=0.8)
        s.rect((4, 3, 17.5, 21), "vale_red", width=O, radius=1.5)
        s.poly([(10.5, 8), (13, 12), (10.5, 16), (8, 12)], "gold", width=0.8)
    elif name == "crest":
        s.poly([(12, 2), (21, 6), (19, 17), (12, 22), (5, 17), (3, 6)], "gold", width=O)
        s.poly([(12, 6), (17, 8.5), (16, 15), (12, 18), (8, 15), (7, 8.5)], "blue", width=0.8)
    elif name == "key":
        s.ellipse((2, 2, 11, 11), "gold", width=O)
        s.ellipse((4.8, 4.8, 8.2, 8.2), (0, 0, 0, 0), width=0.8)
        s.poly([(9, 8), (21, 20), (19, 22), (7, 10)], "gold", width=O)
        s.poly([(15, 16), (18, 13), (19.5, 14.5), (16.5, 17.5)], "gold", width=0.8)
    elif name == "letter":
        s.rect((2.5, 5, 21.5, 19), "paper", width=O)
        s.line([(3, 5.5), (12, 13), (21, 5.5)], "ink", 1)
        s.ellipse((9.5, 10.5, 14.5, 15.5), "vale_red", width=0.8)
    elif name == "gem":
        s.poly([(6, 8), (9, 4), (15, 4), (18, 8), (12, 21)], "ice", width=O)
        s.poly([(6, 8), (18, 8), (12, 21)], "sky", width=0.6)
    elif name == "banner":
        s.line([(5, 2), (5, 22)], "wood", 2)
        s.poly([(6, 3), (20, 3), (20, 15), (13, 12), (6, 15)], "vale_red", width=O)
        s.poly([(10, 5.5), (16, 5.5), (13, 10)], "gold", width=0.6)
    elif name == "herb":
        s.line([(12, 22), (12, 8)], "moss", 1.5)
        for sx, sy, d in ((12, 15, -1), (12, 11, 1), (12, 18, 1)):
            s.poly([(sx, sy), (sx + 7 * d, sy - 3), (sx + 3 * d, sy - 6)], "leaf_light", width=1)
        s.ellipse((9, 2, 15, 8), "leaf", width=1)
    elif name == "coin":
        s.ellipse((3, 3, 21, 21), "gold", width=O)
        s.ellipse((6.5, 6.5, 17.5, 17.5), "gold_light", outline="gold_dark", width=1)
        s.text((12, 12.5), "V", 8, fill="gold_dark", bold=True, serif=True, anchor="mm")


def star(cx, cy, r1, r2, n=5, turn=0.0):
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = math.pi * i / n - math.pi / 2 + turn
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def draw_skill(s, name):
    # Skills sit on a round badge coloured by their kind.
    badge = {"slash": "stone_dark", "smite": "stone_dark", "arrow": "moss", "volley": "moss", "fire": "ember",
             "frost": "blue_deep", "thunder": "violet", "heal": "moss", "regen": "moss", "guard": "blue",
             "haste": "blue", "rally": "vale_red_dark", "counter": "stone_dark", "evade": "blue",
             "pierce": "moss", "ward": "violet"}[name]
    s.ellipse((0.8, 0.8, 23.2, 23.2), badge, width=1.2)
    if name == "slash":
        s.poly([(5, 18), (17, 4), (20, 5), (7, 20)], "silver", width=1)
        s.arc((2, 2, 22, 22), 200, 290, "white", 1.5)
    elif name == "smite":
        s.poly([(6, 16), (14, 8), (17, 11), (9, 19)], "wood", width=1)
        s.rect((12, 3, 21, 12), "steel", width=1, radius=1)
        s.poly(star(8, 16, 4.5, 2, 4), "fire_light", width=0.8)
    elif name == "arrow":
        s.line([(5, 19), (18, 6)], "wood_light", 1.6)
        s.poly([(15, 5), (20, 4), (19, 9)], "silver", width=1)
        s.poly([(4, 16), (7, 19), (5, 21), (2, 18)], "white", width=0.8)
    elif name == "volley":
        for dx in (-4, 0, 4):
            s.line([(7 + dx, 18), (15 + dx, 6)], "wood_light", 1.2)
            s.poly([(13 + dx, 6), (16.5 + dx, 4), (16 + dx, 8)], "silver", width=0.8)
    elif name == "fire":
        s.poly([(12, 3), (17, 10), (18, 15), (15, 20), (9, 20), (6, 15), (7, 10), (10, 12)], "fire", width=1)
        s.poly([(12, 10), (15, 15), (13, 19), (11, 19), (9, 15)], "fire_light", outline=None)
    elif name == "frost":
        for a in range(3):
            t = a * math.pi / 3
            dx, dy = 8 * math.cos(t), 8 * math.sin(t)
            s.line([(12 - dx, 12 - dy), (12 + dx, 12 + dy)], "ice", 1.8)
        s.ellipse((10, 10, 14, 14), "white", outline=None)
    elif name == "thunder":
        s.poly([(13, 3), (7, 13), (11, 13), (9, 21), (17, 10), (13, 10), (15, 3)], "fire_light", width=1)
    elif name == "heal":
        s.poly([(10, 5), (14, 5), (14, 10), (19, 10), (19, 14), (14, 14), (14, 19), (10, 19), (10, 14),
                (5, 14), (5, 10), (10, 10)], "heal", outline="white", width=1)
    elif name == "regen":
        s.arc((5, 5, 19, 19), 30, 330, "heal", 2.2)
        s.poly([(16, 3), (21, 7), (15, 9)], "heal", outline=None)
        s.poly([(11, 9), (13, 9), (13, 11), (15, 11), (15, 13), (13, 13), (13, 15), (11, 15), (11, 13), (9, 13),
                (9, 11), (11, 11)], "white", outline=None)
    elif name == "guard":
        s.poly([(6, 5), (18, 5), (18, 11), (12, 20), (6, 11)], "silver", width=1)
        s.poly([(12, 6.5), (16.5, 6.5), (16.5, 11), (12, 18)], "blue_light", outline=None)
    elif name == "haste":
        s.poly([(5, 6), (13, 12), (5, 18)], "sky", width=1)
        s.poly([(11, 6), (19, 12), (11, 18)], "white", width=1)
    elif name == "rally":
        s.line([(8, 4), (8, 21)], "wood_light", 1.6)
        s.poly([(9, 4.5), (19, 6.5), (9, 12)], "vale_red", outline="white", width=0.9)
        s.poly(star(15, 16, 3.5, 1.5), "gold", width=0.6)
    elif name == "counter":
        s.arc((4, 4, 20, 20), 200, 340, "white", 1.8)
        s.poly([(18, 7), (21, 12), (15, 11)], "white", outline=None)
        s.arc((4, 4, 20, 20), 20, 160, "fire_light", 1.8)
        s.poly([(6, 17), (3, 12), (9, 13)], "fire_light", outline=None)
    elif name == "evade":
        s.poly([(10, 4), (14, 4), (12, 8)], "white", outline=None)
        s.ellipse((9, 7, 15, 12), "sky", width=0.8)
        s.line([(5, 14), (19, 14)], "white", 1)
        s.line([(6, 17.5), (18, 17.5)], "sky", 1)
        s.line([(8, 20.5), (16, 20.5)], "white", 1)
    elif name == "pierce":
        s.line([(3, 12), (19, 12)], "wood_light", 1.6)
        s.poly([(17, 9), (22, 12), (17, 15)], "silver", width=0.8)
        s.arc((8, 5, 16, 19), 270, 90, "white", 1.3)
    elif name == "ward":
        s.ellipse((4, 4, 20, 20), (0, 0, 0, 0), outline="violet_light", width=1.5)
        s.poly(star(12, 12, 6, 2.6, 6), "violet_light", width=0.8)


def sheet(names, draw):
    rows = (len(names) + 7) // 8
    out = Image.new("RGBA", (8 * 24, rows * 24), (0, 0, 0, 0))
    for i, name in enumerate(names):
        s = Sketch(24, 24)
        draw(s, name)
        out.alpha_composite(s.done(), (24 * (i % 8), 24 * (i // 8)))
    return out


def make(out_dir):
    for kind, names, draw in (("items", ITEMS, draw_item), ("skills", SKILLS, draw_skill)):
        save_png(sheet(names, draw), "%s/%s.png" % (out_dir, kind))
        planes = [(n, 24 * (i % 8), 24 * (i // 8), 24, 24) for i, n in enumerate(names)]
        write_planes("%s/%s.xml" % (out_dir, kind), "Tex/Icon/%s.png" % kind, planes,
                     "%s icons: made by tools/assets/icons.py." % kind.capitalize()[:-1])


if __name__ == "__main__":
    make(sys.argv[1])
