#!/usr/bin/env python3
"""Writes the placeholder icons the forms draw for media without a picture.

    tools/make_forms_art.py [folder]      (default: resources/art)

media_<id>.ico: 32-bit entries of 32 and 64 pixels with alpha and AND masks;
"Holmet.dll" (96 DPI) picks the 32-pixel entry, its 480x640 variant the
64-pixel one, so both draw the icon in the same 32-scaled square.

    166  a picture: a framed landscape with a sun
    325  an SVG picture: a curve with its end nodes and control handles
    371  a video the media player plays: a film strip with a play sign
    372  any other video: a film strip with an empty frame
    169  a video whose first frame could not be had: a crossed-out frame
    168  371 selected, 167 372 selected: on the selection colour

Shapes are drawn in a 32-unit square, 4 x 4 samples a pixel, so edges are
smoothed into the alpha channel. Only the standard library is used.
"""

import os
import struct
import sys

from make_test_art import info_header

SIZES = (32, 64)
SAMPLES = 4

OUTLINE = (48, 48, 48)
SKY = (135, 196, 235)
HILL = (60, 150, 70)
SUN = (250, 200, 30)
PAPER = (255, 255, 255)
CURVE = (230, 110, 20)
NODE = (30, 60, 140)
HANDLE = (120, 120, 120)
STRIP = (40, 40, 40)
HOLE = (235, 235, 235)
SCREEN = (74, 127, 193)
SCREEN_OTHER = (140, 150, 165)
SCREEN_NONE = (90, 90, 90)
CROSS = (215, 40, 40)
SELECTED = (49, 106, 197)   # the theme's pen of a selected frame


# Shapes: predicates on a point in units, each with its colour.

def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def polygon(points):
    def inside(x, y):
        result = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                result = not result
        return result
    return inside


def polyline(points, width):
    def near(x, y):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (width / 2) ** 2:
                return True
        return False
    return near


def bezier(p0, p1, p2, p3, steps=24):
    points = []
    for i in range(steps + 1):
        t = i / steps
        u = 1 - t
        points.append(tuple(u ** 3 * a + 3 * u * u * t * b + 3 * u * t * t * c + t ** 3 * d
                            for a, b, c, d in zip(p0, p1, p2, p3)))
    return points


def framed(x0, y0, x1, y1, fill):
    """A filled box with a 1.5-unit outline."""
    return [(rounded(x0, y0, x1, y1, 1.5), OUTLINE), (rect(x0 + 1.5, y0 + 1.5, x1 - 1.5, y1 - 1.5), fill)]


def picture():
    return framed(3, 6, 29, 26, SKY) + [
        (circle(21.5, 12, 2.5), SUN),
        (polygon([(4.5, 24.5), (11.5, 14), (16.5, 20), (20.5, 16), (27.5, 24.5)]), HILL),
    ]


def svg_picture():
    p0, c0, c1, p1 = (8, 23), (9, 8), (22, 26), (24, 10)
    return framed(4, 4, 28, 28, PAPER) + [
        (polyline([p0, c0], 1), HANDLE), (polyline([p1, c1], 1), HANDLE),
        (circle(*c0, 1.4), HANDLE), (circle(*c1, 1.4), HANDLE),
        (polyline(bezier(p0, c0, c1, p1), 2.2), CURVE),
        (rect(p0[0] - 1.8, p0[1] - 1.8, p0[0] + 1.8, p0[1] + 1.8), NODE),
        (rect(p1[0] - 1.8, p1[1] - 1.8, p1[0] + 1.8, p1[1] + 1.8), NODE),
    ]


def film_strip(screen):
    shapes = [(rounded(3, 6, 29, 26, 1.5), STRIP), (rect(5.5, 11, 26.5, 21), screen)]
    for x in range(5, 28, 4):
        shapes.append((rect(x + 0.5, 7.5, x + 2.5, 9.5), HOLE))
        shapes.append((rect(x + 0.5, 22.5, x + 2.5, 24.5), HOLE))
    return shapes


def playable_video():
    return film_strip(SCREEN) + [(polygon([(13.5, 12.5), (13.5, 19.5), (19.5, 16)]), PAPER)]


def other_video():
    return film_strip(SCREEN_OTHER)


def video_without_frame():
    return film_strip(SCREEN_NONE) + [
        (polyline([(11, 12.5), (21, 19.5)], 1.8), CROSS),
        (polyline([(11, 19.5), (21, 12.5)], 1.8), CROSS),
    ]


def selected(shapes):
    return [(rounded(0, 0, 32, 32, 4), SELECTED)] + shapes


ICONS = {
    166: picture,
    325: svg_picture,
    371: playable_video,
    372: other_video,
    169: video_without_frame,
    168: lambda: selected(playable_video()),
    167: lambda: selected(other_video()),
}


def render(shapes, size):
    """Rows top first of (r, g, b, alpha)."""
    unit = 32 / size
    step = unit / SAMPLES
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            hits, total = 0, [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px * unit + (sx + 0.5) * step
                    y = py * unit + (sy + 0.5) * step
                    colour = None
                    for inside, fill in shapes:
                        if inside(x, y):
                            colour = fill
                    if colour:
                        hits += 1
                        total = [t + c for t, c in zip(total, colour)]
            if hits:
                row.append(tuple(t // hits for t in total) + (255 * hits // SAMPLES ** 2,))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def icon_entry(rows):
    size = len(rows)
    mask_row_bytes = (size + 31) // 32 * 4
    colour, mask = bytearray(), bytearray()
    for row in reversed(rows):   # bottom-up
        row_mask = bytearray(mask_row_bytes)
        for x, (r, g, b, a) in enumerate(row):
            colour += bytes((b, g, r, a))
            if a == 0:
                row_mask[x // 8] |= 0x80 >> (x % 8)
        mask += row_mask
    body = bytes(colour) + bytes(mask)
    return info_header(size, 2 * size, 32, len(body)) + body


def icon_file(shapes):
    images = [icon_entry(render(shapes, size)) for size in SIZES]
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b''
    for size, image in zip(SIZES, images):
        entries += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return directory + entries + b''.join(images)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'resources', 'art')
    os.makedirs(folder, exist_ok=True)
    for icon_id, shapes in ICONS.items():
        with open(os.path.join(folder, 'media_%d.ico' % icon_id), 'wb') as out:
            out.write(icon_file(shapes()))


if __name__ == '__main__':
    main()
