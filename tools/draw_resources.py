#!/usr/bin/env python3
"""Draws the program's icon (resources/morvanik.ico) and toolbar strip
(resources/toolbar.bmp, and resources/toolbar2x.bmp at twice the size for screens of
more DPI), all in the 16 colours of the standard Windows palette.

Run from anywhere: python3 tools/draw_resources.py
The generated files are kept in the repository, so the build never needs this.
With --check nothing is written: the exit status is 1 when a kept file differs from
what the drawings give, so that a drawing changed without regenerating is noticed.
"""
import os
import struct
import sys

# The 16-colour palette of Windows, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_RED, DARK_GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, GREEN, YELLOW, BLUE, MAGENTA, CYAN, WHITE = range(8, 16)

# Letters of the toolbar drawings. The background is SILVER (192, 192, 192), which the
# program repaints in the button-face colour wherever it touches the strip's border.
COLOUR_OF_LETTER = {
    '.': SILVER, 'k': BLACK, 'm': DARK_RED, 'd': DARK_GREEN, 'o': OLIVE,
    'n': NAVY, 'p': PURPLE, 't': TEAL, 's': SILVER, 'g': GREY, 'r': RED,
    'l': GREEN, 'y': YELLOW, 'b': BLUE, 'c': CYAN, 'w': WHITE,
}

IMAGE_WIDTH = 16
STRIP_HEIGHT = 15
# Row 0 of the strip stays background all along, so that a flood fill from (1, 1)
# reaches the background around every image.
DRAWING_ROWS = STRIP_HEIGHT - 1
SPARE_COLUMNS = 1

