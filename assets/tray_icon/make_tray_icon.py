#!/usr/bin/python3
"""Draws the tray and program icon (a dark dial gauge with a needle on a white
rounded square) and writes vantorel.ico beside this script: 16, 20, 24, 32, 40
and 48 pixels square, the sizes Windows asks for at 100 %, 125 %, 150 % and
200 % (small and large icons), each drawn at its size; 32-bit BGRA with alpha,
stored as uncompressed DIBs so that every Windows version and loader reads them.

Run with Debian's python3 (python3-pil); the build embeds the committed file.
"""
import math
import os
import struct

from PIL import Image, ImageDraw

SUPERSAMPLE = 16  # drawn large, then reduced, for smooth edges at 16 pixels
# Smallest first: a reader that takes the first image gets the 16-pixel one, as before.
SIZES = [16, 20, 24, 32, 40, 48]
# Kept byte for byte as first published; see clear_outside.
PUBLISHED = (16, 32)

SQUARE = (255, 255, 255, 255)
SQUARE_EDGE = (176, 184, 194, 255)  # keeps the square visible on light taskbars
DIAL = (38, 50, 66, 255)
SCALE = (200, 214, 228, 255)
HOT = (232, 72, 64, 255)  # end of the scale: high memory load
NEEDLE = (34, 202, 221, 255)  # the program's accent colour
HUB = (255, 255, 255, 255)


def draw(size):
    s = size * SUPERSAMPLE
    u = s / 32.0  # drawing units: one pixel of the 32 x 32 image
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)

    d.rounded_rectangle([0.5 * u, 0.5 * u, s - 0.5 * u, s - 0.5 * u], radius=7 * u,
                        fill=SQUARE_EDGE)
    d.rounded_rectangle([1.5 * u, 1.5 * u, s - 1.5 * u, s - 1.5 * u], radius=6 * u,
                        fill=SQUARE)

    cx, cy, r = 16 * u, 17 * u, 12.5 * u
    d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=DIAL)

    # Scale: a 240-degree arc open at the bottom, its last quarter red.
    ra = 9.5 * u
    box = [cx - ra, cy - ra, cx + ra, cy + ra]
    width = max(1, round(2.2 * u))
    d.arc(box, start=150, end=330, fill=SCALE, width=width)
    d.arc(box, start=330, end=390, fill=HOT, width=width)

    # Needle pointing up and to the right (about two thirds of the scale).
    angle = math.radians(-50)
    tip = (cx + 10 * u * math.cos(angle), cy + 10 * u * math.sin(angle))
    back = (cx - 2.5 * u * math.cos(angle), cy - 2.5 * u * math.sin(angle))
    side = (math.cos(angle + math.pi / 2) * 2.2 * u, math.sin(angle + math.pi / 2) * 2.2 * u)
    d.polygon([tip, (back[0] + side[0], back[1] + side[1]),
               (back[0] - side[0], back[1] - side[1])], fill=NEEDLE)
    h = 2.4 * u
    d.ellipse([cx - h, cy - h, cx + h, cy + h], fill=HUB)

    # Premultiplied while reducing, so transparent pixels lend no colour to edges.
    small = img.convert("RGBa").resize((size, size), Image.LANCZOS).convert("RGBA")
    if size in PUBLISHED:
        return small
    return clear_outside(small, square_coverage(size))


def square_coverage(size):
    s = size * SUPERSAMPLE
    u = s / 32.0
    big = Image.new("L", (s, s), 0)
    ImageDraw.Draw(big).rounded_rectangle([0.5 * u, 0.5 * u, s - 0.5 * u, s - 0.5 * u],
                                          radius=7 * u, fill=255)
    return big.resize((size, size), Image.BOX)


def clear_outside(img, coverage):
    """Lanczos rings: pixels the square does not touch get an alpha of 1 to 4,
    a faint halo and a corner that is not clear. They are cleared. The published
    16 and 32 images keep theirs (up to 3, at 32), which nobody sees."""
    clear = Image.new("RGBA", img.size, (0, 0, 0, 0))
    return Image.composite(img, clear, coverage.point(lambda v: 255 if v else 0))


def dib(img):
    w, h = img.size
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    px = img.load()
    xor = bytearray()
    for y in range(h - 1, -1, -1):  # bottom-up rows
        for x in range(w):
            r, g, b, a = px[x, y]
            xor += bytes((b, g, r, a))
    stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            if px[x, y][3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + bytes(xor) + bytes(mask)


def ico(sizes):
    images = [dib(draw(n)) for n in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for n, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    return bytes(out)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "vantorel.ico"), "wb") as f:
        f.write(ico(SIZES))
