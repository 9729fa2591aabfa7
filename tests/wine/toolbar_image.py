"""The toolbar strip (resources/toolbar.bmp) as the tests see it: its pixels, and the
background that the program must paint in the button-face colour. The background is
what a surface flood fill from pixel (1, 1) reaches, four-connected, over the colour
found there; grey enclosed by an image isn't part of it. On the screen an image must
show its own pixels exactly and its background in the face colour."""

import struct

IMAGE_WIDTH = 16
FILL_START = (1, 1)


class Strip:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if data[:2] != b"BM":
            raise ValueError(path + " is no BMP")
        offset = struct.unpack_from("<I", data, 10)[0]
        size, width, height, _, bits = struct.unpack_from("<IiiHH", data, 14)
        if bits != 4:
            raise ValueError("%s: %d bits a pixel, expected 4" % (path, bits))
        colours = struct.unpack_from("<I", data, 46)[0] or 16
        palette = [tuple(data[14 + size + 4 * i + j] for j in (2, 1, 0)) for i in range(colours)]
        self.width, self.height = width, abs(height)
        stride = (width * bits + 31) // 32 * 4
        self.pixels = []
        for y in range(self.height):
            row = y if height < 0 else self.height - 1 - y
            start = offset + row * stride
            line = []
            for x in range(width):
                byte = data[start + x // 2]
                line.append(palette[byte >> 4 if x % 2 == 0 else byte & 0x0F])
            self.pixels.append(line)
        self.background = self._fill(*FILL_START)

    def _fill(self, x, y):
        colour = self.pixels[y][x]
        reached = set()
        stack = [(x, y)]
        while stack:
            px, py = stack.pop()
            if (px, py) in reached or not (0 <= px < self.width and 0 <= py < self.height):
                continue
            if self.pixels[py][px] != colour:
                continue
            reached.add((px, py))
            stack.extend([(px + 1, py), (px - 1, py), (px, py + 1), (px, py - 1)])
        return reached

    def image(self, index):
        """(foreground, background) of image index: lists of ((dx, dy), colour)."""
        foreground, background = [], []
        for dy in range(self.height):
            for dx in range(IMAGE_WIDTH):
                x = index * IMAGE_WIDTH + dx
                if x >= self.width:
                    continue
                entry = ((dx, dy), self.pixels[dy][x])
                (background if (x, dy) in self.background else foreground).append(entry)
        return foreground, background

    def find_in(self, screen, screen_width, rect, index, face):
        """Looks for image index inside rect = (left, top, right, bottom) of the screen
        (rgb bytes, screen_width pixels a row). Returns None when its own pixels aren't
        there; otherwise where it is and whether its background shows the face colour."""
        foreground, background = self.image(index)
        if not foreground:
            return None

        def at(x, y):
            i = (y * screen_width + x) * 3
            return tuple(screen[i:i + 3])

        left, top, right, bottom = rect
        for oy in range(top, bottom - self.height + 1):
            for ox in range(left, right - IMAGE_WIDTH + 1):
                if all(at(ox + dx, oy + dy) == colour for (dx, dy), colour in foreground):
                    wrong = [(dx, dy, at(ox + dx, oy + dy)) for (dx, dy), _ in background
                             if at(ox + dx, oy + dy) != face]
                    return {"at": (ox, oy), "background_ok": not wrong, "background_pixels": len(background),
                            "not_face": wrong[:8], "not_face_count": len(wrong)}
        return None
