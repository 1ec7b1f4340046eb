"""Pictures laid over the whole field (the field window's picture, "window/filter/<path>"):
game/Tex/Filter/fenmist.png (256 x 256, translucent).

fenmist.png: the mist of Hollow Fen: a pale grey-green veil, faint over the middle of the screen
and thicker toward the edges, in soft bands that drift across it. The field stays readable under
it: the middle is almost clear, the thickest corner stays below half opacity.
"""
import sys

import numpy as np
from PIL import Image

from palette import C, mix, save_png

SIZE = 256


def make_fenmist(path):
    y, x = np.mgrid[0:SIZE, 0:SIZE].astype(np.float64)
    u, v = (x + 0.5) / SIZE * 2 - 1, (y + 0.5) / SIZE * 2 - 1
    edge = np.clip((np.sqrt(u * u + v * v) - 0.35) / 1.0, 0, 1) ** 1.5
    bands = 0.5 + 0.5 * np.sin(v * 7.0 + np.sin(u * 3.0) * 1.4)
    alpha = 18 + 90 * edge + 22 * bands * (0.3 + edge)
    tint = np.array(mix("white", C["ink_soft"], 0.25), dtype=np.float64) * np.array([0.92, 1.0, 0.94])
    rgb = np.broadcast_to(tint, (SIZE, SIZE, 3))
    arr = np.dstack([rgb, np.clip(alpha, 0, 120)])
    save_png(Image.fromarray(arr.round().astype(np.uint8), "RGBA"), path)


if __name__ == "__main__":
    make_fenmist(sys.argv[1] + "/fenmist.png")
