#!/usr/bin/env python3
"""Fails on an include that runs up the game's layers, on SDL outside the engine, and on a source file
that src/Layers.cmake does not build in its own layer.

The layers, bottom to top; a file may include its own layer and the ones under it:
  engine       src/platform/
  vocabulary   src/core/
  subsystems   src/persistence/ resources/ game/ world/ runner/ services/ dailybonus/ ui/
  screens      src/screens/
  scenes       src/scenes/
  executable   src/main.cpp
usage: tools/check_layers.py [SOURCE_ROOT]   (default: the repository this file is in)
"""
import pathlib
import re
import sys

LAYERS = [
    ("engine", ["platform"]),
    ("vocabulary", ["core"]),
    ("subsystems", ["persistence", "resources", "game", "world", "runner", "services", "dailybonus", "ui"]),
    ("screens", ["screens"]),
    ("scenes", ["scenes"]),
]
EXECUTABLE = len(LAYERS)
# The source list of each layer in src/Layers.cmake.
LAYER_LISTS = {
    "PIMOLY_ENGINE_SOURCES": 0,
    "PIMOLY_DESKTOP_ENGINE_SOURCES": 0,
    "PIMOLY_WEB_ENGINE_SOURCES": 0,
    "PIMOLY_VOCABULARY_SOURCES": 1,
    "PIMOLY_SUBSYSTEM_SOURCES": 2,
    "PIMOLY_SCREEN_SOURCES": 3,
    "PIMOLY_SCENE_SOURCES": 4,
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_name(layer):
    return "the executable" if layer == EXECUTABLE else LAYERS[layer][0]


def layer_of(relative):
    """The layer of a path relative to src/, or None for a path outside every layer."""
    parts = pathlib.PurePosixPath(relative).parts
    if len(parts) == 1:
        return EXECUTABLE if parts[0] == "main.cpp" else None
    for index, (_, folders) in enumerate(LAYERS):
        if parts[0] in folders:
            return index
    return None


def check_includes(src):
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src).as_posix()
        own = layer_of(relative)
        if own is None:
            problems.append(f"src/{relative}: in no layer (add its folder to tools/check_layers.py)")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, name = match.groups()
            if bracket == "<":
                if re.match(r"SDL\w*\.h$", pathlib.PurePosixPath(name).name) and own != 0:
                    problems.append(f"src/{relative}:{number}: includes <{name}>: SDL stays inside the engine")
                continue
            if not (src / name).is_file():
                continue  # a header next to the file, or a generated one
            target = layer_of(name)
            if target is not None and target > own:
                problems.append(
                    f"src/{relative}:{number}: includes {name}: {layer_name(own)} may not include "
                    f"{layer_name(target)} (a layer above)")
    return problems


def check_lists(src):
    text = (src / "Layers.cmake").read_text(encoding="utf-8")
    listed = {}
    problems = []
    for variable, layer in LAYER_LISTS.items():
        block = re.search(r"set\(" + variable + r"\s(.*?)\)", text, re.S)
        if not block:
            problems.append(f"src/Layers.cmake: no {variable}")
            continue
        for name in block.group(1).split():
            if layer_of(name) != layer:
                problems.append(f"src/Layers.cmake: {name} is listed in {variable} but is not in {layer_name(layer)}")
            if not (src / name).is_file():
                problems.append(f"src/Layers.cmake: {name} does not exist")
            listed[name] = layer
    for path in sorted(src.rglob("*.cpp")):
        relative = path.relative_to(src).as_posix()
        if relative != "main.cpp" and relative not in listed:
            problems.append(f"src/{relative}: not built (list it in src/Layers.cmake)")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    src = root / "src"
    problems = check_includes(src) + check_lists(src)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"check_layers: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
