"""Character sprites: game/Tex/Chara/<Name>.png with the character set game/Tex/Chara/<Name>.xml.

Every picture is a row of 48 x 48 cells, one pose picture each, drawn facing right (toward +x)
and standing on the bottom centre of its cell (feet on the bottom row). Cell i lies at
x = 48 * i, y = 0, w = h = 48, and its plane is named:

    0 stand   1 bob   2 walk1   3 walk2   4 windup   5 strike   6 hurt   7 cast   8 rest   9 dead

The character set gives the game's eight poses and the portrait:

    stop     stand                              wait    stand, bob (1000 ms loop)
    move     walk1, bob, walk2, bob (600 ms)    attack  windup 0-250, strike 250-600 ms, sound "swing"
    damege   hurt                               waza    cast (800 ms)
    recover  rest                               dead    hurt 0-300 ms, then dead (held: an action loops,
                                                        so the fallen frame lasts an hour), sound "down"
    image    stand, one direction for all angles (the portrait)

Riders (the Lancer job's sets: Lancer, IronLancer, Rook, Brannoc) sit on a horse; their cells are
48 x 60 (x = 48 * i, y = 0, w = 48, h = 60), their set gives `size` 36 and `hight` 56, and their
fallen picture shows the rider alone.

Facing angles are half turns (0 up the screen, 0.5 right, 1 down, 1.5 left). Each action has the
drawn direction for angles 0 to 1 and its mirror image (`rev`) for 1 to 2. The attack action is
split into eight sectors of a quarter turn; sector k (angles k/4 to (k+1)/4, centre c) sweeps
from c - 0.3 to c + 0.3, so a melee swing covers the side the unit faces. `size` 24 and `hight` 44
give the body's width and height.

Sets: the persons with a look of their own (Aldric, Maren, Ysolde, Tam, Aldous, Brannoc, Vasque,
Rook, Edith), the jobs (Wanderer, Squire, Knight, Lancer, Archer, Mage, Cleric), the Iron Company
and Blackmere troops
(IronLancer, IronBow, IronMage, BlackGuard), Brigand, Skeleton, Golem, and the beasts Wolf,
Wraith and Drake.

The guide of the tutorial balloons, the set "tutoria", is Brother Tam: a set file of its own over
Tam's picture with one action, "tutorial", his casting pose (a raised hand) facing right for angles
0 to 1.25 (the guide stands left of what it explains, or left of the balloon) and mirrored for 1.25
to 2 (right of it). Its "move" is the same picture, so every pose of a character set resolves.
"""
import math
import sys

from PIL import Image

from palette import Sketch, save_png

CELL = 48
FRAMES = ["stand", "bob", "walk1", "walk2", "windup", "strike", "hurt", "cast", "rest", "dead"]
O = 1.2

