"""The battle command bar's buttons: game/Tex/System/battlebar.png (144 x 80).

Planes (x, y, w, h in pixels), named as System/WindowDefine.xml's "BattleCommand" names them; each
button has an "up" picture (off: a dark plate) and a "down" picture (on: a lit gold plate):

    bc_move_up     0   0  48  40   move orders: a banner on a dotted path
    bc_move_down   0  40  48  40
    bc_stop_up    48   0  48  40   hold the battle: two bars
    bc_stop_down  48  40  48  40
    bc_speed_up   96   0  48  40   fast forward: two chevrons
    bc_speed_down 96  40  48  40

The same rectangles are written to game/Tex/System/battlebar.xml.
"""
import sys

from PIL import Image

from palette import Sketch, save_png, write_planes

W, H = 144, 80
BW, BH = 48, 40

BUTTONS = [("move", 0, "Move"), ("stop", 48, "Hold"), ("speed", 96, "Fast")]

PLANES = [("bc_%s_%s" % (name, state), x, y, BW, BH)
          for name, x, _ in BUTTONS for state, y in (("up", 0), ("down", BH))]


def picture(s, name, ink):
    """The symbol of a button in the upper 26 pixels of its cell."""
    if name == "move":
        for i, (px, py) in enumerate(((10, 22), (15, 19), (20, 17), (25, 16))):
            s.ellipse((px - 1.2, py - 1.2, px + 1.2, py + 1.2), ink, outline=None)
        s.line([(31, 22), (31, 5)], ink, 1.6)
        s.poly([(31, 5), (40, 8.5), (31, 12)], "vale_red", outline=ink, width=0.8)
    elif name == "stop":
        s.rect((17, 6, 22, 22), ink, outline=None, radius=1)
        s.rect((26, 6, 31, 22), ink, outline=None, radius=1)
    else:
        s.poly([(13, 6), (23, 14), (13, 22)], ink, outline=None)
        s.poly([(24, 6), (34, 14), (24, 22)], ink, outline=None)


def button(name, label, down):
    s = Sketch(BW, BH)
    if down:
        s.rect((1, 1, BW - 1, BH - 1), "gold", outline="gold_light", width=1.6, radius=5)
        ink, text = "ink", "ink"
    else:
        s.rect((1, 1, BW - 1, BH - 1), "ink_soft", outline="stone_dark", width=1.2, radius=5)
        ink, text = "stone_light", "stone_light"
    picture(s, name, ink)
    s.text((BW / 2, 32), label, 8.5, fill=text, bold=True, serif=False, anchor="mm")
    return s.done()


def make(out_dir):
    sheet = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    for name, x, label in BUTTONS:
        sheet.alpha_composite(button(name, label, False), (x, 0))
        sheet.alpha_composite(button(name, label, True), (x, BH))
    save_png(sheet, out_dir + "/battlebar.png")
    write_planes(out_dir + "/battlebar.xml", "Tex/System/battlebar.png", PLANES,
                 "The battle command bar's buttons (tools/assets/battlebar.py).")


if __name__ == "__main__":
    make(sys.argv[1])
