#!/usr/bin/python3
"""Draws every picture of a pack on one sheet with its file name and pixel size, so a person can
look the whole set over at once. Usage: contact_sheet.py PACK_DIR OUT.png [--filter TEXT]"""

import argparse
import json
import math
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


def bone_matrices(skel):
    """World matrices (cairo, y up) of the bones in the setup pose."""
    world = {}
    for b in skel["bones"]:
        r = math.radians(b.get("rotation", 0.0))
        sx, sy = b.get("scaleX", 1.0), b.get("scaleY", 1.0)
        local = cairo.Matrix(math.cos(r) * sx, math.sin(r) * sx, -math.sin(r) * sy, math.cos(r) * sy,
                             b.get("x", 0.0), b.get("y", 0.0))
        parent = world.get(b.get("parent"))
        world[b["name"]] = local.multiply(parent) if parent else local
    return world


def draw_skeleton(ctx, pack, name, x, y, w, h):
    """The setup pose of a skeleton, fitted into the cell."""
    with open(os.path.join(pack, name + ".json"), encoding="utf-8") as f:
        skel = json.load(f)
    page = cairo.ImageSurface.create_from_png(os.path.join(pack, name + ".png"))
    regions, current = {}, None
    with open(os.path.join(pack, name + ".atlas"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith(" ") and ":" not in line:
                current = line
                regions[current] = {}
            elif current and ":" in line:
                k, v = line.strip().split(":", 1)
                regions[current][k] = [int(t) for t in v.split(",")] if k in ("xy", "size") else v
    world = bone_matrices(skel)
    skin = skel["skins"][0]["attachments"]
    ctx.save()
    ctx.translate(x + w / 2, y + h - 8)
    scale = min(w, h) / 520.0
    ctx.scale(scale, -scale)
    for slot in skel["slots"]:
        att_name = slot.get("attachment")
        if not att_name:
            continue
        a = skin[slot["name"]][att_name]
        reg = regions.get(a.get("path", att_name))
        if not reg:
            continue
        (rx, ry), (rw, rh) = reg["xy"], reg["size"]
        ctx.save()
        ctx.transform(world[slot["bone"]])
        ctx.translate(a.get("x", 0.0), a.get("y", 0.0))
        ctx.rotate(math.radians(a.get("rotation", 0.0)))
        ctx.translate(-rw / 2, rh / 2)
        ctx.scale(1, -1)
        ctx.rectangle(0, 0, rw, rh)
        ctx.clip()
        ctx.set_source_surface(page, -rx, -ry)
        ctx.paint()
        ctx.restore()
    ctx.restore()


def main(argv=None):
    p = argparse.ArgumentParser()
    p.add_argument("pack")
    p.add_argument("out")
    p.add_argument("--filter", default="")
    args = p.parse_args(argv)
    names = sorted(n for n in os.listdir(args.pack) if n.endswith(".png") and args.filter in n)
    skeletons = sorted(n[:-5] for n in os.listdir(args.pack)
                       if n.endswith(".json") and not n.startswith(".") and args.filter in n)
    rows = (len(names) + COLS - 1) // COLS
    skel_rows = (len(skeletons) + COLS - 1) // COLS
    sheet = cairo.ImageSurface(cairo.FORMAT_RGB24, COLS * CELL_W, (rows + skel_rows) * CELL_H + 80)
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
    top = rows * CELL_H + 80
    draw_text(ctx, "skeletons in their setup pose", COLS * CELL_W / 2, top - 20, 18, color="black",
              bold=False)
    for k, name in enumerate(skeletons):
        x, y = (k % COLS) * CELL_W, (k // COLS) * CELL_H + top
        checker(ctx, x + 6, y + 4, CELL_W - 12, THUMB_H)
        draw_skeleton(ctx, args.pack, name, x + 6, y + 4, CELL_W - 12, THUMB_H)
        draw_text(ctx, name, x + CELL_W / 2, y + THUMB_H + 14, 11, color="black", bold=False,
                  max_w=CELL_W - 6)
    sheet.write_to_png(args.out)
    print(f"contact sheet: {args.out} ({len(names)} pictures)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