# The images of the strip, in their order; the program uses new, open and save.
TOOLBAR_IMAGES = [
    ("cut", [
        "................",
        "....k.....k.....",
        "....k.....k.....",
        "....kk...kk.....",
        ".....k...k......",
        ".....kk.kk......",
        "......kkk.......",
        ".......k........",
        "......b.b.......",
        "...bbbb.bbbb....",
        "..b...b.b...b...",
        "..b...b.b...b...",
        "..b...b.b...b...",
        "...bbb...bbb....",
    ]),
    ("copy", [
        "kkkkkk..........",
        "kwwwwkk.........",
        "kwkkwkwk........",
        "kwwwwkkkkkkk....",
        "kwkkkwkwwwwkk...",
        "kwwwwwkwkkwkwk..",
        "kwkkkwkwwwwkkkk.",
        "kwwwwwkwkkkkkwk.",
        "kkkkkkkwwwwwwwk.",
        "......kwkkkkkwk.",
        "......kwwwwwwwk.",
        "......kwkkkkkwk.",
        "......kwwwwwwwk.",
        "......kkkkkkkkk.",
    ]),
    ("paste", [
        ".....kkkk.......",
        "..kkkkyykkkk....",
        ".kooky..ykook...",
        ".kokkkkkkkkok...",
        ".kokwwwwwwkok...",
        ".kokwkkkkwkok...",
        ".kokwwwwwwkok...",
        ".kokwkkkkwkok...",
        ".kokwwwwwwkok...",
        ".kokwkkkwwkok...",
        ".kokwwwwwwkok...",
        ".kookkkkkkook...",
        ".koooooooooook..",
        ".kkkkkkkkkkkkk..",
    ]),
    ("undo", [
        "................",
        "................",
        "....k...........",
        "...kk...........",
        "..kbkkkkkkk.....",
        ".kbbbbbbbbbk....",
        "..kbkkkkkkbbk...",
        "...kk.....kbk...",
        "....k.....kbk...",
        "..........kbk...",
        ".........kbbk...",
        "......kkkbbk....",
        "......kbbbk.....",
        "......kkkk......",
    ]),
    ("redo", [
        "................",
        "................",
        "...........k....",
        "...........kk...",
        ".....kkkkkkkbk..",
        "....kbbbbbbbbbk.",
        "...kbbkkkkkkbk..",
        "...kbk.....kk...",
        "...kbk.....k....",
        "...kbk..........",
        "...kbbk.........",
        "....kbbkkk......",
        ".....kbbbk......",
        "......kkkk......",
    ]),
    ("delete", [
        "................",
        "..rr.......rr...",
        "..rrr.....rrr...",
        "...rrr...rrr....",
        "....rrr.rrr.....",
        ".....rrrrr......",
        "......rrr.......",
        ".....rrrrr......",
        "....rrr.rrr.....",
        "...rrr...rrr....",
        "..rrr.....rrr...",
        "..rr.......rr...",
        "................",
        "................",
    ]),
    ("new", [
        "..kkkkkkkk......",
        "..kwwwwwwkk.....",
        "..kwwwwwwkwk....",
        "..kwwwwwwkkkk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kkkkkkkkkkk...",
    ]),
    ("open", [
        "................",
        "..........kkk...",
        ".........k...k.k",
        "..............kk",
        ".kkk.........kkk",
        "kywykkkkkkk.....",
        "kwywywywywk.....",
        "kywywkkkkkkkkkk.",
        "kwywkoooooooook.",
        "kywkoooooooook..",
        "kwkoooooooook...",
        "kkoooooooook....",
        "kkkkkkkkkkk.....",
        "................",
    ]),
    ("save", [
        ".kkkkkkkkkkkkkk.",
        ".knkwwwwwwwwknk.",
        ".knkwwwwwwwwknk.",
        ".knkwwwwwwwwknk.",
        ".knkwwwwwwwwknk.",
        ".knkwwwwwwwwknk.",
        ".knnkkkkkkkknnk.",
        ".knnnnnnnnnnnnk.",
        ".knnkkkkkkkknnk.",
        ".knnkssssggsnnk.",
        ".knnkssssggsnnk.",
        ".knnkssssggsnnk.",
        "..knkssssggsnnk.",
        "...kkkkkkkkkkkk.",
    ]),
    ("print preview", [
        "kkkkkkkkk.......",
        "kwwwwwwwkk......",
        "kwkkkkwwkwk.....",
        "kwwwwwwwkkkk....",
        "kwkkkkkkkkwk....",
        "kwwwwwkwwwkkk...",
        "kwkkkkwbbwwwk...",
        "kwwwwwkwwbwwk...",
        "kwkkkkwkkwkkk...",
        "kwwwwwwkkkkkkk..",
        "kwkkkkkkwwwkkkk.",
        "kwwwwwwwwwkwkkkk",
        "kkkkkkkkkkkk.kkk",
        ".............kk.",
    ]),
    ("properties", [
        "................",
        ".kkkkkkkkkkkkk..",
        ".knnnnnnnnnnnk..",
        ".kkkkkkkkkkkkk..",
        ".kwwwwwwwwwwwk..",
        ".kwkkwkkkkkwwk..",
        ".kwwwwwwwwwwwk..",
        ".kwkkwkkkkkkwk..",
        ".kwwwwwwwwwwwk..",
        ".kwkkwkkkkwwwk..",
        ".kwwwwwwwwwwwk..",
        ".kkkkkkkkkkkkk..",
        "................",
        "................",
    ]),
    ("context help", [
        "................",
        ".k.......kkkk...",
        ".kk.....kk..kk..",
        ".kwk....kk..kk..",
        ".kwwk.......kk..",
        ".kwwwk.....kk...",
        ".kwwwwk...kk....",
        ".kwwwkkk..kk....",
        ".kwkwk..........",
        ".kk.kwk...kk....",
        ".k...kwk..kk....",
        ".....kwk........",
        "......kk........",
        "................",
    ]),
    ("find", [
        "................",
        "..kkkk...kkkk...",
        "..kggk...kggk...",
        ".kkkkkk.kkkkkk..",
        ".kgggkkkkkgggk..",
        "kgwggkkgkkwggkk.",
        "kgwggkgkgkwggkk.",
        "kggggkkgkkggggk.",
        "kkkkkk.k.kkkkkk.",
        "kbbbbk...kbbbbk.",
        "kbwbbk...kbwbbk.",
        "kbbbbk...kbbbbk.",
        "kkkkkk...kkkkkk.",
        "................",
    ]),
    ("replace", [
        "kkkkkk..........",
        "kwwwwk..........",
        "kwkkwk....b.....",
        "kwwwwk.....b....",
        "kwkkwk.bbbbbb...",
        "kwwwwk.....b....",
        "kkkkkk....b.....",
        ".........kkkkkk.",
        ".........kwwwwk.",
        "..kkk....kwkkwk.",
        ".kgwgk...kwwwwk.",
        ".kwggk...kwkkwk.",
        ".kgggkk..kwwwwk.",
        "..kkk.kk.kkkkkk.",
    ]),
    ("print", [
        "................",
        "....kkkkkkkk....",
        "....kwwwwwwk....",
        "....kwkkkkwk....",
        "....kwwwwwwk....",
        "..kkkkkkkkkkkk..",
        ".kssssssssssssk.",
        ".kkkkkkkkkkkkkk.",
        ".kssssssssslsk..",
        ".kssssssssssssk.",
        ".kkkkkkkkkkkkkk.",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kkkkkkkkkk...",
    ]),
]


