#!/usr/bin/env python3
"""Writes the test icon and test bitmaps of the resource images.

    tools/make_test_art.py [folder]      (default: resources/art)

test_icon.ico: three 32-bit entries of 16, 32 and 64 pixels with AND masks.
Each entry is split into quadrants, so that a flip in either direction and
the entry chosen can be told from the pixels:
    top-left white, top-right the entry's colour (16 red, 32 green,
    64 blue), bottom-left black, bottom-right transparent (mask 1, colour
    and alpha 0).

test_bitmap.bmp: 10x6, 8 bits per pixel with a 16-colour palette
(biClrUsed = 16; rows padded to 12 bytes). The pixel at column x, row y
(row 0 at the top) has palette index (x + 2 * y) % 16.
test_bitmap_2x.bmp: the same art at double size, 20x12, each pixel doubled.

bubble_<id>.ico: the icons of the notification bubbles, 32-bit entries of 16
and 32 pixels with AND masks (the 240x320 and 480x640 images pick their
size): a white envelope with a dark outline on a transparent ground, marked
at its bottom-right by a disc of the bubble's colour.

Only the standard library is used, so the files can be regenerated anywhere.
"""

import os
import struct
import sys

ICON_SIZES = (16, 32, 64)
ICON_COLOURS = {16: (255, 0, 0), 32: (0, 255, 0), 64: (0, 0, 255)}

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

BITMAP_WIDTH = 10
BITMAP_HEIGHT = 6


def info_header(width, height, bits, image_size, colours_used=0):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, image_size, 0, 0, colours_used, 0)


def icon_pixel(size, x, y):
    """(r, g, b, opaque) at column x, row y counted from the top."""
    half = size // 2
    if y < half:
        return (255, 255, 255, True) if x < half else ICON_COLOURS[size] + (True,)
    return (0, 0, 0, True) if x < half else (0, 0, 0, False)


# The bubble icons by resource id: the colour of their mark.
BUBBLE_ICONS = {
    152: (0, 120, 215),    # notification waiting
    154: (16, 137, 62),    # sending
    155: (0, 153, 188),    # retrieving
    312: (232, 17, 35),    # error
    313: (202, 80, 16),    # send error
    317: (16, 124, 16),    # sent
    318: (255, 185, 0),    # new message or report
    361: (255, 140, 0),    # warning
}
BUBBLE_ICON_SIZES = (16, 32)


def bubble_pixel(size, colour, x, y):
    """(r, g, b, opaque) at column x, row y counted from the top."""
    unit = size / 16
    cx, cy, radius = 12 * unit, 12 * unit, 3.5 * unit
    if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius ** 2:
        return colour + (True,)
    left, top, right, bottom = int(1 * unit), int(3 * unit), int(15 * unit) - 1, int(13 * unit) - 1
    if not (left <= x <= right and top <= y <= bottom):
        return (0, 0, 0, False)
    if x in (left, right) or y in (top, bottom):
        return (64, 64, 64, True)
    # The flap: two lines from the top corners to the middle.
    middle = (left + right) / 2
    flap_y = top + (bottom - top) * 0.55 * (1 - abs(x + 0.5 - middle) / (middle - left))
    if abs(y + 0.5 - flap_y) < 0.75 * unit:
        return (64, 64, 64, True)
    return (255, 255, 255, True)


def icon_image(size, pixel):
    """One icon entry: 32-bit colour rows and the AND mask, both bottom-up;
    pixel(x, y) gives (r, g, b, alpha) and an alpha of 0 is masked out."""
    colour = bytearray()
    mask_row_bytes = (size + 31) // 32 * 4
    mask = bytearray()
    for y in reversed(range(size)):   # bottom-up
        row_mask = bytearray(mask_row_bytes)
        for x in range(size):
            r, g, b, a = pixel(x, y)
            colour += bytes((b, g, r, a))
            if a == 0:
                row_mask[x // 8] |= 0x80 >> (x % 8)
        mask += row_mask
    body = bytes(colour) + bytes(mask)
    return info_header(size, 2 * size, 32, len(body)) + body


def icon_container(sizes, images):
    """An .ico file of square entries of the given sizes."""
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b''
    for size, image in zip(sizes, images):
        entries += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return directory + entries + b''.join(images)


def icon_entries(sizes, pixel):
    def rgba(size, x, y):
        r, g, b, opaque = pixel(size, x, y)
        return (r, g, b, 255 if opaque else 0)
    return icon_container(sizes, [icon_image(size, lambda x, y, size=size: rgba(size, x, y)) for size in sizes])


def icon_file():
    return icon_entries(ICON_SIZES, icon_pixel)


def bubble_icon_file(colour):
    return icon_entries(BUBBLE_ICON_SIZES, lambda size, x, y: bubble_pixel(size, colour, x, y))


def bitmap_index(x, y):
    return (x + 2 * y) % 16


def bitmap_file(scale):
    width, height = BITMAP_WIDTH * scale, BITMAP_HEIGHT * scale
    row_bytes = (width + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(height)):   # bottom-up
        row = bytearray(row_bytes)
        for x in range(width):
            row[x] = bitmap_index(x // scale, y // scale)
        pixels += row
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    header = info_header(width, height, 8, len(pixels), len(PALETTE))
    offset = 14 + len(header) + len(palette)
    file_header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    return file_header + header + palette + bytes(pixels)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'resources', 'art')
    os.makedirs(folder, exist_ok=True)
    files = {
        'test_icon.ico': icon_file(),
        'test_bitmap.bmp': bitmap_file(1),
        'test_bitmap_2x.bmp': bitmap_file(2),
    }
    for icon_id, colour in BUBBLE_ICONS.items():
        files['bubble_%d.ico' % icon_id] = bubble_icon_file(colour)
    for name, data in files.items():
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(data)


if __name__ == '__main__':
    main()
