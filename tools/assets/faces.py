"""Faces of the speaking cast: game/Tex/Face/<Name>.png with the face set game/Tex/Face/<Name>.xml.

Each picture is 320 x 64: five 64 x 64 busts side by side on a transparent ground, one per
expression, at x = 64 * i, y = 0, w = h = 64:

    0 default    1 smile    2 angry    3 sad    4 surprise

The face set names them as planes of the same names, so a message's face is "Aldric" (default) or
"Aldric/angry". Faces are flat shapes with ink outlines: a head, hair behind and in front, eyes,
brows and mouth that change with the expression, and each person's marks (beard, hood, circlet,
scar, eyepatch).
"""
import sys

from PIL import Image

from palette import Sketch, mix, save_png

EXPRESSIONS = ["default", "smile", "angry", "sad", "surprise"]
SIZE = 64
O = 1.3  # outline width

# name: skin, hair colour, hair style, clothes, trim, marks
CAST = {
    "Aldric": dict(skin="skin", hair="hair_auburn", style="spiky", clothes="blue", trim="gold", marks=()),
    "Maren": dict(skin="skin_light", hair="hair_brown", style="tail", clothes="moss", trim="leaf_light",
                  marks=("freckles",)),
    "Ysolde": dict(skin="skin_light", hair="hair_silver", style="long", clothes="violet", trim="gold",
                   marks=("circlet",)),
    "Tam": dict(skin="skin", hair="hair_brown", style="tonsure", clothes="wood", trim="paper_dark",
                marks=("rosy", "cowl")),
    "Aldous": dict(skin="skin", hair="hair_grey", style="short", clothes="steel", trim="vale_red",
                   marks=("beard", "wrinkles")),
    "Brannoc": dict(skin="skin_dark", hair="hair_grey", style="crop", clothes="ember", trim="vale_red",
                    marks=("scarf", "stubble", "wrinkles"), broad=True),
    "Vasque": dict(skin="skin_light", hair="hair_black", style="slick", clothes="ink_soft", trim="violet",
                   marks=("scar", "moustache")),
    "Rook": dict(skin="skin_tan", hair="hair_red", style="bob", clothes="wood", trim="stone_dark",
                 marks=("eyepatch",)),
    "Edith": dict(skin="skin", hair="hair_silver", style="bun", clothes="ember", trim="paper_dark",
                  marks=("wrinkles", "shawl")),
}

HEAD = (20, 11, 44, 45)   # head ellipse
EYE_Y = 29.5
EYES = (26.5, 37.5)


def bust(s, p):
    broad = p.get("broad", False)
    w = 4 if broad else 0
    s.poly([(5 - w, 66), (10 - w, 54), (22, 49), (42, 49), (54 + w, 54), (59 + w, 66)], p["clothes"], width=O)
    s.rect((27, 39, 37, 51), p["skin"], width=O)
    s.poly([(24, 49), (32, 56), (40, 49)], p["trim"], width=O)
    if "cowl" in p["marks"]:
        s.poly([(14, 56), (20, 47), (32, 53), (44, 47), (50, 56), (44, 60), (32, 58), (20, 60)], p["clothes"],
               width=O)
        s.line([(26, 56), (26, 64)], p["trim"], 1.4)
    if "scarf" in p["marks"]:
        s.poly([(20, 48), (44, 48), (46, 54), (32, 57), (18, 54)], "vale_red", width=O)
    if "shawl" in p["marks"]:
        s.poly([(12, 54), (22, 47), (32, 55), (42, 47), (52, 54), (46, 64), (18, 64)], "wood_light", width=O)


def back_hair(s, p):
    h, st = p["hair"], p["style"]
    if st == "long":
        s.poly([(17, 22), (22, 8), (42, 8), (47, 22), (49, 52), (40, 54), (32, 44), (24, 54), (15, 52)], h, width=O)
    elif st == "tail":
        s.poly([(42, 20), (52, 26), (54, 42), (48, 48), (47, 34), (43, 26)], h, width=O)
    elif st == "bob":
        s.poly([(17, 24), (21, 8), (43, 8), (47, 24), (47, 42), (40, 42), (24, 42), (17, 42)], h, width=O)
    elif st == "bun":
        s.ellipse((25, 2, 39, 14), h, width=O)
    elif st == "tonsure":
        s.poly([(17, 30), (18, 17), (24, 12), (40, 12), (46, 17), (47, 30)], h, width=O)