HUMANS = {
    "Aldric": dict(skin="skin", hair="hair_auburn", style="spiky", tunic="blue", trim="gold", legs="wood",
                  weapon="sword", shield=True),
    "Aldous": dict(skin="skin", hair="hair_grey", style="short", tunic="steel", trim="vale_red", legs="stone_dark",
                   weapon="sword", beard=True, cape="vale_red"),
    "Tam": dict(skin="skin", hair="hair_brown", style="tonsure", tunic="wood", trim="paper_dark", legs="wood",
                weapon="mace", robe=True),
    "Maren": dict(skin="skin_light", hair="hair_brown", style="tail", tunic="moss", trim="leaf_light", legs="wood",
                 weapon="bow"),
    "Brannoc": dict(skin="skin_dark", hair="hair_grey", style="crop", tunic="ember", trim="vale_red",
                    legs="stone_dark", weapon="spear", bulk=1.5, mounted=True),
    "Ysolde": dict(skin="skin_light", hair="hair_silver", style="long", tunic="violet", trim="gold", legs="violet",
                   weapon="staff", robe=True),
    "Vasque": dict(skin="skin_light", hair="hair_black", style="short", tunic="ink_soft", trim="violet",
                   legs="ink", weapon="sword", cape="violet", helm=False),
    "Rook": dict(skin="skin_tan", hair="hair_red", style="long", tunic="wood", trim="stone_dark", legs="ink_soft",
                  weapon="spear", mounted=True),
    "Edith": dict(skin="skin", hair="hair_silver", style="bun", tunic="ember", trim="paper_dark", legs="ember",
                  weapon=None, robe=True),
    "Wanderer": dict(skin="skin", hair="hair_brown", style="short", tunic="paper_dark", trim="wood", legs="wood",
                     weapon=None),
    "Squire": dict(skin="skin", hair="hair_brown", style="short", tunic="blue_light", trim="wood", legs="wood",
                   weapon="sword", shield=True),
    "Knight": dict(skin="skin", hair="hair_brown", style="helm", tunic="silver", trim="blue", legs="steel",
                   weapon="sword", shield=True, cape="blue"),
    "Lancer": dict(skin="skin", hair="hair_blond", style="helm", tunic="vale_red", trim="gold", legs="wood",
                   weapon="spear", mounted=True),
    "Archer": dict(skin="skin", hair="hair_brown", style="hood", tunic="leaf", trim="wood", legs="wood",
                   weapon="bow"),
    "Mage": dict(skin="skin", hair="hair_black", style="hat", tunic="blue", trim="gold", legs="blue",
                 weapon="staff", robe=True),
    "Cleric": dict(skin="skin", hair="hair_brown", style="short", tunic="white", trim="gold", legs="white",
                   weapon="mace", robe=True),
    "IronLancer": dict(skin="skin_tan", hair="hair_black", style="helm", tunic="stone_dark", trim="ember",
                       legs="ink_soft", weapon="spear", mounted=True),
    "IronBow": dict(skin="skin_tan", hair="hair_black", style="helm", tunic="stone_dark", trim="wood",
                    legs="ink_soft", weapon="bow"),
    "IronMage": dict(skin="skin_tan", hair="hair_grey", style="hat", tunic="ember_deep", trim="fire",
                     legs="ember_deep", weapon="staff", robe=True),
    "BlackGuard": dict(skin="skin_light", hair="hair_black", style="helm", tunic="ink_soft", trim="violet",
                       legs="ink", weapon="sword", shield=True, cape="violet"),
    "Brigand": dict(skin="skin_tan", hair="hair_red", style="crop", tunic="ember", trim="wood", legs="wood",
                    weapon="axe"),
    "Skeleton": dict(skin="paper", hair="paper", style="bald", tunic="paper_dark", trim="stone", legs="paper",
                     weapon="sword", bones=True),
    "Golem": dict(skin="stone", hair="stone", style="bald", tunic="stone", trim="stone_dark", legs="stone",
                  weapon=None, bulk=2.2),
}

# Pose skeletons, facing right, in cell pixels: head centre, shoulder, hip, front hand, back hand,
# front foot, back foot, optional knees, weapon angle (degrees, 0 = pointing right, 90 = up), lean.
POSES = {
    "stand": dict(head=(25, 13), sh=(24, 22), hip=(24, 33), fh=(29, 32), bh=(19, 32), ff=(27, 47), bf=(21, 47),
                  wa=-60),
    "bob": dict(head=(25, 14), sh=(24, 23), hip=(24, 34), fh=(29, 33), bh=(19, 33), ff=(27, 47), bf=(21, 47),
                wa=-62),
    "walk1": dict(head=(26, 13), sh=(25, 22), hip=(24, 33), fh=(19, 31), bh=(30, 31), ff=(31, 47), bf=(17, 46),
                  wa=-100),
    "walk2": dict(head=(26, 13), sh=(25, 22), hip=(24, 33), fh=(31, 31), bh=(18, 31), ff=(18, 46), bf=(30, 47),
                  wa=-30),
    "windup": dict(head=(23, 14), sh=(22, 23), hip=(24, 34), fh=(16, 13), bh=(27, 30), ff=(30, 47), bf=(18, 47),
                   wa=110),
    "strike": dict(head=(28, 15), sh=(27, 24), hip=(24, 34), fh=(37, 26), bh=(20, 31), ff=(32, 47), bf=(16, 47),
                   wa=-5),
    "hurt": dict(head=(20, 15), sh=(21, 23), hip=(24, 34), fh=(27, 27), bh=(15, 25), ff=(28, 47), bf=(20, 47),
                 wa=60),
    "cast": dict(head=(25, 13), sh=(24, 22), hip=(24, 33), fh=(33, 18), bh=(30, 20), ff=(28, 47), bf=(20, 47),
                 wa=80),
    "rest": dict(head=(26, 22), sh=(25, 30), hip=(23, 40), fh=(31, 38), bh=(19, 40), ff=(32, 47), bf=(18, 47),
                 fk=(30, 37), bk=(22, 46), wa=-80),
}


