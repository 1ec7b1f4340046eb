"""Window skins and the message balloon.

Window skins: game/Tex/Window/skin0.png (Vale: deep blue, gold trim), skin1.png (Ember: red-brown,
copper trim), skin2.png (Moss: dark green, silver trim). All three share one layout, because one
piece list (System/WindowTexture.xml) serves whichever skin the player picks. Each image is 64 x 64
with nine 12 x 12 pieces; x, y, w, h in pixels:

    lt  0  0 12 12    t  26  0 12 12    rt 52  0 12 12
    l   0 26 12 12    c  26 26 12 12    r  52 26 12 12
    lb  0 52 12 12    b  26 52 12 12    rb 52 52 12 12

Corners are drawn unscaled; t and b stretch sideways, l and r stretch upwards, c stretches both
ways (it carries a vertical shade that continues the one of l and r). The 14-pixel gutters between
pieces repeat each piece's edge pixels, so filtered stretching never bleeds a neighbour in. The
frame band is 4 pixels (outline, trim, inner line), leaving an 8-pixel margin inside the pieces.

Message balloon: game/Tex/Window/balloon.png, 64 x 80: the same nine pieces at the same
rectangles (cream paper, 1-pixel ink outline, round corners) and the tail piece

    fuki 0 64 16 14

The balloon's ten pieces are also written to game/Tex/Window/balloon.xml, a plane file that
System/MsgWndTexture.xml can take in whole with <File src="Tex/Window/balloon.xml"/>.

The tail is drawn unscaled with its top-left corner one pixel above the balloon's bottom edge at
the speaker's point: its top row is paper, so it opens the balloon's bottom outline where it joins,
and it narrows down to a point below.
"""
import sys

import numpy as np
from PIL import Image

from palette import C, Sketch, mix, rgba, save_png, write_planes

P = 12            # piece size
CELLS = (0, 26, 52)
PAD = 7           # edge repetition into the gutters
NAMES = (("lt", "t", "rt"), ("l", "c", "r"), ("lb", "b", "rb"))

SKINS = [
    # name, fill top, fill bottom, trim, trim shade, fill alpha (opaque: text of a window behind never
    # shows through the rows of the one in front)
    ("Vale", "blue", "blue_deep", "gold", "gold_dark", 255),
    ("Ember", "ember", "ember_deep", "wood_light", "ember", 255),
    ("Moss", "moss", "moss_deep", "silver", "stone_dark", 255),
]


def pieces_image(frame, out_h=64):
    """Cuts a 3P x 3P frame picture into nine pieces and lays them out with repeated edges."""
    src = np.asarray(frame)
    out = np.zeros((out_h, 64, 4), dtype=np.uint8)
    for row in range(3):
        for col in range(3):
            tile = src[row * P:(row + 1) * P, col * P:(col + 1) * P]
            padded = np.pad(tile, ((PAD, PAD), (PAD, PAD), (0, 0)), mode="edge")
            x0, y0 = CELLS[col] - PAD, CELLS[row] - PAD
            sx0, sy0 = max(0, -x0), max(0, -y0)
            x1, y1 = min(64, x0 + P + 2 * PAD), min(64, y0 + P + 2 * PAD)
            out[max(0, y0):y1, max(0, x0):x1] = padded[sy0:sy0 + y1 - max(0, y0), sx0:sx0 + x1 - max(0, x0)]
    return out


def skin_frame(top, bottom, trim, shade, alpha):
    n = 3 * P
    s = Sketch(n, n)
    s.rect((0, 0, n, n), rgba("ink"), outline=None, radius=4)
    s.rect((1, 1, n - 1, n - 1), trim, outline=None, radius=3)
    s.rect((3, 3, n - 3, n - 3), shade, outline=None, radius=2)
    s.rect((4, 4, n - 4, n - 4), (0, 0, 0, 0), outline=None, radius=1)
    img = s.done()
    # Fill: a vertical shade from `top` to `bottom` inside the band (rows 4 .. n-4).
    arr = np.asarray(img).copy()
    for y in range(n):
        t = min(1.0, max(0.0, (y - 4) / (n - 9)))
        col = mix(top, bottom, t)
        row = arr[y]
        empty = row[:, 3] == 0
        inside = np.zeros(n, dtype=bool)
        inside[4:n - 4] = True
        sel = empty & inside if 4 <= y < n - 4 else np.zeros(n, dtype=bool)
        row[sel] = col + (alpha,)
    img = Image.fromarray(arr, "RGBA")
    # Corner studs: small diamonds of trim colour on the band.
    s2 = Sketch(n, n)
    s2.img.paste(img.resize((n * 4, n * 4), Image.NEAREST))
    for cx, cy in ((2.5, 2.5), (n - 2.5, 2.5), (2.5, n - 2.5), (n - 2.5, n - 2.5)):
        s2.poly([(cx, cy - 3.2), (cx + 3.2, cy), (cx, cy + 3.2), (cx - 3.2, cy)], "gold_light", outline="ink",
                width=0.9)
    return s2.done()