def head(s, p):
    s.ellipse((17.5, 25, 22.5, 33), p["skin"], width=O)  # ears
    s.ellipse((41.5, 25, 46.5, 33), p["skin"], width=O)
    s.ellipse(HEAD, p["skin"], width=O)
    if "stubble" in p["marks"]:
        s.chord((21.6, 26, 42.4, 43.7), 20, 160, mix(p["skin"], "ink", 0.25) + (255,))


def front_hair(s, p):
    h, st = p["hair"], p["style"]
    if st == "spiky":
        s.poly([(18, 28), (17, 16), (22, 6), (27, 9), (31, 3), (35, 8), (41, 5), (44, 12), (47, 16), (46, 28),
                (42, 20), (37, 22), (33, 17), (28, 22), (23, 19)], h, width=O)
    elif st == "short":
        s.poly([(19, 27), (19, 15), (25, 9), (39, 9), (45, 15), (45, 27), (42, 19), (32, 17), (22, 19)], h, width=O)
    elif st in ("long", "bob"):
        s.poly([(19, 32), (19, 16), (26, 9), (38, 9), (45, 16), (45, 32), (41, 21), (33, 18), (25, 23), (21, 24)],
               h, width=O)
    elif st == "tail":
        s.poly([(19, 28), (19, 15), (26, 9), (38, 9), (45, 15), (45, 26), (40, 18), (30, 21), (23, 19)], h, width=O)
    elif st == "crop":
        s.poly([(19.5, 24), (21, 13), (28, 9), (36, 9), (43, 13), (44.5, 24), (40, 16), (24, 16)], h, width=O)
    elif st == "slick":
        s.poly([(19, 29), (19, 14), (26, 8), (40, 8), (46, 14), (45, 29), (43, 19), (30, 15), (23, 18)], h, width=O)
        s.line([(26, 12), (40, 11)], "stone_dark", 0.8)
    elif st == "tonsure":
        s.poly([(19, 26), (19.5, 19), (23, 16), (25, 22), (22, 27)], h, width=O)
        s.poly([(45, 26), (44.5, 19), (41, 16), (39, 22), (42, 27)], h, width=O)
    elif st == "bun":
        s.poly([(19, 26), (20, 15), (27, 10), (37, 10), (44, 15), (45, 26), (40, 18), (32, 16), (24, 18)], h,
               width=O)


def eyes(s, p, expr):
    for i, x in enumerate(EYES):
        if "eyepatch" in p["marks"] and i == 1:
            continue
        if expr == "smile":
            s.arc((x - 3, EYE_Y - 1.5, x + 3, EYE_Y + 3.5), 190, 350, "ink", 1.6)
        elif expr == "angry":
            s.chord((x - 2.6, EYE_Y - 2.5, x + 2.6, EYE_Y + 3), 0, 180, "ink")
        elif expr == "surprise":
            s.ellipse((x - 2.8, EYE_Y - 3.6, x + 2.8, EYE_Y + 3.6), "white", width=1.1)
            s.ellipse((x - 1.3, EYE_Y - 1.3, x + 1.3, EYE_Y + 1.3), "ink", outline=None)
        else:
            s.ellipse((x - 2.2, EYE_Y - 3, x + 2.2, EYE_Y + 3), "ink", outline=None)
            s.ellipse((x - 1.2, EYE_Y - 2.2, x + 0.2, EYE_Y - 0.8), "white", outline=None)
    if "eyepatch" in p["marks"]:
        x = EYES[1]
        s.line([(21, 20), (45, 34)], "ink", 1.2)
        s.ellipse((x - 3.5, EYE_Y - 3.2, x + 3.5, EYE_Y + 3.2), "ink_soft", width=0.8)


def brows(s, p, expr):
    col = p["hair"] if p["hair"] not in ("hair_blond", "hair_silver", "hair_grey") else "hair_brown"
    if p["hair"] in ("hair_grey", "hair_silver") and "wrinkles" in p["marks"]:
        col = "stone_dark"
    y = EYE_Y - 5.5
    for side, x in ((-1, EYES[0]), (1, EYES[1])):
        inner, outer = x - side * 3, x + side * 3
        if expr == "angry":
            pts = [(outer, y - 1.8), (inner, y + 1.2)]
        elif expr == "sad":
            pts = [(outer, y + 0.8), (inner, y - 1.8)]
        elif expr == "surprise":
            pts = [(outer, y - 2), (x, y - 3), (inner, y - 2)]
        else:
            pts = [(outer, y - 0.3), (x, y - 1), (inner, y)]
        s.line(pts, col, 1.7)


