#!/usr/bin/env python3
"""Writes the picture and palette resources of the image library into resources/:

  sound.bmp    resource 150: the 32 x 32 picture that stands for a sound without its own
               picture (a loudspeaker with three sound waves), a 24-bit BMP file.
  soundmark.bmp resource 179: the 16 x 16 mark drawn at the top-left corner of a picture that
               holds a sound (a small loudspeaker with one wave), a 24-bit BMP file.
  palette.pal  resource 148: a RIFF palette file of 256 entries, LOGPALETTE version 0x300:
               a 6 x 6 x 6 colour cube followed by a ramp of 40 greys.

Run from anywhere: python3 tools/make_media_resources.py
"""
import math
import pathlib
import struct

OUT = pathlib.Path(__file__).resolve().parent.parent / "resources"

BACKGROUND = (0xF0, 0xF0, 0xE8)
INK = (0x30, 0x38, 0x60)
WAVE = (0x20, 0x80, 0xC0)


def sound_pixel(x, y):
    # Loudspeaker: a box from (5, 12) to (10, 20) and a cone widening to (16, 6)..(16, 26).
    cy = 15.5
    if 5 <= x <= 10 and 12 <= y <= 19:
        return INK
    if 10 < x <= 16 and abs(y - cy) <= 4 + (x - 10) * 1.7:
        return INK
    # Waves: arcs around the cone's mouth.
    distance = math.hypot(x - 14, y - cy)
    angle = abs(math.degrees(math.atan2(y - cy, x - 14)))
    for radius in (6, 10, 14):
        if x > 17 and angle < 50 and abs(distance - radius) < 1.0:
            return WAVE
    return BACKGROUND


def mark_pixel(x, y):
    # A small loudspeaker: box (2, 6)..(4, 9), cone to (8, 3)..(8, 12), one wave at radius 5.
    cy = 7.5
    if x == 0 or y == 0 or x == 15 or y == 15:
        return INK
    if 2 <= x <= 4 and 6 <= y <= 9:
        return INK
    if 4 < x <= 8 and abs(y - cy) <= 1.5 + (x - 4) * 1.1:
        return INK
    distance = math.hypot(x - 7, y - cy)
    if x > 9 and abs(distance - 5) < 0.8:
        return WAVE
    return BACKGROUND


def bmp(width, height, pixel):
    row = (width * 3 + 3) // 4 * 4
    rows = []
    for y in reversed(range(height)):  # bottom-up
        data = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            data += bytes((b, g, r))
        data += bytes(row - len(data))
        rows.append(bytes(data))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


def palette():
    entries = []
    for r in range(6):
        for g in range(6):
            for b in range(6):
                entries.append((r * 51, g * 51, b * 51))
    for i in range(40):
        level = round(i * 255 / 39)
        entries.append((level, level, level))
    assert len(entries) == 256
    logpalette = struct.pack("<HH", 0x300, len(entries)) + b"".join(
        struct.pack("<BBBB", r, g, b, 0) for r, g, b in entries)
    data = b"PAL " + b"data" + struct.pack("<I", len(logpalette)) + logpalette
    return b"RIFF" + struct.pack("<I", len(data)) + data


if __name__ == "__main__":
    (OUT / "sound.bmp").write_bytes(bmp(32, 32, sound_pixel))
    (OUT / "soundmark.bmp").write_bytes(bmp(16, 16, mark_pixel))
    (OUT / "palette.pal").write_bytes(palette())
