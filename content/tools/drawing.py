"""Drawing helpers shared by the picture and skeleton generators: the palette, shapes, glossy
buttons, icons and text (Pango, so every script is shaped properly). Coordinates are cairo's:
origin top left, y down."""

import math

import cairo
import gi

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402

PALETTE = {
    "sky": "#42A5F5", "green": "#5CC85F", "red": "#F0524F", "orange": "#FF9F2E",
    "yellow": "#FFD23F", "purple": "#A05CD6", "grey": "#9AA3A8", "steel": "#8FA5B2",
    "cream": "#FFF6DC", "white": "#FFFFFF", "pink": "#F77FB0", "brown": "#9A6B4F",
    "navy": "#24307A", "black": "#222222", "teal": "#26B3A6", "lime": "#B5DE3C",
}

FONT_ROUNDED = "Comfortaa"
FONT_READING = "Andika"
FONT_SANS = "Noto Sans"


def rgb(c):
    if isinstance(c, tuple):
        return c
    c = PALETTE.get(c, c)
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    a, b = rgb(a), rgb(b)
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def darker(c, t=0.25):
    return mix(c, (0, 0, 0), t)


def lighter(c, t=0.35):
    return mix(c, (1, 1, 1), t)


def set_color(ctx, c, alpha=1.0):
    r, g, b = rgb(c)
    ctx.set_source_rgba(r, g, b, alpha)


def rounded_rect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2, h / 2))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def fill_stroke(ctx, fill, stroke=None, width=0.0, alpha=1.0):
    set_color(ctx, fill, alpha)
    if stroke and width > 0:
        ctx.fill_preserve()
        set_color(ctx, stroke, alpha)
        ctx.set_line_width(width)
        ctx.stroke()
    else:
        ctx.fill()


def vgradient(ctx, y0, y1, stops):
    g = cairo.LinearGradient(0, y0, 0, y1)
    for pos, c, *a in stops:
        r, gg, b = rgb(c)
        g.add_color_stop_rgba(pos, r, gg, b, a[0] if a else 1.0)
    return g


def circle(ctx, cx, cy, r):
    ctx.new_sub_path()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)


def ellipse(ctx, cx, cy, rx, ry):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(max(rx, 0.01), max(ry, 0.01))
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def star_path(ctx, cx, cy, r_out, r_in, points=5, rot=-math.pi / 2):
    ctx.new_sub_path()
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / points
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        if i == 0:
            ctx.move_to(x, y)
        else:
            ctx.line_to(x, y)
    ctx.close_path()


def gear_path(ctx, cx, cy, r_out, r_root, teeth, hole=0.0):
    ctx.new_sub_path()
    step = 2 * math.pi / teeth
    for i in range(teeth):
        a = i * step
        pts = [(a - step * 0.22, r_root), (a - step * 0.13, r_out), (a + step * 0.13, r_out),
               (a + step * 0.22, r_root), (a + step * 0.5, r_root)]
        for j, (aa, r) in enumerate(pts):
            x, y = cx + r * math.cos(aa), cy + r * math.sin(aa)
            if i == 0 and j == 0:
                ctx.move_to(x, y)
            else:
                ctx.line_to(x, y)
    ctx.close_path()
    if hole > 0:
        ctx.new_sub_path()
        ctx.arc_negative(cx, cy, hole, 2 * math.pi, 0)
        ctx.close_path()


def shadow(ctx, path_fn, dx=0, dy=4, alpha=0.25):
    ctx.save()
    ctx.translate(dx, dy)
    path_fn()
    ctx.set_source_rgba(0, 0, 0, alpha)
    ctx.fill()
    ctx.restore()


def glossy_circle(ctx, cx, cy, r, color):
    """A round, raised button face: rim, face, soft highlight on top."""
    shadow(ctx, lambda: circle(ctx, cx, cy, r), dy=max(2, r * 0.06))
    circle(ctx, cx, cy, r)
    fill_stroke(ctx, darker(color, 0.3))
    circle(ctx, cx, cy - r * 0.04, r * 0.9)
    g = vgradient(ctx, cy - r, cy + r, [(0, lighter(color, 0.35)), (1, darker(color, 0.08))])
    ctx.set_source(g)
    ctx.fill()
    ellipse(ctx, cx, cy - r * 0.45, r * 0.58, r * 0.3)
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.fill()


