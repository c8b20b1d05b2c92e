#!/usr/bin/env python3
"""Stages the files the web build packs into pimoly.data, laid out as the game reads them.

  web_stage.py --source REPO --generated GENERATED-ASSETS --out STAGE

STAGE/assets holds the packaged assets and the synthesised sounds as one root (the game finds it next to
its executable, at /assets); the tests' demo scene stays out, as in an install. The fonts go where the
desktop reads them (/usr/share/fonts/...), cut down to the characters the game's texts use: a page has no
system fonts, and the whole CJK face alone is 5 MB.
"""
import argparse
import json
import pathlib
import shutil
import subprocess
import sys

# The faces the game opens (assets/font/main.json and the engine's defaults), each at its desktop path.
FONTS = [
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
    "/usr/share/fonts/opentype/mplus/Mplus1-ExtraBold.otf",
]
# Where the texts a player can read come from: the locale file, every JSON document the game or its
# server shows (the game list, the house ads, the achievements), and the strings written in the code.
TEXT_SOURCES = [("assets", "*.json"), ("content", "*.json"), ("server", "*.json"), ("src", "*.cpp"),
                ("src", "*.h")]


def characters(source):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars.update("\u00a0\u2026\u00d7\u2022")
    for folder, pattern in TEXT_SOURCES:
        for path in sorted((source / folder).rglob(pattern)):
            chars.update(path.read_text(encoding="utf-8", errors="ignore"))
    return "".join(sorted(c for c in chars if c >= " "))


# Clips at least this long (the music loops) are packed as Ogg Vorbis: a tenth of the download, and
# decoded as they play. The short effects stay WAV, ready at once.
OGG_FROM_BYTES = 256 * 1024


def stage_assets(source, generated, out):
    assets = out / "assets"
    shutil.copytree(source / "assets", assets, ignore=shutil.ignore_patterns("demo"))
    for path in sorted(generated.rglob("*")):
        relative = path.relative_to(generated)
        if path.is_dir() or path.name == ".stamp" or path.name.startswith("demo_"):
            continue
        target = assets / relative
        target.parent.mkdir(parents=True, exist_ok=True)
        if path.suffix == ".wav" and path.stat().st_size >= OGG_FROM_BYTES:
            subprocess.run(["sox", "-R", str(path), "-C", "4", str(target.with_suffix(".ogg"))], check=True)
        else:
            shutil.copy2(path, target)


def stage_fonts(source, out):
    text_file = out.parent / "font-characters.txt"
    text_file.write_text(characters(source), encoding="utf-8")
    for font in FONTS:
        target = out / font.lstrip("/")
        target.parent.mkdir(parents=True, exist_ok=True)
        command = ["pyftsubset", font, f"--text-file={text_file}", f"--output-file={target}",
                   "--layout-features=*", "--notdef-outline"]
        if font.endswith(".ttc"):
            command.append("--font-number=0")
        subprocess.run(command, check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--generated", required=True, type=pathlib.Path)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    args = parser.parse_args()
    missing = [font for font in FONTS if not pathlib.Path(font).is_file()]
    if missing:
        sys.exit("web_stage: missing fonts " + ", ".join(missing) + " (scripts/install-deps.sh installs them)")
    if not (args.generated / "sound").is_dir():
        sys.exit(f"web_stage: no generated sounds in {args.generated}")
    if args.out.exists():
        shutil.rmtree(args.out)
    args.out.mkdir(parents=True)
    stage_assets(args.source, args.generated, args.out)
    stage_fonts(args.source, args.out)
    size = sum(p.stat().st_size for p in args.out.rglob("*") if p.is_file())
    print(f"web_stage: {size / 1e6:.1f} MB staged in {args.out}")


if __name__ == "__main__":
    main()
