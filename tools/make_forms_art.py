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
smoothed into the alpha channel.

player_strip.bmp, player_strip_2x.bmp: the toolbar strip of 55 images of
the players and the compose window, 16 x 16 in "Holmet.dll" and 32 x 32 in
its 480x640 variant, 24 bits per pixel, 0xC0C0C0 where the button face
shows:

    34  next          35  previous      44  full screen
    45  pause         46  stop          51  play
    47  zoom in       48  zoom out      49  pan (move the drawing)
    50  restart
    41  preview       52  previous slide
    53  next slide    54  add a slide

and the slide text editor's insert buttons, enabled and greyed:

    55  emoticon      56  My Text       57  favourite
    58  contact       59  appointment or task
    60-64  the same five greyed, in that order

and the record toolbar's buttons, each in whole pixels of one flat colour
of its own, so that pixels tell them apart:

    0   play (green)      1   pause (teal)      2   stop (blue)
    17  record (red)      65  record, greyed

The other images are empty. Shapes are drawn in a 16-unit square and,
but for the record toolbar's, their edges smoothed towards the face colour.

recorder_171.bmp, recorder_171_2x.bmp: the voice recorder's microphone,
24 x 32 in "Holmet.dll" and 48 x 64 in its 480x640 variant, 24 bits per
pixel, one flat colour on white.

layout_<id>.bmp, layout_<id>_2x.bmp: the slide layout chooser's previews,
80 x 60 in "Holmet.dll" and 160 x 120 in its 480x640 variant, 24 bits per
pixel, a white slide with its picture (sky and hill) and its text lines on
0xC0C0C0, which the chooser draws transparent:

    382  text at the top       383  text at the bottom
    384  text on the left      385  text on the right
attach_335.bmp, attach_335_2x.bmp: the compose header's attachments button,
a paper clip on white, 16 x 16 in "Holmet.dll" and 32 x 32 in its 480x640
variant, 24 bits per pixel, drawn the same way.

slide_<id>.bmp, slide_<id>_2x.bmp: the slide timing dialog's small images,
in "Holmet.dll" and twice their size in its 480x640 variant, 24 bits per
pixel on 0xC0C0C0, which the dialog draws transparent; each state in a flat
colour of its own, so that pixels tell them apart:

    105  a slide without picture, 24 x 24: an empty white frame
    106  the sound mark, 9 x 9: a note
    112  increase, greyed, 6 x 10     113  decrease, 6 x 10
    114  decrease, greyed, 6 x 10     115  increase, 6 x 10

voice_<id>.bmp, voice_<id>_2x.bmp: the voice-message panel's images, in
"Holmet.dll" and twice their size in its 480x640 variant, 24 bits per pixel.
The buttons, 44 x 21, are a rounded face in a flat colour of their own with
a white sign, on magenta (0xFF00FF), which the panel draws transparent:

    172  record (a dot)          175  recording       178  record, unavailable
    173  stop (a square)         180  stop, unavailable
    174  play (a triangle)       177  playing         179  play, unavailable

    181  the status icon, 58 x 56: a microphone on white
    182  the band behind the progress line, 8 x 65, one flat colour

call_<id>.ico: the call-log picker's kinds of call, entries as media_<id>.ico:
a handset with an arrow in the kind's own colour, so that pixels tell them
apart:

    402  missed (a red arrow turning back)
    403  incoming (a green arrow towards the handset)
    404  outgoing (a blue arrow away from it)

favorite_376.ico: the favourites chooser's row icon, entries as
media_<id>.ico: a page with a folded corner and a star on it, the page in a
pale green and the star in a deep rose of their own.

check_322.bmp, check_322_2x.bmp, check_323.bmp, check_323_2x.bmp: the
check mark of an owner-drawn colour item, 7 x 7 in "Holmet.dll" and
14 x 14 in its 480x640 variant, on 0xC0C0C0 drawn transparent: 322 dark for
a row not selected, 323 white for the selected row.

details_120.bmp, details_120_2x.bmp: the message details page's button of
the address list, 14 x 12 in "Holmet.dll" and 28 x 24 in its 480x640
variant, 24 bits per pixel: a rounded face in a flat blue of its own with
three white list lines, each led by a dot, on white, in whole pixels so
that pixels find it.

drop_103.bmp, drop_103_2x.bmp: the drop mark a title strip shows beside
the item that opens a menu under it, a dark triangle pointing down, 9 x 5
in "Holmet.dll" and 18 x 10 in its 480x640 variant, on 0xC0C0C0 drawn
transparent.

picker_<id>.ico, picker_<id>_2x.ico: the media picker list's row icons, one
entry each, 16 pixels for "Holmet.dll" and 32 for its 480x640 variant, so
that a row draws them at their own size; each in a flat colour of its own,
greyed by lightness for a capture that is not possible:

    156  a sub-folder (a yellow folder)
    389  the take-photo entry (a blue camera)     411  389 greyed
    390  the record-video entry (a green camcorder with a red dot)
    413  390 greyed

picker_<id>.ico (395, 396, 412, 414): the same capture entries as a grid
cell shows them, entries as media_<id>.ico: 395 the camera, 396 the
camcorder, 412 and 414 their greyed forms.

