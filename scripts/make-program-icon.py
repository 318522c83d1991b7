#!/usr/bin/env python3
"""Draws the program's icon, resources/icons/MAINICON.ico: a small tree of three nodes.

Drawn on a 16 x 16 grid and stored at 32 x 32 with every pixel doubled, so that the caption's
16 x 16 copy is the grid itself. One 32-bit image with an AND mask (transparent where '.').
"""
import struct
import sys
from pathlib import Path

GRID = [
    "................",
    ".KKKKKK.........",
    ".KBBBBK.........",
    ".KBBBBK.........",
    ".KKKKKK.........",
    "...K............",
    "...K...KKKKKKK..",
    "...KKKKKYYYYYK..",
    "...K...KYYYYYK..",
    "...K...KKKKKKK..",
    "...K............",
    "...K...KKKKKKK..",
    "...KKKKKGGGGGK..",
    ".......KGGGGGK..",
    ".......KKKKKKK..",
    "................",
]
COLOURS = {"K": (32, 32, 32), "B": (220, 70, 50), "Y": (240, 200, 60), "G": (60, 170, 80)}
SCALE = 2


def main(out):
    n = len(GRID) * SCALE
    colour = b""
    mask = b""
    mask_row = (n + 31) // 32 * 4
    for y in range(n - 1, -1, -1):  # bottom-up
        row = GRID[y // SCALE]
        bits = 0
        for x in range(n):
            c = row[x // SCALE]
            if c == ".":
                colour += bytes((0, 0, 0, 0))
                bits |= 1 << (n - 1 - x)
            else:
                r, g, b = COLOURS[c]
                colour += bytes((b, g, r, 255))
        mask += bits.to_bytes(n // 8, "big").ljust(mask_row, b"\0")
    dib = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0) + colour + mask
    header = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(dib), 6 + 16)
    Path(out).write_bytes(header + dib)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else str(Path(__file__).resolve().parent.parent / "resources/icons/MAINICON.ico"))
