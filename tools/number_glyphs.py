#!/usr/bin/env python3
"""Writes the HUD's two number fonts (assets/font/bitmap/numFont_0 and numFont_1) as SVG glyphs.

Each glyph is one skeleton path drawn three times: a soft shadow, a thick dark outline and the fill, with
round caps, so the digits read as chunky rounded numbers on any sky. numFont_0 (a score past the best) is
gold, numFont_1 white. Run from the repository root: tools/number_glyphs.py
"""
import os

HEIGHT = 64
SKELETONS = {
    "num_0": (40, "M20 10 C29 10 31 21 31 32 C31 43 29 54 20 54 C11 54 9 43 9 32 C9 21 11 10 20 10 Z"),
    "num_1": (40, "M12 17 L21 10 L21 54"),
    "num_2": (40, "M10 18 C11 12 15 10 20 10 C26 10 30 13 30 19 C30 27 22 34 10 54 L31 54"),
    "num_3": (40, "M10 15 C13 11 16 10 20 10 C26 10 30 13 30 19 C30 26 25 30 18 31 C26 31 31 36 31 43 "
                  "C31 50 26 54 19 54 C15 54 12 53 9 50"),
    "num_4": (40, "M26 54 L26 10 L9 40 L32 40"),
    "num_5": (40, "M30 10 L13 10 L11 30 C14 28 17 27 20 27 C27 27 31 33 31 41 C31 49 26 54 19 54 "
                  "C15 54 12 53 9 50"),
    "num_6": (40, "M28 12 C26 10 23 10 21 10 C13 10 9 20 9 36 C9 48 13 54 20 54 C27 54 31 49 31 43 "
                  "C31 36 27 31 20 31 C14 31 10 35 9 40"),
    "num_7": (40, "M9 10 L31 10 L17 54"),
    "num_8": (40, "M20 31 C14 31 10 27 10 20 C10 14 14 10 20 10 C26 10 30 14 30 20 C30 27 26 31 20 31 "
                  "C13 31 9 36 9 43 C9 50 14 54 20 54 C26 54 31 50 31 43 C31 36 27 31 20 31 Z"),
    "num_9": (40, "M12 52 C14 54 17 54 19 54 C27 54 31 44 31 28 C31 16 27 10 20 10 C13 10 9 15 9 21 "
                  "C9 28 13 33 20 33 C26 33 30 29 31 24"),
    "num_dot": (16, "M8 51 L8 51.5"),
    "num_comma": (16, "M9 49 L6 57"),
    "num_m": (48, "M9 54 L10 11 L24 38 L38 11 L39 54"),
}
FONTS = {
    "numFont_0": {"fill": "#FFC83D", "outline": "#6B3A00", "shine": "#FFF1B8"},
    "numFont_1": {"fill": "#FFFFFF", "outline": "#23344D", "shine": "#FFFFFF"},
}
OUTLINE = 14
FILL = 7.5


def glyph(width, path, colours):
    line = 'fill="none" stroke-linecap="round" stroke-linejoin="round"'
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{HEIGHT}" '
        f'viewBox="0 0 {width} {HEIGHT}">'
        f'<path d="{path}" {line} stroke="#000000" stroke-opacity="0.3" stroke-width="{OUTLINE}" '
        f'transform="translate(1,2)"/>'
        f'<path d="{path}" {line} stroke="{colours["outline"]}" stroke-width="{OUTLINE}"/>'
        f'<path d="{path}" {line} stroke="{colours["fill"]}" stroke-width="{FILL}"/>'
        f'</svg>\n'
    )


def main():
    root = os.path.join("assets", "font", "bitmap")
    for font, colours in FONTS.items():
        for name, (width, path) in SKELETONS.items():
            with open(os.path.join(root, font, name + ".svg"), "w", encoding="utf-8") as out:
                out.write(glyph(width, path, colours))


if __name__ == "__main__":
    main()