def balloon_frame():
    n = 3 * P
    s = Sketch(n, n)
    s.rect((0, 0, n, n), "paper", outline="ink", width=1.0, radius=7)
    img = s.done()
    # Snap the straight outline rows and columns to exactly one ink pixel, so the tail can open it.
    arr = np.asarray(img).copy()
    ink = np.array(rgba("ink"), dtype=np.uint8)
    paper = np.array(rgba("paper"), dtype=np.uint8)
    mid = slice(P, 2 * P)
    for sel in ((0, mid), (n - 1, mid), (mid, 0), (mid, n - 1)):
        arr[sel] = ink
    for sel in ((1, mid), (n - 2, mid), (mid, 1), (mid, n - 2)):
        arr[sel] = paper
    return Image.fromarray(arr, "RGBA")


def tail():
    s = Sketch(16, 14)
    s.poly([(1.5, -1.5), (12.5, -1.5), (2.0, 13.2)], "paper", outline="ink", width=1.0)
    img = s.done()
    arr = np.asarray(img).copy()
    # Row 0 is paper between the two edges: it covers the balloon's bottom outline at the join.
    arr[0, 2:12] = rgba("paper")
    return Image.fromarray(arr, "RGBA")


def make(out_dir):
    for i, (_, top, bottom, trim, shade, alpha) in enumerate(SKINS):
        arr = pieces_image(skin_frame(top, bottom, trim, shade, alpha))
        save_png(Image.fromarray(arr, "RGBA"), "%s/skin%d.png" % (out_dir, i))
    arr = pieces_image(balloon_frame(), out_h=80)
    img = Image.fromarray(arr, "RGBA")
    img.paste(tail(), (0, 64))
    save_png(img, out_dir + "/balloon.png")
    planes = [(name, CELLS[c], CELLS[r], P, P) for r, names in enumerate(NAMES) for c, name in enumerate(names)]
    write_planes(out_dir + "/balloon.xml", "Tex/Window/balloon.png", planes + [("fuki", 0, 64, 16, 14)],
                 "Message balloon pieces: made by tools/assets/windows.py.")


def preview(out_path):
    """A picture of each skin composed at 200 x 90 and of a balloon, for checking by eye."""
    tiles = []
    for i in range(len(SKINS)):
        tiles.append(compose(Image.open("game/Tex/Window/skin%d.png" % i), 200, 90))
    tiles.append(compose(Image.open("game/Tex/Window/balloon.png"), 200, 60, with_tail=True))
    out = Image.new("RGBA", (220 * len(tiles), 120), C["night"] + (255,))
    for i, t in enumerate(tiles):
        out.alpha_composite(t, (10 + 220 * i, 10))
    out.save(out_path)


def compose(skin, w, h, with_tail=False):
    pieces = {}
    for r, names in enumerate(NAMES):
        for c, name in enumerate(names):
            pieces[name] = skin.crop((CELLS[c], CELLS[r], CELLS[c] + P, CELLS[r] + P))
    out = Image.new("RGBA", (w, h + 16), (0, 0, 0, 0))
    out.alpha_composite(pieces["lt"], (0, 0))
    out.alpha_composite(pieces["rt"], (w - P, 0))
    out.alpha_composite(pieces["lb"], (0, h - P))
    out.alpha_composite(pieces["rb"], (w - P, h - P))
    out.alpha_composite(pieces["t"].resize((w - 2 * P, P), Image.BILINEAR), (P, 0))
    out.alpha_composite(pieces["b"].resize((w - 2 * P, P), Image.BILINEAR), (P, h - P))
    out.alpha_composite(pieces["l"].resize((P, h - 2 * P), Image.BILINEAR), (0, P))
    out.alpha_composite(pieces["r"].resize((P, h - 2 * P), Image.BILINEAR), (w - P, P))
    out.alpha_composite(pieces["c"].resize((w - 2 * P, h - 2 * P), Image.BILINEAR), (P, P))
    if with_tail:
        out.alpha_composite(skin.crop((0, 64, 16, 78)), (w // 2, h - 1))
    return out


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--preview":
        preview(sys.argv[2])
    else:
        make(sys.argv[1])
