#!/usr/bin/env python3
"""Draws the program icon: a rounded tile with an open book and a star, as a scalable SVG and as
PNG files of the given sizes.

    icon.py OUT_DIR NAME SIZE...   writes OUT_DIR/NAME.svg and OUT_DIR/<SIZE>/NAME.png
"""
import math
import os
import sys

import cairo

UNITS = 256  # the drawing's own grid; every size is this grid scaled


def draw(c):
    # Rounded tile with a warm gradient.
    r = 48
    c.new_sub_path()
    c.arc(UNITS - r, r, r, -math.pi / 2, 0)
    c.arc(UNITS - r, UNITS - r, r, 0, math.pi / 2)
    c.arc(r, UNITS - r, r, math.pi / 2, math.pi)
    c.arc(r, r, r, math.pi, 3 * math.pi / 2)
    c.close_path()
    g = cairo.LinearGradient(0, 0, 0, UNITS)
    g.add_color_stop_rgb(0, 0.36, 0.72, 0.98)
    g.add_color_stop_rgb(1, 0.16, 0.45, 0.85)
    c.set_source(g)
    c.fill()

    # An open book.
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    for side in (-1, 1):
        c.move_to(128, 196)
        c.curve_to(128 + side * 40, 176, 128 + side * 70, 178, 128 + side * 96, 190)
        c.line_to(128 + side * 96, 96)
        c.curve_to(128 + side * 70, 84, 128 + side * 40, 84, 128, 104)
        c.close_path()
        c.set_source_rgb(1, 1, 1)
        c.fill_preserve()
        c.set_source_rgb(0.12, 0.25, 0.5)
        c.set_line_width(6)
        c.stroke()
    for side in (-1, 1):
        for i in range(3):
            y = 122 + i * 20
            c.move_to(128 + side * 16, y)
            c.line_to(128 + side * 78, y - 6)
        c.set_source_rgb(0.55, 0.65, 0.8)
        c.set_line_width(5)
        c.stroke()

    # A star above the book.
    cx, cy, outer, inner = 128, 52, 30, 13
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        rad = outer if k % 2 == 0 else inner
        x, y = cx + rad * math.cos(a), cy + rad * math.sin(a)
        if k == 0:
            c.move_to(x, y)
        else:
            c.line_to(x, y)
    c.close_path()
    c.set_source_rgb(1.0, 0.82, 0.2)
    c.fill_preserve()
    c.set_source_rgb(0.85, 0.55, 0.1)
    c.set_line_width(4)
    c.stroke()


def write_png(path, size):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    c = cairo.Context(surface)
    c.scale(size / UNITS, size / UNITS)
    draw(c)
    surface.write_to_png(path)


def write_svg(path):
    surface = cairo.SVGSurface(path, UNITS, UNITS)
    # SVG 1.1, which every icon theme reader takes.
    if hasattr(surface, "restrict_to_version"):
        surface.restrict_to_version(cairo.SVG_VERSION_1_1)
    draw(cairo.Context(surface))
    surface.finish()


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    out, name, sizes = argv[0], argv[1], [int(s) for s in argv[2:]]
    os.makedirs(out, exist_ok=True)
    write_svg(os.path.join(out, name + ".svg"))
    for size in sizes:
        folder = os.path.join(out, str(size))
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, name + ".png"), size)


if __name__ == "__main__":
    main(sys.argv[1:])
