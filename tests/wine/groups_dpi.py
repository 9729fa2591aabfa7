"""End-to-end groups on screens of more DPI: Wine's LogPixels sets the system's DPI,
and since Wine never sends WM_DPICHANGED the test sends it, as Windows does when the
window moves to a screen of another DPI. The window's size, the toolbar's buttons and
the layout follow dpi / 96; the screenshots show the pane's font and the toolbar."""

import steps
from program import GAP_UNDER_TOOLBAR, MAIN_HEIGHT, MAIN_WIDTH
from steps import put_samples

BASE_DPI = 96
IMAGE_SIZE = 16


def scaled(pixels, dpi):
    return pixels * dpi // BASE_DPI


def button_sizes(s):
    values = [int(v) for v in s.ask("toolbar-buttons")[1:]]
    rects = [values[5 + 8 * i:9 + 8 * i] for i in range(values[0])]
    # The separator first, then new, open and save.
    return [(r[2] - r[0], r[3] - r[1]) for r in rects[1:]]


def check_dpi(s, dpi, name, size):
    """The window of size (width, height), its buttons at least as large as their images
    at dpi, and the layout with the gap scaled."""
    g = s.geometry()
    window = g["window"]
    s.check(name + ": window size", (window[2] - window[0], window[3] - window[1]) == size, repr(window))
    image = scaled(IMAGE_SIZE, dpi)
    buttons = button_sizes(s)
    s.check(name + ": three buttons, each holding an image of %d pixels" % image,
            len(buttons) == 3 and all(image < w < 2 * image and image < h < 2 * image for w, h in buttons),
            repr(buttons))
    gap = scaled(GAP_UNDER_TOOLBAR, dpi)
    s.check(name + ": the pane %d pixels under the toolbar" % gap,
            g["pane"][1] == g["toolbar_client_height"] + gap, repr((g["toolbar_client_height"], g["pane"])))
    s.check(name + ": the pane as wide as the client area, down to the status bar",
            g["pane"][2] == g["client"][2] - g["client"][0] and g["pane"][3] == g["status"][1], repr(g))
    return buttons


def shot(s, name):
    g = s.geometry()
    s.x("xdotool", "mousemove", str(g["screen"][0] - 1), str(g["screen"][1] - 1))
    s.screenshot(name, crop=g["window"])


def dpi_changes(s, start, changes):
    """Launched at the system's DPI start, then moved to each DPI of changes."""
    paths = put_samples(s)
    s.launch('"%s"' % paths["example"])
    s.wait_pane(s.cli_report(paths["example"]), "report")
    size = (scaled(MAIN_WIDTH, start), scaled(MAIN_HEIGHT, start))
    check_dpi(s, start, "started at %d DPI" % start, size)
    shot(s, "%d-dpi" % start)
    now = start
    for dpi in changes:
        s.ask("dpi-changed", dpi, now)
        size = (size[0] * dpi // now, size[1] * dpi // now)
        check_dpi(s, dpi, "moved from %d to %d DPI" % (now, dpi), size)
        shot(s, "%d-dpi-from-%d" % (dpi, now))
        now = dpi
    if now == BASE_DPI:
        steps.check_layout(s, "back at 96 DPI")
    s.quit_program()


def group_dpi_144(s):
    dpi_changes(s, 144, [192, 96])


def group_dpi_192(s):
    dpi_changes(s, 192, [144])
