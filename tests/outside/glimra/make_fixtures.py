#!/usr/bin/python3
"""Writes the picture files the codec library's tests read into one folder.

Pixel values follow small formulas that the tests repeat; BMP, WBMP and the
unusual PNG depths are written byte by byte so that every variant exists."""
import os
import struct
import subprocess
import sys
import zlib

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import make_bombs  # noqa: E402
from make_bombs import png_chunk  # noqa: E402

OUT = sys.argv[1]


def path(name):
    return OUT + "/" + name


def rgb_at(x, y):
    return ((x * 7 + y * 3) & 255, (x * 5) & 255, (y * 11) & 255)


# --- PNG -------------------------------------------------------------------

def write_png(name, width, height, depth, color_type, rows, palette=None):
    raw = b"".join(b"\x00" + row for row in rows)
    data = b"\x89PNG\r\n\x1a\n"
    data += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 0))
    if palette is not None:
        data += png_chunk(b"PLTE", bytes(c for rgb in palette for c in rgb))
    data += png_chunk(b"IDAT", zlib.compress(raw))
    data += png_chunk(b"IEND", b"")
    open(path(name), "wb").write(data)


def pack(values, depth):
    out = bytearray()
    per = 8 // depth
    for i in range(0, len(values), per):
        byte = 0
        for j in range(per):
            v = values[i + j] if i + j < len(values) else 0
            byte |= v << (8 - depth * (j + 1))
        out.append(byte)
    return bytes(out)


def palette_of(n):
    return [((i * 40) & 255, (255 - i * 17) & 255, (i * 3) & 255) for i in range(n)]


W, H = 19, 7
for depth in (1, 2, 4):
    rows = [pack([(x + 2 * y) % (1 << depth) for x in range(W)], depth) for y in range(H)]
    write_png("grey%d.png" % depth, W, H, depth, 0, rows)
write_png("grey16.png", W, H, 16, 0,
          [b"".join(struct.pack(">H", ((x + 2 * y) % 256) * 257) for x in range(W)) for y in range(H)])
write_png("greyalpha.png", W, H, 8, 4, [bytes(v for x in range(W) for v in ((x * 13) & 255, (y * 40) & 255))
                                        for y in range(H)])
write_png("rgb.png", W, H, 8, 2, [bytes(c for x in range(W) for c in rgb_at(x, y)) for y in range(H)])
write_png("rgba.png", W, H, 8, 6, [bytes(c for x in range(W) for c in rgb_at(x, y) + (x * 9 & 255,))
                                   for y in range(H)])
for depth in (1, 2, 4, 8):
    n = min(1 << depth, 200)
    rows = [pack([(x + y) % n for x in range(W)], depth) if depth < 8 else bytes((x + y) % n for x in range(W))
            for y in range(H)]
    write_png("pal%d.png" % depth, W, H, depth, 3, rows, palette_of(n))
write_png("wide.png", 16385, 1, 8, 0, [bytes(16385)])
# Many colours, so that ImageMagick keeps it RGB when it interlaces it.
im = Image.new("RGB", (61, 37))
im.putdata([rgb_at(x, y) for y in range(37) for x in range(61)])
im.save(path("plain.png"))
subprocess.run(["/usr/bin/convert", path("plain.png"), "-interlace", "PNG", "-define", "png:color-type=2",
                "PNG24:" + path("interlaced.png")], check=True)

# --- JPEG ------------------------------------------------------------------

im = Image.new("RGB", (1600, 1200))
im.putdata([(x * 255 // 1599, y * 255 // 1199, 128) for y in range(1200) for x in range(1600)])
im.save(path("photo.jpg"), quality=95)
im = Image.new("L", (64, 48))
im.putdata([(x * 4) & 255 for y in range(48) for x in range(64)])
im.save(path("grey.jpg"), quality=95)
Image.new("CMYK", (32, 16), (0, 255, 255, 0)).save(path("cmyk.jpg"), quality=95)  # red ink
Image.new("RGB", (16385, 1)).save(path("wide.jpg"))
Image.new("RGB", (16384, 1)).save(path("widest.jpg"))

# --- GIF -------------------------------------------------------------------

def gif_frame(k):
    im = Image.new("P", (40, 30))
    im.putpalette([c for i in range(256) for c in ((i * 3 + k * 50) & 255, (i * 7) & 255, (255 - i) & 255)])
    im.putdata([((x + y + k) % 16) + k * 16 for y in range(30) for x in range(40)])
    return im


frames = [gif_frame(k) for k in range(3)]
frames[0].save(path("anim.gif"), save_all=True, append_images=frames[1:], duration=[0, 250, 100], loop=3,
               disposal=[1, 2, 3], transparency=5, optimize=False)
gif_frame(0).save(path("still.gif"))
gif_frame(1).save(path("interlaced.gif"), interlace=1)
Image.new("P", (16385, 1)).save(path("wide.gif"))

# --- BMP -------------------------------------------------------------------

def row_stride(width, bpp):
    return (width * bpp + 31) // 32 * 4


def write_bmp(name, width, height, bpp, rows, table=(), compression=0, masks=None, header_size=40,
              pixel_data=None):
    """rows: bottom row first, unpadded; pixel_data replaces them (RLE)."""
    if pixel_data is None:
        stride = row_stride(width, bpp)
        pixel_data = b"".join(r + b"\x00" * (stride - len(r)) for r in rows)
    extra = b""
    if masks is not None and header_size == 40:
        extra = struct.pack("<III", *masks)
    info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bpp, compression, len(pixel_data), 2835,
                       2835, len(table), 0)
    if header_size > 40:
        info += struct.pack("<III", *(masks or (0, 0, 0))) + b"\x00" * (header_size - 52)
    table_bytes = b"".join(bytes((b, g, r, 0)) for r, g, b in table)
    offset = 14 + len(info) + len(extra) + len(table_bytes)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixel_data), 0, 0, offset)
    open(path(name), "wb").write(head + info + extra + table_bytes + pixel_data)


