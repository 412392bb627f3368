#!/usr/bin/env python3
"""Draws the shell's pictures as XPM text images into resources/shell/: the tool-bar strip
(29 images of 16 x 15), the style-bar strip (9 images), the 14 tool cursors (32 x 32, hot spot
in the header), the program's icon and the ring of the preview's binding strip, the on-screen keyboard's backspace arrow; and the page buttons' glyphs as a monochrome BMP file.
Run from anywhere; it rewrites the files."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "shell")

COLOURS = {
    " ": "None", ".": "#C0C0C0", "#": "#000000", "w": "#FFFFFF", "g": "#808080",
    "b": "#000080", "r": "#C00000", "y": "#E0C000",
}


class Canvas:
    def __init__(self, width, height, fill):
        self.w, self.h = width, height
        self.px = [[fill] * width for _ in range(height)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.dot(x0, y0, c)
            if (x0, y0) == (x1, y1):
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def rect(self, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    self.dot(x, y, c)
                elif fill:
                    self.dot(x, y, fill)

    def ellipse(self, x0, y0, x1, y1, c):
        cx, cy, rx, ry = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
                if 0.7 <= d <= 1.15:
                    self.dot(x, y, c)

    def glyph(self, x0, y0, rows, c=None):
        """Draws the marked places of rows in colour c, or in their own colours when c is None."""
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch != " ":
                    self.dot(x0 + dx, y0 + dy, c or ch)

    def blit(self, other, x0, y0):
        for y in range(other.h):
            for x in range(other.w):
                self.dot(x0 + x, y0 + y, other.px[y][x])


FONT = {  # 5 x 7
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "B": ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    "I": [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "U": ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    "?": [" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "],
    "+": ["     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "],
    "-": ["     ", "     ", "     ", "#####", "     ", "     ", "     "],
}


def page(c):
    c.rect(3, 1, 11, 13, "#", "w")
    c.line(9, 1, 11, 3, "#")


def tool_image(index):
    c = Canvas(16, 15, ".")
    if index == 0:  # New
        page(c)
    elif index == 1:  # Open
        c.rect(1, 5, 13, 12, "#", "y")
        c.line(2, 4, 6, 4, "#")
    elif index == 2:  # Save
        c.rect(2, 1, 13, 13, "#", "b")
        c.rect(4, 2, 11, 6, "#", "w")
        c.rect(5, 9, 10, 13, "#", "g")
    elif index == 3:  # Cut
        c.line(4, 1, 10, 9, "#")
        c.line(11, 1, 5, 9, "#")
        c.ellipse(2, 9, 6, 13, "#")
        c.ellipse(9, 9, 13, 13, "#")
    elif index == 4:  # Copy
        c.rect(1, 1, 8, 9, "#", "w")
        c.rect(6, 5, 13, 13, "#", "w")
    elif index == 5:  # Paste
        c.rect(2, 2, 11, 13, "#", "y")
        c.rect(5, 1, 8, 3, "#", "g")
        c.rect(7, 6, 13, 13, "#", "w")
    elif index == 7:  # Undo
        c.line(3, 6, 10, 6, "b")
        c.line(3, 6, 6, 3, "b")
        c.line(3, 6, 6, 9, "b")
        c.line(10, 6, 12, 9, "b")
        c.line(12, 9, 10, 12, "b")
    elif index == 8:  # Select
        c.glyph(4, 1, ["#", "##", "#w#", "#ww#", "#www#", "#wwww#", "#ww###", "#w#", "##",
                       "#"])
    elif index == 9:  # Eraser
        c.rect(3, 5, 12, 10, "#", "w")
        c.rect(3, 5, 6, 10, "#", "r")
    elif index == 10:  # Pen
        c.line(2, 13, 12, 3, "#")
        c.line(3, 13, 13, 3, "b")
    elif index == 11:  # Brush
        for d in range(3):
            c.line(2 + d, 13, 11 + d, 2, "r")
    elif index == 12:  # Rectangle
        c.rect(2, 3, 13, 11, "#")
    elif index == 13:  # Line
        c.line(2, 12, 13, 2, "#")
    elif index == 14:  # Ellipse
        c.ellipse(1, 2, 14, 12, "#")
    elif index == 26:  # About
        c.glyph(5, 4, FONT["?"], "b")
    elif index in (27, 28):  # Zoom in, zoom out
        c.ellipse(1, 1, 10, 10, "#")
        c.line(9, 9, 14, 14, "#")
        c.line(3, 5, 8, 5, "#")
        if index == 27:
            c.line(5, 3, 5, 8, "#")
    else:  # images the program does not show
        c.rect(6, 6, 9, 8, "g")
    return c


def style_image(index):
    c = Canvas(16, 15, ".")
    if index in (0, 1):  # Enlarge font, reduce font
        c.glyph(1, 4, FONT["A"], "#")
        c.glyph(9, 4, FONT["+" if index == 0 else "-"], "#")
    elif index in (2, 3, 4):  # Bold, italic, underline
        c.glyph(5, 3, FONT["BIU"[index - 2]], "#")
        if index == 2:
            c.glyph(6, 3, FONT["B"], "#")
        if index == 4:
            c.line(4, 12, 10, 12, "#")
    elif index in (5, 6, 7):  # Left, centre, right
        for row, width in enumerate((12, 8, 12, 6, 12)):
            y = 3 + row * 2
            x0 = {5: 2, 6: 2 + (12 - width) // 2, 7: 14 - width}[index]
            c.line(x0, y, x0 + width - 1, y, "#")
    else:  # Format painter
        c.rect(3, 1, 12, 5, "#", "y")
        c.line(8, 5, 8, 13, "#")
    return c


def strip(images):
    whole = Canvas(16 * len(images), 15, ".")
    for i, image in enumerate(images):
        whole.blit(image, 16 * i, 0)
    return whole


# (resource id, hot spot, drawing)
def cursor(kind):
    c = Canvas(32, 32, " ")
    if kind == "pen":
        for d in range(2):
            c.line(1 + d, 30, 20 + d, 11, "#")
        c.line(0, 31, 2, 29, "#")
        return c, (0, 31)
    if kind == "brush":
        for d in range(4):
            c.line(1 + d, 30, 18 + d, 13, "#")
        return c, (1, 30)
    c.line(15, 2, 15, 28, "#")
    c.line(2, 15, 28, 15, "#")
    c.line(16, 2, 16, 28, "w")
    c.line(2, 16, 28, 16, "w")
    if kind == "box":
        c.rect(19, 19, 27, 27, "#")
    elif kind == "ring":
        c.ellipse(19, 19, 28, 28, "#")
    elif kind == "line":
        c.line(19, 28, 28, 19, "#")
    elif kind == "text":
        c.glyph(21, 20, FONT["T"], "#")
    elif kind == "move":
        c.line(19, 23, 28, 23, "#")
        c.line(23, 19, 23, 28, "#")
    elif kind == "plus":
        c.glyph(21, 20, FONT["+"], "#")
    elif kind == "minus":
        c.glyph(21, 20, FONT["-"], "#")
    elif kind == "ask":
        c.glyph(21, 20, FONT["?"], "#")
    elif kind == "erase":
        c.rect(19, 21, 28, 26, "#", "w")
    elif kind == "stop":
        c.line(19, 19, 28, 28, "#")
        c.line(28, 19, 19, 28, "#")
    return c, (15, 15)


CURSORS = {
    142: "pen", 143: "box", 144: "ring", 145: "line", 146: "brush", 147: "text",
    148: "move", 154: "erase", 159: "plus", 160: "minus", 164: "ask", 165: "cross",
    175: "stop", 30982: "pen-held",
}


def write_xpm(path, name, canvas, hot=None):
    used = sorted({ch for row in canvas.px for ch in row})
    header = f"{canvas.w} {canvas.h} {len(used)} 1"
    if hot:
        header += f" {hot[0]} {hot[1]}"
    lines = ["/* XPM */", f"static const char *{name}[] = {{", f'"{header}",']
    lines += [f'"{ch} c {COLOURS[ch]}",' for ch in used]
    lines += ['"' + "".join(row) + '",' for row in canvas.px]
    lines.append("};")
    with open(path, "w", encoding="ascii") as out:
        out.write("\n".join(lines) + "\n")


def write_mono_bmp(path, canvas):
    """A 1-bit BMP file, bottom-up: "#" black, everything else white."""
    stride = (canvas.w + 31) // 32 * 4
    rows = []
    for row in reversed(canvas.px):
        bits = bytearray(stride)
        for x, ch in enumerate(row):
            if ch != "#":
                bits[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(bits))
    pixels = b"".join(rows)
    colours = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    info = struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h, 1, 1, 0, len(pixels), 2835, 2835, 2, 2)
    offset = 14 + len(info) + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(path, "wb") as out:
        out.write(header + info + colours + pixels)


# The page buttons' glyphs, 7 x 8 each: Next page (two arrows pointing down) on the left,
# Previous page (pointing up) on the right.
PAGE_ARROWS = ["#######", " ##### ", "  ###  ", "   #   ", "#######", " ##### ", "  ###  ", "   #   "]


def page_button_glyphs():
    c = Canvas(14, 8, ".")
    c.glyph(0, 0, PAGE_ARROWS, "#")
    c.glyph(7, 0, list(reversed(PAGE_ARROWS)), "#")
    return c


# The tool bar's Break and Join pictures (159, 160), 16 x 12: two pieces of a line of ink
# pulled apart at a cut, and pushed together onto it.
BREAK_PICTURE = [
    "       ##       ",
    "       ##       ",
    "##             #",
    "# #           ##",
    "#  #  ##     # #",
    "#   # ##    #  #",
    "#     ##  #    #",
    "#     ##   #   #",
    "      ##    #   ",
    "      ##     #  ",
    "       ##       ",
    "       ##       ",
]
JOIN_PICTURE = [
    "       ##       ",
    "   #   ##   #   ",
    "   ##  ##  ##   ",
    "   ###    ###   ",
    "#  ####  ####  #",
    "#######  #######",
    "#  ####  ####  #",
    "   ###    ###   ",
    "   ##  ##  ##   ",
    "   #   ##   #   ",
    "       ##       ",
    "       ##       ",
]


def ink_picture(rows):
    c = Canvas(len(rows[0]), len(rows), ".")
    c.glyph(0, 0, rows, "#")
    return c


def binding_strip():
    """One ring of the spiral binding down a page's left edge (16 x 24): a punched hole and
    the wire over it. White is the page: the preview leaves the paper showing there."""
    c = Canvas(16, 24, "w")
    c.rect(9, 9, 13, 14, "g", "#")
    for x in range(0, 12):
        c.dot(x, 10 - x // 3, "g")
        c.dot(x, 11 - x // 3, "#")
    return c


# The picture browser's arrow glyphs, each bitmap with the left-pointing glyph in its left half
# and the right-pointing one in its right half: 161 one step (a single arrow, 5 x 9), 170 a
# page (a double arrow, 9 x 9).
STEP_LEFT = ["    #", "   ##", "  ###", " ####", "#####", " ####", "  ###", "   ##", "    #"]
PAGE_LEFT = ["   #   # ", "  ##  ## ", " ### ### ", "#### ####", "#### ####", "#### ####",
             " ### ### ", "  ##  ## ", "   #   # "]


def arrow_glyphs(left):
    width = len(left[0])
    c = Canvas(2 * width, len(left), ".")
    c.glyph(0, 0, left, "#")
    c.glyph(width, 0, [row[::-1] for row in left], "#")
    return c


# The remote view's tool bar (bitmap 155): seven images of 32 x 20. 0 guides on (ruled lines
# with box ticks), 1 guides off (plain ruled lines), 2 expand, 3 and 4 line height up and down,
# 5 and 6 box width up and down.
def remote_bar_image(index):
    c = Canvas(32, 20, ".")
    if index in (0, 1):
        c.rect(2, 2, 29, 17, "g", "w")
        for y in (8, 14):
            c.line(4, y, 27, y, "#")
            if index == 0:
                for x in range(6, 27, 6):
                    c.line(x, y - 3, x, y, "b")
    elif index == 2:
        for x0 in (9, 16):
            for d in range(5):
                c.line(x0 + d, 5 + d, x0 + d, 14 - d, "#")
    elif index in (3, 4):
        c.line(3, 3, 20, 3, "#")
        c.line(3, 16, 20, 16, "#")
        c.line(11, 5, 11, 14, "b")
        c.line(9, 7, 11, 5, "b")
        c.line(13, 7, 11, 5, "b")
        c.line(9, 12, 11, 14, "b")
        c.line(13, 12, 11, 14, "b")
        c.glyph(24, 7, FONT["+" if index == 3 else "-"], "#")
    else:
        c.rect(3, 3, 18, 16, "#", "w")
        c.line(5, 10, 16, 10, "b")
        c.line(7, 8, 5, 10, "b")
        c.line(7, 12, 5, 10, "b")
        c.line(14, 8, 16, 10, "b")
        c.line(14, 12, 16, 10, "b")
        c.glyph(24, 7, FONT["+" if index == 5 else "-"], "#")
    return c


# The box-input bar's four bitmap buttons (bitmap 211): 16 x 11 images for Del, Bk, the left
# arrow and the right arrow, in that order.
def box_bar_image(index):
    c = Canvas(16, 11, ".")
    if index == 0:  # Del: a cross in a key
        c.rect(3, 1, 14, 9, "#", "w")
        c.line(6, 3, 11, 7, "#")
        c.line(11, 3, 6, 7, "#")
    elif index == 1:  # Bk: a pointed key with a cross
        c.line(1, 5, 5, 1, "#")
        c.line(1, 5, 5, 9, "#")
        c.line(5, 1, 14, 1, "#")
        c.line(5, 9, 14, 9, "#")
        c.line(14, 1, 14, 9, "#")
        c.line(7, 3, 11, 7, "#")
        c.line(11, 3, 7, 7, "#")
    else:
        left = index == 2
        for d in range(5):
            x = 2 + d if left else 13 - d
            c.line(x, 5 - d, x, 5 + d, "#")
        c.rect(7 if left else 3, 4, 13 if left else 8, 6, "#", "#")
    return c


def wide_strip(images):
    w, h = images[0].w, images[0].h
    whole = Canvas(w * len(images), h, ".")
    for i, image in enumerate(images):
        whole.blit(image, w * i, 0)
    return whole


# The on-screen keyboard's backspace key: an arrow pointing left with its stem (17 x 9), black
# on transparent, so the key's face shows through.
BACKSPACE = ["    #            ", "   ##            ", "  ###            ", " ################",
             "#################", " ################", "  ###            ", "   ##            ",
             "    #            "]


def backspace_arrow():
    c = Canvas(len(BACKSPACE[0]), len(BACKSPACE), " ")
    c.glyph(0, 0, BACKSPACE, "#")
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    write_xpm(os.path.join(OUT, "toolbar.xpm"), "toolbar", strip([tool_image(i) for i in range(29)]))
    write_xpm(os.path.join(OUT, "stylebar.xpm"), "stylebar", strip([style_image(i) for i in range(9)]))
    for rid, kind in CURSORS.items():
        c, hot = cursor("pen" if kind == "pen-held" else kind)
        if kind == "pen-held":
            c.rect(20, 1, 30, 9, "#", "r")
        write_xpm(os.path.join(OUT, f"cursor{rid}.xpm"), f"cursor{rid}", c, hot)
    icon = Canvas(32, 32, " ")
    icon.rect(5, 1, 26, 30, "#", "w")
    for y in range(8, 28, 4):
        icon.line(8, y, 23, y, "g")
    icon.glyph(8, 3, FONT["T"], "b")
    icon.line(10, 25, 22, 13, "b")
    write_xpm(os.path.join(OUT, "icon.xpm"), "icon", icon)
    write_mono_bmp(os.path.join(OUT, "pagebuttons.bmp"), page_button_glyphs())
    write_mono_bmp(os.path.join(OUT, "break.bmp"), ink_picture(BREAK_PICTURE))
    write_mono_bmp(os.path.join(OUT, "join.bmp"), ink_picture(JOIN_PICTURE))
    write_xpm(os.path.join(OUT, "binding.xpm"), "binding", binding_strip())
    write_mono_bmp(os.path.join(OUT, "browserstep.bmp"), arrow_glyphs(STEP_LEFT))
    write_mono_bmp(os.path.join(OUT, "browserpage.bmp"), arrow_glyphs(PAGE_LEFT))
    write_xpm(os.path.join(OUT, "remotebar.xpm"), "remotebar", wide_strip([remote_bar_image(i) for i in range(7)]))
    write_xpm(os.path.join(OUT, "boxbar.xpm"), "boxbar", wide_strip([box_bar_image(i) for i in range(4)]))
    write_xpm(os.path.join(OUT, "backspace.xpm"), "backspace", backspace_arrow())


if __name__ == "__main__":
    main()