def glossy_rect(ctx, x, y, w, h, r, color, border=None):
    shadow(ctx, lambda: rounded_rect(ctx, x, y, w, h, r), dy=max(2, h * 0.05))
    rounded_rect(ctx, x, y, w, h, r)
    fill_stroke(ctx, border or darker(color, 0.3))
    inset = max(2.0, min(w, h) * 0.07)
    rounded_rect(ctx, x + inset, y + inset * 0.7, w - 2 * inset, h - 2 * inset, max(0, r - inset))
    ctx.set_source(vgradient(ctx, y, y + h, [(0, lighter(color, 0.3)), (1, darker(color, 0.05))]))
    ctx.fill()
    rounded_rect(ctx, x + inset * 2, y + inset * 1.2, w - 4 * inset, (h - 2 * inset) * 0.35,
                 max(0, r - inset * 2))
    ctx.set_source_rgba(1, 1, 1, 0.28)
    ctx.fill()


# ---- text

def layout(ctx, text, family, size_px, bold=True):
    lay = PangoCairo.create_layout(ctx)
    desc = Pango.FontDescription()
    desc.set_family(family)
    desc.set_weight(Pango.Weight.BOLD if bold else Pango.Weight.NORMAL)
    desc.set_absolute_size(size_px * Pango.SCALE)
    lay.set_font_description(desc)
    lay.set_text(text, -1)
    return lay


def text_size(ctx, text, family, size_px, bold=True):
    lay = layout(ctx, text, family, size_px, bold)
    _ink, logical = lay.get_pixel_extents()
    return logical.width, logical.height


def draw_text(ctx, text, cx, cy, size_px, color="white", family=FONT_ROUNDED, outline=None,
              outline_w=0.0, max_w=None, bold=True, shadow_alpha=0.0):
    """Text centred on (cx, cy), shrunk to fit max_w."""
    if max_w:
        w, _ = text_size(ctx, text, family, size_px, bold)
        if w > max_w:
            size_px = size_px * max_w / w
    lay = layout(ctx, text, family, size_px, bold)
    ink, logical = lay.get_pixel_extents()
    x = cx - logical.width / 2 - logical.x
    y = cy - (ink.y + ink.height / 2)
    if shadow_alpha:
        ctx.move_to(x + size_px * 0.05, y + size_px * 0.07)
        ctx.set_source_rgba(0, 0, 0, shadow_alpha)
        PangoCairo.show_layout(ctx, lay)
    ctx.move_to(x, y)
    PangoCairo.layout_path(ctx, lay)
    if outline:
        set_color(ctx, outline)
        ctx.set_line_width(outline_w or size_px * 0.12)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke_preserve()
    set_color(ctx, color)
    ctx.fill()
    ctx.new_path()


# ---- icons (white glyphs centred on (cx, cy) within a square of side s)

