#!/usr/bin/python3
"""Draws Korvel's pictures: model pictures (PNG), button icons (ICO) and bitmaps (BMP).

The outputs are committed beside this script so that the build needs no image
tools. Run it again after changing a drawing:

    /usr/bin/python3 editor/res/generate.py

Needs Pillow (Debian: python3-pil) and, for the key legends, the DejaVu fonts
(Debian: fonts-dejavu-core). Everything is drawn at four times the
final size and scaled down, which gives smooth edges without a vector library.
"""

import math
import os
import struct

from PIL import Image, ImageDraw, ImageFilter, ImageFont

OUT = os.path.dirname(os.path.abspath(__file__))
SS = 4  # supersampling factor

# House palette.
BLUE = (47, 109, 181)
BLUE_DARK = (28, 72, 128)
GREEN = (46, 157, 79)
ORANGE = (224, 123, 36)
RED = (208, 57, 59)
GREY = (90, 100, 112)
GREY_LIGHT = (200, 206, 212)
WHITE = (255, 255, 255)
PAPER = (250, 250, 247)
YELLOW = (240, 190, 60)


def shade(colour, factor):
    """Lighter (factor > 1) or darker (factor < 1) version of an RGB colour."""
    if factor >= 1:
        return tuple(int(c + (255 - c) * (factor - 1)) for c in colour)
    return tuple(int(c * factor) for c in colour)


class Canvas:
    """An RGBA drawing surface in a unit grid (icons: 32 units, pictures: pixels).

    Coordinates and widths are given in units and scaled to the supersampled
    image, so one drawing serves every output size.
    """

    def __init__(self, width, height, units_w, background=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.k = width * SS / units_w
        self.image = Image.new("RGBA", (width * SS, height * SS), background)
        self.draw = ImageDraw.Draw(self.image)

    def _p(self, *xy):
        return [v * self.k for v in xy]

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0, radius=0.0):
        self.draw.rounded_rectangle(self._p(x0, y0, x1, y1), radius=radius * self.k,
                                    fill=fill, outline=outline,
                                    width=max(1, round(width * self.k)) if outline else 0)

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0):
        self.draw.ellipse(self._p(x0, y0, x1, y1), fill=fill, outline=outline,
                          width=max(1, round(width * self.k)) if outline else 0)

    def polygon(self, points, fill=None, outline=None, width=1.0):
        flat = [v * self.k for pt in points for v in pt]
        self.draw.polygon(flat, fill=fill)
        if outline:
            self.line(points + [points[0]], outline, width)

    def line(self, points, colour, width=1.0):
        flat = [v * self.k for pt in points for v in pt]
        self.draw.line(flat, fill=colour, width=max(1, round(width * self.k)), joint="curve")
        # Round caps so thick strokes end cleanly.
        r = width * self.k / 2
        for x, y in (points[0], points[-1]):
            self.draw.ellipse([x * self.k - r, y * self.k - r, x * self.k + r, y * self.k + r],
                              fill=colour)

    def arc(self, x0, y0, x1, y1, start, end, colour, width=1.0):
        self.draw.arc(self._p(x0, y0, x1, y1), start, end, fill=colour,
                      width=max(1, round(width * self.k)))

    def result(self):
        return self.image.resize((self.width, self.height), Image.LANCZOS)


