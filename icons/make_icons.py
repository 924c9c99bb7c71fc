#!/usr/bin/env python3
"""Draws the QIV icon set from one drawing: a red rounded square with "QIV" in white.

Writes, next to this script:
  32x32.png, 128x128.png, 128x128@2x.png (256 px), icon.png (512 px),
  icon.ico (PNG images of 32, 16, 24, 48, 64 and 256 px, in that order),
  icon.icns (PNG images from 16 to 512 px).

Only the standard library: the drawing is a set of signed-distance shapes, so every size is
rendered from the same geometry with one evaluation per pixel, anti-aliased by distance.
The output is deterministic; the generated files are committed and the build reads 32x32.png.

Run: python3 icons/make_icons.py
"""

import math
import struct
import sys
import zlib
from pathlib import Path

BODY = (196, 69, 69)
WHITE = (255, 255, 255)

# The drawing, in units of the icon's side (0..1, y downwards).
CORNER_RADIUS = 0.20
LETTER_TOP = 0.335
LETTER_BOTTOM = 0.665
STROKE = 0.085
GAP = 0.055


def box(px, py, cx, cy, hw, hh, r=0.0):
    """Signed distance to a rectangle centred at (cx, cy) with half sizes hw, hh and corner radius r."""
    qx = abs(px - cx) - hw + r
    qy = abs(py - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def segment(px, py, ax, ay, bx, by, half_width):
    """Signed distance to a stroke of the given half width along the segment a-b (round ends)."""
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy)) - half_width


def letter_layout():
    height = LETTER_BOTTOM - LETTER_TOP
    q_width = height
    i_width = STROKE
    v_width = 0.9 * height
    total = q_width + GAP + i_width + GAP + v_width
    left = (1.0 - total) / 2.0
    return {
        "q_centre": (left + q_width / 2.0, (LETTER_TOP + LETTER_BOTTOM) / 2.0),
        "q_radius": height / 2.0,
        "i_left": left + q_width + GAP,
        "v_left": left + q_width + GAP + i_width + GAP,
        "v_width": v_width,
    }


LAYOUT = letter_layout()


def text_distance(px, py):
    """Signed distance to the white letters Q, I and V."""
    half = STROKE / 2.0
    mid_y = (LETTER_TOP + LETTER_BOTTOM) / 2.0
    half_height = (LETTER_BOTTOM - LETTER_TOP) / 2.0

    qx, qy = LAYOUT["q_centre"]
    qr = LAYOUT["q_radius"]
    ring = abs(circle(px, py, qx, qy, qr - half)) - half
    tail = segment(px, py, qx + 0.35 * qr, qy + 0.35 * qr, qx + 0.95 * qr, qy + 0.95 * qr, half)
    q = min(ring, tail)

    i = box(px, py, LAYOUT["i_left"] + half, mid_y, half, half_height)

    vl = LAYOUT["v_left"]
    vw = LAYOUT["v_width"]
    bottom = (vl + vw / 2.0, LETTER_BOTTOM - half)
    strokes = min(
        segment(px, py, vl + half, LETTER_TOP - STROKE, *bottom, half),
        segment(px, py, vl + vw - half, LETTER_TOP - STROKE, *bottom, half),
    )
    # The stroke tops are cut flat at the letters' top line.
    v = max(strokes, LETTER_TOP - py)

    return min(q, i, v)


def coverage(distance_px):
    return min(max(0.5 - distance_px, 0.0), 1.0)


def render(size):
    """RGBA rows (straight alpha) of the icon at size x size pixels."""
    rows = []
    for j in range(size):
        row = bytearray()
        py = (j + 0.5) / size
        for i in range(size):
            px = (i + 0.5) / size
            body = coverage(box(px, py, 0.5, 0.5, 0.5, 0.5, CORNER_RADIUS) * size)
            if body == 0.0:
                row += b"\0\0\0\0"
                continue
            ink = coverage(text_distance(px, py) * size)
            rgb = (round(WHITE[c] * ink + BODY[c] * (1.0 - ink)) for c in range(3))
            row += bytes(rgb) + bytes((round(255 * body),))
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    raw = b"".join(b"\0" + row for row in rows)  # filter type 0 on every row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    """A Windows icon file holding the given (size, PNG bytes) images in order."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        edge = 0 if size >= 256 else size  # 0 stands for 256 in the directory
        out += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def icns(entries):
    """An Apple icon file holding the given (type code, PNG bytes) entries."""
    body = b"".join(kind + struct.pack(">I", 8 + len(data)) + data for kind, data in entries)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main():
    folder = Path(__file__).resolve().parent
    sizes = (16, 24, 32, 48, 64, 128, 256, 512)
    images = {size: png(size, render(size)) for size in sizes}

    outputs = {
        "32x32.png": images[32],
        "128x128.png": images[128],
        "128x128@2x.png": images[256],
        "icon.png": images[512],
        "icon.ico": ico([(s, images[s]) for s in (32, 16, 24, 48, 64, 256)]),
        "icon.icns": icns([
            (b"icp4", images[16]), (b"icp5", images[32]), (b"icp6", images[64]),
            (b"ic07", images[128]), (b"ic08", images[256]), (b"ic09", images[512]),
            (b"ic11", images[32]), (b"ic12", images[64]), (b"ic13", images[256]),
            (b"ic14", images[512]),
        ]),
    }
    for name, data in outputs.items():
        (folder / name).write_bytes(data)
        print(f"{name}: {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
