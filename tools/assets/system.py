"""The system plane sheet: game/Tex/System/system.png (256 x 128), plus game/Tex/System/Clear.png.

Planes on system.png (x, y, w, h in pixels), named as the engine looks them up:

    cursor      0   0  32  16   highlight stretched over the element under the mouse: a soft
                                translucent gold band with brighter top and bottom edges
    white      36   0   8   8   plain opaque white
    line       48   0  16   4   a light line with dark edges, stretched along routes
    levup      72   0  64  16   "LEVEL UP" pop-up
    time_f    140   0  64   8   full timer bar
    time_e    140   8  64   8   empty timer bar
    dead      208   0  16  16   mark of a fallen member (a cross)
    p_star    228   0  16  16   special attack ready (a star)

    N0 .. N9    0 + 11*d, 16, 11, 14   damage digits, white row (N%d, d = 0 .. 9)
    whitenum    0  16  11  14   row markers: the other colour rows sit at the offset of their
    greennum    0  30  11  14   marker from "whitenum" (hp lost white, hp gained green,
    rednum      0  44  11  14   mp lost red, mp gained purple)
    purplenum   0  58  11  14

    hpbar     120  16  34   6   frame of the bar over a unit
    plybar    121  24  32   4   fills: player, enemy, friend, weakened
    enebar    121  28  32   4
    fribar    121  32  32   4
    dwnbar    121  36  32   4

    p_hmp     176  16  22  52   empty member cell of the party gauge: room for the star on top,
                                two gauge wells below it
    p_hp      200  16   7  32   vertical gauges (they empty from the top): hit points,
    p_ehp     208  16   7  32   hit points at or below the escape line,
    p_mp      216  16   7  32   magic points
    break     224  16  32  16   veil over a special attack that cannot be used now (stretched)

    scr_top   164  16   8   8   scroll bar thumb of list windows: its rounded top, the middle
    scr_bar   164  24   8   8   (stretched to the thumb's length) and its rounded bottom
    scr_bottom 164 32   8   8

The same rectangles are written to game/Tex/System/system.xml, a plane file that
System/SystemPlane.xml can take in whole with <File src="Tex/System/system.xml"/>.

Clear.png is a 16 x 16 fully transparent image (the transparent start of every window texture).
"""
import sys

import numpy as np
from PIL import Image

from palette import C, Sketch, mix, rgba, save_png, write_planes

W, H = 256, 128

DIGIT_W, DIGIT_H = 11, 14
DIGIT_ROWS = [("whitenum", "white", "ink"), ("greennum", "heal", "moss_deep"),
              ("rednum", "fire", "vale_red_dark"), ("purplenum", "violet_light", "ink")]


def cursor():
    arr = np.zeros((16, 32, 4), dtype=np.uint8)
    gold = np.array(C["gold"], dtype=np.float64)
    for y in range(16):
        # Brighter edges, a soft middle: stays even when stretched sideways.
        edge = max(0.0, 1.0 - min(y, 15 - y) / 3.0)
        a = 56 + 130 * edge
        for x in range(32):
            fade = min(1.0, (min(x, 31 - x) + 1) / 2.0)
            arr[y, x, :3] = gold
            arr[y, x, 3] = int(a * fade)
    return Image.fromarray(arr, "RGBA")


def digit_row(fill, edge):
    s = Sketch(DIGIT_W * 10, DIGIT_H)
    for d in range(10):
        s.text((d * DIGIT_W + DIGIT_W / 2, DIGIT_H / 2 + 0.5), str(d), 12.5, fill=fill, bold=True, serif=False,
               stroke=1.6, stroke_fill=edge, anchor="mm")
    return s.done()


def bar(w, h, top, bottom):
    arr = np.zeros((h, w, 4), dtype=np.uint8)
    for y in range(h):
        arr[y, :, :3] = mix(top, bottom, y / max(1, h - 1))
        arr[y, :, 3] = 255
    return Image.fromarray(arr, "RGBA")


PLANES = [("cursor", 0, 0, 32, 16), ("white", 36, 0, 8, 8), ("line", 48, 0, 16, 4), ("levup", 72, 0, 64, 16),
          ("time_f", 140, 0, 64, 8), ("time_e", 140, 8, 64, 8), ("dead", 208, 0, 16, 16),
          ("p_star", 228, 0, 16, 16)] + \
         [("N%d" % d, DIGIT_W * d, 16, DIGIT_W, DIGIT_H) for d in range(10)] + \
         [(name, 0, 16 + i * DIGIT_H, DIGIT_W, DIGIT_H) for i, (name, _, _) in enumerate(DIGIT_ROWS)] + \
         [("hpbar", 120, 16, 34, 6), ("plybar", 121, 24, 32, 4), ("enebar", 121, 28, 32, 4),
          ("fribar", 121, 32, 32, 4), ("dwnbar", 121, 36, 32, 4), ("p_hmp", 176, 16, 22, 52),
          ("p_hp", 200, 16, 7, 32), ("p_ehp", 208, 16, 7, 32), ("p_mp", 216, 16, 7, 32),
          ("break", 224, 16, 32, 16),
          ("scr_top", 164, 16, 8, 8), ("scr_bar", 164, 24, 8, 8), ("scr_bottom", 164, 32, 8, 8)]


