"""World map house icons: game/Tex/World/houses.png (256 x 64).

Each icon stands on its bottom centre (the world view draws house planes as billboards standing
on the ground), so every picture's base line is the bottom row of its cell. Planes (x, y, w, h):

    castle    0  0 48 48   keep with two towers and a red banner (Ashford, Blackmere)
    town     48  0 48 48   walled town with roofs (Stonebridge)
    village  96  0 48 48   two cottages and a tree (Millbrook, Thornwood)
    tower   144  0 48 48   a mage's round tower (Greyhaven)
    fort    192  0 48 48   palisade fort with a tent (Redcliff, Highmoor)
    ruin      0 48 48 16   broken walls (Hollow Fen); only 16 high
    line     48 48 32  8   the road drawn between two towns (stretched along its length)
    mark     96 48 16 16   a small gold diamond marking the current destination

The same planes are written to game/Tex/World/houses.xml, a plane file that
System/HouseTexture.xml can take in whole with <File src="Tex/World/houses.xml"/>.
"""
import sys

from PIL import Image

from palette import Sketch, save_png, write_planes

O = 1.4


def castle(s):
    s.rect((8, 22, 40, 48), "stone_light", width=O)
    for tx in (4, 32):
        s.rect((tx, 12, tx + 12, 48), "stone_light", width=O)
        s.poly([(tx - 1, 13), (tx + 6, 4), (tx + 13, 13)], "blue", width=O)
    s.rect((20, 34, 28, 48), "ink_soft", width=O, radius=3.5)
    s.line([(24, 22), (24, 6)], "wood", 1.4)
    s.poly([(24.5, 6), (34, 9), (24.5, 12.5)], "vale_red", width=1)


def town(s):
    s.rect((3, 30, 45, 48), "stone_light", width=O)
    for x, h, roof in ((8, 16, "vale_red"), (20, 22, "ember"), (32, 14, "vale_red")):
        s.rect((x, 40 - h + 8, x + 10, 40), "paper", width=O)
        s.poly([(x - 2, 40 - h + 9), (x + 5, 40 - h), (x + 12, 40 - h + 9)], roof, width=O)
    s.rect((20, 38, 28, 48), "wood", width=O, radius=3.5)


def village(s):
    s.rect((8, 47, 10, 48), "wood", outline=None)
    s.rect((36, 34, 40, 48), "wood", width=1)
    s.ellipse((30, 16, 46, 38), "moss", width=O)
    for x, w, y in ((4, 16, 30), (18, 16, 34)):
        s.rect((x, y, x + w, 48), "paper", width=O)
        s.poly([(x - 2, y + 1), (x + w / 2, y - 10), (x + w + 2, y + 1)], "gold_dark", width=O)
        s.rect((x + w / 2 - 2.5, y + 6, x + w / 2 + 2.5, 48), "wood", width=1)


def tower(s):
    s.rect((14, 16, 34, 48), "stone_light", width=O)
    s.poly([(11, 17), (24, 0.5), (37, 17)], "violet", width=O)
    s.rect((21, 24, 27, 32), "fire_light", width=1, radius=3)
    s.rect((19, 38, 29, 48), "ink_soft", width=O, radius=5)


def fort(s):
    for k in range(8):
        x = 2 + k * 5.6
        s.poly([(x, 48), (x, 26), (x + 2.8, 22), (x + 5.6, 26), (x + 5.6, 48)], "wood", width=1.1)
    s.poly([(14, 26), (24, 8), (34, 26)], "paper_dark", width=O)
    s.line([(24, 8), (24, 2)], "wood", 1.2)
    s.poly([(24.5, 2), (31, 4), (24.5, 6)], "stone_dark", width=0.8)


def ruin(s):
    s.poly([(2, 16), (2, 4), (6, 2), (9, 6), (12, 4), (14, 16)], "stone", width=O)
    s.poly([(18, 16), (18, 9), (24, 7), (27, 11), (27, 16)], "stone", width=O)
    s.poly([(31, 16), (31, 2), (35, 0.5), (39, 3), (42, 1), (46, 16)], "stone", width=O)


def make(out_dir):
    sheet = Image.new("RGBA", (256, 64), (0, 0, 0, 0))
    for i, fn in enumerate((castle, town, village, tower, fort)):
        s = Sketch(48, 48)
        fn(s)
        sheet.alpha_composite(s.done(), (48 * i, 0))
    s = Sketch(48, 16)
    ruin(s)
    sheet.alpha_composite(s.done(), (0, 48))
    s = Sketch(32, 8)
    s.rect((0, 1, 32, 7), "ink_soft", outline=None, radius=0)
    s.rect((0, 2, 32, 6), "wood_light", outline=None)
    for x in (2, 18):
        s.rect((x, 3.3, x + 10, 4.7), "paper", outline=None)
    sheet.alpha_composite(s.done(), (48, 48))
    s = Sketch(16, 16)
    s.poly([(8, 1), (15, 8), (8, 15), (1, 8)], "gold", width=1.3)
    sheet.alpha_composite(s.done(), (96, 48))
    save_png(sheet, out_dir + "/houses.png")
    planes = [(n, 48 * i, 0, 48, 48) for i, n in enumerate(("castle", "town", "village", "tower", "fort"))]
    planes += [("ruin", 0, 48, 48, 16), ("line", 48, 48, 32, 8), ("mark", 96, 48, 16, 16)]
    write_planes(out_dir + "/houses.xml", "Tex/World/houses.png", planes,
                 "World map house icons: made by tools/assets/houses.py.")


if __name__ == "__main__":
    make(sys.argv[1])
