#!/usr/bin/env python3
"""Compares two folders of screenshots picture by picture: tools/compare_screens.py BEFORE AFTER [DIFF_DIR]

For every PNG in both folders prints the pixels that differ, how many of them by more than 16 in a channel
(what an eye notices), the largest channel difference and the box they lie in; with DIFF_DIR, writes a picture of each pair that differs, the changed pixels in red over a
faded copy of the first. Needs pngtopnm and pnmtopng (netpbm). Exits 1 when any pair differs.
"""
import os
import subprocess
import sys


def read_ppm(path):
    data = subprocess.run(["pngtopnm", path], check=True, capture_output=True).stdout
    # P6 header: magic, width, height, maxval, each separated by whitespace, comments allowed.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos : pos + 1].isspace():
            pos += 1
        if data[pos : pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end : end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(f"{path}: not an 8-bit RGB picture")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1 : pos + 1 + width * height * 3]


def write_diff(path, width, height, before, changed):
    out = bytearray(len(before))
    for i in range(0, len(before), 3):
        if i // 3 in changed:
            out[i : i + 3] = b"\xff\x00\x00"
        else:
            for c in range(3):
                out[i + c] = 160 + before[i + c] * 95 // 255
    ppm = b"P6\n%d %d\n255\n" % (width, height) + bytes(out)
    with open(path, "wb") as f:
        f.write(subprocess.run(["pnmtopng"], input=ppm, check=True, capture_output=True).stdout)


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    before_dir, after_dir = sys.argv[1], sys.argv[2]
    diff_dir = sys.argv[3] if len(sys.argv) == 4 else None
    if diff_dir:
        os.makedirs(diff_dir, exist_ok=True)
    names = sorted(n for n in os.listdir(before_dir) if n.endswith(".png"))
    missing = sorted(set(n for n in os.listdir(after_dir) if n.endswith(".png")) ^ set(names))
    differing = 0
    for name in names:
        if name in missing:
            continue
        w1, h1, a = read_ppm(os.path.join(before_dir, name))
        w2, h2, b = read_ppm(os.path.join(after_dir, name))
        if (w1, h1) != (w2, h2):
            print(f"{name}: size {w1}x{h1} against {w2}x{h2}")
            differing += 1
            continue
        changed, worst, visible = set(), 0, 0
        left, top, right, bottom = w1, h1, -1, -1
        stride = w1 * 3
        for y in range(h1):
            row = slice(y * stride, (y + 1) * stride)
            if a[row] == b[row]:
                continue
            for x in range(w1):
                i = y * stride + x * 3
                if a[i : i + 3] == b[i : i + 3]:
                    continue
                changed.add(y * w1 + x)
                difference = max(abs(a[i + c] - b[i + c]) for c in range(3))
                worst = max(worst, difference)
                visible += difference > 16
                left, top, right, bottom = min(left, x), min(top, y), max(right, x), max(bottom, y)
        if not changed:
            print(f"{name}: identical")
            continue
        differing += 1
        share = 100.0 * len(changed) / (w1 * h1)
        print(f"{name}: {len(changed)} pixels differ ({share:.2f}%), {visible} by more than 16, "
              f"max channel difference {worst}, within x {left}..{right}, y {top}..{bottom}")
        if diff_dir:
            write_diff(os.path.join(diff_dir, name), w1, h1, a, changed)
    for name in missing:
        print(f"{name}: only in one folder")
    print(f"{differing} of {len(names)} pictures differ")
    return 1 if differing or missing else 0


if __name__ == "__main__":
    sys.exit(main())