def limb(s, pts, colour, width):
    s.line(pts, "ink", width + 2 * O)
    s.line(pts, colour, width)
    for x, y in (pts[0], pts[-1]):
        r = width / 2
        s.ellipse((x - r, y - r, x + r, y + r), colour, outline=None)


def weapon(s, kind, hand, angle):
    if kind is None:
        return
    hx, hy = hand
    a = math.radians(angle)
    dx, dy = math.cos(a), -math.sin(a)
    if kind == "sword":
        tip = (hx + dx * 15, hy + dy * 15)
        s.line([(hx + dx * 2, hy + dy * 2), tip], "ink", 4.2)
        s.line([(hx + dx * 2, hy + dy * 2), tip], "silver", 2.0)
        s.line([(hx - dy * 3, hy + dx * 3), (hx + dy * 3, hy - dx * 3)], "gold_dark", 1.6)
    elif kind == "axe":
        end = (hx + dx * 11, hy + dy * 11)
        s.line([(hx - dx * 2, hy - dy * 2), end], "wood", 2.0)
        px, py = -dy, dx
        s.poly([(end[0] - dx * 4, end[1] - dy * 4), (end[0] + px * 6 - dx * 5, end[1] + py * 6 - dy * 5),
                (end[0] + px * 6 + dx * 2, end[1] + py * 6 + dy * 2), end], "silver", width=1)
    elif kind == "mace":
        end = (hx + dx * 10, hy + dy * 10)
        s.line([(hx - dx * 2, hy - dy * 2), end], "wood", 2.0)
        s.ellipse((end[0] - 3.2, end[1] - 3.2, end[0] + 3.2, end[1] + 3.2), "steel", width=1)
    elif kind == "spear":
        a2 = math.radians(angle * 0.35 + 10)
        dx, dy = math.cos(a2), -math.sin(a2)
        back, tip = (hx - dx * 12, hy - dy * 12), (hx + dx * 16, hy + dy * 16)
        s.line([back, tip], "ink", 3.6)
        s.line([back, tip], "wood_light", 1.6)
        s.poly([(tip[0] - dy * 2.2, tip[1] + dx * 2.2), (tip[0] + dx * 6, tip[1] + dy * 6),
                (tip[0] + dy * 2.2, tip[1] - dx * 2.2)], "silver", width=1)
    elif kind == "staff":
        top, bottom = (hx + 1, hy - 14), (hx - 1, hy + 12)
        s.line([top, bottom], "ink", 3.6)
        s.line([top, bottom], "wood", 1.6)
        s.ellipse((top[0] - 3, top[1] - 3, top[0] + 3, top[1] + 3), "violet_light", width=1)
    elif kind == "bow":
        s.arc((hx - 7, hy - 11, hx + 5, hy + 11), -80, 80, "ink", 3.4)
        s.arc((hx - 7, hy - 11, hx + 5, hy + 11), -80, 80, "wood", 1.6)
        s.line([(hx - 0.2, hy - 10.6), (hx - 0.2, hy + 10.6)], "paper_dark", 0.7)


def hair_back(s, p, head):
    x, y = head
    st = p["style"]
    if st == "long":
        s.poly([(x - 7, y - 4), (x + 3, y - 8), (x + 2, y + 2), (x - 1, y + 12), (x - 8, y + 12)], p["hair"], width=O)
    elif st == "tail":
        s.poly([(x - 6, y - 2), (x - 12, y + 4), (x - 11, y + 10), (x - 8, y + 4)], p["hair"], width=O)
    elif st == "bun":
        s.ellipse((x - 10, y - 8, x - 3, y - 1), p["hair"], width=O)