def make(out_dir):
    sheet = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    sheet.paste(cursor(), (0, 0))
    sheet.paste(Image.new("RGBA", (8, 8), rgba("white")), (36, 0))
    line = np.zeros((4, 16, 4), dtype=np.uint8)
    line[:, :] = rgba("ink", 200)
    line[1:3, :] = rgba("gold_light")
    sheet.paste(Image.fromarray(line, "RGBA"), (48, 0))

    s = Sketch(64, 16)
    s.text((32, 8.5), "LEVEL UP", 11, fill="gold_light", bold=True, serif=False, stroke=1.8, anchor="mm")
    sheet.alpha_composite(s.done(), (72, 0))

    for y, (top, bottom) in ((0, ("fire_light", "gold_dark")), (8, ("stone_dark", "ink_soft"))):
        s = Sketch(64, 8)
        s.rect((0, 0, 64, 8), "ink", outline=None, radius=2)
        s.rect((1, 1, 63, 7), top, outline=None, radius=1.5)
        s.rect((1, 4, 63, 7), bottom, outline=None, radius=1.5)
        sheet.alpha_composite(s.done(), (140, y))

    s = Sketch(16, 16)
    s.poly([(3, 4.5), (4.5, 3), (8, 6.5), (11.5, 3), (13, 4.5), (9.5, 8), (13, 11.5), (11.5, 13), (8, 9.5),
            (4.5, 13), (3, 11.5), (6.5, 8)], "vale_red", outline="ink", width=1.2)
    sheet.alpha_composite(s.done(), (208, 0))

    import math
    s = Sketch(16, 16)
    pts = []
    for i in range(10):
        r = 7 if i % 2 == 0 else 3
        a = math.pi * i / 5 - math.pi / 2
        pts.append((8 + r * math.cos(a), 8.5 + r * math.sin(a)))
    s.poly(pts, "gold", outline="ink", width=1.1)
    sheet.alpha_composite(s.done(), (228, 0))

    for i, (_, fill, edge) in enumerate(DIGIT_ROWS):
        sheet.alpha_composite(digit_row(fill, edge), (0, 16 + i * DIGIT_H))

    frame = np.zeros((6, 34, 4), dtype=np.uint8)
    frame[:, :] = rgba("ink")
    frame[1:5, 1:33] = rgba("ink_soft")
    sheet.paste(Image.fromarray(frame, "RGBA"), (120, 16))
    for i, (top, bottom) in enumerate((("sky", "blue"), ("fire_light", "vale_red"), ("leaf_light", "leaf"),
                                       ("gold_light", "gold_dark"))):
        sheet.paste(bar(32, 4, top, bottom), (121, 24 + 4 * i))

    # The member cell: two dark wells under the star's place, each one pixel wider than its gauge
    # (hp at x 3, mp at x 13, both from y 16, 32 high).
    s = Sketch(22, 52)
    s.rect((0, 0, 22, 52), "ink_soft", outline="ink", width=1, radius=2)
    s.rect((2, 15, 10, 49), "ink", outline=None, radius=1)
    s.rect((12, 15, 20, 49), "ink", outline=None, radius=1)
    sheet.alpha_composite(s.done(), (176, 16))
    for i, (left, right) in enumerate((("leaf_light", "leaf"), ("fire_light", "vale_red"), ("sky", "mana"))):
        sheet.paste(bar(32, 7, left, right).rotate(90, expand=True), (200 + 8 * i, 16))

    # The veil over a special attack that cannot be used: dark, with light diagonal hatching.
    veil = np.zeros((16, 32, 4), dtype=np.uint8)
    veil[:, :] = rgba("ink", 150)
    for y in range(16):
        for x in range(32):
            if (x + y) % 6 == 0:
                veil[y, x] = rgba("stone_dark", 190)
    sheet.paste(Image.fromarray(veil, "RGBA"), (224, 16))

    # The scroll thumb: one rounded gold bar cut into top, middle and bottom; the middle is a plain
    # column, so it stays even when stretched.
    s = Sketch(8, 24)
    s.rect((0.5, 0.5, 7.5, 23.5), "gold_dark", outline="ink", width=1, radius=3.5)
    s.rect((2, 2, 5, 22), "gold_light", outline=None, radius=1.5)
    thumb = s.done()
    middle = np.array(thumb)[11:12].repeat(8, axis=0)
    sheet.alpha_composite(thumb.crop((0, 0, 8, 8)), (164, 16))
    sheet.alpha_composite(Image.fromarray(middle, "RGBA"), (164, 24))
    sheet.alpha_composite(thumb.crop((0, 16, 8, 24)), (164, 32))

    save_png(sheet, out_dir + "/system.png")
    write_planes(out_dir + "/system.xml", "Tex/System/system.png", PLANES,
                 "System planes: made by tools/assets/system.py.")
    save_png(Image.new("RGBA", (16, 16), (0, 0, 0, 0)), out_dir + "/Clear.png")


if __name__ == "__main__":
    make(sys.argv[1])
