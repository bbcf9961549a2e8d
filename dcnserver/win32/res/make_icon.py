#!/usr/bin/python3
"""Draws QEMPCN.ico (icon 128): a keyboard key with a signal arc, at 16, 32
and 48 pixels. Run it by hand after changing the drawing and commit the .ico;
the build uses the committed file and needs no image tools."""
import struct
from pathlib import Path

from PIL import Image, ImageDraw

SIZES = (16, 32, 48)
KEY = (40, 90, 160, 255)
KEY_EDGE = (20, 50, 100, 255)
ARC = (240, 150, 30, 255)


def draw(size):
    scale = size / 48
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    pen = ImageDraw.Draw(image)
    box = [round(4 * scale), round(18 * scale), round(34 * scale), round(44 * scale)]
    pen.rounded_rectangle(box, radius=max(1, round(4 * scale)), fill=KEY, outline=KEY_EDGE,
                          width=max(1, round(2 * scale)))
    width = max(1, round(3 * scale))
    for radius in (10, 18):
        r = radius * scale
        centre = (30 * scale, 18 * scale)
        pen.arc([centre[0] - r + 6 * scale, centre[1] - r, centre[0] + r + 6 * scale, centre[1] + r],
                start=270, end=360, fill=ARC, width=width)
    return image


def dib(image):
    """32-bit BGRA device-independent bitmap as icons store it: bottom-up
    rows, doubled height, and an AND mask (all zero: the alpha decides)."""
    size = image.width
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(size)):
        rows.append(b"".join(bytes((b, g, r, a)) for r, g, b, a in
                             (image.getpixel((x, y)) for x in range(size))))
    mask_row = bytes(((size + 31) // 32) * 4)
    return header + b"".join(rows) + mask_row * size


def main():
    # Bitmap entries rather than PNG ones, which older systems cannot read.
    images = [dib(draw(size)) for size in SIZES]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for size, data in zip(SIZES, images):
        directory += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    Path(__file__).with_name("QEMPCN.ico").write_bytes(directory + b"".join(images))


if __name__ == "__main__":
    main()