def mouth(s, p, expr):
    y = 39.5
    if expr == "smile":
        s.chord((28, y - 3, 36, y + 3), 0, 180, "vale_red_dark", outline="ink", width=1)
    elif expr == "angry":
        s.line([(28.5, y + 0.8), (32, y - 0.4), (35.5, y + 0.8)], "ink", 1.3)
    elif expr == "sad":
        s.arc((28.5, y - 0.5, 35.5, y + 4.5), 200, 340, "ink", 1.3)
    elif expr == "surprise":
        s.ellipse((30, y - 2.5, 34, y + 2.5), "vale_red_dark", width=1)
    else:
        s.arc((29, y - 3, 35, y + 1), 30, 150, "ink", 1.3)


def marks(s, p, expr):
    m = p["marks"]
    if "freckles" in m:
        for x, y in ((23.5, 34), (25.5, 35), (38.5, 35), (40.5, 34)):
            s.ellipse((x - 0.6, y - 0.6, x + 0.6, y + 0.6), "ember", outline=None)
    if "wrinkles" in m:
        s.line([(22.5, 31), (23.5, 33)], "skin_tan", 0.8)
        s.line([(41.5, 31), (40.5, 33)], "skin_tan", 0.8)
    if "beard" in m:
        s.poly([(21, 33), (25, 38), (39, 38), (43, 33), (42, 44), (32, 50), (22, 44)], p["hair"], width=O)
        mouth_col = "ink" if expr != "smile" else "vale_red_dark"
        s.line([(29, 40.5), (35, 40.5)], mouth_col, 1.3)
        s.poly([(26, 37.5), (32, 36), (38, 37.5), (36, 39), (28, 39)], "hair_grey", width=0.8)
    if "moustache" in m:
        s.poly([(26.5, 38), (32, 36), (37.5, 38), (36, 38.8), (32, 37.6), (28, 38.8)], "hair_black", outline=None)
    if "rosy" in m:
        for x in (24, 40):
            s.ellipse((x - 2.2, 34, x + 2.2, 37), (236, 150, 130, 255), outline=None)
    if "scar" in m:
        s.line([(39, 22), (42, 30), (41, 33)], "vale_red", 1)
    if expr == "sad" and "beard" not in m:
        s.ellipse((EYES[0] - 3.5, EYE_Y + 3, EYES[0] - 1.5, EYE_Y + 6), "sky", outline=None)
    if expr == "angry":
        s.line([(44, 14), (47, 13), (46, 16)], "vale_red", 1.2)


def headwear(s, p):
    m = p["marks"]
    if "hood" in m:
        s.poly([(14, 50), (14, 22), (20, 8), (32, 3), (44, 8), (50, 22), (50, 50), (44, 48), (45, 24), (40, 13),
                (32, 10), (24, 13), (19, 24), (20, 48)], p["clothes"], width=O)
        s.line([(18.5, 46), (18.5, 24), (23, 13), (32, 8.5), (41, 13), (45.5, 24), (45.5, 46)], p["trim"], 1.2)
    if "circlet" in m:
        s.line([(19.5, 19), (32, 16.5), (44.5, 19)], "gold", 1.6)
        s.poly([(32, 14), (34.2, 17), (32, 20), (29.8, 17)], "violet_light", width=0.8)


def face(p, expr):
    s = Sketch(SIZE, SIZE)
    back_hair(s, p)
    bust(s, p)
    head(s, p)
    eyes(s, p, expr)
    brows(s, p, expr)
    if "beard" not in p["marks"]:
        mouth(s, p, expr)
    marks(s, p, expr)
    front_hair(s, p)
    headwear(s, p)
    return s.done()


PLANE_FILE = """<?xml version="1.0" encoding="UTF-8"?>
<!-- Face set of {name}: made by tools/assets/faces.py. -->
<Planes>
  <File path="Tex/Face/{name}.png">
{planes}  </File>
</Planes>
"""


def make(out_dir):
    for name, p in CAST.items():
        sheet = Image.new("RGBA", (SIZE * len(EXPRESSIONS), SIZE), (0, 0, 0, 0))
        for i, expr in enumerate(EXPRESSIONS):
            sheet.alpha_composite(face(p, expr), (SIZE * i, 0))
        save_png(sheet, "%s/%s.png" % (out_dir, name))
        planes = "".join('    <Plane name="%s" x="%d" y="0" w="%d" h="%d"/>\n' % (e, SIZE * i, SIZE, SIZE)
                         for i, e in enumerate(EXPRESSIONS))
        with open("%s/%s.xml" % (out_dir, name), "w", newline="\n") as f:
            f.write(PLANE_FILE.format(name=name, planes=planes))


if __name__ == "__main__":
    make(sys.argv[1])