BW, BH = 13, 5
for depth in (1, 2, 4, 8):
    n = 1 << depth if depth < 8 else 100
    rows = [pack([(x + y) % n for x in range(BW)], depth) if depth < 8 else bytes((x + y) % n for x in range(BW))
            for y in range(BH)]
    write_bmp("pal%d.bmp" % depth, BW, BH, depth, rows, palette_of(n))
write_bmp("rgb24.bmp", BW, BH, 24, [bytes(c for x in range(BW) for c in rgb_at(x, y)[::-1]) for y in range(BH)])
write_bmp("topdown.bmp", BW, -BH, 24, [bytes(c for x in range(BW) for c in rgb_at(x, BH - 1 - y)[::-1])
                                       for y in range(BH)])


def word555(r, g, b):
    return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3


def word565(r, g, b):
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3


write_bmp("rgb555.bmp", BW, BH, 16, [b"".join(struct.pack("<H", word555(*rgb_at(x, y))) for x in range(BW))
                                     for y in range(BH)])
write_bmp("rgb565.bmp", BW, BH, 16, [b"".join(struct.pack("<H", word565(*rgb_at(x, y))) for x in range(BW))
                                     for y in range(BH)], compression=3, masks=(0xF800, 0x07E0, 0x001F))
write_bmp("bgrx.bmp", BW, BH, 32, [bytes(c for x in range(BW) for c in rgb_at(x, y)[::-1] + (0,))
                                   for y in range(BH)])
# Alpha in the low byte: red, green, blue in bytes 3, 2, 1.
write_bmp("rgba32.bmp", BW, BH, 32, [bytes(c for x in range(BW) for c in (255,) + rgb_at(x, y)[::-1])
                                     for y in range(BH)], compression=3,
          masks=(0xFF000000, 0x00FF0000, 0x0000FF00), header_size=108)
# RLE8: runs, a literal, a delta over a row and the end of the bitmap.
rle8 = bytes([3, 1, 0, 3, 2, 3, 4, 0, 2, 5, 0, 0,   # row 0: 1 1 1 2 3 4 9 9 9 ...
              0, 2, 0, 1,                            # delta: down one row (row 1 blank)
              4, 5, 0, 0,                            # row 2: 5 5 5 5
              0, 1])                                 # end: rows 3 and 4 blank
write_bmp("rle8.bmp", 9, 5, 8, None, palette_of(10), compression=1, pixel_data=rle8)
rle4 = bytes([5, 0x12, 0, 3, 0x34, 0x50, 0, 0,       # row 0: 1 2 1 2 1 3 4 5
              0, 1])
write_bmp("rle4.bmp", 8, 2, 4, None, palette_of(16), compression=2, pixel_data=rle4)
write_bmp("wide.bmp", 16385, 1, 24, [b"\x00" * (16385 * 3)])

# --- WBMP ------------------------------------------------------------------

def write_wbmp(name, width, height):
    bits = [[(x * 3 + y) % 5 == 0 for x in range(width)] for y in range(height)]
    data = make_bombs.wbmp_declaring(width, height)
    data += b"".join(pack([1 if b else 0 for b in row], 1) for row in bits)
    open(path(name), "wb").write(data)


write_wbmp("dots.wbmp", 130, 3)
write_wbmp("wide.wbmp", 16385, 1)

# --- Around the decode budget ------------------------------------------------

make_bombs.write_bombs(OUT)
open(path("budget.wbmp"), "wb").write(make_bombs.wbmp_declaring(4096, 4096))
open(path("over.wbmp"), "wb").write(make_bombs.wbmp_declaring(4097, 4096))
open(path("budget.jpg"), "wb").write(make_bombs.jpeg_declaring(4096, 4096))
open(path("over.jpg"), "wb").write(make_bombs.jpeg_declaring(4097, 4096))
open(path("bigframe.gif"), "wb").write(make_bombs.gif_with(frame=(16384, 16384)))
