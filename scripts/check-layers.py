#!/usr/bin/python3
"""Include-layer check over src/.

Every subsystem folder of src/ sits on the layer line

    core <- platform, data <- gfx, sound <- game <- ui <- event <- land <- {world, logic <- battle} <- app

A folder may include its own headers and those of any folder below it; folders on one step of the line
(platform and data, gfx and sound, world and the logic/battle pair) never include each other. Outside
libraries are confined to the folders that wrap them: OpenGL to gfx/, OpenAL and FluidSynth to sound/,
SDL to platform/, app/ and gfx/, libxml2 and libxslt to data/, Duktape to logic/. src/main.cpp, tools/,
tests/, bench/ and fuzz/ may include anything, so they are not read.

    check-layers.py [ROOT]      check ROOT/src (default: the repository holding this script)
    check-layers.py --self-test check planted trees, with and without faults, and exit 1 if the
                                check misses a fault or reports one that is not there

Each fault prints as `path:line: what is wrong`; the exit status is 1 when there is any.
"""

import os
import re
import sys
import tempfile

# Each folder with the folders it may include (its own folder is always allowed).
BELOW = {
    "core": set(),
    "platform": {"core"},
    "data": {"core"},
    "gfx": {"core", "platform", "data"},
    "sound": {"core", "platform", "data"},
}
BELOW["game"] = BELOW["gfx"] | {"gfx", "sound"}
BELOW["ui"] = BELOW["game"] | {"game"}
BELOW["event"] = BELOW["ui"] | {"ui"}
BELOW["land"] = BELOW["event"] | {"event"}
BELOW["world"] = BELOW["land"] | {"land"}
BELOW["logic"] = BELOW["land"] | {"land"}
BELOW["battle"] = BELOW["logic"] | {"logic"}
BELOW["app"] = BELOW["world"] | BELOW["battle"] | {"world", "battle"}