folder_<id>.ico: the media picker's folder drop-down's icon of the current
folder, a folder with its tab, entries of 16 and 32 pixels as the list row
draws it, each in flat colours of its own so that pixels tell them apart:

    160  on a white row: an amber folder
    161  on a selected row: a pale yellow folder

picker_111.bmp, picker_111_2x.bmp: the media picker's sub-folder cell, a
folder 32 x 24 in "Holmet.dll" and 64 x 48 in its 480x640 variant, in
whole pixels of an amber of its own with a darker tab and edge, on magenta
(0xFF00FF), which the grid draws transparent.

picker_397.bmp, picker_398.bmp (and _2x): the backgrounds under the media
picker's thumbnail grid, 240 x 320 (portrait) and 320 x 240 (landscape) in
"Holmet.dll", twice that in its 480x640 variant: a pale ground, blue in
portrait and green in landscape, shaded across and down and woven with a
lighter diamond lattice, so that no two nearby places look alike and the
piece a cell shows can be told by its pixels.

Only the standard library is used.
"""

import math
import os
import struct
import sys

from make_test_art import icon_container, icon_image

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


# The slide panels' type icons: each kind in a colour of its own, so that a
# screenshot tells them apart.

NOTE = (120, 40, 150)
TEXT_LINE = (70, 70, 70)
CARD = (0, 140, 140)
CALENDAR = (200, 60, 60)
OTHER_FILE = (110, 90, 60)
RIGHTS_OK = (30, 150, 60)
RIGHTS_LOCKED = (200, 30, 30)


def note():
    return [(polyline([(20, 6), (20, 22)], 2.4), NOTE), (circle(16, 23, 4.5), NOTE),
            (polygon([(20, 5), (27, 8), (27, 12), (20, 9.5)]), NOTE)]


def page(lines):
    return framed(6, 3, 26, 29, PAPER) + [(rect(9, y, 23, y + 1.6), lines) for y in range(8, 26, 4)]


def html_page():
    return framed(6, 3, 26, 29, PAPER) + [
        (polyline([(14, 10), (9, 16), (14, 22)], 2), CURVE),
        (polyline([(18, 10), (23, 16), (18, 22)], 2), CURVE),
    ]


def card():
    return framed(2, 7, 30, 25, PAPER) + [
        (circle(10, 13.5, 3), CARD), (rounded(5, 17, 15, 22, 2), CARD),
        (rect(17, 11, 27, 12.6), TEXT_LINE), (rect(17, 15, 27, 16.6), TEXT_LINE),
        (rect(17, 19, 24, 20.6), TEXT_LINE),
    ]


def calendar():
    shapes = framed(4, 5, 28, 28, PAPER) + [(rect(5.5, 6.5, 26.5, 11), CALENDAR)]
    for row in range(3):
        for col in range(4):
            x, y = 8 + col * 5, 14 + row * 4.5
            shapes.append((rect(x, y, x + 2.5, y + 2.5), TEXT_LINE))
    return shapes


def other_file():
    return [(polygon([(7, 3), (20, 3), (26, 9), (26, 29), (7, 29)]), OTHER_FILE),
            (polygon([(8.5, 4.5), (19, 4.5), (24.5, 10), (24.5, 27.5), (8.5, 27.5)]), PAPER),
            (polygon([(19, 3), (26, 10), (19, 10)]), OTHER_FILE)]


def no_type():
    return framed(6, 3, 26, 29, (220, 220, 220))


def rights(colour):
    return [(rounded(8, 14, 24, 28, 2), colour), (polyline([(11, 14), (11, 9), (16, 5), (21, 9), (21, 14)], 2.4),
                                                   colour), (circle(16, 20, 2), PAPER)]


PANEL_ICONS = {
    150: html_page,
    151: note,
    153: picture,
    157: lambda: page(TEXT_LINE),
    158: no_type,
    162: card,
    163: calendar,
    170: playable_video,
    316: other_video,
    324: svg_picture,
    337: other_file,
    343: lambda: rights(RIGHTS_OK),
    344: lambda: rights(RIGHTS_LOCKED),
}


# The call-log picker's kinds of call.

HANDSET = (60, 60, 60)
MISSED = (210, 40, 40)
INCOMING = (30, 150, 60)
OUTGOING = (40, 90, 200)


def handset():
    return [(polyline([(7, 9), (4, 15), (5, 22), (10, 27), (17, 29)], 3.5), HANDSET),
            (rounded(3, 5, 11, 12, 2.5), HANDSET), (rounded(14, 25, 22, 31, 2.5), HANDSET)]


def arrow(tail, head, colour):
    (tx, ty), (hx, hy) = tail, head
    length = math.hypot(hx - tx, hy - ty)
    ux, uy = (hx - tx) / length, (hy - ty) / length
    bx, by = hx - 6 * ux, hy - 6 * uy
    return [(polyline([tail, (bx, by)], 3), colour),
            (polygon([(hx, hy), (bx - 4 * uy, by + 4 * ux), (bx + 4 * uy, by - 4 * ux)]), colour)]


def call(kind):
    if kind == 'missed':
        return handset() + [(polyline([(16, 4), (22, 12), (26, 6)], 3), MISSED)] + \
            [(polygon([(28, 2), (29, 10), (22, 7)]), MISSED)]
    if kind == 'incoming':
        return handset() + arrow((28, 4), (17, 15), INCOMING)
    return handset() + arrow((17, 15), (28, 4), OUTGOING)


CALL_ICONS = {
    402: lambda: call('missed'),
    403: lambda: call('incoming'),
    404: lambda: call('outgoing'),
}


# The favourites chooser's row icon.

FAVORITE_PAGE = (214, 240, 200)
FAVORITE_STAR = (200, 30, 90)


def favorite():
    points = []
    for i in range(10):
        r = 9 if i % 2 == 0 else 4
        a = math.radians(-90 + 36 * i)
        points.append((15.5 + r * math.cos(a), 18 + r * math.sin(a)))
    page = [(5, 2), (21, 2), (27, 8), (27, 30), (5, 30)]
    return [(polygon(page), FAVORITE_PAGE), (polyline(page + page[:1], 1.2), OUTLINE),
            (polygon([(21, 2), (21, 8), (27, 8)]), OUTLINE), (polygon(points), FAVORITE_STAR)]


FAVORITE_ICONS = {
    376: favorite,
}


# The folder drop-down's current folder, drawn as a 16-pixel row icon.

FOLDER_ICON_SIZES = (16, 32)
FOLDER_EDGE = (120, 80, 10)
FOLDER_AMBER = (235, 170, 30)
FOLDER_PALE = (255, 240, 150)


def current_folder(body):
    return [(polygon([(2, 6), (12, 6), (15, 9), (30, 9), (30, 27), (2, 27)]), FOLDER_EDGE),
            (rect(4, 12, 28, 25), body)]


FOLDER_ICONS = {
    160: lambda: current_folder(FOLDER_AMBER),
    161: lambda: current_folder(FOLDER_PALE),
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


def icon_file(shapes, sizes=SIZES):
    images = []
    for size in sizes:
        rows = render(shapes, size)
        images.append(icon_image(size, lambda x, y, rows=rows: rows[y][x]))
    return icon_container(sizes, images)


# The player strip.

STRIP_IMAGES = 66
STRIP_UNITS = 16
FACE = (192, 192, 192)      # the strip's transparent key
INK = (24, 40, 96)


def triangle_right(x0, y0, x1, y1):
    return polygon([(x0, y0), (x0, y1), (x1, (y0 + y1) / 2)])


def triangle_left(x0, y0, x1, y1):
    return polygon([(x1, y0), (x1, y1), (x0, (y0 + y1) / 2)])


def player_next():
    return [(triangle_right(3, 3.5, 8, 12.5), INK), (triangle_right(7.5, 3.5, 12.5, 12.5), INK),
            (rect(12, 3.5, 14, 12.5), INK)]


def player_previous():
    return [(rect(2, 3.5, 4, 12.5), INK), (triangle_left(3.5, 3.5, 8.5, 12.5), INK),
            (triangle_left(8, 3.5, 13, 12.5), INK)]


def player_full_screen():
    corners = [
        [(2, 6), (2, 2), (6, 2)], [(10, 2), (14, 2), (14, 6)],
        [(2, 10), (2, 14), (6, 14)], [(10, 14), (14, 14), (14, 10)],
    ]
    return [(polyline(c, 1.6), INK) for c in corners] + [(rect(5.5, 5.5, 10.5, 10.5), INK)]


def player_pause():
    return [(rect(4, 3, 7, 13), INK), (rect(9, 3, 12, 13), INK)]


def player_stop():
    return [(rect(4, 4, 12, 12), INK)]


def player_play():
    return [(triangle_right(4.5, 2.5, 12.5, 13.5), INK)]


def magnifier():
    return [(circle(6.5, 6.5, 5), INK), (circle(6.5, 6.5, 3.6), PAPER),
            (polyline([(10, 10), (14.5, 14.5)], 2.4), INK)]


def player_zoom_in():
    return magnifier() + [(rect(4, 6, 9, 7), INK), (rect(6, 4, 7, 9), INK)]


def player_zoom_out():
    return magnifier() + [(rect(4, 6, 9, 7), INK)]


def player_pan():
    heads = [
        [(8, 0.5), (5, 3.5), (11, 3.5)], [(8, 15.5), (5, 12.5), (11, 12.5)],
        [(0.5, 8), (3.5, 5), (3.5, 11)], [(15.5, 8), (12.5, 5), (12.5, 11)],
    ]
    return ([(rect(7, 3, 9, 13), INK), (rect(3, 7, 13, 9), INK)] +
            [(polygon(h), INK) for h in heads])


def player_restart():
    turn = arc(8, 8.5, 5, -60, 220, 16)
    return [(polyline(turn, 1.8), INK), (polygon([(10.2, 0.8), (14.6, 4.6), (9, 6.6)]), INK)]


def slide_frame(x0, x1):
    return [(rect(x0, 3, x1, 13), INK), (rect(x0 + 1, 4, x1 - 1, 12), PAPER)]


def compose_preview():
    return [(circle(6.5, 6.5, 4.5), INK), (circle(6.5, 6.5, 3), PAPER),
            (polyline([(9.5, 9.5), (14, 14)], 2.2), INK)]


def compose_previous_slide():
    return slide_frame(5.5, 14.5) + [(triangle_left(1, 4.5, 5, 11.5), INK)]


def compose_next_slide():
    return slide_frame(1.5, 10.5) + [(triangle_right(11, 4.5, 15, 11.5), INK)]


def compose_add_slide():
    return slide_frame(1, 9) + [(rect(10, 7, 15.5, 9), INK), (rect(11.75, 5.25, 13.75, 10.75), INK)]


# The slide text editor's insert buttons.

SMILE = (250, 200, 30)
STAR = (240, 170, 20)
PERSON = (60, 110, 180)
PAGE_RED = (200, 50, 50)


def insert_emoticon():
    return [(circle(8, 8, 6.5), INK), (circle(8, 8, 5.3), SMILE), (circle(5.8, 6.3, 1), INK),
            (circle(10.2, 6.3, 1), INK), (polyline([(4.8, 9.3), (6.5, 11.2), (9.5, 11.2), (11.2, 9.3)], 1.1), INK)]


def insert_quick_text():
    return [(rect(3, 1.5, 13, 14.5), INK), (rect(4, 2.5, 12, 13.5), PAPER), (rect(5.5, 4.5, 10.5, 5.5), INK),
            (rect(5.5, 7, 10.5, 8), INK), (rect(5.5, 9.5, 9, 10.5), INK)]


def insert_favourite():
    points = []
    for i in range(10):
        r = 7 if i % 2 == 0 else 3
        a = math.radians(-90 + 36 * i)
        points.append((8 + r * math.cos(a), 8.5 + r * math.sin(a)))
    return [(polygon(points), STAR), (polyline(points + points[:1], 0.8), INK)]


def insert_contact():
    return [(circle(8, 5, 3.2), PERSON), (rounded(2.5, 9, 13.5, 15.5, 3), PERSON)]


def insert_pim_item():
    return [(rect(2, 2.5, 14, 14.5), INK), (rect(3, 6, 13, 13.5), PAPER), (rect(2, 2.5, 14, 5.5), PAGE_RED),
            (rect(5, 1, 6.5, 4), INK), (rect(9.5, 1, 11, 4), INK), (rect(5, 8, 7, 10), INK), (rect(9, 8, 11, 10), INK)]


def greyed(shapes):
    """The same shapes in pale greys by their lightness, as a button that
    cannot be used."""
    def grey(colour):
        level = 120 + (colour[0] * 3 + colour[1] * 6 + colour[2]) // 10 * 115 // 255
        return (level, level, level)
    return lambda: [(inside, grey(fill)) for inside, fill in shapes()]


STRIP = {
    55: insert_emoticon,
    56: insert_quick_text,
    57: insert_favourite,
    58: insert_contact,
    59: insert_pim_item,
    60: greyed(insert_emoticon),
    61: greyed(insert_quick_text),
    62: greyed(insert_favourite),
    63: greyed(insert_contact),
    64: greyed(insert_pim_item),
    34: player_next,
    35: player_previous,
    44: player_full_screen,
    45: player_pause,
    46: player_stop,
    47: player_zoom_in,
    48: player_zoom_out,
    49: player_pan,
    50: player_restart,
    51: player_play,
    41: compose_preview,
    52: compose_previous_slide,
    53: compose_next_slide,
    54: compose_add_slide,
}


def render_on_face(shapes, size, face=FACE, units=STRIP_UNITS):
    """Rows top first of (r, g, b): the shapes over the face colour."""
    rows = []
    unit = units / size
    step = unit / SAMPLES
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px * unit + (sx + 0.5) * step
                    y = py * unit + (sy + 0.5) * step
                    colour = face
                    for inside, fill in shapes:
                        if inside(x, y):
                            colour = fill
                    total = [t + c for t, c in zip(total, colour)]
            row.append(tuple(t // SAMPLES ** 2 for t in total))
        rows.append(row)
    return rows


# The record toolbar's buttons, in flat colours.

RECORD_PLAY = (25, 150, 70)
RECORD_PAUSE = (0, 140, 160)
RECORD_STOP = (40, 60, 170)
RECORD_DOT = (210, 25, 25)
RECORD_DOT_OFF = (160, 160, 168)

FLAT_STRIP = {
    0: lambda: [(triangle_right(4, 3, 12.5, 13), RECORD_PLAY)],
    1: lambda: [(rect(4, 3, 7, 13), RECORD_PAUSE), (rect(9, 3, 12, 13), RECORD_PAUSE)],
    2: lambda: [(rect(4, 4, 12, 12), RECORD_STOP)],
    17: lambda: [(circle(8, 8, 5), RECORD_DOT)],
    65: lambda: [(circle(8, 8, 5), RECORD_DOT_OFF)],
}


def strip_file(size):
    width = STRIP_IMAGES * size
    pixels = [[FACE] * width for _ in range(size)]
    for index, shapes in STRIP.items():
        for y, row in enumerate(render_on_face(shapes(), size)):
            pixels[y][index * size:(index + 1) * size] = row
    scale = size // STRIP_UNITS
    for index, shapes in FLAT_STRIP.items():
        for y, row in enumerate(voice_flat(shapes(), (STRIP_UNITS, STRIP_UNITS), scale, FACE)):
            pixels[y][index * size:(index + 1) * size] = row
    return bmp_file(pixels)


# The attachments button.

CLIP = (70, 80, 110)


def arc(cx, cy, r, start, end, steps=10):
    """Points along a circle, angles in degrees, y downwards."""
    return [(cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
             cy + r * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]


def paper_clip():
    path = ([(11.5, 5), (11.5, 11)] + arc(7.5, 11, 4, 0, 180) + [(3.5, 4)] + arc(6.5, 4, 3, 180, 360) +
            [(9.5, 10.5)] + arc(7.5, 10.5, 2, 0, 180) + [(5.5, 5)])
    distinct = [p for i, p in enumerate(path) if i == 0 or math.dist(p, path[i - 1]) > 1e-9]
    return [(polyline(distinct, 1.2), CLIP)]


def attachments_file(size):
    return bmp_file(render_on_face(paper_clip(), size, PAPER))


def bmp_file(pixels):
    """A 24-bit bottom-up BMP of rows top first."""
    width, size = len(pixels[0]), len(pixels)
    row_bytes = (width * 3 + 3) // 4 * 4
    data = bytearray()
    for row in reversed(pixels):   # bottom-up
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        data += line + bytes(row_bytes - len(line))
    header = struct.pack('<IiiHHIIiiII', 40, width, size, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    offset = 14 + len(header)
    return struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset) + header + bytes(data)


# The layout chooser's previews: (text box, picture box) in a 40 x 30 grid.

LAYOUTS = {
    382: ((4, 3, 36, 9), (4, 10, 36, 27)),
    383: ((4, 21, 36, 27), (4, 3, 36, 20)),
    384: ((4, 3, 16, 27), (17, 3, 36, 27)),
    385: ((25, 3, 36, 27), (4, 3, 24, 27)),
}
SLIDE = (255, 255, 255)
SLIDE_EDGE = (64, 64, 64)
SKY = (90, 160, 230)
HILL = (60, 150, 60)
TEXT_LINE = (40, 40, 40)


def layout_file(layout_id, scale):
    text, picture = LAYOUTS[layout_id]
    width, height = 80 * scale, 60 * scale
    unit = 2 * scale
    pixels = [[FACE] * width for _ in range(height)]

    def box(b):
        return b[0] * unit, b[1] * unit, b[2] * unit, b[3] * unit

    for y in range(2 * unit, 29 * unit):
        for x in range(2 * unit, 38 * unit):
            edge = y in (2 * unit, 29 * unit - 1) or x in (2 * unit, 38 * unit - 1)
            pixels[y][x] = SLIDE_EDGE if edge else SLIDE
    left, top, right, bottom = box(picture)
    for y in range(top, bottom):
        for x in range(left, right):
            # A hill rising to the middle of the picture.
            middle = (left + right) / 2
            hill = bottom - (bottom - top) * 0.5 * (1 - abs(x - middle) / ((right - left) / 2 + 1))
            pixels[y][x] = HILL if y >= hill else SKY
    left, top, right, bottom = box(text)
    y = top + scale
    while y + scale <= bottom:
        for line in range(scale):
            for x in range(left, right - (3 * unit if (y // (3 * scale)) % 2 else 0)):
                pixels[y + line][x] = TEXT_LINE
        y += 3 * scale
    return bmp_file(pixels)


# The slide timing dialog's images: (width, height, colour, shape).

SLIDE_ART = {
    105: (24, 24, (96, 96, 96), 'frame'),
    106: (9, 9, (160, 0, 160), 'note'),
    112: (6, 10, (150, 150, 150), 'right'),
    113: (6, 10, (0, 0, 160), 'left'),
    114: (6, 10, (120, 120, 120), 'left'),
    115: (6, 10, (0, 110, 60), 'right'),
}


def slide_art_file(art_id, scale):
    width, height, colour, shape = SLIDE_ART[art_id]
    pixels = [[FACE] * (width * scale) for _ in range(height * scale)]
    for y in range(height * scale):
        for x in range(width * scale):
            u, v = x // scale, y // scale
            if shape == 'frame':
                edge = u in (1, width - 2) or v in (1, height - 2)
                inside = 1 <= u <= width - 2 and 1 <= v <= height - 2
                if edge:
                    pixels[y][x] = colour
                elif inside:
                    pixels[y][x] = (255, 255, 255)
            elif shape == 'note':
                # A stem on the right, a head at the bottom left.
                if (u in (5, 6) and v <= 6) or (v >= 5 and u <= 5 and (u - 3) ** 2 + (v - 6.5) ** 2 <= 5) \
                        or (v in (0, 1) and 5 <= u <= 8):
                    pixels[y][x] = colour
            else:
                # A triangle pointing left or right, its tip at the middle row.
                reach = (height - 1) / 2 - abs(v - (height - 1) / 2)
                column = u if shape == 'right' else width - 1 - u
                if column <= reach * width / ((height - 1) / 2 + 0.5):
                    pixels[y][x] = colour
    return bmp_file(pixels)


# The picture panel's empty-state bitmaps (a picture outline, greyed when
# the panel is disabled) and the text panel's HTML image, on magenta, which
# the panels draw as transparent.

MAGENTA = (255, 0, 255)
PANEL_BITMAPS = {
    104: (48, 36, 'empty', (0, 120, 200)),
    358: (48, 36, 'empty', (150, 150, 150)),
    184: (24, 24, 'html', (230, 110, 20)),
}


def panel_bitmap_file(art_id, scale):
    width, height, shape, colour = PANEL_BITMAPS[art_id]
    pixels = [[MAGENTA] * (width * scale) for _ in range(height * scale)]
    for y in range(height * scale):
        for x in range(width * scale):
            u, v = x / scale, y / scale
            if shape == 'empty':
                edge = u < 2 or u >= width - 2 or v < 2 or v >= height - 2
                hill = v >= height - 4 - (u * 0.6 if u < width / 2 else (width - u) * 0.6)
                sun = (u - 34) ** 2 + (v - 11) ** 2 <= 16
                if edge or (hill and v < height - 2) or sun:
                    pixels[y][x] = colour
            else:
                page = 2 <= u < width - 2 and 1 <= v < height - 1
                bracket = abs(abs(v - 12) - (u - 5)) < 1.2 and 5 <= u <= 10 \
                    or abs(abs(v - 12) - (width - 5 - u)) < 1.2 and width - 10 <= u <= width - 5
                if bracket:
                    pixels[y][x] = colour
                elif page:
                    pixels[y][x] = PAPER
    return bmp_file(pixels)


# The voice-message panel's images: buttons (face colour, sign), the status
# icon and the band.

VOICE_KEY = (255, 0, 255)
VOICE_SIGN = (255, 255, 255)
VOICE_SIGN_OFF = (215, 215, 215)
VOICE_BUTTONS = {
    172: ((200, 30, 30), 'dot', VOICE_SIGN),
    175: ((240, 140, 0), 'dot', VOICE_SIGN),
    178: ((150, 150, 150), 'dot', VOICE_SIGN_OFF),
    173: ((30, 70, 190), 'square', VOICE_SIGN),
    180: ((165, 165, 165), 'square', VOICE_SIGN_OFF),
    174: ((20, 140, 60), 'triangle', VOICE_SIGN),
    177: ((0, 170, 170), 'triangle', VOICE_SIGN),
    179: ((135, 135, 135), 'triangle', VOICE_SIGN_OFF),
}
VOICE_BUTTON_SIZE = (44, 21)
VOICE_STATUS_SIZE = (58, 56)
VOICE_MICROPHONE = (90, 60, 140)
VOICE_BAND_SIZE = (8, 65)
VOICE_BAND = (214, 226, 244)


def voice_button_shapes(face, sign, ink):
    shapes = [(rounded(0.5, 0.5, 43.5, 20.5, 4), face)]
    if sign == 'dot':
        shapes.append((circle(22, 10.5, 5), ink))
    elif sign == 'square':
        shapes.append((rect(17.5, 6, 26.5, 15), ink))
    else:
        shapes.append((polygon([(18, 5), (18, 16), (27, 10.5)]), ink))
    return shapes


def voice_status_shapes():
    return [
        (rounded(22, 6, 36, 34, 7), VOICE_MICROPHONE),
        (polyline(arc(29, 27, 11, 0, 180), 2.5), VOICE_MICROPHONE),
        (rect(27.75, 38, 30.25, 46), VOICE_MICROPHONE),
        (rect(20, 45, 38, 48), VOICE_MICROPHONE),
    ]


def voice_flat(shapes, size, scale, ground):
    """Whole pixels of one colour each, no smoothing, so that a state's
    colour is exact: a pixel takes the shape under its centre."""
    width, height = size
    pixels = []
    for py in range(height * scale):
        row = []
        for px in range(width * scale):
            x, y = (px + 0.5) / scale, (py + 0.5) / scale
            colour = ground
            for inside, fill in shapes:
                if inside(x, y):
                    colour = fill
            row.append(colour)
        pixels.append(row)
    return pixels


def voice_art_files():
    """(id, scale) -> BMP bytes of every voice-panel image."""
    files = {}
    for scale in (1, 2):
        for art_id, (face, sign, ink) in VOICE_BUTTONS.items():
            files[art_id, scale] = bmp_file(
                voice_flat(voice_button_shapes(face, sign, ink), VOICE_BUTTON_SIZE, scale, VOICE_KEY))
        files[181, scale] = bmp_file(voice_flat(voice_status_shapes(), VOICE_STATUS_SIZE, scale, PAPER))
        files[182, scale] = bmp_file(voice_flat([], VOICE_BAND_SIZE, scale, VOICE_BAND))
    return files


# The check mark of a checked owner-drawn colour item: a tick on the key
# colour the menu draws as transparent, dark for a plain row (322) and
# white for a highlighted one (323).

CHECK_KEY = (192, 192, 192)
CHECK_INK = {322: (0, 0, 0), 323: (255, 255, 255)}
CHECK_TICK = (
    '......#',
    '.....##',
    '#...##.',
    '##.##..',
    '####...',
    '.##....',
    '.......',
)


def check_file(art_id, scale):
    ink = CHECK_INK[art_id]
    pixels = [[ink if CHECK_TICK[y // scale][x // scale] == '#' else CHECK_KEY
               for x in range(len(CHECK_TICK[0]) * scale)] for y in range(len(CHECK_TICK) * scale)]
    return bmp_file(pixels)


# The title strip's drop mark: a triangle pointing down on the key colour
# the strip draws as transparent.

DROP_INK = (40, 40, 40)
DROP_MARK = (
    '#########',
    '.#######.',
    '..#####..',
    '...###...',
    '....#....',
)


def drop_file(scale):
    pixels = [[DROP_INK if DROP_MARK[y // scale][x // scale] == '#' else CHECK_KEY
               for x in range(len(DROP_MARK[0]) * scale)] for y in range(len(DROP_MARK) * scale)]
    return bmp_file(pixels)


# The voice recorder's microphone.

RECORDER_MICROPHONE = (70, 90, 150)
RECORDER_MICROPHONE_SIZE = (24, 32)


def recorder_microphone_shapes():
    return [
        (rounded(7, 2, 17, 19, 5), RECORDER_MICROPHONE),
        (polyline(arc(12, 14, 8, 0, 180), 1.6), RECORDER_MICROPHONE),
        (rect(11, 22, 13, 28), RECORDER_MICROPHONE),
        (rect(6, 28, 18, 30), RECORDER_MICROPHONE),
    ]


# The details page's address-list button.

DETAILS_STATUS_FACE = (40, 100, 180)
DETAILS_STATUS_SIZE = (14, 12)


def details_status_shapes():
    shapes = [(rounded(0, 0, 14, 12, 2), DETAILS_STATUS_FACE)]
    for top in (2, 5, 8):
        shapes.append((rect(3, top, 5, top + 2), PAPER))
        shapes.append((rect(6, top, 11, top + 2), PAPER))
    return shapes


# The media picker's views.

FOLDER = (235, 180, 40)
CAMERA = (40, 90, 170)
CAMCORDER = (20, 130, 100)
LENS = (30, 30, 30)
RECORD_DOT = (220, 30, 30)


def folder():
    return [(rounded(3, 6, 15, 12, 1.5), OUTLINE), (rounded(3, 9, 29, 27, 1.5), OUTLINE),
            (rect(4.5, 10.5, 27.5, 25.5), FOLDER)]


def camera():
    return [(rounded(2, 9, 30, 27, 2.5), CAMERA), (rect(10, 6, 18, 10), CAMERA),
            (circle(16, 18, 6.5), PAPER), (circle(16, 18, 4.5), LENS), (rect(23.5, 11, 27.5, 13.5), PAPER)]


def camcorder():
    return [(rounded(2, 10, 22, 26, 2.5), CAMCORDER),
            (polygon([(21, 15), (30, 10), (30, 26), (21, 21)]), CAMCORDER),
            (circle(8, 15.5, 3), RECORD_DOT), (rect(5, 20.5, 19, 23), PAPER)]


PICKER_ROW_ICONS = {
    156: folder,
    389: camera,
    390: camcorder,
    411: greyed(camera),
    413: greyed(camcorder),
}

PICKER_CELL_ICONS = {
    395: camera,
    396: camcorder,
    412: greyed(camera),
    414: greyed(camcorder),
}


def single_icon_file(shapes, size):
    rows = render(shapes, size)
    return icon_container((size,), [icon_image(size, lambda x, y: rows[y][x])])


# The media picker's grid: the sub-folder cell's folder and the backgrounds.

PICKER_FOLDER = (232, 172, 40)
PICKER_FOLDER_EDGE = (150, 100, 10)
PICKER_FOLDER_SIZE = (32, 24)


def picker_folder_shapes():
    return [
        (rounded(1, 1, 14, 7, 1.5), PICKER_FOLDER_EDGE),
        (rounded(1, 4, 31, 23, 1.5), PICKER_FOLDER_EDGE),
        (rect(2.5, 5.5, 29.5, 21.5), PICKER_FOLDER),
    ]


PICKER_GROUNDS = {
    397: ((240, 320), (196, 212, 236)),
    398: ((320, 240), (200, 228, 200)),
}


def picker_ground_file(art_id, scale):
    (width, height), (r, g, b) = PICKER_GROUNDS[art_id]
    pixels = []
    for py in range(height * scale):
        row = []
        for px in range(width * scale):
            u, v = px // scale, py // scale
            shade = (u * 24) // width - (v * 24) // height
            lattice = 18 if (u + v) % 7 == 0 or (u - v) % 7 == 0 else 0
            row.append(tuple(max(0, min(255, c + shade + lattice)) for c in (r, g - shade // 2, b)))
        pixels.append(row)
    return bmp_file(pixels)


# The settings sheet: a server row's mark when its profile is current (a
# green disc with a tick) and when it is not (a grey ring), a black-list
# row's barred sender, the about page's icon and picture.

CURRENT_GREEN = (40, 160, 60)
TICK = (255, 255, 255)
RING_GREY = (150, 150, 150)
BARRED = (200, 40, 40)
PERSON = (70, 90, 130)


def current_profile():
    return [(circle(16, 16, 13), CURRENT_GREEN),
            (polyline([(9, 16), (14, 21), (23, 11)], 3), TICK)]


def other_profile():
    return [(circle(16, 16, 13), RING_GREY), (circle(16, 16, 10), PAPER)]


def barred_sender():
    return [(circle(16, 11, 6), PERSON), (rounded(6, 18, 26, 30, 5), PERSON),
            (circle(24, 24, 7), BARRED), (rect(19, 22.5, 29, 25.5), PAPER)]


def about_icon():
    return [(rounded(3, 6, 29, 26, 3), SCREEN), (rect(6, 9, 26, 23), PAPER),
            (polygon([(6, 9), (16, 17), (26, 9)]), SCREEN)]


SETTINGS_ROW_ICONS = {164: current_profile, 165: other_profile, 331: barred_sender}
SETTINGS_ABOUT_SIZE = (64, 40)


def about_picture_shapes():
    return [(rect(0, 0, 64, 40), SKY), (polygon([(0, 40), (20, 18), (40, 40)]), HILL),
            (polygon([(24, 40), (44, 22), (64, 40)]), HILL), (circle(50, 10, 6), SUN)]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'resources', 'art')
    os.makedirs(folder, exist_ok=True)
    for icon_id, shapes in ICONS.items():
        with open(os.path.join(folder, 'media_%d.ico' % icon_id), 'wb') as out:
            out.write(icon_file(shapes()))
    for icon_id, shapes in PANEL_ICONS.items():
        with open(os.path.join(folder, 'panel_%d.ico' % icon_id), 'wb') as out:
            out.write(icon_file(shapes()))
    for icon_id, shapes in CALL_ICONS.items():
        with open(os.path.join(folder, 'call_%d.ico' % icon_id), 'wb') as out:
            out.write(icon_file(shapes()))
    for icon_id, shapes in FAVORITE_ICONS.items():
        with open(os.path.join(folder, 'favorite_%d.ico' % icon_id), 'wb') as out:
            out.write(icon_file(shapes()))
    for icon_id, shapes in PICKER_ROW_ICONS.items():
        for suffix, size in (('', 16), ('_2x', 32)):
            with open(os.path.join(folder, 'picker_%d%s.ico' % (icon_id, suffix)), 'wb') as out:
                out.write(single_icon_file(shapes(), size))
    for icon_id, shapes in PICKER_CELL_ICONS.items():
        with open(os.path.join(folder, 'picker_%d.ico' % icon_id), 'wb') as out:
            out.write(icon_file(shapes()))
    for icon_id, shapes in FOLDER_ICONS.items():
        with open(os.path.join(folder, 'folder_%d.ico' % icon_id), 'wb') as out:
            out.write(icon_file(shapes(), FOLDER_ICON_SIZES))
    for art_id in PANEL_BITMAPS:
        for suffix, scale in (('', 1), ('_2x', 2)):
            with open(os.path.join(folder, 'panel_%d%s.bmp' % (art_id, suffix)), 'wb') as out:
                out.write(panel_bitmap_file(art_id, scale))
    for name, size in (('player_strip.bmp', 16), ('player_strip_2x.bmp', 32)):
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(strip_file(size))
    for layout_id in LAYOUTS:
        for suffix, scale in (('', 1), ('_2x', 2)):
            with open(os.path.join(folder, 'layout_%d%s.bmp' % (layout_id, suffix)), 'wb') as out:
                out.write(layout_file(layout_id, scale))
    for name, size in (('attach_335.bmp', 16), ('attach_335_2x.bmp', 32)):
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(attachments_file(size))
    for art_id in SLIDE_ART:
        for suffix, scale in (('', 1), ('_2x', 2)):
            with open(os.path.join(folder, 'slide_%d%s.bmp' % (art_id, suffix)), 'wb') as out:
                out.write(slide_art_file(art_id, scale))
    for art_id in CHECK_INK:
        for suffix, scale in (('', 1), ('_2x', 2)):
            with open(os.path.join(folder, 'check_%d%s.bmp' % (art_id, suffix)), 'wb') as out:
                out.write(check_file(art_id, scale))
    for suffix, scale in (('', 1), ('_2x', 2)):
        with open(os.path.join(folder, 'recorder_171%s.bmp' % suffix), 'wb') as out:
            out.write(bmp_file(voice_flat(recorder_microphone_shapes(), RECORDER_MICROPHONE_SIZE, scale, PAPER)))
    for suffix, scale in (('', 1), ('_2x', 2)):
        with open(os.path.join(folder, 'details_120%s.bmp' % suffix), 'wb') as out:
            out.write(bmp_file(voice_flat(details_status_shapes(), DETAILS_STATUS_SIZE, scale, PAPER)))
    for suffix, scale in (('', 1), ('_2x', 2)):
        with open(os.path.join(folder, 'drop_103%s.bmp' % suffix), 'wb') as out:
            out.write(drop_file(scale))
    for (art_id, scale), data in voice_art_files().items():
        with open(os.path.join(folder, 'voice_%d%s.bmp' % (art_id, '_2x' if scale == 2 else '')), 'wb') as out:
            out.write(data)
    for icon_id, shapes in SETTINGS_ROW_ICONS.items():
        for suffix, size in (('', 16), ('_2x', 32)):
            with open(os.path.join(folder, 'settings_%d%s.ico' % (icon_id, suffix)), 'wb') as out:
                out.write(single_icon_file(shapes(), size))
    with open(os.path.join(folder, 'settings_159.ico'), 'wb') as out:
        out.write(icon_file(about_icon()))
    for suffix, scale in (('', 1), ('_2x', 2)):
        with open(os.path.join(folder, 'settings_118%s.bmp' % suffix), 'wb') as out:
            out.write(bmp_file(voice_flat(about_picture_shapes(), SETTINGS_ABOUT_SIZE, scale, PAPER)))
    for suffix, scale in (('', 1), ('_2x', 2)):
        with open(os.path.join(folder, 'picker_111%s.bmp' % suffix), 'wb') as out:
            out.write(bmp_file(voice_flat(picker_folder_shapes(), PICKER_FOLDER_SIZE, scale, MAGENTA)))
        for art_id in PICKER_GROUNDS:
            with open(os.path.join(folder, 'picker_%d%s.bmp' % (art_id, suffix)), 'wb') as out:
                out.write(picker_ground_file(art_id, scale))


if __name__ == '__main__':
    main()