def head_and_hair(s, p, head):
    x, y = head
    hair = p["hair"]
    st = p["style"]
    s.ellipse((x - 7, y - 7, x + 7, y + 7), p["skin"], width=O)
    if p.get("bones"):
        s.ellipse((x + 1.5, y - 2, x + 4.5, y + 1.5), "ink", outline=None)
        s.line([(x + 1, y + 4), (x + 5, y + 4)], "ink", 0.8)
        return
    s.ellipse((x + 2.3, y - 1.8, x + 4.3, y + 1.8), "ink", outline=None)   # eye
    if st == "spiky":
        s.poly([(x - 8, y + 1), (x - 8, y - 5), (x - 3, y - 9), (x, y - 11), (x + 2, y - 8), (x + 6, y - 9),
                (x + 8, y - 4), (x + 3, y - 4), (x - 1, y - 2), (x - 4, y + 2)], hair, width=O)
    elif st in ("short", "crop", "tail", "bun", "long"):
        s.poly([(x - 7.5, y + 2), (x - 7.5, y - 4), (x - 3, y - 8), (x + 4, y - 8), (x + 7.5, y - 3), (x + 2, y - 4),
                (x - 3, y - 2), (x - 4, y + 3)], hair, width=O)
    elif st == "tonsure":
        s.poly([(x - 7.5, y + 2), (x - 7.5, y - 3), (x - 4.5, y - 5.5), (x - 2.5, y - 1), (x - 4, y + 3)], hair,
               width=O)
    elif st == "hood":
        colour = p["tunic"] if p["tunic"] != "white" else "white"
        s.poly([(x - 9, y + 7), (x - 9, y - 4), (x - 3, y - 9), (x + 4, y - 9), (x + 8.5, y - 4), (x + 6, y - 3),
                (x, y - 5), (x - 4, y - 1), (x - 3, y + 7)], colour, width=O)
        s.line([(x + 6, y - 3.5), (x, y - 5.5), (x - 4, y - 1.5)], p["trim"], 1)
    elif st == "helm":
        s.poly([(x - 8, y + 3), (x - 8, y - 3), (x - 4, y - 8), (x + 4, y - 8), (x + 8, y - 3), (x + 8, y - 1),
                (x - 1, y - 1), (x - 2, y + 3)], "steel", width=O)
        s.line([(x - 2, y - 8), (x - 4, y - 12)], p["trim"], 2)
    elif st == "hat":
        s.poly([(x - 11, y - 3), (x + 10, y - 3), (x + 5, y - 6), (x - 2, y - 18), (x - 5, y - 6)], p["tunic"],
               width=O)
        s.line([(x - 5, y - 5.5), (x + 5, y - 5.5)], p["trim"], 1.2)
    if p.get("beard"):
        s.poly([(x - 2, y + 2), (x + 7, y + 2), (x + 5, y + 8), (x, y + 9)], hair, width=O)


RIDER_H = 60  # cell height of mounted sets: the rider sits above the horse


def horse(s, frame):
    """The mount of riders, facing right, hooves on the bottom row of a RIDER_H cell."""
    lift = {"bob": 1, "windup": -1, "rest": 1}.get(frame, 0)
    legs = {"walk1": (5, -5), "walk2": (-5, 5), "strike": (4, -2), "hurt": (-3, 2)}.get(frame, (0, 0))
    by = 33 + lift + RIDER_H - CELL
    bottom = RIDER_H - 1
    for x, off in ((13, legs[1]), (33, legs[0])):
        limb(s, [(x, by + 3), (x + off, bottom)], "ember", 3)
    s.poly([(10, by - 1), (6, by + 6), (9, by + 8), (12, by + 2)], "ink_soft", width=O)
    s.poly([(9, by - 4), (14, by - 7), (34, by - 7), (39, by - 3), (37, by + 5), (11, by + 5)], "wood", width=O)
    head_up = {"windup": -2, "hurt": 2}.get(frame, 0)
    s.poly([(33, by - 5), (37, by - 15 + head_up), (41, by - 18 + head_up), (47, by - 12 + head_up),
            (45.5, by - 9 + head_up), (41, by - 11 + head_up), (39, by - 2)], "wood", width=O)
    s.poly([(35, by - 7), (37.5, by - 16 + head_up), (40, by - 17 + head_up), (38, by - 8)], "ink_soft",
           outline=None)
    s.ellipse((42.2, by - 15.2 + head_up, 43.6, by - 13.8 + head_up), "ink", outline=None)
    for x, off in ((17, -legs[1]), (36, -legs[0])):
        limb(s, [(x, by + 3), (x + off, bottom)], "wood", 3)
    s.poly([(19, by - 8), (29, by - 8), (28, by - 2), (20, by - 2)], "vale_red", width=1)


