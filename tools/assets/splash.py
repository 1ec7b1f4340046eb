"""The start-up picture, System/NowLoading.bmp: a night sky over hills with the game's banner."""
import math
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

W, H = 480, 180


def font(size, bold=False):
    name = "DejaVuSerif-Bold.ttf" if bold else "DejaVuSerif.ttf"
    for folder in ("/usr/share/fonts/truetype/dejavu/",):
        try:
            return ImageFont.truetype(folder + name, size)
        except OSError:
            pass
    return ImageFont.load_default()


def make(path):
    y = np.linspace(0.0, 1.0, H)[:, None]
    sky = np.zeros((H, W, 3), dtype=np.float64)
    sky[..., 0] = 18 + 30 * y
    sky[..., 1] = 22 + 34 * y
    sky[..., 2] = 48 + 50 * y
    rng = np.random.default_rng(7)  # fixed: the picture is the same on every run
    for _ in range(90):
        sx, sy = rng.integers(0, W), rng.integers(0, H // 2)
        sky[sy, sx] = (230, 230, 210)
    x = np.arange(W)
    for depth, (shade, amp, base, freq) in enumerate([((40, 58, 52), 14, 130, 0.021), ((28, 40, 36), 10, 150, 0.034)]):
        ridge = base + amp * np.sin(x * freq + depth * 1.7) + 5 * np.sin(x * freq * 3.1)
        for cx in range(W):
            sky[int(ridge[cx]):, cx] = shade
    img = Image.fromarray(sky.clip(0, 255).astype(np.uint8), "RGB")
    d = ImageDraw.Draw(img)
    # A pennant on a pole above the hills.
    px, py = 388, 62
    d.line([(px, py), (px, py + 76)], fill=(170, 150, 110), width=3)
    d.polygon([(px + 2, py), (px + 52, py + 12), (px + 2, py + 26)], fill=(176, 40, 44))
    d.polygon([(px + 2, py + 8), (px + 22, py + 13), (px + 2, py + 18)], fill=(232, 196, 92))
    title = "Banners of the Vale"
    f = font(30, bold=True)
    d.text((24, 68), title, font=f, fill=(0, 0, 0))
    d.text((22, 66), title, font=f, fill=(236, 214, 150))
    d.rectangle([0, 0, W - 1, H - 1], outline=(200, 170, 90), width=2)
    img.save(path, format="BMP")


if __name__ == "__main__":
    make(sys.argv[1])
