#!/usr/bin/python3
"""Draws every picture of a pack on one sheet with its file name and pixel size, so a person can
look the whole set over at once. Usage: contact_sheet.py PACK_DIR OUT.png [--filter TEXT]"""

import argparse
import os
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from drawing import draw_text  # noqa: E402

CELL_W, CELL_H, THUMB_H, COLS = 190, 170, 130, 12


def checker(ctx, x, y, w, h):
    ctx.save()
    ctx.rectangle(x, y, w, h)
    ctx.clip()
    for j in range(0, int(h) + 10, 10):
        for i in range(0, int(w) + 10, 10):
            ctx.rectangle(x + i, y + j, 10, 10)
            v = 0.86 if (i // 10 + j // 10) % 2 else 0.95
            ctx.set_source_rgb(v, v, v)
            ctx.fill()
    ctx.restore()


def main(argv=None):
    p = argparse.ArgumentParser()
    p.add_argument("pack")
    p.add_argument("out")
    p.add_argument("--filter", default="")
    args = p.parse_args(argv)
    names = sorted(n for n in os.listdir(args.pack) if n.endswith(".png") and args.filter in n)
    rows = (len(names) + COLS - 1) // COLS
    sheet = cairo.ImageSurface(cairo.FORMAT_RGB24, COLS * CELL_W, rows * CELL_H + 40)
    ctx = cairo.Context(sheet)
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    draw_text(ctx, f"{len(names)} pictures of {os.path.abspath(args.pack)}", COLS * CELL_W / 2, 20,
              18, color="black", bold=False)
    for k, name in enumerate(names):
        x, y = (k % COLS) * CELL_W, (k // COLS) * CELL_H + 40
        pic = cairo.ImageSurface.create_from_png(os.path.join(args.pack, name))
        pw, ph = pic.get_width(), pic.get_height()
        scale = min((CELL_W - 12) / pw, THUMB_H / ph, 1.0)
        tw, th = pw * scale, ph * scale
        tx, ty = x + (CELL_W - tw) / 2, y + 4 + (THUMB_H - th) / 2
        checker(ctx, tx, ty, tw, th)
        ctx.save()
        ctx.translate(tx, ty)
        ctx.scale(scale, scale)
        ctx.set_source_surface(pic, 0, 0)
        ctx.paint()
        ctx.restore()
        draw_text(ctx, name, x + CELL_W / 2, y + THUMB_H + 14, 11, color="black", bold=False,
                  max_w=CELL_W - 6)
        draw_text(ctx, f"{pw}\u00d7{ph}", x + CELL_W / 2, y + THUMB_H + 28, 10, color="#666666",
                  bold=False)
    sheet.write_to_png(args.out)
    print(f"contact sheet: {args.out} ({len(names)} pictures)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