def mounted_pose(pose_name):
    base = POSES["bob" if pose_name == "rest" else pose_name]
    dx, dy = -2, -13 + RIDER_H - CELL
    pose = {k: ((v[0] + dx, v[1] + dy) if isinstance(v, tuple) else v) for k, v in base.items()
            if k not in ("ff", "bf", "fk", "bk")}
    hip = pose["hip"]
    pose["ff"] = (hip[0] + 5, hip[1] + 10)
    pose["fk"] = (hip[0] + 6, hip[1] + 3)
    return pose


def human(p, pose_name):
    mounted = p.get("mounted", False)
    pose = mounted_pose(pose_name) if mounted else POSES[pose_name]
    bulk = p.get("bulk", 1.0)
    s = Sketch(CELL, RIDER_H if mounted else CELL)
    if mounted:
        horse(s, pose_name)
    head, sh, hip = pose["head"], pose["sh"], pose["hip"]
    if p.get("cape"):
        s.poly([(sh[0] - 2, sh[1] - 1), (sh[0] - 5, sh[1]), (hip[0] - 9, hip[1] + 9), (hip[0] - 1, hip[1] + 8)],
               p["cape"], width=O)
    hair_back(s, p, head)
    # Back limbs.
    limb(s, [sh, pose["bh"]], p["tunic"] if not p.get("bones") else p["skin"], 3.2 * min(bulk, 2.0))
    if not mounted:
        bk = pose.get("bk")
        limb(s, [hip] + ([bk] if bk else []) + [pose["bf"]], p["legs"], 3.6 * min(bulk, 2.0))
    # Body.
    w = 5.5 * (1 + (bulk - 1) * 0.5)
    if p.get("robe"):
        s.poly([(sh[0] - w, sh[1]), (sh[0] + w, sh[1]), (hip[0] + w + 3, min(46, hip[1] + 11)),
                (hip[0] - w - 3, min(46, hip[1] + 11))], p["tunic"], width=O)
        s.line([(sh[0] + 0.5, sh[1] + 1), (hip[0] + 1, min(45, hip[1] + 10))], p["trim"], 1.2)
    else:
        limb(s, [hip] + ([pose["fk"]] if pose.get("fk") else []) + [pose["ff"]], p["legs"], 3.6 * min(bulk, 2.0))
        s.poly([(sh[0] - w, sh[1] - 1), (sh[0] + w, sh[1] - 1), (hip[0] + w, hip[1] + 2), (hip[0] - w, hip[1] + 2)],
               p["tunic"], width=O)
        s.line([(hip[0] - w + 0.5, hip[1]), (hip[0] + w - 0.5, hip[1])], p["trim"], 1.4)
        if p.get("bones"):
            for k in range(3):
                yy = sh[1] + 2 + k * 3
                s.line([(sh[0] - 3, yy), (sh[0] + 3, yy)], "stone", 0.8)
    if p.get("shield"):
        bh = pose["bh"]
        s.poly([(bh[0] - 4, bh[1] - 6), (bh[0] + 4, bh[1] - 6), (bh[0] + 4, bh[1] + 1), (bh[0], bh[1] + 5),
                (bh[0] - 4, bh[1] + 1)], p["trim"], width=O)
    head_and_hair(s, p, head)
    # Front arm and weapon.
    if p["weapon"] in ("staff", "bow"):
        weapon(s, p["weapon"], pose["fh"], pose["wa"])
        limb(s, [sh, pose["fh"]], p["tunic"] if not p.get("bones") else p["skin"], 3.2 * min(bulk, 2.0))
        fh = pose["fh"]
        s.ellipse((fh[0] - 1.8, fh[1] - 1.8, fh[0] + 1.8, fh[1] + 1.8), p["skin"], width=0.8)
    else:
        limb(s, [sh, pose["fh"]], p["tunic"] if not p.get("bones") else p["skin"], 3.2 * min(bulk, 2.0))
        fh = pose["fh"]
        s.ellipse((fh[0] - 1.8 * bulk, fh[1] - 1.8 * bulk, fh[0] + 1.8 * bulk, fh[1] + 1.8 * bulk), p["skin"],
                  width=0.8)
        weapon(s, p["weapon"], pose["fh"], pose["wa"])
    if pose_name == "cast":
        fh = pose["fh"]
        s.ellipse((fh[0] + 2, fh[1] - 6, fh[0] + 10, fh[1] + 2), "gold_light", outline="fire_light", width=1)
    return s.done()


