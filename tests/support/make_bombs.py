#!/usr/bin/python3
"""Writes decode bombs into a folder: small files that declare pictures far
larger than the decode budget, as a phone may receive them from anyone.

    bomb.wbmp  72 bytes declaring 16384 x 16384
    bomb.png   a whole 10000 x 10000 grey picture, about 100 KB
    bomb.jpg   a 16 x 16 JPEG whose frame header declares 16000 x 16000
    bomb.gif   a 1 x 1 frame on a logical screen of 16384 x 16384
    bomb.bmp   an RLE8 picture of 16384 x 16384 that ends at once

The functions serve other fixture writers for pictures near the budget."""
import io
import struct
import sys
import zlib

from PIL import Image


def multibyte(v):
    groups = []
    while True:
        groups.insert(0, v & 0x7F)
        v >>= 7
        if not v:
            break
    return bytes(g | (0x80 if i < len(groups) - 1 else 0) for i, g in enumerate(groups))


def wbmp_declaring(width, height, data_bytes=0):
    return b"\x00\x00" + multibyte(width) + multibyte(height) + b"\x00" * data_bytes


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def grey_png(width, height):
    """Every row black, compressed a row at a time."""
    packer = zlib.compressobj(9)
    row = b"\x00" * (width + 1)
    idat = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            png_chunk(b"IDAT", idat) + png_chunk(b"IEND", b""))


def jpeg_declaring(width, height):
    """A small baseline JPEG with its SOF0 size replaced: the entropy data
    runs out after the first blocks."""
    out = io.BytesIO()
    Image.new("RGB", (16, 16), (200, 40, 40)).save(out, "JPEG", quality=50)
    data = bytearray(out.getvalue())
    sof = data.index(b"\xff\xc0")
    struct.pack_into(">HH", data, sof + 5, height, width)
    return bytes(data)


def gif_with(screen=None, frame=None):
    """A 1 x 1 GIF with its logical screen or its frame size replaced."""
    out = io.BytesIO()
    Image.new("P", (1, 1)).save(out, "GIF")
    data = bytearray(out.getvalue())
    if screen:
        struct.pack_into("<HH", data, 6, *screen)
    if frame:
        struct.pack_into("<HH", data, image_descriptor(data) + 5, *frame)
    return bytes(data)


def image_descriptor(gif):
    """Where the first image descriptor starts: after the screen, its
    table and any extension blocks."""
    at = 13 + (3 << ((gif[10] & 7) + 1) if gif[10] & 0x80 else 0)
    while gif[at] == 0x21:
        at += 2
        while gif[at]:
            at += gif[at] + 1
        at += 1
    return at


def rle8_bmp(width, height):
    """Its pixel data is one end-of-bitmap code."""
    pixels = b"\x00\x01"
    table = b"\x00\x00\x00\x00\xff\xff\xff\x00"
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(pixels), 2835, 2835, 2, 0)
    offset = 14 + len(info) + len(table)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + table + pixels


BOMBS = {
    "bomb.wbmp": lambda: wbmp_declaring(16384, 16384, 64),
    "bomb.png": lambda: grey_png(10000, 10000),
    "bomb.jpg": lambda: jpeg_declaring(16000, 16000),
    "bomb.gif": lambda: gif_with(screen=(16384, 16384)),
    "bomb.bmp": lambda: rle8_bmp(16384, 16384),
}


def write_bombs(folder):
    for name, make in BOMBS.items():
        with open(folder + "/" + name, "wb") as f:
            f.write(make())


if __name__ == "__main__":
    write_bombs(sys.argv[1])
