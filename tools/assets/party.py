"""The party window sheet: game/Tex/System/party.png (256 x 64), the pieces of the party, status,
item and news windows.

Planes (x, y, w, h in pixels), named as the engine looks them up:

    mem_form      0   0  60  32   party list buttons: arrange a party (a banner on a grid),
    mem_stock    60   0  60  32   the reserve (a tent), hiring / dismissing (a hand with a coin),
    mem_employ  120   0  60  32   better equipment (a shield with an arrow) and training (two
    mem_buy     180   0  60  32   crossed staves); a label under each picture
    mem_training  0  32  60  32
    formbox      60  32  28  28   one position of the formation grid (a faint square)
    glaydwn      88  32  36  12   background of a member's level tag
    chnew        88  44  32  16   the news mark of a person with an article
    new         124  32  32  16   the mark of an unread article
    break       156  32  16  16   laid over an item the chosen person cannot use (stretched)

The same rectangles are written to game/Tex/System/party.xml.
"""
import sys

from PIL import Image

from palette import Sketch, save_png, write_planes

W, H = 256, 64

BUTTONS = [("mem_form", 0, 0, "Form"), ("mem_stock", 60, 0, "Reserve"), ("mem_employ", 120, 0, "Hire"),
           ("mem_buy", 180, 0, "Outfit"), ("mem_training", 0, 32, "Train")]

PLANES = [(name, x, y, 60, 32) for name, x, y, _ in BUTTONS] + \
         [("formbox", 60, 32, 28, 28), ("glaydwn", 88, 32, 36, 12), ("chnew", 88, 44, 32, 16),
          ("new", 124, 32, 32, 16), ("break", 156, 32, 16, 16)]


def picture(s, name):
    """The small picture of a button, in the upper 20 pixels of its 60 x 32 cell."""
    if name == "mem_form":
        for i in range(3):
            for j in range(2):
                s.rect((20 + i * 7, 4 + j * 7, 25 + i * 7, 9 + j * 7), "stone_light", width=0.6)
        s.poly([(36, 2), (44, 5), (36, 8)], "vale_red", width=0.8)
        s.line([(36, 2), (36, 18)], "ink", 1.2)
    elif name == "mem_stock":
        s.poly([(18, 18), (30, 3), (42, 18)], "wood_light", width=1.0)
        s.poly([(27, 18), (30, 10), (33, 18)], "ink_soft", width=0.6)
    elif name == "mem_employ":
        s.ellipse((20, 5, 32, 17), "stone_light", width=1.0)
        s.ellipse((31, 4, 41, 14), "gold", outline="gold_dark", width=1.0)
    elif name == "mem_buy":
        s.poly([(22, 3), (38, 3), (38, 10), (30, 18), (22, 10)], "stone", width=1.0)
        s.poly([(30, 6), (34, 11), (31, 11), (31, 15), (29, 15), (29, 11), (26, 11)], "gold_light", width=0.5)
    else:
        s.line([(20, 4), (40, 18)], "wood", 2.2)
        s.line([(40, 4), (20, 18)], "wood", 2.2)


def button(name, label):
    s = Sketch(60, 32)
    s.rect((1, 1, 59, 31), "moss_deep", outline="gold_dark", width=1.2, radius=4)
    picture(s, name)
    s.text((30, 26), label, 8.5, fill="gold_light", bold=True, serif=False, anchor="mm")
    return s.done()


def make(out_dir):
    sheet = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    for name, x, y, label in BUTTONS:
        sheet.alpha_composite(button(name, label), (x, y))

    s = Sketch(28, 28)
    s.rect((2, 2, 26, 26), (40, 36, 48, 90), outline="stone_light", width=0.8, radius=3)
    sheet.alpha_composite(s.done(), (60, 32))

    s = Sketch(36, 12)
    s.rect((0, 0, 36, 12), (24, 20, 28, 170), outline=None, radius=3)
    sheet.alpha_composite(s.done(), (88, 32))

    for x, y, label, fill in ((88, 44, "NEWS", "moss"), (124, 32, "NEW", "vale_red")):
        s = Sketch(32, 16)
        s.rect((1, 2, 31, 14), fill, outline="gold_light", width=0.8, radius=3)
        s.text((16, 8.5), label, 7.5, fill="white", bold=True, serif=False, anchor="mm")
        sheet.alpha_composite(s.done(), (x, y))

    s = Sketch(16, 16)
    s.rect((0, 0, 16, 16), (24, 20, 28, 120), outline=None)
    s.line([(2, 14), (14, 2)], "vale_red", 1.4)
    sheet.alpha_composite(s.done(), (156, 32))

    save_png(sheet, out_dir + "/party.png")
    write_planes(out_dir + "/party.xml", "Tex/System/party.png", PLANES,
                 "The pieces of the party, status, item and news windows (tools/assets/party.py).")


if __name__ == "__main__":
    make(sys.argv[1])
