#!/usr/bin/env python3
"""Draws the tree list's cursor and pan-mark pictures as 32 x 32 24-bit BMP files.

Cursors: magenta (FF00FF) is transparent. Pan marks: a light disc with a dark ring and arrows in the
directions the mark allows; the window's elliptic region cuts off the corners.
"""
import struct
import sys
from pathlib import Path

N = 32
MAGENTA = (255, 0, 255)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
RED = (200, 0, 0)
FACE = (236, 236, 236)


def write_bmp(path, px):
    rows = []
    for y in range(N - 1, -1, -1):
        rows.append(b"".join(struct.pack("BBB", b, g, r) for (r, g, b) in px[y]))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, N, N, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    Path(path).write_bytes(header + info + data)


def blank(c=MAGENTA):
    return [[c for _ in range(N)] for _ in range(N)]


def arrow(px, cx, cy, d, size, fill, outline):
    """A filled triangle whose tip is `size` pixels from (cx, cy) in direction d ('u','d','l','r')."""
    pts = []
    for i in range(size):
        half = i // 1 if i < size else 0
        for j in range(-half, half + 1):
            pts.append((i, j, abs(j) == half or i == size - 1))
    for i, j, edge in pts:
        if d == "u":
            x, y = cx + j, cy - size + i
        elif d == "d":
            x, y = cx + j, cy + size - i
        elif d == "l":
            x, y = cx - size + i, cy + j
        else:
            x, y = cx + size - i, cy + j
        if 0 <= x < N and 0 <= y < N:
            px[y][x] = outline if edge else fill


def dot(px, cx, cy, r, fill, outline):
    for y in range(N):
        for x in range(N):
            d2 = (x - cx) ** 2 + (y - cy) ** 2
            if d2 <= r * r:
                px[y][x] = outline if d2 > (r - 1) ** 2 else fill


def scroll_cursor(dirs):
    px = blank()
    dot(px, 16, 16, 3, WHITE, BLACK)
    for d in dirs:
        tip = {"u": (16, 11), "d": (16, 21), "l": (11, 16), "r": (21, 16)}[d]
        arrow(px, tip[0], tip[1], d, 6, WHITE, BLACK)
    return px


def delete_cursor():
    px = blank()
    for i in range(6, 26):
        for w in (-2, -1, 0, 1, 2):
            for (x, y) in ((i + w, i), (31 - i - w, i)):
                if 0 <= x < N:
                    px[y][x] = BLACK if abs(w) == 2 else RED
    return px


def pan_mark(dirs):
    px = blank(FACE)
    dot(px, 16, 15, 15, FACE, (64, 64, 64))
    dot(px, 16, 15, 2, BLACK, BLACK)
    for d in dirs:
        tip = {"u": (16, 9), "d": (16, 21), "l": (10, 15), "r": (22, 15)}[d]
        arrow(px, tip[0], tip[1], d, 5, BLACK, BLACK)
    return px


def main(root):
    cur = Path(root) / "resources" / "cursors"
    pan = Path(root) / "resources" / "pan"
    pan.mkdir(parents=True, exist_ok=True)
    write_bmp(cur / "ZVTLDELETECURSOR.bmp", delete_cursor())
    write_bmp(cur / "ZVTL_FULLSCROLLCURSOR.bmp", scroll_cursor("udlr"))
    write_bmp(cur / "ZVTL_HORSCROLLCURSOR.bmp", scroll_cursor("lr"))
    write_bmp(cur / "ZVTL_VERSCROLLCURSOR.bmp", scroll_cursor("ud"))
    write_bmp(cur / "ZVTL_UPSCROLLCURSOR.bmp", scroll_cursor("u"))
    write_bmp(cur / "ZVTL_RIGHTSCROLLCURSOR.bmp", scroll_cursor("r"))
    write_bmp(cur / "ZVTL_DOWNSCROLLCURSOR.bmp", scroll_cursor("d"))
    write_bmp(cur / "ZVTL_LEFTSCROLLCURSOR.bmp", scroll_cursor("l"))
    write_bmp(pan / "ZVGRID_FULLSCROLLBITMAP.bmp", pan_mark("udlr"))
    write_bmp(pan / "ZVGRID_HORSCROLLBITMAP.bmp", pan_mark("lr"))
    write_bmp(pan / "ZVGRID_VERSCROLLBITMAP.bmp", pan_mark("ud"))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