# Outside libraries: a pattern over the included name, what it is, and the folders that may include it.
LIBRARIES = [
    (re.compile(r"^(glad/|GL/|GLES\d*/|EGL/|KHR/|SDL2?/SDL_opengl)"), "OpenGL", {"gfx"}),
    (re.compile(r"^(AL/|al\.h$|alc\.h$|alext\.h$)"), "OpenAL", {"sound"}),
    (re.compile(r"^fluidsynth(\.h$|/)"), "FluidSynth", {"sound"}),
    (re.compile(r"^(SDL2?/)?SDL(_[A-Za-z0-9_]+)?\.h$"), "SDL", {"platform", "app", "gfx"}),
    (re.compile(r"^lib(xml|xslt|exslt)/"), "libxml2/libxslt", {"data"}),
    (re.compile(r"^(duktape|duk_config)\.h$"), "Duktape", {"logic"}),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def folder_of(src, path):
    """The subsystem folder of a file under src, or None for src/ itself."""
    parts = os.path.relpath(path, src).split(os.sep)
    return parts[0] if len(parts) > 1 else None


def resolve(src, including_dir, name):
    """The subsystem folder an include of our own headers points into, or None for an outside header."""
    local = os.path.normpath(os.path.join(including_dir, name))
    if name.startswith(("./", "../")) or os.path.isfile(local):
        inside = os.path.commonpath([local, src]) == src
        return folder_of(src, local) if inside else None
    first = name.split("/")[0]
    if "/" in name and (first in BELOW or os.path.isdir(os.path.join(src, first))):
        return first
    return None


def check(root):
    """Every fault under root/src as `path:line: what is wrong`."""
    src = os.path.realpath(os.path.join(root, "src"))
    faults = []
    if not os.path.isdir(src):
        return [f"{src}: no such folder"]
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        for filename in sorted(filenames):
            if not filename.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(dirpath, filename)
            folder = folder_of(src, path)
            if folder is None:
                continue  # src/main.cpp and its like may include anything
            shown = os.path.relpath(path, root)
            if folder not in BELOW:
                faults.append(f"{shown}:1: folder '{folder}' is not on the layer line")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    name = m.group(2)
                    for pattern, what, allowed in LIBRARIES:
                        if pattern.search(name) and folder not in allowed:
                            faults.append(
                                f"{shown}:{number}: includes {what} ({name}), which only "
                                f"{', '.join(f + '/' for f in sorted(allowed))} may include"
                            )
                    target = resolve(src, dirpath, name) if m.group(1) == '"' or "/" in name else None
                    if target is None or target == folder:
                        continue
                    if target not in BELOW:
                        faults.append(f"{shown}:{number}: includes {name} from '{target}', not on the layer line")
                    elif target not in BELOW[folder]:
                        side = "above" if folder in BELOW[target] else "beside"
                        faults.append(
                            f"{shown}:{number}: {folder}/ includes {name}, which is {side} it on the layer line"
                        )
    return faults


def self_test():
    """Plants small trees and checks that each fault is found and that clean includes pass."""
    cases = [
        # (file, its text, the expected fault's words, or None for a clean file)
        ("src/core/Up.h", '#include "ui/Window.h"\n', "core/ includes ui/Window.h, which is above it"),
        ("src/gfx/Side.cpp", '#include "sound/Wave.h"\n', "gfx/ includes sound/Wave.h, which is beside it"),
        ("src/world/Side.cpp", '#include "logic/Unit.h"\n', "world/ includes logic/Unit.h, which is beside it"),
        ("src/battle/Side.cpp", '#include "world/Map.h"\n', "battle/ includes world/Map.h, which is beside it"),
        ("src/game/Rel.cpp", '#include "../event/X.h"\n', "game/ includes ../event/X.h, which is above it"),
        ("src/game/Sdl.cpp", "#include <SDL.h>\n", "includes SDL (SDL.h)"),
        ("src/ui/Gl.cpp", "#include <glad/gl.h>\n", "includes OpenGL (glad/gl.h)"),
        ("src/game/Al.cpp", "#include <AL/al.h>\n", "includes OpenAL (AL/al.h)"),
        ("src/gfx/Fs.cpp", "#include <fluidsynth.h>\n", "includes FluidSynth (fluidsynth.h)"),
        ("src/game/Xml.cpp", "#include <libxml/tree.h>\n", "includes libxml2/libxslt (libxml/tree.h)"),
        ("src/event/Duk.cpp", '#include "duktape.h"\n', "includes Duktape (duktape.h)"),
        ("src/misc/Odd.cpp", "int x;\n", "folder 'misc' is not on the layer line"),
        ("src/event/Ok.cpp", '#include "ui/Window.h"\n#include "core/Result.h"\n#include "Own.h"\n', None),
        ("src/battle/Ok.cpp", '#include "logic/Unit.h"\n#include "land/Land.h"\n', None),
        ("src/app/Ok.cpp", '#include "world/Map.h"\n#include "battle/B.h"\n#include <SDL.h>\n', None),
        ("src/gfx/Ok.cpp", "#include <glad/gl.h>\n#include <SDL_image.h>\n#include <string>\n", None),
        ("src/ui/Comment.cpp", '// #include "app/GameApp.h"\nint y;\n', None),
        ("src/main.cpp", '#include "app/GameApp.h"\n#include <SDL.h>\n', None),
    ]
    ok = True
    with tempfile.TemporaryDirectory() as root:
        for name, text, _ in cases:
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        faults = check(root)
        for name, _, expected in cases:
            found = [f for f in faults if f.startswith(name + ":")]
            if expected is None and found:
                print(f"self-test: {name} is clean but was reported: {found}")
                ok = False
            elif expected is not None and not any(expected in f for f in found):
                print(f"self-test: {name} should report '{expected}', got {found}")
                ok = False
        if len(faults) != sum(1 for c in cases if c[2] is not None):
            print(f"self-test: expected one fault per planted file, got {faults}")
            ok = False
    print("self-test: " + ("passed" if ok else "FAILED"))
    return ok


def main(argv):
    if len(argv) > 1 and argv[1] == "--self-test":
        return 0 if self_test() else 1
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    faults = check(os.path.realpath(root))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