def lying(img):
    """The dead frame: the standing picture turned onto its back, resting on the bottom row."""
    turned = img.rotate(90, resample=Image.BICUBIC)
    box = turned.getbbox()
    out = Image.new("RGBA", (CELL, CELL), (0, 0, 0, 0))
    if box:
        piece = turned.crop(box)
        out.alpha_composite(piece, ((CELL - piece.width) // 2, CELL - piece.height))
    return out


# Beasts: their own drawings for the same ten frames.

def wolf(frame, p):
    s = Sketch(CELL, CELL)
    body, dark = p["body"], p["dark"]
    lift = {"bob": 1, "windup": 3, "strike": -2, "rest": 7}.get(frame, 0)
    dx = {"strike": 5, "windup": -3, "hurt": -3}.get(frame, 0)
    legs = {"walk1": (6, -6), "walk2": (-6, 6), "strike": (8, 2)}.get(frame, (0, 0))
    by = 32 + lift
    if frame != "rest":
        for x, off in ((14 + dx, legs[1]), (30 + dx, legs[0])):
            limb(s, [(x, by + 2), (x + off, 47)], dark, 3)
    s.poly([(6 + dx, by - 2), (12 + dx, by - 9), (30 + dx, by - 10), (36 + dx, by - 4), (34 + dx, by + 5),
            (10 + dx, by + 5)], body, width=O)
    s.poly([(7 + dx, by - 3), (-1 + dx, by - 10), (2 + dx, by - 2)], body, width=O)  # tail
    if frame != "rest":
        for x, off in ((10 + dx, -legs[1]), (34 + dx, -legs[0])):
            limb(s, [(x, by + 3), (x + off, 47)], body, 3)
    hy = by - 10 + (6 if frame == "windup" else 0) - (6 if frame == "cast" else 0)
    hx = 36 + dx
    s.poly([(hx - 6, hy + 8), (hx - 4, hy - 2), (hx - 2, hy - 8), (hx + 1, hy - 3), (hx + 11, hy + 2),
            (hx + 11, hy + 5), (hx + 2, hy + 9)], body, width=O)
    s.ellipse((hx + 1.5, hy - 0.5, hx + 3.5, hy + 1.5), "ink", outline=None)
    if frame in ("strike", "cast"):
        s.poly([(hx + 5, hy + 5), (hx + 11, hy + 5), (hx + 8, hy + 8)], "vale_red_dark", outline="ink", width=0.6)
    return s.done()


def wraith(frame, p):
    s = Sketch(CELL, CELL)
    float_y = {"bob": -2, "walk1": -1, "walk2": 1, "windup": -3, "strike": 1, "rest": 4}.get(frame, 0)
    lean = {"strike": 5, "windup": -3, "hurt": -4}.get(frame, 0)
    y = 6 + float_y
    s.poly([(16 + lean, y + 8), (24 + lean, y), (33 + lean, y + 8), (35, 40), (31, 36), (27, 44), (23, 38), (18, 45),
            (14, 38)], p["body"], width=O)
    s.ellipse((21 + lean, y + 6, 32 + lean, y + 16), "ink", outline=None)
    for ex in (25, 29):
        s.ellipse((ex + lean - 1, y + 9.5, ex + lean + 1, y + 11.5), "ice", outline=None)
    arm = {"strike": [(28, 22), (42, 22)], "windup": [(26, 22), (30, 12)], "cast": [(28, 22), (38, 14)]}.get(
        frame, [(28, 22), (34, 30)])
    limb(s, [(a + lean, b + float_y) for a, b in arm], p["body"], 3)
    if frame == "cast":
        s.ellipse((36 + lean, 8 + float_y, 44 + lean, 16 + float_y), "violet_light", width=1)
    return s.done()


def drake(frame, p):
    s = Sketch(CELL, CELL)
    body, wing, belly = p["body"], p["wing"], p["belly"]
    up = {"bob": 1, "walk1": -2, "walk2": 2, "windup": -3, "strike": 0, "rest": 6}.get(frame, 0)
    flap = {"walk1": -10, "walk2": 6, "windup": -12, "cast": -8, "bob": 3}.get(frame, 0)
    by = 30 + up
    s.poly([(20, by - 8), (10, by - 22 + flap), (2, by - 14 + flap), (8, by - 10), (16, by - 2)], wing, width=O)
    s.poly([(4, by + 2), (12, by - 6), (30, by - 8), (36, by), (30, by + 8), (12, by + 8)], body, width=O)
    s.poly([(5, by + 2), (-2, by - 4), (0, by + 6)], body, width=O)
    if frame != "rest":
        for x in (14, 28):
            limb(s, [(x, by + 6), (x + 1, 47)], body, 3)
    s.line([(14, by + 4), (30, by + 4)], belly, 2)
    hx, hy = 38 + (4 if frame == "strike" else 0), by - 12 + (4 if frame == "windup" else 0)
    limb(s, [(32, by - 4), (hx - 2, hy + 4)], body, 5)
    s.poly([(hx - 6, hy), (hx, hy - 5), (hx + 9, hy - 1), (hx + 9, hy + 3), (hx - 2, hy + 6)], body, width=O)
    s.poly([(hx - 3, hy - 3), (hx - 6, hy - 9), (hx - 1, hy - 4)], "gold_light", width=0.8)
    s.ellipse((hx + 1.5, hy - 1.5, hx + 3.5, hy + 0.5), "gold_light", outline=None)
    if frame in ("strike", "cast"):
        s.poly([(hx + 9, hy + 1), (hx + 16, hy - 3), (hx + 14, hy + 3), (hx + 18, hy + 6), (hx + 9, hy + 4)],
               "fire", outline="fire_light", width=0.8)
    s.poly([(22, by - 8), (16, by - 26 + flap), (8, by - 20 + flap), (14, by - 8)], wing, width=O)
    return s.done()


BEASTS = {
    "Wolf": (wolf, dict(body="stone", dark="stone_dark")),
    "Wraith": (wraith, dict(body="violet")),
    "Drake": (drake, dict(body="vale_red_dark", wing="ember", belly="gold_light")),
}


def pictures(name):
    if name in BEASTS:
        fn, p = BEASTS[name]
        out = [fn(f, p) for f in FRAMES[:-1]]
        # Beasts drop where they stand: the dead frame is the resting one (a wraith fades instead).
        out.append(out[FRAMES.index("rest")] if name != "Wraith" else wraith_fade(out[FRAMES.index("hurt")]))
        return out
    p = HUMANS[name]
    out = [human(p, f) for f in FRAMES[:-1]]
    # A fallen rider lies on the ground without the mount.
    fallen = lying(human(dict(p, mounted=False), "stand"))
    if p.get("mounted"):
        cell = Image.new("RGBA", (CELL, RIDER_H), (0, 0, 0, 0))
        cell.alpha_composite(fallen, (0, RIDER_H - CELL))
        fallen = cell
    out.append(fallen)
    return out


def wraith_fade(img):
    """A wraith does not fall: it fades, sinking into the ground."""
    out = Image.new("RGBA", (CELL, CELL), (0, 0, 0, 0))
    faded = img.copy()
    alpha = faded.getchannel("A").point(lambda a: a // 3)
    faded.putalpha(alpha)
    out.alpha_composite(faded.crop((0, 0, CELL, CELL - 12)), (0, 12))
    return out


ACTIONS = [
    # name, frames as (plane, start, end), sound
    ("stop", [("stand", 0, 1000)], None),
    ("wait", [("stand", 0, 500), ("bob", 500, 1000)], None),
    ("move", [("walk1", 0, 150), ("bob", 150, 300), ("walk2", 300, 450), ("bob", 450, 600)], None),
    ("damege", [("hurt", 0, 400)], None),
    ("waza", [("cast", 0, 800)], None),
    ("recover", [("rest", 0, 1000)], None),
    # Actions loop over their frames: a fallen unit must not get up again every 1.5 s.
    ("dead", [("hurt", 0, 300), ("dead", 300, 3600000)], "down"),
]
ATTACK = [("windup", 0, 250), ("strike", 250, 600)]


def times(frames, indent):
    return "".join('%s<Time min="%d" max="%d"><Plane name="%s"/></Time>\n' % (indent, a, b, n) for n, a, b in frames)


def cell_height(name):
    return RIDER_H if HUMANS.get(name, {}).get("mounted") else CELL


def set_xml(name):
    h = cell_height(name)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Character set %s: made by tools/assets/chara.py. -->" % name,
             '<Chara size="%d" hight="%d">' % (36 if h > CELL else 24, h - 4),
             '  <File path="Tex/Chara/%s.png">' % name]
    for i, f in enumerate(FRAMES):
        lines.append('    <Plane name="%s" x="%d" y="0" w="%d" h="%d"/>' % (f, CELL * i, CELL, h))
    lines.append("  </File>")
    lines.append('  <Action name="image">')
    lines.append('    <Direction min="0" max="2" as="0" ae="0">')
    lines.append(times([("stand", 0, 1000)], "      ").rstrip("\n"))
    lines.append("    </Direction>")
    lines.append("  </Action>")
    for act, frames, sound in ACTIONS:
        lines.append('  <Action name="%s"%s>' % (act, ' sound="%s"' % sound if sound else ""))
        lines.append('    <Direction min="0" max="1" as="0" ae="0">')
        lines.append(times(frames, "      ").rstrip("\n"))
        lines.append("    </Direction>")
        lines.append('    <Direction rev="0.5" min="1" max="2" as="0" ae="0"/>')
        lines.append("  </Action>")
    lines.append('  <Action name="attack" sound="swing">')
    for k in range(8):
        lo, hi = k * 0.25, (k + 1) * 0.25
        c = lo + 0.125
        if k < 4:
            lines.append('    <Direction min="%g" max="%g" as="%g" ae="%g">' % (lo, hi, c - 0.3, c + 0.3))
            lines.append(times(ATTACK, "      ").rstrip("\n"))
            lines.append("    </Direction>")
        else:
            lines.append('    <Direction rev="%g" min="%g" max="%g" as="%g" ae="%g"/>' % (2 - c, lo, hi, c - 0.3,
                                                                                          c + 0.3))
    lines.append("  </Action>")
    lines.append("</Chara>")
    return "\n".join(lines) + "\n"


def guide_xml(person):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Character set tutoria, the tutorial's guide: made by tools/assets/chara.py. -->",
             '<Chara size="24" hight="%d">' % (CELL - 4),
             '  <File path="Tex/Chara/%s.png">' % person,
             '    <Plane name="cast" x="%d" y="0" w="%d" h="%d"/>' % (CELL * FRAMES.index("cast"), CELL, CELL),
             "  </File>",
             '  <Action name="tutorial">',
             '    <Direction min="0" max="1.25" as="0" ae="0">',
             times([("cast", 0, 1000)], "      ").rstrip("\n"),
             "    </Direction>",
             '    <Direction rev="0.5" min="1.25" max="2" as="0" ae="0"/>',
             "  </Action>",
             '  <Action name="move" src="tutorial"/>',
             "</Chara>"]
    return "\n".join(lines) + "\n"


def make(out_dir):
    for name in list(HUMANS) + list(BEASTS):
        pics = pictures(name)
        sheet = Image.new("RGBA", (CELL * len(FRAMES), cell_height(name)), (0, 0, 0, 0))
        for i, pic in enumerate(pics):
            sheet.alpha_composite(pic, (CELL * i, 0))
        save_png(sheet, "%s/%s.png" % (out_dir, name))
        with open("%s/%s.xml" % (out_dir, name), "w", newline="\n") as f:
            f.write(set_xml(name))
    with open("%s/tutoria.xml" % out_dir, "w", newline="\n") as f:
        f.write(guide_xml("Tam"))


if __name__ == "__main__":
    make(sys.argv[1])
