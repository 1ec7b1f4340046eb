"""Shared colours and helpers for every asset generator of Banners of the Vale.

The game's look: a small set of flat colours, dark outlines one or two pixels wide, shapes drawn
large and scaled down (so edges are smooth without noise), and nothing that depends on the clock
or on chance. Every generator imports this module, so the whole game shares one palette.

Helpers:
- `C` and `rgba()`: the named palette.
- `Sketch`: a drawing surface at SS times the final size that reduces to the final picture, so
  outlines come out anti-aliased and clean.
- `font()`: a DejaVu face by size and style.
- `save_png()`: writes a PNG with only IHDR/IDAT/IEND (no time, text or physical-size chunks) and
  checks that it did.
- `write_wav()`: mono 16-bit PCM WAV from floats in -1..1, with exactly a RIFF header, "fmt " and
  "data" chunks.
"""
import struct
import zlib

import numpy as np
from PIL import Image, ImageDraw, ImageFont

SS = 4  # supersampling factor of Sketch

# The palette: every colour a generator uses comes from here.
C = {
    # ink and light
    "ink": (24, 20, 28),
    "ink_soft": (52, 44, 56),
    "white": (250, 247, 238),
    "paper": (246, 238, 214),
    "paper_dark": (214, 198, 160),
    # banner colours of the Vale
    "vale_red": (176, 40, 44),
    "vale_red_dark": (112, 24, 32),
    "gold": (232, 196, 92),
    "gold_dark": (170, 128, 48),
    "gold_light": (252, 232, 160),
    # night sky and window blues
    "night": (27, 36, 51),
    "blue_deep": (28, 44, 82),
    "blue": (52, 84, 140),
    "blue_light": (120, 160, 214),
    "sky": (150, 196, 236),
    # greens of the valley
    "moss_deep": (24, 52, 40),
    "moss": (52, 96, 64),
    "leaf": (96, 152, 72),
    "leaf_light": (168, 208, 112),
    # earth and wood
    "ember_deep": (62, 30, 24),
    "ember": (120, 60, 40),
    "wood": (140, 96, 56),
    "wood_light": (196, 150, 96),
    "stone": (128, 132, 140),
    "stone_light": (188, 192, 198),
    "stone_dark": (76, 80, 90),
    "steel": (170, 182, 196),
    "silver": (212, 220, 228),
    # magic and status colours
    "violet": (128, 84, 176),
    "violet_light": (196, 160, 236),
    "heal": (96, 208, 120),
    "mana": (84, 140, 232),
    "fire": (236, 112, 40),
    "fire_light": (252, 196, 72),
    "ice": (168, 224, 248),
    "poison": (140, 180, 60),
    # skin and hair
    "skin_light": (248, 214, 182),
    "skin": (228, 180, 140),
    "skin_tan": (190, 132, 92),
    "skin_dark": (128, 84, 58),
    "hair_auburn": (150, 62, 34),
    "hair_blond": (236, 200, 110),
    "hair_black": (40, 34, 40),
    "hair_brown": (96, 62, 40),
    "hair_grey": (176, 176, 180),
    "hair_silver": (216, 222, 236),
    "hair_red": (196, 58, 40),
}


def rgba(name, a=255):
    """A palette colour with alpha."""
    r, g, b = C[name]
    return (r, g, b, a)


def mix(a, b, t):
    """Linear blend of two palette names (or RGB tuples) by t in 0..1."""
    ca = C[a] if isinstance(a, str) else a
    cb = C[b] if isinstance(b, str) else b
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(ca, cb))


def font(size, bold=False, serif=True):
    family = "DejaVuSerif" if serif else "DejaVuSans"
    name = family + ("-Bold" if bold else "") + ".ttf"
    return ImageFont.truetype("/usr/share/fonts/truetype/dejavu/" + name, size)