def drop_shadow(image, offset, blur, opacity):
    """The image over a soft shadow of its own alpha."""
    alpha = image.getchannel("A")
    shadow = Image.new("RGBA", image.size, (0, 0, 0, 0))
    shadow.putalpha(alpha.point(lambda a: a * opacity // 255))
    shadow = shadow.filter(ImageFilter.GaussianBlur(blur))
    base = Image.new("RGBA", image.size, (0, 0, 0, 0))
    base.alpha_composite(shadow, offset)
    base.alpha_composite(image)
    return base


# ---------------------------------------------------------------------------
# Icons (drawn in a 32 x 32 unit grid)
# ---------------------------------------------------------------------------

def keyboard_glyph(c, x0, y0, x1, y1, body=GREY, key=WHITE):
    """A small POS keyboard: a body with a 4 x 3 key grid."""
    c.rect(x0, y0, x1, y1, fill=body, radius=2.5)
    cols, rows = 4, 3
    gap = 1.6
    kw = (x1 - x0 - 2 * 2.2 - (cols - 1) * gap) / cols
    kh = (y1 - y0 - 2 * 2.2 - (rows - 1) * gap) / rows
    for r in range(rows):
        for col in range(cols):
            kx = x0 + 2.2 + col * (kw + gap)
            ky = y0 + 2.2 + r * (kh + gap)
            c.rect(kx, ky, kx + kw, ky + kh, fill=key, radius=0.8)


def card_glyph(c, x0, y0, x1, y1, radius=2.5):
    """A magnetic stripe card lying flat: the stripe near its top edge."""
    c.rect(x0, y0, x1, y1, fill=BLUE, radius=radius)
    w, h = x1 - x0, y1 - y0
    c.rect(x0, y0 + h * 0.2, x1, y0 + h * 0.4, fill=(30, 30, 36))
    c.rect(x0 + w * 0.09, y0 + h * 0.58, x0 + w * 0.5, y0 + h * 0.72, fill=WHITE, radius=radius / 3)


def arrow(c, x, y0, y1, colour, width=4.0, head=5.5):
    """A vertical arrow from y0 to y1 (pointing at y1)."""
    direction = 1 if y1 > y0 else -1
    tip_base = y1 - direction * head
    c.line([(x, y0), (x, tip_base)], colour, width)
    c.polygon([(x - head, tip_base), (x + head, tip_base), (x, y1 + direction * 0.5)], fill=colour)


def hollow_arrow(c, points, colour, outline):
    c.polygon(points, fill=colour, outline=outline, width=1.2)


def transfer_icon(glyph, reading):
    """Read (device to computer) or write (computer to device) for a device part."""
    def draw(c):
        glyph(c)
        colour = GREEN if reading else ORANGE
        # The arrow leaves the device when reading and enters it when writing.
        if reading:
            hollow_arrow(c, [(21, 13), (27, 13), (27, 21), (31, 21), (24, 30), (17, 21), (21, 21)],
                         colour, shade(colour, 0.6))
        else:
            hollow_arrow(c, [(21, 30), (27, 30), (27, 22), (31, 22), (24, 13), (17, 22), (21, 22)],
                         colour, shade(colour, 0.6))
    return draw


def keyboard_part(c):
    keyboard_glyph(c, 1, 2, 27, 18)


def msr_part(c):
    card_glyph(c, 1, 3, 25, 18)


def keylock_part(c):
    # A key: round bow and a toothed blade.
    gold = (222, 176, 60)
    edge = shade(gold, 0.6)
    c.polygon([(11, 8), (27, 8), (27, 12), (25, 12), (25, 15), (22, 15), (22, 12), (19, 12),
               (19, 14), (16, 14), (16, 12), (11, 12)], fill=gold, outline=edge, width=1.0)
    c.ellipse(1, 3, 14, 17, fill=gold, outline=edge, width=1.2)
    c.ellipse(4.5, 8, 8.5, 12, fill=(255, 255, 255, 0))


def icon_application(c):
    c.rect(1, 1, 31, 31, fill=BLUE, radius=6)
    c.rect(1, 1, 31, 16, fill=shade(BLUE, 1.12), radius=6)
    c.rect(1, 10, 31, 16, fill=shade(BLUE, 1.12))
    # Key grid of a POS keyboard, one key lit.
    for r in range(3):
        for col in range(4):
            x = 5 + col * 6
            y = 9 + r * 6
            fill = YELLOW if (r, col) == (0, 3) else WHITE
            c.rect(x, y, x + 4.6, y + 4.6, fill=fill, radius=1)
    c.rect(5, 4, 27, 6.2, fill=(30, 30, 36), radius=1)  # the MSR slot


def icon_new(c):
    c.polygon([(6, 2), (20, 2), (27, 9), (27, 30), (6, 30)], fill=PAPER, outline=GREY, width=1.6)
    c.polygon([(20, 2), (20, 9), (27, 9)], fill=GREY_LIGHT, outline=GREY, width=1.4)
    # A sparkle: the document is fresh.
    c.polygon([(12, 14), (13.8, 19.2), (19, 21), (13.8, 22.8), (12, 28), (10.2, 22.8), (5, 21),
               (10.2, 19.2)], fill=YELLOW, outline=shade(YELLOW, 0.6), width=1.0)


def icon_open(c):
    back = (214, 160, 60)
    front = (246, 200, 92)
    c.polygon([(2, 7), (11, 7), (13, 10), (26, 10), (26, 27), (2, 27)], fill=back,
              outline=shade(back, 0.7), width=1.4)
    c.rect(6, 4, 22, 20, fill=PAPER, outline=GREY_LIGHT, width=1.0)
    c.polygon([(6, 15), (31, 15), (26, 27), (2, 27)], fill=front, outline=shade(back, 0.7),
              width=1.4)


def icon_save(c):
    c.polygon([(3, 3), (25, 3), (29, 7), (29, 29), (3, 29)], fill=BLUE, outline=BLUE_DARK, width=1.4)
    c.rect(8, 3, 22, 12, fill=(226, 232, 240))
    c.rect(17.5, 4.5, 20.5, 10.5, fill=BLUE_DARK)
    c.rect(7, 17, 25, 29, fill=PAPER)
    c.line([(10, 21), (22, 21)], GREY_LIGHT, 1.4)
    c.line([(10, 25), (22, 25)], GREY_LIGHT, 1.4)


def icon_save_binary(c):
    # A firmware chip.
    c.rect(7, 7, 25, 25, fill=(52, 58, 66), outline=(30, 32, 36), width=1.2, radius=1.5)
    for i in range(4):
        p = 9.5 + i * 4.3
        c.line([(p, 2.5), (p, 7)], (168, 174, 182), 1.8)
        c.line([(p, 25), (p, 29.5)], (168, 174, 182), 1.8)
        c.line([(2.5, p), (7, p)], (168, 174, 182), 1.8)
        c.line([(25, p), (29.5, p)], (168, 174, 182), 1.8)
    c.ellipse(9.5, 9.5, 12.5, 12.5, fill=(110, 118, 128))
    # Down arrow: the image goes into the firmware file.
    hollow_arrow(c, [(14, 10), (18, 10), (18, 16), (21.5, 16), (16, 22.5), (10.5, 16), (14, 16)],
                 ORANGE, shade(ORANGE, 0.6))


def icon_merge(c):
    c.polygon([(2, 2), (14, 2), (14, 18), (2, 18)], fill=PAPER, outline=GREY, width=1.4)
    c.line([(4.5, 7), (11.5, 7)], GREY_LIGHT, 1.4)
    c.line([(4.5, 11), (11.5, 11)], GREY_LIGHT, 1.4)
    c.polygon([(14, 12), (24, 12), (30, 18), (30, 30), (14, 30)], fill=PAPER, outline=GREY,
              width=1.4)
    c.polygon([(24, 12), (24, 18), (30, 18)], fill=GREY_LIGHT, outline=GREY, width=1.2)
    c.line([(8, 18), (8, 24), (15, 24)], GREEN, 3.0)
    c.polygon([(14, 19.5), (21, 24), (14, 28.5)], fill=GREEN)


def icon_info(c):
    c.ellipse(2, 2, 30, 30, fill=BLUE, outline=BLUE_DARK, width=1.4)
    c.ellipse(14, 7, 18, 11, fill=WHITE)
    c.rect(13.8, 13.5, 18.2, 25.5, fill=WHITE, radius=1)
    c.rect(11.5, 13.5, 18.2, 15.5, fill=WHITE)
    c.rect(11.5, 23.5, 20.5, 25.5, fill=WHITE)


def icon_exit(c):
    c.rect(4, 2, 20, 30, fill=(150, 96, 60), outline=(100, 62, 38), width=1.4, radius=1)
    c.polygon([(4, 2), (14, 6), (14, 30), (4, 30)], fill=(120, 74, 44))
    c.ellipse(10.5, 15, 13, 17.5, fill=YELLOW)
    c.line([(17, 16), (26, 16)], RED, 3.4)
    c.polygon([(24, 10), (31, 16), (24, 22)], fill=RED)


def speaker(c, colour):
    c.polygon([(3, 12), (9, 12), (16, 5), (16, 27), (9, 20), (3, 20)], fill=colour,
              outline=shade(colour, 0.65), width=1.2)


def icon_volume(level):
    """Volume levels: None = no common volume, 0 = mute, 1..3 = waves."""
    def draw(c):
        if level is None:
            speaker(c, GREY_LIGHT)
            for i in range(3):
                r = 5 + i * 4.5
                c.arc(16 - r, 16 - r, 16 + r, 16 + r, -45, 45, GREY_LIGHT, 2.0)
            return
        speaker(c, BLUE)
        if level == 0:
            c.line([(20, 11),(29, 21)], RED, 3.0)
            c.line([(29, 11), (20, 21)], RED, 3.0)
            return
        for i in range(3):
            r = 5 + i * 4.5
            colour = GREEN if i < level else GREY_LIGHT
            c.arc(16 - r, 16 - r, 16 + r, 16 + r, -45, 45, colour, 2.6)
    return draw


def icon_arrow(direction):
    """Solid arrows of the sequence list: up, down, left."""
    def draw(c):
        pts = [(16, 3), (29, 17), (21, 17), (21, 29), (11, 29), (11, 17), (3, 17)]
        if direction == "down":
            pts = [(x, 32 - y) for x, y in pts]
        elif direction == "left":
            pts = [(y, x) for x, y in pts]
        c.polygon(pts, fill=BLUE, outline=BLUE_DARK, width=1.4)
    return draw


def icon_done(c):
    c.ellipse(2, 2, 30, 30, fill=GREEN, outline=shade(GREEN, 0.65), width=1.4)
    c.line([(9, 16.5), (14, 21.5), (23.5, 10.5)], WHITE, 3.6)


ICONS = {
    128: icon_application,
    149: transfer_icon(keyboard_part, reading=True),
    150: transfer_icon(keyboard_part, reading=False),
    151: icon_open,
    152: icon_save,
    153: icon_new,
    156: icon_volume(None),
    157: icon_volume(0),
    158: icon_volume(1),
    159: icon_volume(2),
    160: icon_volume(3),
    172: icon_arrow("down"),
    173: icon_arrow("up"),
    175: icon_arrow("left"),
    177: transfer_icon(keylock_part, reading=True),
    178: transfer_icon(msr_part, reading=True),
    179: transfer_icon(keylock_part, reading=False),
    180: transfer_icon(msr_part, reading=False),
    183: icon_exit,
    186: icon_done,
    187: icon_info,
    189: icon_save_binary,
    191: icon_merge,
}


def render_icon(draw, size):
    c = Canvas(size, size, 32)
    draw(c)
    return c.result()


def write_ico(path, images):
    """An .ico with uncompressed 32-bit images (read by every Windows and Wine)."""
    entries = []
    for img in images:
        w, h = img.size
        header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        pixels = bytearray()
        for y in range(h - 1, -1, -1):
            for x in range(w):
                r, g, b, a = img.getpixel((x, y))
                pixels += bytes((b, g, r, a))
        mask_stride = ((w + 31) // 32) * 4
        mask = bytearray()
        for y in range(h - 1, -1, -1):
            row = bytearray(mask_stride)
            for x in range(w):
                if img.getpixel((x, y))[3] == 0:
                    row[x // 8] |= 0x80 >> (x % 8)
            mask += row
        entries.append((w, h, header + pixels + mask))
    offset = 6 + 16 * len(entries)
    data = struct.pack("<HHH", 0, 1, len(entries))
    blobs = b""
    for w, h, blob in entries:
        data += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
        blobs += blob
    with open(path, "wb") as f:
        f.write(data + blobs)


# ---------------------------------------------------------------------------
# Model pictures (320 x 240 pixels)
# ---------------------------------------------------------------------------

PIC_W, PIC_H = 320, 240
PIC_BACK_TOP = (246, 247, 249)
PIC_BACK_BOTTOM = (226, 229, 233)

# Body and key colours of the two housings of the product line.
GRAPHITE = {"body": (62, 66, 72), "bevel": (88, 93, 101), "key": (232, 234, 237),
            "key_edge": (170, 175, 182), "accent": (206, 214, 226)}
IVORY = {"body": (224, 220, 208), "bevel": (240, 237, 228), "key": (250, 250, 248),
         "key_edge": (178, 172, 160), "accent": (200, 210, 224)}


def picture_background():
    img = Image.new("RGBA", (PIC_W, PIC_H))
    draw = ImageDraw.Draw(img)
    for y in range(PIC_H):
        t = y / (PIC_H - 1)
        colour = tuple(int(a + (b - a) * t) for a, b in zip(PIC_BACK_TOP, PIC_BACK_BOTTOM))
        draw.line([(0, y), (PIC_W, y)], fill=colour + (255,))
    return img


def on_picture_background(c):
    """The drawing with a soft shadow on the light backdrop of the model pictures."""
    back = picture_background()
    back.alpha_composite(drop_shadow(c.result(), (3, 5), 4, 90))
    return back.convert("RGB")


def draw_keys(c, x0, y0, x1, y1, cols, rows, style, tall_keys=()):
    """A key grid: `cols` columns of `rows` keys; `tall_keys` are (col, row) keys two rows high."""
    gap = 2.0
    kw = (x1 - x0 - (cols - 1) * gap) / cols
    kh = (y1 - y0 - (rows - 1) * gap) / rows
    covered = {(col, row + 1) for col, row in tall_keys}
    for col in range(cols):
        for row in range(rows):
            if (col, row) in covered:
                continue
            kx = x0 + col * (kw + gap)
            ky = y0 + row * (kh + gap)
            h = kh * 2 + gap if (col, row) in tall_keys else kh
            c.rect(kx, ky + 1, kx + kw, ky + h + 1, fill=style["key_edge"], radius=2)
            c.rect(kx, ky, kx + kw, ky + h - 0.8, fill=style["key"], radius=2)
            c.rect(kx + 1.2, ky + 1, kx + kw - 1.2, ky + h * 0.45, fill=WHITE, radius=1.5)


def draw_msr_rail(c, x0, x1, y, style):
    """The card-reader rail along the top edge of a keyboard, with a card in it."""
    c.rect(x0, y - 7, x1, y + 7, fill=shade(style["body"], 0.8), radius=3)
    c.rect(x0 + 3, y - 1.4, x1 - 3, y + 1.4, fill=(20, 22, 26), radius=1)
    # A card partly pulled through the slot.
    cx = x0 + (x1 - x0) * 0.56
    card_glyph(c, cx, y - 24, cx + 62, y + 1, radius=3)


def draw_msr_side_rail(c, x, y0, y1, style):
    """The card-reader rail along the right edge of a narrow keypad, with a card in it."""
    c.rect(x - 7, y0, x + 7, y1, fill=shade(style["body"], 0.8), radius=3)
    c.rect(x - 1.4, y0 + 3, x + 1.4, y1 - 3, fill=(20, 22, 26), radius=1)
    cy = y0 + (y1 - y0) * 0.3
    c.rect(x - 1, cy, x + 25, cy + 62, fill=BLUE, radius=3)
    c.rect(x + 11, cy, x + 17, cy + 62, fill=(30, 30, 36))
    c.rect(x + 4, cy + 6, x + 7, cy + 30, fill=WHITE, radius=1)


def draw_keylock(c, cx, cy, style):
    c.ellipse(cx - 13, cy - 13, cx + 13, cy + 13, fill=shade(style["body"], 0.8))
    c.ellipse(cx - 10, cy - 10, cx + 10, cy + 10, fill=(196, 200, 206),
              outline=(120, 126, 134), width=1.2)
    c.ellipse(cx - 6, cy - 6, cx + 6, cy + 6, fill=(150, 156, 166))
    c.line([(cx - 3.6, cy + 3.6), (cx + 3.6, cy - 3.6)], (40, 44, 50), 2.2)
    for i, angle in enumerate(range(-135, 136, 45)):
        a = math.radians(angle - 90)
        dot = (cx + 16.5 * math.cos(a), cy + 16.5 * math.sin(a))
        colour = (255, 210, 90) if i == 3 else style["accent"]
        c.ellipse(dot[0] - 1.4, dot[1] - 1.4, dot[0] + 1.4, dot[1] + 1.4, fill=colour)


def keyboard_picture(cols, rows, msr, keylock, style, tall_keys=()):
    """A POS keyboard seen from above; the body is sized to the key grid's shape."""
    c = Canvas(PIC_W, PIC_H, PIC_W)
    # Narrow keypads carry the reader on their side, wide keyboards along the top.
    msr_top = msr and cols > 4
    msr_side = msr and not msr_top
    pitch = min((PIC_W - 44 - (50 if keylock else 0)) / cols,
                (PIC_H - 64 - (12 if msr_top else 0)) / rows, 24)
    grid_w, grid_h = pitch * cols, pitch * rows
    side = 40 if keylock else 0
    body_w = grid_w + 20 + side + (14 if msr_side else 0)
    body_h = grid_h + 20 + (14 if msr_top else 0)
    bx0 = (PIC_W - body_w) / 2 - (12 if msr_side else 0)
    by0 = (PIC_H - body_h) / 2 + (8 if msr_top else 0)
    bx1, by1 = bx0 + body_w, by0 + body_h
    c.rect(bx0, by0, bx1, by1, fill=style["body"], radius=9)
    c.rect(bx0 + 2, by0 + 2, bx1 - 2, by0 + 12, fill=style["bevel"], radius=7)
    c.rect(bx0 + 2, by0 + 8, bx1 - 2, by1 - 3, fill=style["body"], radius=7)
    top = by0 + 10
    if msr_top:
        draw_msr_rail(c, bx0 + 8, bx1 - 8, by0 + 11, style)
        top += 14
    if msr_side:
        draw_msr_side_rail(c, bx1 - 10, by0 + 8, by1 - 8, style)
    gx0 = bx0 + 10
    draw_keys(c, gx0, top, gx0 + grid_w - 2, top + grid_h - 2, cols, rows, style, tall_keys)
    if keylock:
        draw_keylock(c, bx1 - side / 2 - 5, top + 22, style)
        # Status LEDs below the keylock.
        for i, colour in enumerate(((80, 200, 110), (255, 190, 70))):
            lx = bx1 - side / 2 - 11 + i * 12
            c.ellipse(lx, top + 48, lx + 5, top + 53, fill=colour)
    return on_picture_background(c)


def reader_picture(style, upright):
    """A stand-alone magnetic stripe reader with a card being swiped."""
    c = Canvas(PIC_W, PIC_H, PIC_W)
    if upright:
        # A tall swipe reader: two walls with the slot between them.
        c.rect(60, 120, 260, 190, fill=shade(style["body"], 0.85), radius=12)
        c.rect(60, 98, 260, 150, fill=style["body"], radius=12)
        c.rect(66, 102, 254, 112, fill=style["bevel"], radius=5)
        c.rect(70, 122, 250, 128, fill=(20, 22, 26), radius=2)
        card_glyph(c, 150, 58, 242, 124, radius=5)
        c.ellipse(78, 162, 88, 172, fill=(80, 200, 110))
        c.rect(96, 164, 150, 170, fill=style["accent"], radius=2)
    else:
        # A low rail reader with a cable.
        c.line([(40, 170), (30, 200), (20, 215)], (60, 60, 66), 5)
        c.rect(40, 130, 280, 175, fill=style["body"], radius=14)
        c.rect(44, 133, 276, 144, fill=style["bevel"], radius=8)
        c.rect(52, 150, 268, 155, fill=(20, 22, 26), radius=2)
        card_glyph(c, 170, 86, 266, 153, radius=5)
        c.ellipse(62, 160, 70, 168, fill=(80, 200, 110))
    return on_picture_background(c)


# Picture id -> the model family it shows (key grid from the model table).
def model_pictures():
    return {
        205: reader_picture(GRAPHITE, upright=False),          # MSR only
        206: keyboard_picture(2, 8, True, False, GRAPHITE, tall_keys=((1, 6),)),  # 15 keys
        207: keyboard_picture(2, 8, True, False, IVORY, tall_keys=((1, 6),)),     # 15 keys
        208: reader_picture(IVORY, upright=True),              # MSR only
        209: keyboard_picture(4, 10, True, False, GRAPHITE),   # 40 keys
        210: keyboard_picture(14, 7, True, False, GRAPHITE),   # 98 keys
        211: keyboard_picture(12, 7, True, False, GRAPHITE),   # 84 keys
        212: keyboard_picture(12, 7, True, True, GRAPHITE),    # 84 keys, keylock
        213: keyboard_picture(12, 7, False, False, IVORY),     # 84 keys, no MSR
        214: keyboard_picture(14, 8, True, True, GRAPHITE),    # 112 keys, keylock
        215: keyboard_picture(14, 8, True, True, IVORY),       # 112 keys, keylock
        216: keyboard_picture(12, 7, True, True, IVORY),       # 84 keys, keylock
        218: keyboard_picture(14, 8, False, True, GRAPHITE),   # 112 keys, keylock, no MSR
    }


# ---------------------------------------------------------------------------
# Bitmaps
# ---------------------------------------------------------------------------

def main_background():
    """Bitmap 131: the main window's background, light enough for text and controls."""
    w, h = 800, 600
    img = Image.new("RGB", (w, h))
    draw = ImageDraw.Draw(img)
    top, bottom = (250, 251, 253), (232, 237, 244)
    for y in range(h):
        t = y / (h - 1)
        draw.line([(0, y), (w, y)], fill=tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))
    # A band behind the command row and a faint key grid in the lower right corner.
    band = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    c = Canvas(w, h, w)
    c.rect(0, 0, w, 46, fill=(224, 232, 243, 255))
    c.rect(0, 45, w, 47, fill=(196, 210, 228, 255))
    for row in range(6):
        for col in range(10):
            x = 560 + col * 26 - row * 6
            y = 420 + row * 26
            c.rect(x, y, x + 21, y + 21, outline=(214, 222, 234, 255), width=1.5, radius=4)
    band.alpha_composite(c.result())
    img.paste(band, (0, 0), band)
    return img


# ---------------------------------------------------------------------------
# On-screen keyboard of the virtual input editor: a visible picture per
# key-name language (bitmaps 200..210) and two hit-test pictures (146, 147)
# ---------------------------------------------------------------------------

KEY_UNIT = 25          # pixels per key unit
KBD_MARGIN = 4
KBD_W = KBD_MARGIN * 2 + round(22.75 * KEY_UNIT)
KBD_H = KBD_MARGIN * 2 + round(6.25 * KEY_UNIT)


def picture_key_id(code):
    """The key's mark in the hit-test pictures: its 1-based place among the keys
    of the key code table that the picture shows, in table order (codes 4..49,
    51..101, then the eight modifiers 224..231)."""
    if 4 <= code <= 49:
        return code - 3
    if 51 <= code <= 101:
        return code - 4
    if 224 <= code <= 231:
        return code - 126
    raise ValueError(f"key code {code} is not on the picture")


def key_row(x, y, codes, width=1.0):
    return [(x + i * width, y, width, 1.0, code) for i, code in enumerate(codes)]


def keyboard_layout(iso):
    """Keys as (x, y, width, height, key code) in key units; `iso` adds the
    102nd key and the tall Enter of the European layouts."""
    keys = [(0, 0, 1, 1, 41)]
    keys += key_row(2, 0, range(58, 62)) + key_row(6.5, 0, range(62, 66)) + key_row(11, 0, range(66, 70))
    keys += key_row(15.25, 0, (70, 71, 72))
    y = 1.25
    keys += key_row(0, y, (53, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 45, 46)) + [(13, y, 2, 1, 42)]
    keys += key_row(15.25, y, (73, 74, 75)) + key_row(18.75, y, (83, 84, 85, 86))
    y += 1
    keys += [(0, y, 1.5, 1, 43)] + key_row(1.5, y, (20, 26, 8, 21, 23, 28, 24, 12, 18, 19, 47, 48))
    if not iso:
        keys += [(13.5, y, 1.5, 1, 49)]
    keys += key_row(15.25, y, (76, 77, 78)) + key_row(18.75, y, (95, 96, 97)) + [(21.75, y, 1, 2, 87)]
    y += 1
    keys += [(0, y, 1.75, 1, 57)] + key_row(1.75, y, (4, 22, 7, 9, 10, 11, 13, 14, 15, 51, 52))
    if iso:
        keys += [(12.75, y, 1, 1, 49)]
    else:
        keys += [(12.75, y, 2.25, 1, 40)]
    keys += key_row(18.75, y, (92, 93, 94))
    y += 1
    if iso:
        keys += [(0, y, 1.25, 1, 225), (1.25, y, 1, 1, 100)]
    else:
        keys += [(0, y, 2.25, 1, 225)]
    keys += key_row(2.25, y, (29, 27, 6, 25, 5, 17, 16, 54, 55, 56)) + [(12.25, y, 2.75, 1, 229)]
    keys += [(16.25, y, 1, 1, 82)] + key_row(18.75, y, (89, 90, 91)) + [(21.75, y, 1, 2, 88)]
    y += 1
    keys += key_row(0, y, (224, 227, 226), 1.25) + [(3.75, y, 6.25, 1, 44)]
    keys += key_row(10, y, (230, 231, 101, 228), 1.25)
    keys += key_row(15.25, y, (80, 81, 79)) + [(18.75, y, 2, 1, 98), (20.75, y, 1, 1, 99)]
    return keys


def iso_enter_outline():
    """The tall Enter of the European layouts: 1.5 units on the letter row, 1.25 below."""
    y = 2.25
    return [(13.5, y), (15, y), (15, y + 2), (13.75, y + 2), (13.75, y + 1), (13.5, y + 1)]


# Key legends: names the picture shows, by key code. Language-specific names
# (the same as the key-name languages use) replace these.
BASE_LEGENDS = {
    41: "Esc", 70: "Prt", 71: "Scr", 72: "Pau", 53: "`", 45: "-", 46: "=", 42: "BS",
    73: "Ins", 74: "Home", 75: "PgUp", 76: "Del", 77: "End", 78: "PgDn", 83: "Num", 84: "/",
    85: "*", 86: "-", 87: "+", 88: "Ent", 43: "Tab", 47: "[", 48: "]", 49: "\\", 57: "Caps",
    51: ";", 52: "'", 40: "Enter", 225: "Shift", 100: "<", 54: ",", 55: ".", 56: "/",
    229: "Shift", 82: "\u2191", 80: "\u2190", 81: "\u2193", 79: "\u2192", 224: "Ctrl",
    227: "Win", 226: "Alt", 44: "", 230: "Alt", 231: "Win", 101: "App", 228: "Ctrl",
    98: "0", 99: ".",
}
BASE_LEGENDS.update({code: f"F{code - 57}" for code in range(58, 70)})
BASE_LEGENDS.update({code: str(code - 29) for code in range(30, 39)})
BASE_LEGENDS[39] = "0"
BASE_LEGENDS.update({code: chr(ord("A") + code - 4) for code in range(4, 30)})
BASE_LEGENDS.update({code: str(code - 88) for code in range(89, 98)})

LANGUAGE_LEGENDS = {
    0: {}, 6: {}, 10: {},
    1: {53: "^", 45: "ß", 46: "´", 28: "Z", 47: "Ü", 48: "+", 49: "#", 51: "Ö", 52: "Ä",
        100: "<", 29: "Y", 230: "AltGr"},
    2: {53: "½", 45: "+", 46: "´", 47: "Å", 48: "¨", 49: "'", 51: "Æ", 52: "Ø", 100: "<",
        56: "-", 230: "AltGr"},
    3: {53: "º", 45: "'", 46: "¡", 47: "`", 48: "+", 49: "Ç", 51: "Ñ", 52: "´", 100: "<",
        56: "-", 230: "AltGr"},
    4: {53: "|", 45: "+", 46: "\\", 47: "Å", 48: "¨", 49: "'", 51: "Ø", 52: "Æ", 100: "<",
        56: "-", 230: "AltGr"},
    5: {49: "#", 100: "\\", 230: "AltGr"},
    7: {53: "²", 30: "&", 31: "é", 32: "\"", 33: "'", 34: "(", 35: "-", 36: "è", 37: "_",
        38: "ç", 39: "à", 45: ")", 20: "A", 26: "Z", 47: "^", 48: "$", 49: "*", 4: "Q",
        51: "M", 52: "ù", 100: "<", 29: "W", 16: ",", 54: ";", 55: ":", 56: "!", 230: "AltGr"},
    8: {53: "§", 45: "+", 46: "´", 47: "Å", 48: "¨", 49: "'", 51: "Ö", 52: "Ä", 100: "<",
        56: "-", 230: "AltGr"},
    9: {53: "\"", 45: "*", 46: "-", 47: "Ğ", 48: "Ü", 49: ",", 51: "Ş", 52: "¡", 100: "<",
        54: "Ö", 55: "Ç", 56: ".", 230: "AltGr"},
}
# Key-name language -> hit-test picture kind (1 = European layout).
LANGUAGE_KIND = {0: 0, 1: 1, 2: 1, 3: 1, 4: 1, 5: 1, 6: 0, 7: 1, 8: 1, 9: 1, 10: 0}


def key_box(x, y, w, h):
    """Pixel box of a key in key units, inside the picture margin."""
    return (KBD_MARGIN + x * KEY_UNIT, KBD_MARGIN + y * KEY_UNIT,
            KBD_MARGIN + (x + w) * KEY_UNIT, KBD_MARGIN + (y + h) * KEY_UNIT)


def hit_test_picture(iso):
    """Every key filled with green = its picture key id and red 0; red 255 elsewhere.
    Drawn without smoothing so that no pixel carries a mixed value."""
    img = Image.new("RGB", (KBD_W, KBD_H), (255, 255, 255))
    draw = ImageDraw.Draw(img)
    for x, y, w, h, code in keyboard_layout(iso):
        x0, y0, x1, y1 = key_box(x, y, w, h)
        draw.rectangle([x0 + 1, y0 + 1, x1 - 2, y1 - 2], fill=(0, picture_key_id(code), 0))
    if iso:
        pts = [(KBD_MARGIN + px * KEY_UNIT, KBD_MARGIN + py * KEY_UNIT) for px, py in iso_enter_outline()]
        draw.polygon(pts, fill=(0, picture_key_id(40), 0))
    return img


def legend_font(size, bold=False):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    return ImageFont.truetype(os.path.join("/usr/share/fonts/truetype/dejavu", name), size)


def keyboard_picture_for_language(language):
    iso = LANGUAGE_KIND[language] == 1
    legends = {**BASE_LEGENDS, **LANGUAGE_LEGENDS[language]}
    c = Canvas(KBD_W, KBD_H, KBD_W, background=(236, 238, 241, 255))
    cap, edge = (252, 252, 250), (168, 172, 180)
    special = (222, 226, 232)
    shapes = []
    for x, y, w, h, code in keyboard_layout(iso):
        x0, y0, x1, y1 = key_box(x, y, w, h)
        shapes.append(([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], code, (x0, y0, x1, y1)))
    if iso:
        pts = [(KBD_MARGIN + px * KEY_UNIT, KBD_MARGIN + py * KEY_UNIT) for px, py in iso_enter_outline()]
        shapes.append((pts, 40, key_box(13.75, 2.25, 1.25, 1)))
    for pts, code, box in shapes:
        single = len(legends[code]) <= 1
        fill = cap if single or code in range(30, 40) else special
        inset = [(px + (1.5 if px < box[2] - 1 else -1.5), py + (1.5 if py < box[3] - 1 else -1.5))
                 for px, py in pts] if len(pts) > 4 else None
        if inset:
            c.polygon(inset, fill=fill, outline=edge, width=1.0)
        else:
            c.rect(box[0] + 1.5, box[1] + 1.5, box[2] - 1.5, box[3] - 1.5, fill=fill,
                   outline=edge, width=1.0, radius=3)
    image = c.result()
    draw = ImageDraw.Draw(image)
    for pts, code, box in shapes:
        text = legends[code]
        if not text:
            continue
        font = legend_font({1: 12, 2: 9, 3: 9}.get(len(text), 8), bold=len(text) == 1)
        cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
        draw.text((cx, cy), text, fill=(40, 44, 52), font=font, anchor="mm")
    return image.convert("RGB")


def save_bitmap(image, path, colours=None):
    """A BMP; pictures with few colours are stored with a palette to keep the program small."""
    if colours:
        image = image.quantize(colours, dither=Image.Dither.NONE)
    elif image.getcolors(256):
        # Few distinct colours (hit-test pictures): an exact palette.
        image = image.convert("P", palette=Image.Palette.ADAPTIVE, colors=256)
    image.save(path)


def main():
    for number, draw in sorted(ICONS.items()):
        write_ico(os.path.join(OUT, f"icon{number}.ico"),
                  [render_icon(draw, 16), render_icon(draw, 32)])
    for number, picture in sorted(model_pictures().items()):
        picture.save(os.path.join(OUT, f"png{number}.png"), optimize=True)
    save_bitmap(main_background(), os.path.join(OUT, "bitmap131.bmp"), 256)
    save_bitmap(hit_test_picture(iso=False), os.path.join(OUT, "bitmap146.bmp"))
    save_bitmap(hit_test_picture(iso=True), os.path.join(OUT, "bitmap147.bmp"))
    for language in range(11):
        save_bitmap(keyboard_picture_for_language(language),
                    os.path.join(OUT, f"bitmap{200 + language}.bmp"), 256)


if __name__ == "__main__":
    main()