def icon(ctx, name, cx, cy, s, color="white"):
    ctx.save()
    set_color(ctx, color)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    lw = s * 0.11
    if name == "home":
        ctx.move_to(cx - s * 0.42, cy - s * 0.02)
        ctx.line_to(cx, cy - s * 0.4)
        ctx.line_to(cx + s * 0.42, cy - s * 0.02)
        ctx.close_path()
        ctx.fill()
        ctx.rectangle(cx - s * 0.28, cy - s * 0.05, s * 0.56, s * 0.42)
        ctx.fill()
        set_color(ctx, darker("red", 0.2))
        rounded_rect(ctx, cx - s * 0.08, cy + s * 0.12, s * 0.16, s * 0.25, s * 0.04)
        ctx.fill()
    elif name == "help":
        draw_text(ctx, "?", cx, cy, s * 0.95, color=color, family=FONT_SANS)
    elif name in ("speaker", "speaker_off"):
        ctx.move_to(cx - s * 0.36, cy - s * 0.13)
        ctx.line_to(cx - s * 0.18, cy - s * 0.13)
        ctx.line_to(cx + s * 0.04, cy - s * 0.34)
        ctx.line_to(cx + s * 0.04, cy + s * 0.34)
        ctx.line_to(cx - s * 0.18, cy + s * 0.13)
        ctx.line_to(cx - s * 0.36, cy + s * 0.13)
        ctx.close_path()
        ctx.fill()
        ctx.set_line_width(lw * 0.8)
        if name == "speaker":
            for r in (0.18, 0.32):
                ctx.arc(cx + s * 0.06, cy, s * r, -0.8, 0.8)
                ctx.stroke()
        else:
            ctx.move_to(cx + s * 0.14, cy - s * 0.14)
            ctx.line_to(cx + s * 0.38, cy + s * 0.14)
            ctx.move_to(cx + s * 0.38, cy - s * 0.14)
            ctx.line_to(cx + s * 0.14, cy + s * 0.14)
            ctx.stroke()
    elif name in ("music", "music_off"):
        ctx.set_line_width(lw * 0.8)
        ellipse(ctx, cx - s * 0.18, cy + s * 0.22, s * 0.13, s * 0.1)
        ctx.fill()
        ellipse(ctx, cx + s * 0.2, cy + s * 0.14, s * 0.13, s * 0.1)
        ctx.fill()
        ctx.move_to(cx - s * 0.06, cy + s * 0.22)
        ctx.line_to(cx - s * 0.06, cy - s * 0.3)
        ctx.line_to(cx + s * 0.32, cy - s * 0.38)
        ctx.line_to(cx + s * 0.32, cy + s * 0.14)
        ctx.stroke()
        if name == "music_off":
            ctx.set_line_width(lw)
            set_color(ctx, "red")
            ctx.move_to(cx - s * 0.4, cy - s * 0.4)
            ctx.line_to(cx + s * 0.4, cy + s * 0.4)
            ctx.stroke()
    elif name == "gear":
        gear_path(ctx, cx, cy, s * 0.42, s * 0.3, 8, hole=s * 0.13)
        ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        ctx.fill()
    elif name == "globe":
        ctx.set_line_width(lw * 0.6)
        circle(ctx, cx, cy, s * 0.38)
        ctx.stroke()
        ellipse(ctx, cx, cy, s * 0.16, s * 0.38)
        ctx.stroke()
        for dy in (-0.18, 0.0, 0.18):
            half = math.sqrt(max(0.0, 0.38 ** 2 - dy ** 2))
            ctx.move_to(cx - s * half, cy + s * dy)
            ctx.line_to(cx + s * half, cy + s * dy)
            ctx.stroke()
    elif name in ("next", "prev"):
        d = 1 if name == "next" else -1
        ctx.move_to(cx - d * s * 0.2, cy - s * 0.32)
        ctx.line_to(cx + d * s * 0.26, cy)
        ctx.line_to(cx - d * s * 0.2, cy + s * 0.32)
        ctx.close_path()
        ctx.fill()
    elif name == "close":
        ctx.set_line_width(lw * 1.3)
        for a, b in (((-1, -1), (1, 1)), ((1, -1), (-1, 1))):
            ctx.move_to(cx + a[0] * s * 0.25, cy + a[1] * s * 0.25)
            ctx.line_to(cx + b[0] * s * 0.25, cy + b[1] * s * 0.25)
        ctx.stroke()
    elif name == "share":
        ctx.set_line_width(lw * 0.7)
        pts = [(cx + s * 0.22, cy - s * 0.26), (cx - s * 0.22, cy), (cx + s * 0.22, cy + s * 0.26)]
        ctx.move_to(*pts[0])
        ctx.line_to(*pts[1])
        ctx.line_to(*pts[2])
        ctx.stroke()
        for p in pts:
            circle(ctx, p[0], p[1], s * 0.11)
            ctx.fill()
    elif name == "tick":
        ctx.set_line_width(lw * 1.4)
        ctx.move_to(cx - s * 0.3, cy)
        ctx.line_to(cx - s * 0.08, cy + s * 0.24)
        ctx.line_to(cx + s * 0.32, cy - s * 0.26)
        ctx.stroke()
    elif name == "warning":
        ctx.move_to(cx, cy - s * 0.4)
        ctx.line_to(cx + s * 0.44, cy + s * 0.36)
        ctx.line_to(cx - s * 0.44, cy + s * 0.36)
        ctx.close_path()
        ctx.fill()
        draw_text(ctx, "!", cx, cy + s * 0.06, s * 0.5, color="red", family=FONT_SANS)
    elif name == "checklist":
        # The word-list settings: three rows, each a tick and a line.
        for k in range(3):
            y = cy + (k - 1) * s * 0.26
            ctx.set_line_width(lw * 0.7)
            ctx.move_to(cx - s * 0.36, y)
            ctx.line_to(cx - s * 0.28, y + s * 0.08)
            ctx.line_to(cx - s * 0.14, y - s * 0.08)
            ctx.stroke()
            rounded_rect(ctx, cx - s * 0.04, y - s * 0.05, s * 0.42, s * 0.1, s * 0.05)
            ctx.fill()
    elif name == "chart":
        # The parents' area: three columns rising, on a base line.
        for k, top in enumerate((0.05, -0.12, -0.32)):
            x = cx - s * 0.3 + k * s * 0.22
            rounded_rect(ctx, x, cy + top * s, s * 0.16, s * (0.28 - top), s * 0.03)
            ctx.fill()
        ctx.set_line_width(lw * 0.6)
        ctx.move_to(cx - s * 0.38, cy + s * 0.32)
        ctx.line_to(cx + s * 0.38, cy + s * 0.32)
        ctx.stroke()
    elif name == "none":
        pass
    elif name == "play":
        ctx.move_to(cx - s * 0.22, cy - s * 0.34)
        ctx.line_to(cx + s * 0.34, cy)
        ctx.line_to(cx - s * 0.22, cy + s * 0.34)
        ctx.close_path()
        ctx.fill()
    else:
        raise ValueError(f"unknown icon {name!r}")
    ctx.restore()