def icon_pixel(x, y, size):
    """An X of black diagonals; blue triangles at top and bottom, green at the sides."""
    last = size - 1
    if abs(x - y) <= 1 or abs(x - (last - y)) <= 1:
        return BLACK
    above_main = y < x            # above the diagonal from top left to bottom right
    above_anti = y < last - x     # above the diagonal from top right to bottom left
    if above_main == above_anti:  # the top or the bottom wedge
        return BLUE
    return GREEN


def draw_icon(size=32):
    return [[icon_pixel(x, y, size) for x in range(size)] for y in range(size)]


def draw_toolbar_strip():
    width = len(TOOLBAR_IMAGES) * IMAGE_WIDTH + SPARE_COLUMNS
    rows = [[SILVER] * width for _ in range(STRIP_HEIGHT)]
    for index, (name, drawing) in enumerate(TOOLBAR_IMAGES):
        if len(drawing) != DRAWING_ROWS or any(len(line) != IMAGE_WIDTH for line in drawing):
            raise ValueError("image %r must be %d lines of %d letters" % (name, DRAWING_ROWS, IMAGE_WIDTH))
        for y, line in enumerate(drawing):
            for x, letter in enumerate(line):
                rows[y + 1][index * IMAGE_WIDTH + x] = COLOUR_OF_LETTER[letter]
    return rows


def doubled(rows):
    """The strip at 2x, for screens of 192 DPI: each pixel two by two, so that the
    drawings stay as sharp as at 1x."""
    return [[colour for colour in row for _ in range(2)] for row in rows for _ in range(2)]


def palette_bytes():
    return b"".join(struct.pack("<BBBB", blue, green, red, 0) for red, green, blue in PALETTE)


def pack_4bit_rows(rows):
    """Bottom-up rows of two pixels a byte, each row padded to a multiple of 4 bytes."""
    width = len(rows[0])
    stride = ((width * 4 + 31) // 32) * 4
    packed = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, colour in enumerate(row):
            if x % 2 == 0:
                line[x // 2] |= colour << 4
            else:
                line[x // 2] |= colour
        packed += line
    return bytes(packed)


def info_header(width, height, image_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, image_size, 0, 0,
                       len(PALETTE), 0)


def bmp_file(rows):
    pixels = pack_4bit_rows(rows)
    header = info_header(len(rows[0]), len(rows), len(pixels)) + palette_bytes()
    offset = 14 + len(header)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return file_header + header + pixels


def ico_file(rows):
    size = len(rows)
    colours = pack_4bit_rows(rows)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # every pixel opaque
    # The height of an icon image counts the colour rows and the mask rows.
    image = info_header(size, size * 2, len(colours) + len(mask)) + palette_bytes() + colours + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, len(PALETTE), 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    resources = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    files = {
        "morvanik.ico": ico_file(draw_icon()),
        "toolbar.bmp": bmp_file(draw_toolbar_strip()),
        "toolbar2x.bmp": bmp_file(doubled(draw_toolbar_strip())),
    }
    if "--check" in sys.argv[1:]:
        stale = []
        for name, content in files.items():
            path = os.path.join(resources, name)
            with open(path, "rb") as kept:
                if kept.read() != content:
                    stale.append(name)
        for name in stale:
            print("resources/%s differs from its drawing: run tools/draw_resources.py" % name)
        return 1 if stale else 0
    for name, content in files.items():
        with open(os.path.join(resources, name), "wb") as out:
            out.write(content)
    return 0


if __name__ == "__main__":
    sys.exit(main())
