#!/usr/bin/python3
"""Runs every battle's balancing file (game/Balance/*.xml) through the battle simulator and prints
the table of win rates and median battle lengths; --write puts it into game/README.md between the
"balance-table" markers.

Each file runs twice over the same seeds: as written (the party a player plausibly has at that
point), and underprepared: every member two levels lower (at least 1) and without the equipment its
"new" attribute lists ("wep/body/acs": the pieces bought for this battle). A run counts as a win when
the player's side is the winner and no enemy is left standing (a battle lost when Aldric falls leaves
enemies alive). The simulator runs from build/release when it is built, else from build/asan.

    tools/balance.py [--seeds 50] [--minutes 15] [--jobs 2] [--only NAME] [--bin PATH] [--write]
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GAME = os.path.join(ROOT, "game")
BEGIN, END = "<!-- balance-table begin -->", "<!-- balance-table end -->"


def variant(text, underprepared):
    """The balancing file as the simulator gets it: without the "new" marks, and for the
    underprepared party two levels lower and without the new pieces."""
    root = ET.fromstring(text)
    for member in root.iter("Member"):
        new = [p for p in member.attrib.pop("new", "").split("/") if p]
        if underprepared:
            member.set("lev", str(max(1, int(member.get("lev", "1")) - 2)))
            for part in new:
                member.attrib.pop(part, None)
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + ET.tostring(root, encoding="unicode")


def simulate(binary, data, name, seeds, minutes):
    out = subprocess.run([binary, "--data", data, "--simulate", f"Balance/{name}.xml", "--seeds", str(seeds),
                          "--minutes", str(minutes)], capture_output=True, text=True,
                         env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
    runs = [json.loads(line) for line in out.stdout.splitlines() if line.startswith('{"seed"')]
    if out.returncode != 0 or len(runs) != seeds:
        sys.exit(f"{name}: the simulator failed (status {out.returncode}): {out.stderr.strip()}")
    wins = sum(1 for r in runs if r["winner"] == "user" and r["sides"].get("enemy", {}).get("alive", 1) == 0)
    unfinished = sum(1 for r in runs if r["ended"] == "time")
    return wins, statistics.median(r["battle_ms"] for r in runs) / 1000.0, unfinished


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seeds", type=int, default=50)
    ap.add_argument("--minutes", type=int, default=15)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--only")
    ap.add_argument("--bin")
    ap.add_argument("--write", action="store_true")
    args = ap.parse_args()
    binary = args.bin or next((p for p in (os.path.join(ROOT, "build", d, "banneret") for d in ("release", "asan"))
                               if os.access(p, os.X_OK)), None)
    if not binary:
        sys.exit("no simulator: build build/release (or build/asan) first")
    names = sorted(f[:-4] for f in os.listdir(os.path.join(GAME, "Balance")) if f.endswith(".xml"))
    if args.only:
        names = [n for n in names if n == args.only]

    work = tempfile.mkdtemp(prefix="balance-")
    try:
        # The game folder with its own balancing files replaced by the two variants of each.
        data = os.path.join(work, "game")
        os.mkdir(data)
        for entry in os.listdir(GAME):
            if entry != "Balance":
                os.symlink(os.path.join(GAME, entry), os.path.join(data, entry))
        os.mkdir(os.path.join(data, "Balance"))
        for name in names:
            text = open(os.path.join(GAME, "Balance", name + ".xml"), encoding="utf-8").read()
            for suffix, under in (("", False), ("-under", True)):
                with open(os.path.join(data, "Balance", name + suffix + ".xml"), "w", encoding="utf-8") as f:
                    f.write(variant(text, under))
        jobs = [(n, s) for n in names for s in ("", "-under")]
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            results = dict(zip(jobs, pool.map(lambda j: simulate(binary, data, j[0] + j[1], args.seeds, args.minutes),
                                              jobs)))
    finally:
        shutil.rmtree(work)

    rows = [f"| Battle | Wins ({args.seeds} seeds) | Median length | Underprepared wins | Underprepared median |",
            "|---|---|---|---|---|"]
    for name in names:
        (w, m, u), (uw, um, uu) = results[(name, "")], results[(name, "-under")]
        note = lambda n: f" ({n} unfinished)" if n else ""
        rows.append(f"| `{name}` | {100 * w // args.seeds} %{note(u)} | {m:.0f} s | {100 * uw // args.seeds} %{note(uu)} "
                    f"| {um:.0f} s |")
    table = "\n".join(rows)
    print(table)
    if args.write:
        path = os.path.join(GAME, "README.md")
        text = open(path, encoding="utf-8").read()
        if BEGIN not in text or END not in text:
            sys.exit(f"{path}: the balance-table markers are missing")
        text = re.sub(re.escape(BEGIN) + ".*?" + re.escape(END), lambda _: f"{BEGIN}\n{table}\n{END}", text,
                      flags=re.S)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
