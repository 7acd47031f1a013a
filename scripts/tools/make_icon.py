#!/usr/bin/env python3
"""Draws the program's icon: a 16-colour clock on a page, as one ICO file holding
32 x 32 (the first image), 48 x 48 and 64 x 64 images, for 96, 144 and 192 DPI."""
import math, struct, sys

PALETTE = [(0,0,0),(128,0,0),(0,128,0),(128,128,0),(0,0,128),(128,0,128),(0,128,128),(192,192,192),
           (128,128,128),(255,0,0),(0,255,0),(255,255,0),(0,0,255),(255,0,255),(0,255,255),(255,255,255)]
BLACK, NAVY, GREY, SILVER, YELLOW, BLUE, WHITE, RED = 0, 4, 8, 7, 11, 12, 15, 9

def clock(x, y):
    """The clock face in the lower right, or None outside it."""
    cx, cy, r = 21.5, 20.5, 9.5
    d = math.hypot(x - cx, y - cy)
    if d > r:
        return None
    if d > r - 1.6:
        return (NAVY, True)
    # hands: 5:20, the version stamp of 5.2
    def on_hand(a, length):
        px, py = cx + math.cos(a) * length, cy + math.sin(a) * length
        t = max(0.0, min(1.0, ((x - cx) * (px - cx) + (y - cy) * (py - cy)) / (length * length)))
        return math.hypot(x - (cx + t * (px - cx)), y - (cy + t * (py - cy))) < 0.9
    hour = math.radians((5 + 20 / 60) * 30 - 90)
    minute = math.radians(20 * 6 - 90)
    if on_hand(hour, 4.5) or on_hand(minute, 7.0):
        return (RED if on_hand(minute, 7.0) and not on_hand(hour, 4.5) else BLACK, True)
    return (YELLOW, True)

def pixel(x, y):
    """Colour index and opacity of (x, y) of the 32 x 32 image, y counted from the top."""
    # page with a folded corner
    if 3 <= x <= 24 and 1 <= y <= 30:
        if x > 18 and y < 1 + (x - 18):
            return None
        edge = x in (3, 24) or y in (1, 30) or (x > 18 and y == 1 + (x - 18))
        page = BLACK if edge else WHITE
        if 6 <= x <= 15 and y in (6, 9, 12):
            page = GREY
    else:
        page = None
    face = clock(x, y)
    if face:
        return face
    return (page, True) if page is not None else None

def pixel_scaled(x, y, step):
    """The same drawing sampled at (x, y) in the 32 x 32 grid, one pixel of the
    larger image being `step` of its units: edges stay one pixel wide."""
    page = None
    if 2.5 <= x <= 24.5 and 0.5 <= y <= 30.5:
        if x > 18 and y < 1 + (x - 18) - 0.5:
            page = None
        else:
            edge = (x < 2.5 + step or x > 24.5 - step or y < 0.5 + step or y > 30.5 - step
                    or (x > 18 and y < 1 + (x - 18) - 0.5 + step))
            page = BLACK if edge else WHITE
            if 5.5 <= x <= 15.5 and any(abs(y - k) < 0.5 for k in (6, 9, 12)):
                page = GREY
    face = clock(x, y)
    if face:
        return face
    return (page, True) if page is not None else None

SIZES = (32, 48, 64)

def image(size):
    """The BITMAPINFOHEADER, palette, colour and mask rows of one square image."""
    scale = size / 32
    w = h = size
    xor = bytearray(); mask = bytearray()
    for row in range(h - 1, -1, -1):          # bottom-up rows
        nib = []; bits = 0; mrow = bytearray()
        for x in range(w):
            # the drawing is made for 32 x 32: each pixel samples it at its centre
            p = pixel(x, row) if scale == 1 else pixel_scaled((x + 0.5) / scale - 0.5, (row + 0.5) / scale - 0.5, 1 / scale)
            nib.append(p[0] if p else 0)
            bits = (bits << 1) | (0 if p else 1)
            if x % 8 == 7:
                mrow.append(bits); bits = 0
        while len(mrow) % 4:                   # mask rows are padded to 32 bits
            mrow.append(0)
        for i in range(0, w, 2):
            xor.append((nib[i] << 4) | nib[i + 1])
        mask += mrow
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    pal = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    return header + pal + bytes(xor) + bytes(mask)

def main(out):
    images = [image(size) for size in SIZES]
    ico = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        ico += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    ico += b''.join(images)
    open(out, 'wb').write(ico)

if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'zelvan.ico')