class Sketch:
    """An RGBA drawing surface SS times larger than the picture it makes.

    Coordinates passed to its methods are in final-picture pixels (floats allowed); `done()`
    reduces the surface with a box filter, which gives even, noise-free anti-aliasing."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), fill)
        self.d = ImageDraw.Draw(self.img)

    @staticmethod
    def _p(points):
        return [(x * SS, y * SS) for x, y in points]

    @staticmethod
    def _box(box):
        x0, y0, x1, y1 = box
        return [x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1]

    @staticmethod
    def _col(c):
        if c is None:
            return None
        if isinstance(c, str):
            return rgba(c)
        return c if len(c) == 4 else tuple(c) + (255,)

    def poly(self, points, fill, outline="ink", width=1.0):
        """A filled polygon; its outline, `width` pixels wide, straddles the edges."""
        pts = self._p(points)
        self.d.polygon(pts, fill=self._col(fill))
        if outline is not None and width > 0:
            self.d.line(pts + [pts[0], pts[1]], fill=self._col(outline), width=max(1, int(width * SS)),
                        joint="curve")

    def ellipse(self, box, fill, outline="ink", width=1.0):
        if outline is not None and width > 0:
            self.d.ellipse(self._box(box), fill=self._col(outline))
            x0, y0, x1, y1 = box
            inner = (x0 + width, y0 + width, x1 - width, y1 - width)
            if inner[2] > inner[0] and inner[3] > inner[1]:
                self.d.ellipse(self._box(inner), fill=self._col(fill))
        else:
            self.d.ellipse(self._box(box), fill=self._col(fill))

    def rect(self, box, fill, outline="ink", width=1.0, radius=0.0):
        if outline is not None and width > 0:
            self.d.rounded_rectangle(self._box(box), radius=radius * SS, fill=self._col(outline))
            x0, y0, x1, y1 = box
            inner = (x0 + width, y0 + width, x1 - width, y1 - width)
            if inner[2] > inner[0] and inner[3] > inner[1]:
                r = max(0.0, radius - width)
                self.d.rounded_rectangle(self._box(inner), radius=r * SS, fill=self._col(fill))
        else:
            self.d.rounded_rectangle(self._box(box), radius=radius * SS, fill=self._col(fill))

    def line(self, points, colour="ink", width=1.0):
        self.d.line(self._p(points), fill=self._col(colour), width=max(1, int(width * SS)), joint="curve")

    def arc(self, box, start, end, colour="ink", width=1.0):
        self.d.arc(self._box(box), start, end, fill=self._col(colour), width=max(1, int(width * SS)))

    def chord(self, box, start, end, fill, outline=None, width=0):
        self.d.chord(self._box(box), start, end, fill=self._col(fill),
                     outline=self._col(outline), width=int(width * SS))

    def pieslice(self, box, start, end, fill):
        self.d.pieslice(self._box(box), start, end, fill=self._col(fill))

    def text(self, xy, s, fnt_size, fill="white", bold=True, serif=True, stroke=0, stroke_fill="ink",
             anchor="la"):
        f = font(int(fnt_size * SS), bold=bold, serif=serif)
        self.d.text((xy[0] * SS, xy[1] * SS), s, font=f, fill=self._col(fill), anchor=anchor,
                    stroke_width=int(stroke * SS), stroke_fill=self._col(stroke_fill))

    def done(self):
        return self.img.resize((self.w, self.h), Image.BOX)


def save_png(img, path):
    """Writes `img` as a PNG with only the IHDR, IDAT and IEND chunks (PLTE/tRNS for palette
    images), so the bytes depend on the pixels alone."""
    img = img.copy()
    img.info.clear()
    img.save(path, format="PNG", optimize=False, compress_level=9)
    with open(path, "rb") as f:
        data = f.read()
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind not in (b"IHDR", b"IDAT", b"IEND", b"PLTE", b"tRNS"):
            raise RuntimeError("%s: unexpected PNG chunk %r" % (path, kind))
        pos += 12 + length


def write_wav(path, samples, rate=22050):
    """Mono 16-bit PCM WAV. `samples` are floats in -1..1 (clipped)."""
    pcm = (np.clip(samples, -1.0, 1.0) * 32767.0).round().astype("<i2").tobytes()
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(pcm)) + pcm
    if len(pcm) % 2:
        body += b"\0"
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def crc_of(path):
    with open(path, "rb") as f:
        return zlib.crc32(f.read())


def write_planes(path, image_path, planes, comment):
    """Writes a plane file: one File element for `image_path` (relative to the game folder) with a
    Plane element for each (name, x, y, w, h) of `planes`, in order."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<!-- %s -->" % comment, "<Planes>",
             '  <File path="%s">' % image_path]
    for name, x, y, w, h in planes:
        lines.append('    <Plane name="%s" x="%d" y="%d" w="%d" h="%d"/>' % (name, x, y, w, h))
    lines += ["  </File>", "</Planes>", ""]
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines))