CLOUD_BUMPS = [(-0.3, 0.1, 0.22), (-0.08, -0.12, 0.3), (0.2, -0.02, 0.26), (0.36, 0.15, 0.18),
               (-0.4, 0.22, 0.15), (0.02, 0.2, 0.25)]


def cloud_bumps(cx, cy, w, h):
    """The circles (x, y, r) of a puffy cloud filling roughly w x h around (cx, cy)."""
    return [(cx + bx * w, cy + by * h, br * w * 0.9) for bx, by, br in CLOUD_BUMPS]


def cloud_path(ctx, cx, cy, w, h):
    """A puffy cloud filling roughly w x h around (cx, cy)."""
    for x, y, r in cloud_bumps(cx, cy, w, h):
        circle(ctx, x, y, r)


def tick_mark(ctx, cx, cy, s, color="green", badge=False):
    if badge:
        circle(ctx, cx, cy, s * 0.46)
        fill_stroke(ctx, "white", darker(color, 0.2), s * 0.06)
    ctx.save()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.move_to(cx - s * 0.26, cy + s * 0.0)
    ctx.line_to(cx - s * 0.06, cy + s * 0.2)
    ctx.line_to(cx + s * 0.28, cy - s * 0.22)
    set_color(ctx, darker(color, 0.35))
    ctx.set_line_width(s * 0.2)
    ctx.stroke_preserve()
    set_color(ctx, color)
    ctx.set_line_width(s * 0.12)
    ctx.stroke()
    ctx.restore()


def cross_mark(ctx, cx, cy, s, badge=False):
    if badge:
        circle(ctx, cx, cy, s * 0.46)
        fill_stroke(ctx, "white", darker("red", 0.2), s * 0.06)
    ctx.save()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for width, c in ((s * 0.2, darker("red", 0.35)), (s * 0.12, "red")):
        ctx.move_to(cx - s * 0.22, cy - s * 0.22)
        ctx.line_to(cx + s * 0.22, cy + s * 0.22)
        ctx.move_to(cx + s * 0.22, cy - s * 0.22)
        ctx.line_to(cx - s * 0.22, cy + s * 0.22)
        set_color(ctx, c)
        ctx.set_line_width(width)
        ctx.stroke()
    ctx.restore()


def face(ctx, cx, cy, s, mood="smile", eye_color="black"):
    """Two eyes and a mouth on a face of size s centred at (cx, cy)."""
    for dx in (-0.18, 0.18):
        ellipse(ctx, cx + dx * s, cy - 0.05 * s, 0.07 * s, 0.09 * s)
        set_color(ctx, eye_color)
        ctx.fill()
        circle(ctx, cx + dx * s + 0.025 * s, cy - 0.08 * s, 0.025 * s)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
    ctx.save()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(0.05 * s)
    set_color(ctx, "#7A2E2E")
    if mood == "smile":
        ctx.arc(cx, cy + 0.08 * s, 0.17 * s, 0.25 * math.pi, 0.75 * math.pi)
        ctx.stroke()
    else:
        ellipse(ctx, cx, cy + 0.2 * s, 0.09 * s, 0.07 * s)
        ctx.fill()
    ctx.restore()
