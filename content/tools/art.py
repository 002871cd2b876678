"""Pictures of the pack, drawn with cairo. Each art function draws one kind of picture into a
w x h surface; the manifest names the art and its options. Flat, friendly shapes with thick
outlines and a soft highlight, so that a button looks pressable and an icon reads at a glance."""

import hashlib
import math
import random

import cairo

from drawing import (FONT_READING, FONT_ROUNDED, FONT_SANS, circle, cloud_bumps, cloud_path,
                     cross_mark, darker, draw_text, ellipse, face, fill_stroke, gear_path,
                     glossy_circle, glossy_rect, icon, lighter, rgb, rounded_rect, set_color,
                     shadow, star_path, tick_mark, vgradient)

ART = {}


def art(name):
    def reg(fn):
        ART[name] = fn
        return fn
    return reg


def rng_for(name):
    return random.Random(int(hashlib.sha256(name.encode()).hexdigest()[:12], 16))


def render(recipe):
    a = recipe["attrs"]
    w, h = (int(v) for v in a["size"].split("x"))
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surf)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    fn = ART[a["art"]]
    fn(ctx, w, h, a, recipe)
    surf.flush()
    return surf


def render_file(recipe, path):
    render(recipe).write_to_png(path)


def opt(a, key, default):
    return a.get(key, default)


# ---------------------------------------------------------------- backgrounds

def sky(ctx, w, h, top, bottom, y0=0, y1=None):
    ctx.rectangle(0, y0, w, (y1 if y1 is not None else h) - y0)
    ctx.set_source(vgradient(ctx, y0, y1 if y1 is not None else h, [(0, top), (1, bottom)]))
    ctx.fill()


def hills(ctx, w, h, base_y, color, amp, waves, phase=0.0):
    ctx.move_to(0, h)
    for x in range(0, w + 9, 8):
        y = base_y - amp * (0.6 + 0.4 * math.sin(x / w * math.pi * waves + phase))
        ctx.line_to(x, y)
    ctx.line_to(w, h)
    ctx.close_path()
    set_color(ctx, color)
    ctx.fill()


def clouds(ctx, w, h, rng, n, y_range, size=(120, 220), alpha=0.9):
    for _ in range(n):
        cw = rng.uniform(*size)
        cx, cy = rng.uniform(0, w), rng.uniform(*y_range)
        ctx.save()
        cloud_path(ctx, cx, cy, cw, cw * 0.5)
        ctx.set_source_rgba(1, 1, 1, alpha)
        ctx.fill()
        ctx.restore()


def starfield(ctx, w, h, rng, n):
    for _ in range(n):
        x, y, r = rng.uniform(0, w), rng.uniform(0, h), rng.uniform(0.8, 2.6)
        circle(ctx, x, y, r)
        ctx.set_source_rgba(1, 1, rng.uniform(0.7, 1), rng.uniform(0.5, 1))
        ctx.fill()
    for _ in range(n // 12):
        x, y, r = rng.uniform(0, w), rng.uniform(0, h), rng.uniform(5, 9)
        star_path(ctx, x, y, r, r * 0.4)
        set_color(ctx, "yellow", 0.9)
        ctx.fill()


def flowers(ctx, w, rng, y0, y1, n):
    for _ in range(n):
        x, y = rng.uniform(0, w), rng.uniform(y0, y1)
        c = rng.choice(["red", "yellow", "pink", "purple", "white"])
        for k in range(5):
            a = k * 2 * math.pi / 5
            circle(ctx, x + 6 * math.cos(a), y + 6 * math.sin(a), 5)
            set_color(ctx, c)
            ctx.fill()
        circle(ctx, x, y, 4)
        set_color(ctx, "orange")
        ctx.fill()


def gear_deco(ctx, cx, cy, r, color, teeth, alpha=1.0):
    gear_path(ctx, cx, cy, r, r * 0.8, teeth, hole=r * 0.25)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    fill_stroke(ctx, color, darker(color, 0.3), max(2, r * 0.05), alpha)
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)


# Listen and tap, in the tablet's 1024 wide grid: the machine stands between x 150 and 640, the
# column of found words right of x 850, the help button at (881, 715).
LISTEN_SUN_X = 745
LISTEN_TREES_X = (82, 778)


@art("bg")
def bg(ctx, w, h, a, recipe):
    theme = a["theme"]
    rng = rng_for(recipe["name"] + theme)
    idx = recipe.get("index", 0)
    if theme in ("splash", "main", "level", "players"):
        top, bottom = {"splash": ("#6EC6FF", "#D6F1FF"), "main": ("#5BC0F8", "#CFF0FF"),
                       "level": ("#7FD3F7", "#E4F7FF"), "players": ("#FFC46B", "#FFF0C9")}[theme]
        sky(ctx, w, h, top, bottom)
        if theme == "players":
            for i in range(9):
                gear_deco(ctx, rng.uniform(0, w), rng.uniform(0, h), rng.uniform(40, 90),
                          lighter("orange", 0.5), 10, 0.35)
        else:
            clouds(ctx, w, h, rng, 6, (60, h * 0.45))
            hills(ctx, w, h, h * 0.78, "#8ED65B", 70, 3.0)
            hills(ctx, w, h, h * 0.88, "#5DBB46", 50, 4.0, 1.3)
            flowers(ctx, w, rng, h * 0.88, h - 10, 28)
        if theme == "splash":
            draw_text(ctx, "Lumirrow", w / 2, h * 0.42, 150, color="orange", outline="white",
                      outline_w=16, shadow_alpha=0.25)
            draw_text(ctx, "Sight Words", w / 2, h * 0.6, 60, color="sky", outline="white",
                      outline_w=10)
    elif theme == "settings":
        sky(ctx, w, h, "#FFE7B3", "#FFD27A")
        for i in range(14):
            gear_deco(ctx, rng.uniform(0, w), rng.uniform(0, h), rng.uniform(30, 70), "white", 10, 0.25)
        rounded_rect(ctx, 20, 158, w - 40, 482, 30)
        fill_stroke(ctx, "white", "orange", 6, 0.85)
        ctx.rectangle(0, 0, w, 90)
        set_color(ctx, "#FF9F2E", 0.9)
        ctx.fill()
        ctx.rectangle(0, h - 120, w, 120)
        set_color(ctx, "#FF9F2E", 0.9)
        ctx.fill()
    elif theme == "space":
        sky(ctx, w, h, "#141B4D", "#3A2A7A")
        starfield(ctx, w, h, rng, 260)
        for _ in range(3):
            x, y, r = rng.uniform(0, w), rng.uniform(0, h * 0.6), rng.uniform(120, 220)
            g = cairo.RadialGradient(x, y, 0, x, y, r)
            c = rgb(rng.choice(["purple", "pink", "sky"]))
            g.add_color_stop_rgba(0, c[0], c[1], c[2], 0.25)
            g.add_color_stop_rgba(1, c[0], c[1], c[2], 0)
            ctx.set_source(g)
            ctx.paint()
    elif theme == "moon":
        # The foreground of the space scene: a moon surface along the bottom, transparent above.
        ctx.move_to(0, h)
        for x in range(0, w + 9, 8):
            ctx.line_to(x, h - 150 - 30 * math.sin(x / w * math.pi * 2.2))
        ctx.line_to(w, h)
        ctx.close_path()
        ctx.set_source(vgradient(ctx, h - 190, h, [(0, "#B9B4D9"), (1, "#7E76B8")]))
        ctx.fill()
        for _ in range(14):
            x, y, r = rng.uniform(0, w), rng.uniform(h - 110, h - 10), rng.uniform(8, 26)
            ellipse(ctx, x, y, r, r * 0.45)
            set_color(ctx, "#6E67A6", 0.8)
            ctx.fill()
    elif theme == "sky":
        # Drawn wide (1112) and centred: on the tablet the middle 1024 show, on the tall phone all
        # of it. The sun sits in the clear sky between the machine and the word column.
        sky(ctx, w, h, "#4FB7F5", "#C9EEFF")
        circle(ctx, (w - 1024) / 2 + LISTEN_SUN_X, h * 0.14, 60)
        set_color(ctx, "yellow")
        ctx.fill()
    elif theme == "hills":
        # Scenery in front of the sky: hills, a path and flowers; transparent sky.
        hills(ctx, w, h, h * 0.55, "#9BDC6A", 60, 2.5)
        hills(ctx, w, h, h * 0.7, "#6CC551", 50, 3.5, 0.8)
        ctx.rectangle(0, h * 0.8, w, h * 0.2)
        set_color(ctx, "#58A843")
        ctx.fill()
        flowers(ctx, w, rng, h * 0.62, h * 0.8, 30)
        # The trees stand clear of the machine and of the word column on the right; the wide
        # picture is drawn centred, so they keep their places on the tall phone.
        for x in ((w - 1024) / 2 + tx for tx in LISTEN_TREES_X):
            ctx.rectangle(x - 10, h * 0.42, 20, 90)
            set_color(ctx, "brown")
            ctx.fill()
            circle(ctx, x, h * 0.4, 55)
            set_color(ctx, "#3E9E3A")
            ctx.fill()
    elif theme == "workshop":
        sky(ctx, w, h, "#9FD8F0", "#E6F6FB")
        ctx.rectangle(0, h * 0.1, w, h * 0.7)
        set_color(ctx, "#C9D6DE")
        ctx.fill()
        for y in range(int(h * 0.1), int(h * 0.8), 64):
            for x in range((y // 64) % 2 * 64, w, 128):
                ctx.rectangle(x, y, 124, 60)
                set_color(ctx, "#B8C7D1")
                ctx.fill()
        for cx, cy in ((70, 90), (w - 70, 90), (70, h * 0.7), (w - 70, h * 0.7)):
            circle(ctx, cx, cy, 10)
            set_color(ctx, "steel")
            ctx.fill()
    elif theme == "bingosky":
        night = idx == 1
        sky(ctx, w, h, "#2B2F77" if night else "#62C3F7", "#7B5BB5" if night else "#FFE8C2")
        if night:
            starfield(ctx, w, h * 0.6, rng, 140)
            circle(ctx, w * 0.82, h * 0.16, 50)
            set_color(ctx, "#FFF3B0")
            ctx.fill()
        else:
            clouds(ctx, w, h, rng, 5, (40, h * 0.35))
    elif theme == "bingoground":
        night = idx == 1
        hills(ctx, w, h, h * 0.78, "#4C7A3A" if night else "#8CD25D", 60, 2.4)
        hills(ctx, w, h, h * 0.9, "#3B6330" if night else "#5DBB46", 40, 3.6, 0.9)
        flowers(ctx, w, rng, h * 0.9, h - 8, 20)
    elif theme == "daysky":
        # Haze and clouds on transparency, laid over a ground picture that has the sky itself and
        # over the sun between the two. The haze deepens the blue towards the top and thins out
        # round the sun (`sun=X,Y`, picture coordinates, about 112 across its rays); the clouds
        # keep clear of it, so the sun stays in full sight.
        sun = [float(v) for v in a["sun"].split(",")] if "sun" in a else None
        ctx.push_group()
        ctx.rectangle(0, 0, w, h)
        ctx.set_source(vgradient(ctx, 0, h, [(0, "#50B8F4", 0.6), (0.45, "#50B8F4", 0.0),
                                             (0.75, "#FFFFFF", 0.0), (1, "#FFFFFF", 0.35)]))
        ctx.fill()
        if sun:
            g = cairo.RadialGradient(sun[0], sun[1], 0, sun[0], sun[1], 190)
            g.add_color_stop_rgba(0, 0, 0, 0, 1)
            g.add_color_stop_rgba(0.6, 0, 0, 0, 1)
            g.add_color_stop_rgba(1, 0, 0, 0, 0)
            ctx.set_operator(cairo.OPERATOR_DEST_OUT)
            ctx.set_source(g)
            ctx.paint()
            ctx.set_operator(cairo.OPERATOR_OVER)
        ctx.pop_group_to_source()
        ctx.paint()
        placed = 0
        for _ in range(60):
            if placed == 4:
                break
            cw = rng.uniform(110, 180)
            cx, cy = rng.uniform(0, w), rng.uniform(h * 0.2, h * 0.7)
            if sun and abs(cx - sun[0]) < 112 + cw * 0.6:
                continue
            cloud_path(ctx, cx, cy + 3, cw, cw * 0.5)
            ctx.set_source_rgba(0.8, 0.9, 1.0, 0.85)
            ctx.fill()
            cloud_path(ctx, cx, cy, cw * 0.97, cw * 0.47)
            ctx.set_source_rgba(1, 1, 1, 0.9)
            ctx.fill()
            placed += 1
    elif theme == "meadow":
        sky(ctx, w, h, "#BDE9FF", "#E8F8FF", 0, h * 0.4)
        hills(ctx, w, h, h * 0.55, "#8CD25D", 40, 2.0)
        ctx.rectangle(0, h * 0.6, w, h * 0.4)
        set_color(ctx, "#6CC551")
        ctx.fill()
        flowers(ctx, w, rng, h * 0.88, h - 8, 24)
    elif theme == "factory":
        sky(ctx, w, h, "#FFD9A8", "#FFF3E0")
        ctx.rectangle(0, h * 0.85, w, h * 0.15)
        set_color(ctx, "#C7A27C")
        ctx.fill()
        for y in range(0, int(h * 0.85), 48):
            ctx.move_to(0, y)
            ctx.line_to(w, y)
        ctx.set_source_rgba(1, 1, 1, 0.25)
        ctx.set_line_width(2)
        ctx.stroke()
    elif theme == "table":
        sky(ctx, w, h, "#7ED0A8", "#4FAF86")
        for i in range(0, w + h, 40):
            ctx.move_to(i, 0)
            ctx.line_to(i - h, h)
        ctx.set_source_rgba(1, 1, 1, 0.06)
        ctx.set_line_width(14)
        ctx.stroke()
    else:
        raise ValueError(f"unknown background theme {theme!r}")


@art("overlay")
def overlay(ctx, w, h, a, recipe):
    ctx.rectangle(0, 0, w, h)
    ctx.set_source_rgba(0.05, 0.05, 0.15, int(a.get("alpha", 150)) / 255.0)
    ctx.fill()


@art("rays")
def rays(ctx, w, h, a, recipe):
    cx, cy = w / 2, h / 2
    soft = a.get("soft") == "1"
    n = 16
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, min(w, h) / 2)
    g.add_color_stop_rgba(0, 1, 1, 0.8, 0.55 if not soft else 0.7)
    g.add_color_stop_rgba(1, 1, 1, 0.8, 0.0)
    for i in range(n):
        a0 = i * 2 * math.pi / n
        ctx.move_to(cx, cy)
        ctx.arc(cx, cy, min(w, h) / 2, a0, a0 + math.pi / n)
        ctx.close_path()
    ctx.set_source(g)
    ctx.fill()


def soft_bumps(ctx, bumps, color, alpha, feather):
    """Circles whose edges fade out over feather pixels; overlapping ones merge seamlessly."""
    r0, g0, b0 = rgb(color)
    for x, y, r in bumps:
        g = cairo.RadialGradient(x, y, 0, x, y, r + feather)
        g.add_color_stop_rgba(0, r0, g0, b0, alpha)
        g.add_color_stop_rgba(max(0.0, (r - feather) / (r + feather)), r0, g0, b0, alpha)
        g.add_color_stop_rgba(1, r0, g0, b0, 0)
        ctx.set_source(g)
        circle(ctx, x, y, r + feather)
        ctx.fill()


def bumps_extent(bumps, feather):
    return (min(x - r for x, y, r in bumps) - feather, min(y - r for x, y, r in bumps) - feather,
            max(x + r for x, y, r in bumps) + feather, max(y + r for x, y, r in bumps) + feather)


@art("cloudband")
def cloudband(ctx, w, h, a, recipe):
    # A row of whole clouds drifting across the main screen: every cloud, soft edge included,
    # lies inside the picture, so none is cut by the picture's edge.
    rng = rng_for(recipe["name"])
    feather, margin = 8.0, 2.0
    # A unit cloud (width 1, height 0.5) gives the size that fits the picture's height.
    x0, y0, x1, y1 = bumps_extent(cloud_bumps(0, 0, 1, 0.5), 0)
    largest = (h - 2 * (feather + margin)) / (y1 - y0)
    x = margin
    while True:
        cw = min(largest, rng.uniform(180, 300)) * rng.uniform(0.8, 1.0)
        left = -x0 * cw + feather
        cx = x + left
        if cx + x1 * cw + feather > w - margin:
            break
        cy = (h - (y1 + y0) * cw) / 2 + rng.uniform(-0.3, 0.3) * (h - (y1 - y0) * cw - 2 * (feather + margin)) / 2
        # A pale blue underside, then the white cloud a little higher.
        soft_bumps(ctx, cloud_bumps(cx, cy, cw, cw * 0.5), "#D7E9FA", 0.95, feather)
        top = [(bx, by - cw * 0.03, br * 0.94) for bx, by, br in cloud_bumps(cx, cy, cw, cw * 0.5)]
        soft_bumps(ctx, top, "white", 0.96, feather * 0.8)
        x = cx + x1 * cw + feather + rng.uniform(60, 200)


@art("cloud")
def cloud(ctx, w, h, a, recipe):
    cloud_path(ctx, w / 2, h * 0.55, w * 0.95, h * 0.9)
    ctx.set_source_rgba(0.8, 0.9, 1.0, 1)
    ctx.fill()
    cloud_path(ctx, w / 2, h * 0.5, w * 0.92, h * 0.85)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()


# ---------------------------------------------------------------- buttons and controls

@art("button")
def button(ctx, w, h, a, recipe):
    r = min(w, h) / 2 - 3
    if a.get("shape") == "pill":
        # Wider than high: the games show it at 0.8 of its width, where it looks round.
        # pill=WxH draws a smaller pill centred in the picture (see the settings panel buttons).
        pw, ph = (float(v) for v in a["pill"].split("x")) if "pill" in a else (w - 6, h - 8)
        x, y = (w - pw) / 2, (h - 2 - ph) / 2
        glossy_rect(ctx, x, y, pw, ph, ph / 2, a.get("color", "sky"))
        icon(ctx, a["icon"], w / 2, h / 2 - 2, r * 1.15)
        return
    face = float(a.get("radius", r))
    glossy_circle(ctx, w / 2, h / 2 - 1, face, a.get("color", "sky"))
    icon(ctx, a["icon"], w / 2, h / 2 - 1, r * 1.15)


@art("playbutton")
def playbutton(ctx, w, h, a, recipe):
    glossy_rect(ctx, 6, 6, w - 12, h - 16, (h - 16) / 2, "green")
    icon(ctx, "play", w / 2 + 6, h / 2 - 4, h * 0.62)


@art("pill")
def pill(ctx, w, h, a, recipe):
    # drop: the pill is drawn this many units below the picture's centre, with a clear band above
    # it (Common_Next.png: the games set their captions from 5 above to 15 below the centre, and
    # the pill's face holds them all). face: a light face inside a thick rim of the colour, for a
    # dark caption to read on.
    top = 2 * float(a.get("drop", 0))
    color = a.get("color", "green")
    x, y, pw, ph = 3, top + 3, w - 6, h - top - 8
    if "face" not in a:
        glossy_rect(ctx, x, y, pw, ph, ph / 2, color)
        return
    shadow(ctx, lambda: rounded_rect(ctx, x, y, pw, ph, ph / 2), dy=max(2, ph * 0.06))
    rounded_rect(ctx, x, y, pw, ph, ph / 2)
    ctx.set_source(vgradient(ctx, y, y + ph, [(0, color), (1, darker(color, 0.25))]))
    ctx.fill()
    rim = max(4.0, ph * 0.11)
    fx, fy, fw, fh = x + rim, y + rim * 0.8, pw - 2 * rim, ph - 2 * rim
    face_color = a["face"]
    rounded_rect(ctx, fx, fy, fw, fh, fh / 2)
    ctx.set_source(vgradient(ctx, fy, fy + fh, [(0, lighter(face_color, 0.5)), (1, face_color)]))
    ctx.fill()
    rounded_rect(ctx, fx + fh * 0.3, fy + fh * 0.08, fw - fh * 0.6, fh * 0.3, fh * 0.15)
    ctx.set_source_rgba(1, 1, 1, 0.6)
    ctx.fill()


@art("panel")
def panel(ctx, w, h, a, recipe):
    r = float(a.get("radius", 20))
    lw = max(3.0, min(w, h) * 0.06)
    shadow(ctx, lambda: rounded_rect(ctx, lw, lw, w - 2 * lw, h - 2 * lw, r), dy=lw * 0.6, alpha=0.2)
    rounded_rect(ctx, lw, lw, w - 2 * lw, h - 2 * lw - lw * 0.5, r)
    fill_stroke(ctx, a.get("color", "white"), a.get("border", "sky"), lw)


@art("popup")
def popup(ctx, w, h, a, recipe):
    shadow(ctx, lambda: rounded_rect(ctx, 12, 12, w - 24, h - 24, 40), dy=8, alpha=0.3)
    rounded_rect(ctx, 12, 12, w - 24, h - 28, 40)
    fill_stroke(ctx, "cream", "orange", 12)
    rounded_rect(ctx, 34, 34, w - 68, h - 72, 28)
    fill_stroke(ctx, "white", lighter("orange", 0.4), 4)
    ic = a.get("icon", "")
    if ic == "warning":
        icon(ctx, "warning", 100, 100, 90, color="yellow")
    elif ic == "trophy":
        for k in range(7):
            x = w * (0.12 + k * 0.127)
            star_path(ctx, x, h - 58, 16, 7)
            set_color(ctx, ["yellow", "orange"][k % 2])
            ctx.fill()
    elif ic == "bowl":
        bowl(ctx, w / 2, h - 70, 120)


@art("rowbox")
def rowbox(ctx, w, h, a, recipe):
    # A pale row; the screen tints it blue, so it is drawn light with a darker rim.
    rounded_rect(ctx, 4, 4, w - 8, h - 10, (h - 10) / 2)
    fill_stroke(ctx, "#FFFFFF", "#D0D0D0", 4)
    rounded_rect(ctx, 14, 10, w - 28, (h - 10) * 0.35, (h - 10) * 0.17)
    ctx.set_source_rgba(1, 1, 1, 0.5)
    ctx.fill()


@art("scrollbar")
def scrollbar(ctx, w, h, a, recipe):
    rounded_rect(ctx, 0.5, 0.5, w - 1, h - 1, 5)
    fill_stroke(ctx, "#5A6470", None, 0, 0.8)


@art("tab")
def tab(ctx, w, h, a, recipe):
    glossy_rect(ctx, 4, 4, w - 8, h - 12, 20, a.get("color", "green"))


@art("track")
def track(ctx, w, h, a, recipe):
    r = (h - 6) / 2
    rounded_rect(ctx, 3, 3, w - 6, h - 6, r)
    fill_stroke(ctx, "#E8E8E8", "#B0B0B0", 3)
    rounded_rect(ctx, 8, h / 2 - 2, w - 16, 4, 2)
    set_color(ctx, "#C8C8C8")
    ctx.fill()


@art("knob")
def knob(ctx, w, h, a, recipe):
    r = min(w, h) / 2 - 3
    glossy_circle(ctx, w / 2, h / 2, r, "orange")
    for dx in (-0.25, 0, 0.25):
        rounded_rect(ctx, w / 2 + dx * r - 2, h / 2 - r * 0.35, 4, r * 0.7, 2)
        ctx.set_source_rgba(1, 1, 1, 0.7)
        ctx.fill()


@art("toggle")
def toggle(ctx, w, h, a, recipe):
    on = a.get("on") == "1"
    color = "green" if on else "grey"
    rounded_rect(ctx, 3, 3, w - 6, h - 8, (h - 8) / 2)
    fill_stroke(ctx, color, darker(color, 0.3), 4)
    r = (h - 8) / 2 - 5
    kx = w - 8 - r if on else 8 + r
    glossy_circle(ctx, kx, (h - 2) / 2, r, "white")
    if a.get("icon") != "none":
        icon(ctx, a.get("icon", "music") + ("" if on else "_off"), kx, (h - 2) / 2, r * 1.2,
             color=darker(color, 0.2))


@art("dot")
def dot(ctx, w, h, a, recipe):
    glossy_circle(ctx, w / 2, h / 2, min(w, h) / 2 - 2, a.get("color", "green"))


@art("circle")
def circle_box(ctx, w, h, a, recipe):
    circle(ctx, w / 2, h / 2, min(w, h) / 2 - 3)
    fill_stroke(ctx, "white", "sky", 4)


@art("tick")
def tick(ctx, w, h, a, recipe):
    tick_mark(ctx, w / 2, h / 2, min(w, h), a.get("color", "green"), a.get("badge") == "1")


@art("cross")
def cross(ctx, w, h, a, recipe):
    cross_mark(ctx, w / 2, h / 2, min(w, h), a.get("badge") == "1")


@art("pencil")
def pencil(ctx, w, h, a, recipe):
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.rotate(-math.pi / 4)
    L = w * 0.75
    rounded_rect(ctx, -L / 2, -w * 0.12, L * 0.75, w * 0.24, 3)
    fill_stroke(ctx, "yellow", darker("yellow", 0.4), 2)
    ctx.move_to(L * 0.25, -w * 0.12)
    ctx.line_to(L / 2, 0)
    ctx.line_to(L * 0.25, w * 0.12)
    ctx.close_path()
    fill_stroke(ctx, "#F5D6A8", darker("yellow", 0.4), 2)
    rounded_rect(ctx, -L / 2 - 4, -w * 0.12, 8, w * 0.24, 3)
    set_color(ctx, "pink")
    ctx.fill()
    ctx.restore()


@art("scorebox")
def scorebox(ctx, w, h, a, recipe):
    rounded_rect(ctx, 2, 2, w - 4, h - 4, 8)
    fill_stroke(ctx, "#2E3A87", "#FFFFFF", 3)


@art("blank")
def blank(ctx, w, h, a, recipe):
    # Only its bounding box is used; keep a faint fill so it is visible on the contact sheet.
    rounded_rect(ctx, 1, 1, w - 2, h - 2, 8)
    ctx.set_source_rgba(1, 1, 1, 0.02)
    ctx.fill()


@art("solid")
def solid(ctx, w, h, a, recipe):
    # One plain colour edge to edge: the parents' area tints and stretches it into chart bars.
    set_color(ctx, a.get("color", "white"))
    ctx.rectangle(0, 0, w, h)
    ctx.fill()


@art("ring")
def ring(ctx, w, h, a, recipe):
    r = min(w, h) / 2
    for rr, lw, al in ((r - 10, 14, 0.9), (r - 26, 6, 0.6)):
        circle(ctx, w / 2, h / 2, rr)
        set_color(ctx, "yellow", al)
        ctx.set_line_width(lw)
        ctx.stroke()


@art("arrowdown")
def arrowdown(ctx, w, h, a, recipe):
    ctx.move_to(w * 0.35, 4)
    ctx.line_to(w * 0.65, 4)
    ctx.line_to(w * 0.65, h * 0.5)
    ctx.line_to(w * 0.92, h * 0.5)
    ctx.line_to(w / 2, h - 4)
    ctx.line_to(w * 0.08, h * 0.5)
    ctx.line_to(w * 0.35, h * 0.5)
    ctx.close_path()
    fill_stroke(ctx, "orange", darker("orange", 0.35), 3)


@art("star")
def star(ctx, w, h, a, recipe):
    lit = a.get("lit") == "1"
    star_path(ctx, w / 2, h / 2 + 1, w / 2 - 3, w / 4.5)
    fill_stroke(ctx, "yellow" if lit else "#C9C9C9", darker("orange" if lit else "grey", 0.3), 3)


@art("bigword")
def bigword(ctx, w, h, a, recipe):
    # A sticker word: the colour inside a white outline inside a dark one, so it reads on the
    # white popups it is shown on as well as on the darkened screen around them.
    text = a["text"].replace("_", " ")
    color = a.get("color", "orange")
    size, max_w = h * 0.68, w - 28
    draw_text(ctx, text, w / 2, h / 2, size, color=darker(color, 0.45), outline=darker(color, 0.45),
              outline_w=h * 0.2, max_w=max_w, shadow_alpha=0.2)
    draw_text(ctx, text, w / 2, h / 2, size, color=color, outline="white", outline_w=h * 0.1,
              max_w=max_w)


@art("ribbon")
def ribbon(ctx, w, h, a, recipe):
    y0, y1 = h * 0.15, h * 0.85
    for side in (-1, 1):
        x = w / 2 + side * (w / 2 - 2)
        ctx.move_to(x, y0 + 10)
        ctx.line_to(x - side * 60, y0 + 10)
        ctx.line_to(x - side * 60, y1 + 6)
        ctx.line_to(x, y1 + 6)
        ctx.line_to(x - side * 22, (y0 + y1) / 2 + 8)
        ctx.close_path()
        set_color(ctx, darker("red", 0.25))
        ctx.fill()
    rounded_rect(ctx, 40, y0, w - 80, y1 - y0, 10)
    fill_stroke(ctx, "red", darker("red", 0.3), 4)
    draw_text(ctx, a.get("text", "").replace("_", " "), w / 2, (y0 + y1) / 2, (y1 - y0) * 0.62,
              color="white", max_w=w - 110)


# ---------------------------------------------------------------- title

TITLE_GLYPHS = ["L", "U", "M", "I", "R", "R", "O", "W", "\u2605"]
TITLE_COLORS = ["red", "orange", "yellow", "green", "sky", "purple", "pink", "teal", "orange"]
# Final centres of the nine pictures on the main screen, and where their tiles look best
# (evenly spaced); the difference is drawn into each picture.
TITLE_CENTRES = [214, 319, 365, 437, 508, 607, 690, 766, 847]
TITLE_TILE_STEP = 82.5


@art("titleletter")
def titleletter(ctx, w, h, a, recipe):
    i = recipe["index"] - 1
    dx = (200 + TITLE_TILE_STEP * i) - TITLE_CENTRES[i]
    s = 78
    cx, cy = w / 2 + dx, h / 2
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.radians([-6, 4, -3, 5, -5, 3, -4, 6, 0][i]))
    color = TITLE_COLORS[i]
    glossy_rect(ctx, -s / 2, -s / 2, s, s, 16, color)
    glyph = TITLE_GLYPHS[i]
    family = FONT_SANS if glyph == "\u2605" else FONT_ROUNDED
    draw_text(ctx, glyph, 0, -2, s * 0.72, color="white", family=family, outline=darker(color, 0.35),
              outline_w=5)
    ctx.restore()


@art("titlepanel")
def titlepanel(ctx, w, h, a, recipe):
    shadow(ctx, lambda: rounded_rect(ctx, 10, 10, w - 20, h - 20, 60), dy=8, alpha=0.25)
    rounded_rect(ctx, 10, 10, w - 20, h - 26, 60)
    fill_stroke(ctx, "white", "sky", 10)
    rounded_rect(ctx, 30, 28, w - 60, h - 62, 45)
    fill_stroke(ctx, "#EAF7FF", None)


@art("titlepicture")
def titlepicture(ctx, w, h, a, recipe):
    lang = a.get("lang", "en")
    titlepanel(ctx, w, h, a, recipe)
    title = recipe.get("title", "Lumirrow")
    family = FONT_ROUNDED if lang in ("en", "de", "es", "fr", "nl") else FONT_SANS
    draw_text(ctx, title, w / 2, h * 0.46, h * 0.42, color="orange", family=family,
              outline="white", outline_w=h * 0.05, max_w=w - 120, shadow_alpha=0.25)
    for k in range(5):
        star_path(ctx, w * (0.2 + k * 0.15), h * 0.8, 12, 5)
        set_color(ctx, TITLE_COLORS[k])
        ctx.fill()


# ---------------------------------------------------------------- flags

def stripes(ctx, w, h, colors, vertical=False, weights=None):
    weights = weights or [1] * len(colors)
    total = sum(weights)
    pos = 0.0
    for c, wt in zip(colors, weights):
        if vertical:
            ctx.rectangle(pos * w / total, 0, wt * w / total + 0.5, h)
        else:
            ctx.rectangle(0, pos * h / total, w, wt * h / total + 0.5)
        set_color(ctx, c)
        ctx.fill()
        pos += wt


def nordic(ctx, w, h, field, cross, inner=None):
    ctx.rectangle(0, 0, w, h)
    set_color(ctx, field)
    ctx.fill()
    t = h * 0.22
    ctx.rectangle(w * 0.3, 0, t, h)
    ctx.rectangle(0, h / 2 - t / 2, w, t)
    set_color(ctx, cross)
    ctx.fill()
    if inner:
        t2 = t * 0.5
        ctx.rectangle(w * 0.3 + t / 2 - t2 / 2, 0, t2, h)
        ctx.rectangle(0, h / 2 - t2 / 2, w, t2)
        set_color(ctx, inner)
        ctx.fill()


def india(ctx, w, h):
    stripes(ctx, w, h, ["#FF9933", "#FFFFFF", "#138808"])
    circle(ctx, w / 2, h / 2, h * 0.13)
    ctx.set_source_rgb(0, 0, 0.5)
    ctx.set_line_width(2)
    ctx.stroke()


def centre_star(ctx, w, h, r, color, cx=None, cy=None):
    star_path(ctx, cx if cx is not None else w / 2, cy if cy is not None else h / 2, r, r * 0.4)
    set_color(ctx, color)
    ctx.fill()


def flag_art(ctx, w, h, code):
    R, Wh, G, Y, K = "#D52B1E", "#FFFFFF", "#009246", "#FFCE00", "#000000"
    simple_h = {
        "bg": [Wh, "#00966E", R], "de": [K, "#DD0000", Y], "et": ["#0072CE", K, Wh],
        "fa": ["#239F40", Wh, "#DA0000"], "hu": ["#CE2939", Wh, "#477050"], "id": [R, Wh],
        "kn": [Y, R], "lt": ["#FDB913", "#006A44", "#C1272D"], "nl": ["#AE1C28", Wh, "#21468B"],
        "pl": [Wh, "#DC143C"], "ru": [Wh, "#0039A6", R], "sr": ["#C6363C", "#0C4076", Wh],
        "uk": ["#0057B7", "#FFD700"], "hr": [R, Wh, "#171796"], "sk": [Wh, "#0B4EA2", "#EE1C25"],
        "sl": [Wh, "#005DA4", "#ED1C24"],
    }
    simple_v = {"fr": ["#0055A4", Wh, "#EF4135"], "it": [G, Wh, "#CE2B37"],
                "ro": ["#002B7F", "#FCD116", "#CE1126"]}
    if code in simple_h:
        stripes(ctx, w, h, simple_h[code])
        if code in ("hr", "sk", "sl"):
            rounded_rect(ctx, w * 0.3 - 9, h * 0.3, 18, 22, 4)
            fill_stroke(ctx, R, Wh, 2)
    elif code in simple_v:
        stripes(ctx, w, h, simple_v[code], vertical=True)
    elif code == "es":
        stripes(ctx, w, h, ["#AA151B", "#F1BF00", "#AA151B"], weights=[1, 2, 1])
    elif code == "lv":
        stripes(ctx, w, h, ["#9E3039", Wh, "#9E3039"], weights=[2, 1, 2])
    elif code == "th":
        stripes(ctx, w, h, ["#A51931", Wh, "#2D2A4A", Wh, "#A51931"], weights=[1, 1, 2, 1, 1])
    elif code == "be":
        stripes(ctx, w, h, ["#C8313E", "#4AA657"], weights=[2, 1])
        ctx.rectangle(0, 0, w * 0.12, h)
        set_color(ctx, Wh)
        ctx.fill()
    elif code == "da":
        nordic(ctx, w, h, "#C8102E", Wh)
    elif code == "fi":
        nordic(ctx, w, h, Wh, "#003580")
    elif code == "sv":
        nordic(ctx, w, h, "#006AA7", "#FECC00")
    elif code == "no":
        nordic(ctx, w, h, "#BA0C2F", Wh, "#00205B")
    elif code in ("hi", "mr", "pa", "ta", "te"):
        india(ctx, w, h)
    elif code == "ja":
        stripes(ctx, w, h, [Wh])
        circle(ctx, w / 2, h / 2, h * 0.3)
        set_color(ctx, "#BC002D")
        ctx.fill()
    elif code == "bn":
        stripes(ctx, w, h, ["#006A4E"])
        circle(ctx, w * 0.45, h / 2, h * 0.3)
        set_color(ctx, "#F42A41")
        ctx.fill()
    elif code == "ko":
        stripes(ctx, w, h, [Wh])
        circle(ctx, w / 2, h / 2, h * 0.25)
        set_color(ctx, "#CD2E3A")
        ctx.fill()
        ctx.arc(w / 2, h / 2, h * 0.25, 0, math.pi)
        set_color(ctx, "#0047A0")
        ctx.fill()
        for sx, sy in ((0.18, 0.22), (0.82, 0.22), (0.18, 0.78), (0.82, 0.78)):
            for k in range(3):
                ctx.rectangle(w * sx - 8, h * sy - 6 + k * 4.5, 16, 2.6)
            ctx.set_source_rgb(0, 0, 0)
            ctx.fill()
    elif code == "zh":
        stripes(ctx, w, h, ["#DE2910"])
        centre_star(ctx, w, h, h * 0.2, "#FFDE00", w * 0.18, h * 0.28)
        for sx, sy in ((0.33, 0.12), (0.4, 0.24), (0.4, 0.4), (0.33, 0.52)):
            centre_star(ctx, w, h, h * 0.065, "#FFDE00", w * sx, h * sy)
    elif code == "vi":
        stripes(ctx, w, h, ["#DA251D"])
        centre_star(ctx, w, h, h * 0.3, "#FFFF00")
    elif code == "tr":
        stripes(ctx, w, h, ["#E30A17"])
        circle(ctx, w * 0.38, h / 2, h * 0.25)
        set_color(ctx, Wh)
        ctx.fill()
        circle(ctx, w * 0.43, h / 2, h * 0.2)
        set_color(ctx, "#E30A17")
        ctx.fill()
        centre_star(ctx, w, h, h * 0.11, Wh, w * 0.58, h / 2)
    elif code == "ur":
        stripes(ctx, w, h, [Wh, "#01411C"], vertical=True, weights=[1, 3])
        circle(ctx, w * 0.6, h / 2, h * 0.25)
        set_color(ctx, Wh)
        ctx.fill()
        circle(ctx, w * 0.65, h * 0.45, h * 0.21)
        set_color(ctx, "#01411C")
        ctx.fill()
        centre_star(ctx, w, h, h * 0.08, Wh, w * 0.72, h * 0.36)
    elif code == "ar":
        stripes(ctx, w, h, ["#006C35"])
        rounded_rect(ctx, w * 0.2, h * 0.62, w * 0.6, 4, 2)
        set_color(ctx, Wh)
        ctx.fill()
        draw_text(ctx, "\u0644\u063a\u0629", w / 2, h * 0.4, h * 0.32, color=Wh, family=FONT_SANS)
    elif code == "he":
        stripes(ctx, w, h, [Wh, "#0038B8", Wh, Wh, Wh, "#0038B8", Wh], weights=[1, 1.2, 1, 1, 1, 1.2, 1])
        for rot in (-math.pi / 2, math.pi / 2):
            ctx.move_to(w / 2 + h * 0.2 * math.cos(rot), h / 2 + h * 0.2 * math.sin(rot))
            for k in (1, 2):
                aa = rot + k * 2 * math.pi / 3
                ctx.line_to(w / 2 + h * 0.2 * math.cos(aa), h / 2 + h * 0.2 * math.sin(aa))
            ctx.close_path()
        set_color(ctx, "#0038B8")
        ctx.set_line_width(2.5)
        ctx.stroke()
    elif code == "ka":
        stripes(ctx, w, h, [Wh])
        ctx.rectangle(w / 2 - 6, 0, 12, h)
        ctx.rectangle(0, h / 2 - 6, w, 12)
        set_color(ctx, "#FF0000")
        ctx.fill()
        for sx, sy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)):
            ctx.rectangle(w * sx - 2, h * sy - 7, 4, 14)
            ctx.rectangle(w * sx - 7, h * sy - 2, 14, 4)
            ctx.fill()
    elif code == "mk":
        stripes(ctx, w, h, ["#D20000"])
        for k in range(8):
            aa = k * math.pi / 4
            ctx.move_to(w / 2, h / 2)
            ctx.line_to(w / 2 + w * math.cos(aa - 0.12), h / 2 + w * math.sin(aa - 0.12))
            ctx.line_to(w / 2 + w * math.cos(aa + 0.12), h / 2 + w * math.sin(aa + 0.12))
            ctx.close_path()
        set_color(ctx, "#FFE600")
        ctx.fill()
        circle(ctx, w / 2, h / 2, h * 0.15)
        ctx.fill()
    elif code == "sq":
        stripes(ctx, w, h, ["#E41E20"])
        star_path(ctx, w / 2, h / 2, h * 0.32, h * 0.16, points=6)
        ctx.set_source_rgb(0, 0, 0)
        ctx.fill()
    elif code == "pt":
        stripes(ctx, w, h, ["#006600", "#FF0000"], vertical=True, weights=[2, 3])
        circle(ctx, w * 0.4, h / 2, h * 0.22)
        fill_stroke(ctx, "#FFE600", "#C8A800", 2)
    elif code == "px":
        stripes(ctx, w, h, ["#009C3B"])
        ctx.move_to(w / 2, h * 0.1)
        ctx.line_to(w * 0.92, h / 2)
        ctx.line_to(w / 2, h * 0.9)
        ctx.line_to(w * 0.08, h / 2)
        ctx.close_path()
        set_color(ctx, "#FFDF00")
        ctx.fill()
        circle(ctx, w / 2, h / 2, h * 0.22)
        set_color(ctx, "#002776")
        ctx.fill()
    elif code == "ca":
        stripes(ctx, w, h, ["#FCDD09", "#DA121A"] * 4 + ["#FCDD09"])
    elif code == "cs":
        stripes(ctx, w, h, [Wh, "#D7141A"])
        ctx.move_to(0, 0)
        ctx.line_to(w * 0.5, h / 2)
        ctx.line_to(0, h)
        ctx.close_path()
        set_color(ctx, "#11457E")
        ctx.fill()
    elif code == "bs":
        stripes(ctx, w, h, ["#002395"])
        ctx.move_to(w * 0.28, 0)
        ctx.line_to(w * 0.78, 0)
        ctx.line_to(w * 0.78, h)
        ctx.close_path()
        set_color(ctx, "#FECB00")
        ctx.fill()
        for k in range(6):
            centre_star(ctx, w, h, 4, Wh, w * (0.22 + k * 0.09), h * (0.05 + k * 0.18))
    elif code == "el":
        stripes(ctx, w, h, ["#0D5EAF", Wh] * 4 + ["#0D5EAF"])
        ctx.rectangle(0, 0, w * 0.38, h * 5 / 9)
        set_color(ctx, "#0D5EAF")
        ctx.fill()
        ctx.rectangle(w * 0.15, 0, w * 0.08, h * 5 / 9)
        ctx.rectangle(0, h * 5 / 18 - h * 0.05, w * 0.38, h * 0.1)
        set_color(ctx, Wh)
        ctx.fill()
    elif code in ("en",):
        stripes(ctx, w, h, ["#B22234", Wh] * 3 + ["#B22234"])
        ctx.rectangle(0, 0, w * 0.42, h * 4 / 7)
        set_color(ctx, "#3C3B6E")
        ctx.fill()
        for r_ in range(3):
            for c_ in range(4):
                circle(ctx, 6 + c_ * 9.5, 6 + r_ * 11, 2)
                set_color(ctx, Wh)
                ctx.fill()
    elif code == "em":
        stripes(ctx, w, h, ["#012169"])
        ctx.set_line_width(h * 0.2)
        set_color(ctx, Wh)
        ctx.move_to(0, 0)
        ctx.line_to(w, h)
        ctx.move_to(w, 0)
        ctx.line_to(0, h)
        ctx.stroke()
        ctx.set_line_width(h * 0.07)
        set_color(ctx, "#C8102E")
        ctx.move_to(0, 0)
        ctx.line_to(w, h)
        ctx.move_to(w, 0)
        ctx.line_to(0, h)
        ctx.stroke()
        ctx.rectangle(w / 2 - h * 0.17, 0, h * 0.34, h)
        ctx.rectangle(0, h / 2 - h * 0.17, w, h * 0.34)
        set_color(ctx, Wh)
        ctx.fill()
        ctx.rectangle(w / 2 - h * 0.1, 0, h * 0.2, h)
        ctx.rectangle(0, h / 2 - h * 0.1, w, h * 0.2)
        set_color(ctx, "#C8102E")
        ctx.fill()
    elif code == "eo":
        stripes(ctx, w, h, ["#009900"])
        ctx.rectangle(0, 0, w * 0.35, h * 0.5)
        set_color(ctx, Wh)
        ctx.fill()
        centre_star(ctx, w, h, h * 0.17, "#009900", w * 0.175, h * 0.25)
    elif code == "af":
        stripes(ctx, w, h, ["#E03C31", "#001489"])
        ctx.move_to(0, 0)
        ctx.line_to(w * 0.4, h / 2)
        ctx.line_to(0, h)
        ctx.close_path()
        set_color(ctx, "#007749")
        ctx.fill()
        ctx.rectangle(w * 0.3, h / 2 - h * 0.1, w * 0.7, h * 0.2)
        ctx.fill()
        ctx.move_to(0, h * 0.2)
        ctx.line_to(w * 0.25, h / 2)
        ctx.line_to(0, h * 0.8)
        ctx.close_path()
        set_color(ctx, "#FFB81C")
        ctx.fill()
    elif code == "ad":
        stripes(ctx, w, h, ["#1A8B3F"])
        for k in range(12):
            aa = k * 2 * math.pi / 12
            centre_star(ctx, w, h, 3.2, "#FFD700", w / 2 + h * 0.3 * math.cos(aa), h / 2 + h * 0.3 * math.sin(aa))
    else:
        stripes(ctx, w, h, ["#CCCCCC"])
        draw_text(ctx, code.upper(), w / 2, h / 2, h * 0.5, color="black", family=FONT_SANS)


@art("flag")
def flag(ctx, w, h, a, recipe):
    import sources
    code = sources.read_languages()[recipe["index"] - 1].code
    ctx.save()
    rounded_rect(ctx, 2, 2, w - 4, h - 4, 8)
    ctx.clip()
    ctx.translate(2, 2)
    flag_art(ctx, w - 4, h - 4, code)
    ctx.restore()
    rounded_rect(ctx, 2, 2, w - 4, h - 4, 8)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.set_line_width(2)
    ctx.stroke()


# ---------------------------------------------------------------- gears

@art("gear")
def gear(ctx, w, h, a, recipe):
    r = min(w, h) / 2 - 3
    color = a.get("color", "orange")
    teeth = int(a.get("teeth", 10))
    gear_path(ctx, w / 2, h / 2, r, r * 0.78, teeth, hole=r * 0.22)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    fill_stroke(ctx, color, darker(color, 0.35), max(2.0, r * 0.06))
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    circle(ctx, w / 2, h / 2, r * 0.55)
    set_color(ctx, lighter(color, 0.25))
    ctx.set_line_width(max(2.0, r * 0.08))
    ctx.stroke()
    if a.get("holes") == "1":
        for k in range(5):
            aa = k * 2 * math.pi / 5
            circle(ctx, w / 2 + r * 0.4 * math.cos(aa), h / 2 + r * 0.4 * math.sin(aa), r * 0.09)
            set_color(ctx, darker(color, 0.3))
            ctx.fill()


GEAR_COLORS = ["orange", "sky", "green", "purple", "pink", "yellow"]


@art("wordgear")
def wordgear(ctx, w, h, a, recipe):
    k = int(a.get("which", recipe.get("index", 1)))
    color = GEAR_COLORS[(k - 1) % len(GEAR_COLORS)]
    r = min(w, h) / 2 - 2
    gear_path(ctx, w / 2, h / 2, r, r * 0.82, 12)
    fill_stroke(ctx, color, darker(color, 0.35), 3)
    circle(ctx, w / 2, h / 2, r * 0.68)
    fill_stroke(ctx, "white", darker(color, 0.2), 3)


@art("biggear")
def biggear(ctx, w, h, a, recipe):
    k = int(a.get("which", recipe.get("index", 1)))
    color = GEAR_COLORS[(k - 1) % len(GEAR_COLORS)]
    r = min(w, h) / 2 - 3
    gear_path(ctx, w / 2, h / 2, r, r * 0.8, 14, hole=r * 0.16)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    fill_stroke(ctx, color, darker(color, 0.35), 4)
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    for kk in range(6):
        aa = kk * math.pi / 3
        circle(ctx, w / 2 + r * 0.48 * math.cos(aa), h / 2 + r * 0.48 * math.sin(aa), r * 0.11)
        set_color(ctx, darker(color, 0.25))
        ctx.fill()


@art("socket")
def socket(ctx, w, h, a, recipe):
    # The mounting ring of a gear slot. The placed gear turns underneath it (same drawing order,
    # the sockets come later), so the socket is only a steel ring with bolts round the rim and is
    # empty inside: on the workshop wall it marks the slot, over a gear it reads as the gear's
    # bezel and leaves the gear's face untouched.
    cx, cy = w / 2, h / 2
    r = min(w, h) / 2 - 4
    r_in, r_out = r * 0.84, r * 0.97
    circle(ctx, cx, cy, r_out)
    ctx.new_sub_path()
    ctx.arc_negative(cx, cy, r_in, 2 * math.pi, 0)
    ctx.set_source(vgradient(ctx, cy - r_out, cy + r_out, [(0, "#EEF2F5"), (1, "#AEBBC5")]))
    ctx.fill()
    ctx.set_line_width(max(2.0, r * 0.035))
    set_color(ctx, "#46525C")
    for rr in (r_in, r_out):
        circle(ctx, cx, cy, rr)
        ctx.stroke()
    for k in range(8):
        aa = (k + 0.5) * math.pi / 4
        bx, by = cx + (r_in + r_out) / 2 * math.cos(aa), cy + (r_in + r_out) / 2 * math.sin(aa)
        circle(ctx, bx, by, (r_out - r_in) * 0.26)
        fill_stroke(ctx, "#7D8C97", "#46525C", 1.5)


# ---------------------------------------------------------------- menus and cards

@art("machinefront")
def machinefront(ctx, w, h, a, recipe):
    rounded_rect(ctx, 40, 40, w - 80, h - 80, 50)
    fill_stroke(ctx, "#7FA7C9", "#4E7396", 10)
    for x in (70, w - 70):
        for y in (70, h - 70):
            circle(ctx, x, y, 10)
            set_color(ctx, "#DDE7EF")
            ctx.fill()
    rounded_rect(ctx, 80, h - 150, w - 160, 60, 30)
    set_color(ctx, "#5F86A9")
    ctx.fill()


@art("charpanel")
def charpanel(ctx, w, h, a, recipe):
    glossy_rect(ctx, 8, 8, w - 16, h - 20, 40, "yellow")
    circle(ctx, w / 2, h / 2, min(w, h) * 0.38)
    ctx.set_source_rgba(1, 1, 1, 0.5)
    ctx.fill()


def kid(ctx, cx, cy, s, who):
    """A child seen from the front, filling about s x s around (cx, cy)."""
    skin, shirt = "#F6C9A0", ("sky" if who == "boy" else "pink")
    hair = "#6B3E26" if who == "boy" else "#E0A030"
    # legs and body
    for dx in (-0.1, 0.1):
        rounded_rect(ctx, cx + dx * s - 0.06 * s, cy + 0.18 * s, 0.12 * s, 0.28 * s, 0.05 * s)
        fill_stroke(ctx, "navy", None)
    rounded_rect(ctx, cx - 0.22 * s, cy - 0.05 * s, 0.44 * s, 0.32 * s, 0.1 * s)
    fill_stroke(ctx, shirt, darker(shirt, 0.3), 0.015 * s)
    for dx in (-1, 1):
        rounded_rect(ctx, cx + dx * 0.27 * s - 0.05 * s, cy - 0.02 * s, 0.1 * s, 0.24 * s, 0.05 * s)
        fill_stroke(ctx, skin, darker(skin, 0.25), 0.01 * s)
    if who == "girl":
        circle(ctx, cx, cy - 0.25 * s, 0.27 * s)
        set_color(ctx, hair)
        ctx.fill()
        for dx in (-0.26, 0.26):
            circle(ctx, cx + dx * s, cy - 0.14 * s, 0.09 * s)
            ctx.fill()
    circle(ctx, cx, cy - 0.25 * s, 0.22 * s)
    fill_stroke(ctx, skin, darker(skin, 0.25), 0.012 * s)
    ctx.save()
    circle(ctx, cx, cy - 0.25 * s, 0.23 * s)
    ctx.clip()
    ctx.rectangle(cx - 0.3 * s, cy - 0.52 * s, 0.6 * s, 0.17 * s)
    set_color(ctx, hair)
    ctx.fill()
    ctx.restore()
    face(ctx, cx, cy - 0.22 * s, 0.4 * s)
    for dx in (-0.12, 0.12):
        circle(ctx, cx + dx * s, cy - 0.17 * s, 0.03 * s)
        set_color(ctx, "pink", 0.6)
        ctx.fill()


@art("character")
def character(ctx, w, h, a, recipe):
    kid(ctx, w / 2, h * 0.52, min(w, h) * 0.95, a.get("who", "boy"))


@art("levelicon")
def levelicon(ctx, w, h, a, recipe):
    i = recipe["index"]
    color = ["orange", "sky", "purple", "green", "red", "teal", "pink"][i - 1]
    glossy_rect(ctx, 10, 10, w - 20, h - 24, 50, color)
    rounded_rect(ctx, 40, 40, w - 80, h - 150, 34)
    fill_stroke(ctx, "white", darker(color, 0.2), 5)
    cx, cy = w / 2, 40 + (h - 150) / 2
    if i == 1:
        for (dx, dy, r, c) in ((-55, 20, 70, "orange"), (60, -40, 55, "sky"), (55, 70, 40, "green")):
            gear_deco(ctx, cx + dx, cy + dy, r, c, 10)
    elif i == 2:
        for k in range(3):
            x = cx - 110 + k * 110
            rounded_rect(ctx, x - 45, cy - 20, 90, 110, 12)
            fill_stroke(ctx, ["yellow", "green", "yellow"][k], darker("orange", 0.2), 4)
        glossy_circle(ctx, cx, cy - 80, 40, "sky")
        icon(ctx, "speaker", cx, cy - 80, 45)
    elif i == 3:
        for r_ in range(4):
            for c_ in range(4):
                rounded_rect(ctx, cx - 120 + c_ * 60, cy - 120 + r_ * 60, 54, 54, 8)
                fill_stroke(ctx, "green" if (r_ == 1) else "cream", darker("purple", 0.2), 3)
        ctx.set_line_width(12)
        set_color(ctx, "red", 0.8)
        ctx.move_to(cx - 125, cy - 63)
        ctx.line_to(cx + 115, cy - 63)
        ctx.stroke()
    elif i == 4:
        for k in range(3):
            x = cx - 110 + k * 110
            glossy_circle(ctx, x, cy - 60, 36, "sky")
            icon(ctx, "speaker", x, cy - 60, 40)
            rounded_rect(ctx, x - 40, cy + 10, 80, 80, 10)
            fill_stroke(ctx, "white", "sky", 5)
    elif i == 5:
        bowl(ctx, cx, cy + 50, 150)
        dog_face(ctx, cx, cy - 50, 130)
    elif i == 6:
        rounded_rect(ctx, cx - 130, cy - 80, 260, 160, 20)
        fill_stroke(ctx, "sky", darker("sky", 0.3), 6)
        draw_text(ctx, "abc", cx, cy, 90, color="white", family=FONT_READING)
    elif i == 7:
        for k, (dx, rot) in enumerate(((-60, -0.15), (60, 0.15))):
            ctx.save()
            ctx.translate(cx + dx, cy)
            ctx.rotate(rot)
            rounded_rect(ctx, -60, -80, 120, 160, 16)
            fill_stroke(ctx, ["pink", "purple"][k], "white", 6)
            star_path(ctx, 0, 0, 30, 13)
            set_color(ctx, "yellow")
            ctx.fill()
            ctx.restore()
    # Game number dots along the bottom so a grown-up can tell the icons apart at a glance.
    for k in range(i):
        circle(ctx, w / 2 - (i - 1) * 14 + k * 28, h - 62, 9)
        ctx.set_source_rgba(1, 1, 1, 0.9)
        ctx.fill()


@art("card")
def card(ctx, w, h, a, recipe):
    shadow(ctx, lambda: rounded_rect(ctx, 10, 10, w - 20, h - 20, 40), dy=10, alpha=0.3)
    rounded_rect(ctx, 10, 10, w - 20, h - 26, 40)
    fill_stroke(ctx, a.get("color", "sky"), "white", 10)
    rounded_rect(ctx, 28, 26, w - 56, h - 58, 28)
    fill_stroke(ctx, darker(a.get("color", "sky"), 0.1), None)


@art("cardfront")
def cardfront(ctx, w, h, a, recipe):
    k = recipe["index"]
    color = ["sky", "green", "orange"][k - 1]
    rounded_rect(ctx, 4, 4, w - 8, h - 8, 20)
    fill_stroke(ctx, "white", color, 8)
    for dx, dy in ((20, 20), (w - 20, 20), (20, h - 20), (w - 20, h - 20)):
        star_path(ctx, dx, dy, 9, 4)
        set_color(ctx, color)
        ctx.fill()


@art("cardback")
def cardback(ctx, w, h, a, recipe):
    k = recipe["index"]
    color = ["sky", "green", "orange"][k - 1]
    glossy_rect(ctx, 4, 4, w - 8, h - 10, 20, color, border="white")
    star_path(ctx, w / 2, h / 2, 45, 20)
    fill_stroke(ctx, "yellow", darker("yellow", 0.3), 4)
    draw_text(ctx, "?", w / 2, h / 2 + 2, 40, color=darker(color, 0.2), family=FONT_SANS)


@art("stars")
def stars(ctx, w, h, a, recipe):
    rng = rng_for(recipe["name"])
    for _ in range(14):
        x, y, r = rng.uniform(10, w - 10), rng.uniform(10, h - 10), rng.uniform(4, 12)
        star_path(ctx, x, y, r, r * 0.42)
        set_color(ctx, rng.choice(["yellow", "white", "#FFE9A0"]))
        ctx.fill()


@art("spaceobject")
def spaceobject(ctx, w, h, a, recipe):
    k = int(a["which"])
    cx, cy, r = w / 2, h / 2, min(w, h) / 2 - 6
    rng = rng_for(recipe["name"])
    if k in (1, 5, 7):  # ringed and plain planets
        c = {1: "orange", 5: "purple", 7: "teal"}[k]
        circle(ctx, cx, cy, r * 0.7)
        fill_stroke(ctx, c, darker(c, 0.3), 3)
        if k != 5:
            ellipse(ctx, cx, cy, r, r * 0.28)
            set_color(ctx, "yellow")
            ctx.set_line_width(5)
            ctx.stroke()
        for _ in range(3):
            circle(ctx, cx + rng.uniform(-0.4, 0.4) * r, cy + rng.uniform(-0.4, 0.4) * r, r * 0.1)
            set_color(ctx, darker(c, 0.15))
            ctx.fill()
    elif k in (2, 6):  # rocket
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(0.6 if k == 2 else -0.5)
        ctx.move_to(0, -r)
        ctx.curve_to(r * 0.45, -r * 0.5, r * 0.35, r * 0.5, r * 0.25, r * 0.6)
        ctx.line_to(-r * 0.25, r * 0.6)
        ctx.curve_to(-r * 0.35, r * 0.5, -r * 0.45, -r * 0.5, 0, -r)
        fill_stroke(ctx, "white", "steel", 3)
        circle(ctx, 0, -r * 0.25, r * 0.17)
        fill_stroke(ctx, "sky", "steel", 3)
        ctx.move_to(-r * 0.2, r * 0.6)
        ctx.line_to(0, r * 0.95)
        ctx.line_to(r * 0.2, r * 0.6)
        ctx.close_path()
        set_color(ctx, "orange")
        ctx.fill()
        ctx.restore()
    elif k in (3, 8):  # comet
        ctx.move_to(cx + r * 0.5, cy - r * 0.5)
        ctx.line_to(cx - r, cy + r * 0.7)
        ctx.line_to(cx + r * 0.2, cy - r * 0.1)
        ctx.close_path()
        set_color(ctx, "yellow", 0.6)
        ctx.fill()
        circle(ctx, cx + r * 0.45, cy - r * 0.45, r * 0.3)
        fill_stroke(ctx, "yellow", "orange", 3)
    elif k == 4:
        star_path(ctx, cx, cy, r, r * 0.45)
        fill_stroke(ctx, "yellow", "orange", 3)
    else:  # moon
        circle(ctx, cx, cy, r * 0.8)
        fill_stroke(ctx, "#EDE7C9", "#BDB58E", 3)
        for _ in range(4):
            circle(ctx, cx + rng.uniform(-0.45, 0.45) * r, cy + rng.uniform(-0.45, 0.45) * r, r * 0.12)
            set_color(ctx, "#D3CB9F")
            ctx.fill()


@art("ufo")
def ufo(ctx, w, h, a, recipe):
    model, frame = int(a["model"]), int(a["frame"])
    c = {1: "purple", 2: "teal", 3: "orange"}[model]
    cx = w / 2
    base_y = h * 0.68
    if model != 2:
        ellipse(ctx, cx, base_y - h * 0.18, w * 0.2, h * 0.22)
        ctx.set_source_rgba(0.75, 0.92, 1, 0.85)
        ctx.fill()
    ellipse(ctx, cx, base_y, w * 0.48, h * 0.16)
    fill_stroke(ctx, c, darker(c, 0.35), 4)
    ellipse(ctx, cx, base_y - h * 0.05, w * 0.3, h * 0.07)
    set_color(ctx, lighter(c, 0.3))
    ctx.fill()
    n = 6
    for k in range(n):
        x = cx - w * 0.36 + k * w * 0.72 / (n - 1)
        on = (k + frame) % 2 == 0
        circle(ctx, x, base_y + h * 0.04, h * 0.035)
        set_color(ctx, "yellow" if on else "white")
        ctx.fill()


@art("ufoback")
def ufoback(ctx, w, h, a, recipe):
    ellipse(ctx, w / 2, h * 0.55, w * 0.42, h * 0.42)
    ctx.set_source_rgba(0.75, 0.92, 1, 0.85)
    ctx.fill()


@art("beam")
def beam(ctx, w, h, a, recipe):
    ctx.move_to(w * 0.35, 0)
    ctx.line_to(w * 0.65, 0)
    ctx.line_to(w, h)
    ctx.line_to(0, h)
    ctx.close_path()
    g = vgradient(ctx, 0, h, [(0, "#FFF7A8", 0.85), (1, "#FFF7A8", 0.1)])
    ctx.set_source(g)
    ctx.fill()


@art("glassdome")
def glassdome(ctx, w, h, a, recipe):
    ctx.arc(w / 2, h, w / 2 - 4, math.pi, 2 * math.pi)
    ctx.close_path()
    ctx.set_source_rgba(0.7, 0.9, 1, 0.45)
    ctx.fill_preserve()
    ctx.set_source_rgba(1, 1, 1, 0.8)
    ctx.set_line_width(3)
    ctx.stroke()
    ellipse(ctx, w * 0.35, h * 0.45, w * 0.08, h * 0.18)
    ctx.set_source_rgba(1, 1, 1, 0.6)
    ctx.fill()


# ---------------------------------------------------------------- listen and tap

@art("bottompanel")
def bottompanel(ctx, w, h, a, recipe):
    wood = a.get("style") == "wood"
    color = "#B07A4F" if wood else "#7C8FA3"
    rounded_rect(ctx, 0, 8, w, h, 24)
    fill_stroke(ctx, color, darker(color, 0.3), 6)
    for y in range(20, h, 26 if wood else 40):
        ctx.move_to(10, y)
        ctx.line_to(w - 10, y)
    ctx.set_source_rgba(0, 0, 0, 0.12)
    ctx.set_line_width(3)
    ctx.stroke()


@art("hatch")
def hatch(ctx, w, h, a, recipe):
    is_open = a.get("open") == "1"
    rounded_rect(ctx, 4, 8, w - 8, h - 14, 18)
    fill_stroke(ctx, "#4E5D6C", "#2E3945", 4)
    if is_open:
        rounded_rect(ctx, 16, 14, w - 32, h - 34, 10)
        set_color(ctx, "#1E252D")
        ctx.fill()
    else:
        rounded_rect(ctx, 16, 14, w - 32, h - 34, 10)
        fill_stroke(ctx, "orange", darker("orange", 0.3), 3)
        for k in range(3):
            ctx.move_to(24, 22 + k * 9)
            ctx.line_to(w - 24, 22 + k * 9)
        ctx.set_source_rgba(0, 0, 0, 0.25)
        ctx.set_line_width(2)
        ctx.stroke()


@art("signboard")
def signboard(ctx, w, h, a, recipe):
    # Frames 4..9 of a word board rising out of its door; 9 is fully up.
    k = recipe["index"]
    frac = (k - 4) / 5.0
    top = h - 8 - (h - 14) * max(0.12, frac)
    ctx.save()
    ctx.rectangle(0, 0, w, h)
    ctx.clip()
    rounded_rect(ctx, 6, top, w - 12, h - 8 - top + 20, 18)
    fill_stroke(ctx, "yellow", darker("orange", 0.2), 5)
    rounded_rect(ctx, 16, top + 10, w - 32, (h - 8 - top) - 20, 12)
    set_color(ctx, "#FFF4C2")
    ctx.fill()
    ctx.restore()


@art("sticker")
def sticker(ctx, w, h, a, recipe):
    k = recipe["index"]
    color = ["orange", "pink", "green", "sky", "purple"][k - 1]
    cx, cy = w / 2, h / 2
    star_path(ctx, cx, cy, min(w, h) * 0.48, min(w, h) * 0.3, points=8 + k)
    fill_stroke(ctx, color, "white", 5)
    face(ctx, cx, cy + 4, min(w, h) * 0.5, eye_color="white")


@art("levelup")
def levelup(ctx, w, h, a, recipe):
    glossy_rect(ctx, 10, 10, w - 20, h - 30, 50, "purple")
    for k in range(5):
        star_path(ctx, 70 + k * 90, 52, 22 if k == 2 else 16, 8)
        set_color(ctx, "yellow")
        ctx.fill()
    draw_text(ctx, "2", w / 2 + 70, h * 0.55, 110, color="white", family=FONT_ROUNDED,
              outline=darker("purple", 0.3), outline_w=10)
    ctx.move_to(w / 2 - 100, h * 0.62)
    ctx.line_to(w / 2 - 50, h * 0.35)
    ctx.line_to(w / 2, h * 0.62)
    ctx.close_path()
    set_color(ctx, "yellow")
    ctx.fill()
    ctx.rectangle(w / 2 - 70, h * 0.6, 40, 40)
    ctx.fill()


# ---------------------------------------------------------------- bingo

# The bingo board lies over its sixteen cells (drawn under it, with the monsters under them), so it
# is a frame with a window over each cell: centres in picture coordinates (top left origin) of the
# board placed at (399, 390) over cells at x 137/307/482/657, y 637/471/299/131. The windows are
# smaller than the cells (169 x 152 at their scale), so the frame holds their edges, even while
# a cell shakes.
BOARD_WINDOW_X = (103, 273, 448, 623)
BOARD_WINDOW_Y = (98, 264, 436, 604)
BOARD_WINDOW = (144, 128, 20)  # width, height, corner


def board_windows():
    ww, wh, r = BOARD_WINDOW
    return [(x - ww / 2, y - wh / 2, ww, wh, r) for y in BOARD_WINDOW_Y for x in BOARD_WINDOW_X]


@art("board")
def board(ctx, w, h, a, recipe):
    glossy_rect(ctx, 6, 6, w - 12, h - 18, 40, "purple")
    rounded_rect(ctx, 26, 24, w - 52, h - 56, 28)
    set_color(ctx, darker("purple", 0.2))
    ctx.fill()
    windows = board_windows()
    # A raised lip round each window, then the window cut out.
    for x, y, ww, wh, r in windows:
        rounded_rect(ctx, x - 7, y - 7, ww + 14, wh + 14, r + 7)
        fill_stroke(ctx, lighter("purple", 0.25), darker("purple", 0.35), 3)
    ctx.save()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    for x, y, ww, wh, r in windows:
        rounded_rect(ctx, x, y, ww, wh, r)
    ctx.fill()
    ctx.restore()


@art("cell")
def cell(ctx, w, h, a, recipe):
    glossy_rect(ctx, 4, 4, w - 8, h - 12, 22, "cream", border=darker("orange", 0.1))


@art("bingoline")
def bingoline(ctx, w, h, a, recipe):
    r = min(w, h) / 2 - 2
    rounded_rect(ctx, 2, 2, w - 4, h - 4, r)
    fill_stroke(ctx, "red", "white", 4, 0.9)


# ---------------------------------------------------------------- speakers and train

# The speakers-and-train layout (design units, origin lower left, on the 1024 x 768 screen): the
# centres of the five speakers and of the five windows. The house front lies over them and is cut
# open there; its wide variant is drawn centred, so its openings sit (w - 1024) / 2 further right.
HOUSE_SPEAKERS = [(113, 340), (315, 334), (520, 336), (722, 336), (924, 333)]
HOUSE_WINDOWS = [(107, 118), (309, 118), (510, 118), (712, 118), (914, 118)]
# The openings follow the drawn outline of the pictures that show through them, 2 px inside it so
# that the wall overlaps their rims even when a scaled screen rounds the pictures' places apart:
# the speaker's body (x 8-122, y 8-118 of its 130 x 130 picture, corners 24; its see-through
# shadow stays behind the wall, the opening's rim stands in for it) and the window frame (its
# outline runs 2-6 px in from the edges of its 176 x 146 picture, corners 16). No ground peeks
# out round them.
SPEAKER_OPENING = (-55, -55, 110, 107, 22)
WINDOW_OPENING = (-83, -68, 166, 136, 15)


def house_openings(w, h):
    """The openings of a house front of size w x h as (x, y, width, height, corner) in picture
    coordinates, speakers first."""
    dx = (w - 1024) / 2
    out = []
    for centres, (ox, oy, ow, oh, r) in ((HOUSE_SPEAKERS, SPEAKER_OPENING),
                                         (HOUSE_WINDOWS, WINDOW_OPENING)):
        for x, y in centres:
            out.append((x + dx + ox, h - y + oy, ow, oh, r))
    return out


@art("housefront")
def housefront(ctx, w, h, a, recipe):
    # The front of the house: walls with openings where the windows and speakers show through.
    # The train of the end of the game rolls in at y 534 (cars 110 high), so the house stays below
    # y 425 and the rails run above its roof.
    top = 425
    rail_y = h - 476
    ctx.rectangle(0, rail_y + 6, w, h - top - rail_y - 6)
    set_color(ctx, "#6FBF4E")
    ctx.fill()
    for x in range(0, w, 34):
        ctx.rectangle(x, rail_y, 12, 14)
        set_color(ctx, "#9A6B4F")
        ctx.fill()
    ctx.rectangle(0, rail_y - 2, w, 6)
    set_color(ctx, "#6E7B85")
    ctx.fill()
    ctx.rectangle(-10, h - top - 30, w + 20, 34)
    fill_stroke(ctx, "red", darker("red", 0.3), 6)
    ctx.rectangle(0, h - top, w, top)
    fill_stroke(ctx, "#FFE0A8", "#D9A85A", 6)
    ctx.rectangle(0, h - 250, w, 12)
    set_color(ctx, "#D9A85A")
    ctx.fill()
    for y in range(h - top + 30, h, 40):
        ctx.move_to(0, y)
        ctx.line_to(w, y)
    ctx.set_source_rgba(0.85, 0.66, 0.35, 0.25)
    ctx.set_line_width(2)
    ctx.stroke()
    openings = house_openings(w, h)
    # A sunken rim round each opening, so it reads as a hole in the wall ...
    for x, y, ow, oh, r in openings:
        rounded_rect(ctx, x - 9, y - 9, ow + 18, oh + 18, r + 9)
        fill_stroke(ctx, "#F2C98A", "#C8944A", 3)
        rounded_rect(ctx, x - 4, y - 4, ow + 8, oh + 8, r + 4)
        set_color(ctx, "#B07E3C", 0.85)
        ctx.fill()
    # ... then the holes themselves, fully transparent.
    ctx.save()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    for x, y, ow, oh, r in openings:
        rounded_rect(ctx, x, y, ow, oh, r)
    ctx.fill()
    ctx.restore()


@art("windowback")
def windowback(ctx, w, h, a, recipe):
    rounded_rect(ctx, 3, 3, w - 6, h - 6, 12)
    fill_stroke(ctx, "#FFFDF5", "#C9B48A", 4)


@art("windowframe")
def windowframe(ctx, w, h, a, recipe):
    rounded_rect(ctx, 4, 4, w - 8, h - 8, 16)
    ctx.rectangle(14, 14, w - 28, h - 28)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    fill_stroke(ctx, "white", "#9A7B4F", 4)
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    rounded_rect(ctx, -2, h - 18, w + 4, 16, 6)
    fill_stroke(ctx, "#C49A63", "#9A7B4F", 3)


@art("shutter")
def shutter(ctx, w, h, a, recipe):
    color = a.get("color", "sky")
    rounded_rect(ctx, 3, 3, w - 6, h - 6, 8)
    fill_stroke(ctx, color, darker(color, 0.35), 4)
    for y in range(16, h - 10, 14):
        ctx.move_to(10, y)
        ctx.line_to(w - 10, y)
    set_color(ctx, darker(color, 0.25))
    ctx.set_line_width(3)
    ctx.stroke()
    knob_x = w - 12 if a.get("side") == "left" else 12
    circle(ctx, knob_x, h / 2, 5)
    set_color(ctx, "yellow")
    ctx.fill()


@art("redwindow")
def redwindow(ctx, w, h, a, recipe):
    # A red glow over a wrongly chosen window; the game puts its own cross badge on top, so the
    # picture carries no mark of its own.
    rounded_rect(ctx, 3, 3, w - 6, h - 6, 12)
    fill_stroke(ctx, "red", darker("red", 0.3), 5, 0.75)


@art("loudspeaker")
def loudspeaker(ctx, w, h, a, recipe):
    color = a.get("color", "sky")
    glossy_rect(ctx, 8, 8, w - 16, h - 20, 24, color)
    cx, cy = w / 2, h / 2 - 4
    circle(ctx, cx, cy, w * 0.3)
    fill_stroke(ctx, "#37474F", "white", 5)
    circle(ctx, cx, cy, w * 0.13)
    fill_stroke(ctx, "#78909C", None)
    if a.get("waves") == "1":
        ctx.set_line_width(5)
        set_color(ctx, "white")
        for r in (0.36, 0.44):
            ctx.arc(cx, cy, w * r, -0.6, 0.6)
            ctx.stroke()


@art("traincar")
def traincar(ctx, w, h, a, recipe):
    rounded_rect(ctx, 8, 20, w - 16, h - 44, 12)
    fill_stroke(ctx, "red", darker("red", 0.35), 5)
    rounded_rect(ctx, 18, 32, w - 36, 20, 8)
    set_color(ctx, "yellow")
    ctx.fill()
    ctx.rectangle(0, h - 40, 12, 8)
    ctx.rectangle(w - 12, h - 40, 12, 8)
    set_color(ctx, "#555555")
    ctx.fill()


@art("engine")
def engine(ctx, w, h, a, recipe):
    rounded_rect(ctx, 10, 50, w * 0.55, h - 80, 10)
    fill_stroke(ctx, "sky", darker("sky", 0.35), 5)
    rounded_rect(ctx, 20, 62, w * 0.35, 50, 8)
    set_color(ctx, "#DFF3FF")
    ctx.fill()
    rounded_rect(ctx, w * 0.45, 80, w * 0.5, h - 110, 10)
    fill_stroke(ctx, "green", darker("green", 0.35), 5)
    ctx.rectangle(w * 0.75, 40, 22, 44)
    fill_stroke(ctx, "#555555", "#333333", 3)
    rounded_rect(ctx, w * 0.72, 30, 34, 14, 5)
    set_color(ctx, "#333333")
    ctx.fill()
    circle(ctx, w - 12, h - 50, 8)
    set_color(ctx, "yellow")
    ctx.fill()


@art("tyre")
def tyre(ctx, w, h, a, recipe):
    r = min(w, h) / 2 - 2
    circle(ctx, w / 2, h / 2, r)
    fill_stroke(ctx, "#333333", "#111111", 3)
    circle(ctx, w / 2, h / 2, r * 0.55)
    set_color(ctx, "#BDBDBD")
    ctx.fill()
    for k in range(4):
        aa = k * math.pi / 2
        ctx.move_to(w / 2, h / 2)
        ctx.line_to(w / 2 + r * 0.55 * math.cos(aa), h / 2 + r * 0.55 * math.sin(aa))
    set_color(ctx, "#555555")
    ctx.set_line_width(3)
    ctx.stroke()


def animal(ctx, cx, cy, s, kind):
    colors = {"bear": "#B07A4F", "cat": "orange", "frog": "green", "pig": "pink",
              "rabbit": "#E6E6E6", "driver": "#F6C9A0"}
    c = colors[kind]
    if kind in ("bear", "pig"):
        for dx in (-0.3, 0.3):
            circle(ctx, cx + dx * s, cy - 0.32 * s, 0.14 * s)
            fill_stroke(ctx, c, darker(c, 0.3), 3)
    elif kind == "cat":
        for d in (-1, 1):
            ctx.move_to(cx + d * 0.38 * s, cy - 0.12 * s)
            ctx.line_to(cx + d * 0.3 * s, cy - 0.5 * s)
            ctx.line_to(cx + d * 0.08 * s, cy - 0.3 * s)
            ctx.close_path()
            fill_stroke(ctx, c, darker(c, 0.3), 3)
    elif kind == "rabbit":
        for dx in (-0.15, 0.15):
            ellipse(ctx, cx + dx * s, cy - 0.5 * s, 0.08 * s, 0.25 * s)
            fill_stroke(ctx, c, darker(c, 0.3), 3)
    elif kind == "frog":
        for dx in (-0.22, 0.22):
            circle(ctx, cx + dx * s, cy - 0.3 * s, 0.13 * s)
            fill_stroke(ctx, c, darker(c, 0.3), 3)
    elif kind == "driver":
        rounded_rect(ctx, cx - 0.36 * s, cy - 0.5 * s, 0.72 * s, 0.25 * s, 0.08 * s)
        fill_stroke(ctx, "navy", None)
    circle(ctx, cx, cy, 0.38 * s)
    fill_stroke(ctx, c, darker(c, 0.3), 3)
    if kind == "pig":
        ellipse(ctx, cx, cy + 0.1 * s, 0.13 * s, 0.09 * s)
        fill_stroke(ctx, lighter("pink", 0.3), darker("pink", 0.3), 2)
    face(ctx, cx, cy - 0.02 * s, 0.6 * s)


@art("passenger")
def passenger(ctx, w, h, a, recipe):
    kind = ["bear", "cat", "frog", "pig", "rabbit", "driver"][recipe["index"] - 1]
    animal(ctx, w / 2, h * 0.58, min(w, h) * 0.8, kind)


@art("bird")
def bird(ctx, w, h, a, recipe):
    frame = recipe["index"]
    color = a.get("color", "red")
    cx, cy = w * 0.5, h * 0.58
    wing = math.sin((frame - 1) / 5 * 2 * math.pi)  # flaps through one beat in five frames
    ellipse(ctx, cx, cy, w * 0.28, h * 0.22)
    fill_stroke(ctx, color, darker(color, 0.35), 2)
    circle(ctx, cx + w * 0.24, cy - h * 0.12, h * 0.16)
    fill_stroke(ctx, color, darker(color, 0.35), 2)
    ctx.move_to(cx + w * 0.36, cy - h * 0.14)
    ctx.line_to(cx + w * 0.48, cy - h * 0.08)
    ctx.line_to(cx + w * 0.36, cy - h * 0.03)
    ctx.close_path()
    set_color(ctx, "orange")
    ctx.fill()
    circle(ctx, cx + w * 0.27, cy - h * 0.15, h * 0.04)
    ctx.set_source_rgb(0, 0, 0)
    ctx.fill()
    ctx.move_to(cx - w * 0.1, cy - h * 0.05)
    ctx.line_to(cx + w * 0.05, cy - h * 0.05)
    ctx.line_to(cx - w * 0.05, cy - h * 0.05 - wing * h * 0.42)
    ctx.close_path()
    fill_stroke(ctx, lighter(color, 0.2), darker(color, 0.35), 2)


@art("flock")
def flock(ctx, w, h, a, recipe):
    frame = recipe["index"]
    rng = rng_for("flock")
    for k in range(9):
        x, y = rng.uniform(20, w - 20), rng.uniform(20, h - 20)
        phase = (frame / 24.0 * 4 + k * 0.37) * 2 * math.pi
        lift = math.sin(phase) * 8
        ctx.move_to(x - 14, y - lift)
        ctx.curve_to(x - 8, y - 6 - lift, x - 3, y - 4, x, y)
        ctx.curve_to(x + 3, y - 4, x + 8, y - 6 - lift, x + 14, y - lift)
        ctx.set_source_rgba(0.15, 0.2, 0.3, 0.85)
        ctx.set_line_width(3)
        ctx.stroke()


# ---------------------------------------------------------------- build the word

@art("machinepanel")
def machinepanel(ctx, w, h, a, recipe):
    # The dog-food machine: a panel across the middle and a hopper on the left; the rest is
    # transparent so the factory wall shows.
    rounded_rect(ctx, 150, 250, w - 300, 220, 40)
    fill_stroke(ctx, "#7FA7C9", "#4E7396", 8)
    for k in range(6):
        circle(ctx, 200 + k * (w - 400) / 5, 440, 9)
        set_color(ctx, "#DDE7EF")
        ctx.fill()
    rounded_rect(ctx, 40, 560, 100, 100, 20)
    fill_stroke(ctx, "#7FA7C9", "#4E7396", 6)
    ctx.rectangle(0, 700, w, 68)
    set_color(ctx, "#A8B9C7")
    ctx.fill()


# The pipes of the dog-food machine. Pipe 1 (the inlet on the right) is metal. The others are
# glass: pipe 2 runs across the word window, so the word, the window and the liquid behind it
# must show through; pipes 4 (the front of the elbow) and 5 (the down pipe) lie over the liquid
# that flows in them. Glass is a faint tint with a thin rim along each wall and a few
# highlights; only the metal collars at the ends are solid.
GLASS_TINT = (0.86, 0.95, 1.0)
GLASS_RIM = "#5F7D90"
PIPE_METAL = ("#B0BEC5", "#ECEFF1", "#78909C")


def metal_collar(ctx, x, y, w, h, vertical):
    """A solid metal band holding the end of a tube."""
    if vertical:
        g = cairo.LinearGradient(x, 0, x + w, 0)
    else:
        g = cairo.LinearGradient(0, y, 0, y + h)
    for pos, c in zip((0, 0.45, 1), PIPE_METAL):
        r, gg, b = rgb(c)
        g.add_color_stop_rgb(pos, r, gg, b)
    rounded_rect(ctx, x, y, w, h, 4)
    ctx.set_source(g)
    ctx.fill_preserve()
    set_color(ctx, darker(PIPE_METAL[2], 0.2))
    ctx.set_line_width(1.5)
    ctx.stroke()


def glass_band_gradient(p0, p1, vertical, wall_alpha=0.26, middle_alpha=0.05):
    """Tint across a tube: a little stronger at the walls, where one looks through more glass."""
    g = cairo.LinearGradient(p0, 0, p1, 0) if vertical else cairo.LinearGradient(0, p0, 0, p1)
    for pos, al in ((0, wall_alpha), (0.2, middle_alpha), (0.8, middle_alpha), (1, wall_alpha)):
        g.add_color_stop_rgba(pos, *GLASS_TINT, al)
    return g


def glass_streak(ctx, x0, y0, x1, y1, width, alpha):
    ctx.save()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    ctx.set_source_rgba(1, 1, 1, alpha)
    ctx.set_line_width(width)
    ctx.stroke()
    ctx.restore()


def glass_tube(ctx, length, p0, p1, vertical, clear=None):
    """A straight glass tube along x (or y when vertical) between the walls p0 and p1.
    clear: (a, b), a stretch along the tube kept free of highlights (what must be read there)."""
    thick = p1 - p0
    if vertical:
        ctx.rectangle(p0, 0, thick, length)
    else:
        ctx.rectangle(0, p0, length, thick)
    ctx.set_source(glass_band_gradient(p0, p1, vertical))
    ctx.fill()
    set_color(ctx, GLASS_RIM)
    ctx.set_line_width(2.5)
    for p in (p0 + 1.25, p1 - 1.25):
        if vertical:
            ctx.move_to(p, 0)
            ctx.line_to(p, length)
        else:
            ctx.move_to(0, p)
            ctx.line_to(length, p)
    ctx.stroke()
    # Highlights: a bright streak near the upper (left) wall and a faint one near the other,
    # left out where the tube has to be read through.
    a, b = clear if clear else (length, length)
    spans = [(26, a - 12), (b + 12, length - 26)] if clear else [(26, length - 26)]
    for s0, s1 in spans:
        if s1 - s0 < 10:
            continue
        for off, width, alpha in ((thick * 0.2, 5, 0.8), (thick * 0.84, 2.5, 0.4)):
            q = p0 + off
            if vertical:
                glass_streak(ctx, q, s0, q, s1, width, alpha)
            else:
                glass_streak(ctx, s0, q, s1, q, width, alpha)


def glass_elbow(ctx, cx, cy, r, half, front):
    """A quarter turn of glass tube about (cx, cy), from its left end (pointing down) to its top
    end (pointing right). The back half is only tint; the rims and highlights belong to the
    front half."""
    r_in, r_out = r - half, r + half
    a0, a1 = math.pi, 1.5 * math.pi
    ctx.new_path()
    ctx.arc(cx, cy, r_out, a0, a1)
    ctx.arc_negative(cx, cy, r_in, a1, a0)
    ctx.close_path()
    g = cairo.RadialGradient(cx, cy, r_in, cx, cy, r_out)
    wall, middle = (0.2, 0.04) if front else (0.3, 0.1)
    for pos, al in ((0, wall), (0.2, middle), (0.8, middle), (1, wall)):
        g.add_color_stop_rgba(pos, *GLASS_TINT, al)
    ctx.set_source(g)
    ctx.fill()
    if not front:
        return
    set_color(ctx, GLASS_RIM)
    ctx.set_line_width(2.5)
    for rr in (r_in + 1.25, r_out - 1.25):
        ctx.new_sub_path()
        ctx.arc(cx, cy, rr, a0, a1)
    ctx.stroke()
    ctx.save()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for rr, width, alpha in ((r_out - half * 0.4, 5, 0.8), (r_in + half * 0.32, 2.5, 0.4)):
        ctx.new_sub_path()
        ctx.arc(cx, cy, rr, a0 + 0.3, a1 - 0.2)
        ctx.set_source_rgba(1, 1, 1, alpha)
        ctx.set_line_width(width)
        ctx.stroke()
    ctx.restore()


# The elbow of the machine, in design units (y up): it turns the liquid from pipe 2 (axis at
# y 602) down into pipe 5 (axis at x 87). Its turn is centred on the right edge of pipe 4's
# picture (placed at x 110, 120 wide) so that it ends at that edge pointing right.
ELBOW_CENTRE_X = 110 + 60
ELBOW_RADIUS = ELBOW_CENTRE_X - 87
ELBOW_CENTRE_Y = 602 - ELBOW_RADIUS
ELBOW_HALF_TUBE, ELBOW_HALF_LIQUID = 29, 23


def elbow_centre(w, h, a):
    """The elbow's centre in the picture's own coordinates, from where the machine places the
    picture (at=X:Y, its centre in design units)."""
    px, py = (float(v) for v in a["at"].split(":"))
    return ELBOW_CENTRE_X - px + w / 2, py + h / 2 - ELBOW_CENTRE_Y


@art("pipe")
def pipe(ctx, w, h, a, recipe):
    shape = a["shape"]
    glass = a.get("glass") == "1"
    c1, c2 = "#B0BEC5", "#78909C"
    if shape == "h":
        y0, y1 = h * 0.18, h * 0.82
        if glass:
            clear = None
            if "clear" in a:
                clear = tuple(float(v) for v in a["clear"].split(":"))
            glass_tube(ctx, w, y0, y1, False, clear)
        else:
            ctx.rectangle(0, y0, w, y1 - y0)
            ctx.set_source(vgradient(ctx, y0, y1, [(0, c1), (0.5, "#ECEFF1"), (1, c2)]))
            ctx.fill()
        for x in (6, w - 18):
            metal_collar(ctx, x, h * 0.08, 12, h * 0.84, True)
    elif shape == "v":
        x0, x1 = w * 0.1, w * 0.9
        if glass:
            glass_tube(ctx, h, x0, x1, True)
        else:
            g = cairo.LinearGradient(x0, 0, x1, 0)
            for pos, c in ((0, c1), (0.5, "#ECEFF1"), (1, c2)):
                r, gg, b = rgb(c)
                g.add_color_stop_rgba(pos, r, gg, b, 1)
            ctx.rectangle(x0, 0, x1 - x0, h)
            ctx.set_source(g)
            ctx.fill()
        for y in (6, h - 18):
            metal_collar(ctx, 0, y, w, 12, False)
    else:
        front = shape == "elbowfront"
        cx, cy = elbow_centre(w, h, a)
        if glass:
            glass_elbow(ctx, cx, cy, ELBOW_RADIUS, ELBOW_HALF_TUBE, front)
        else:
            ctx.set_line_width(2 * ELBOW_HALF_TUBE)
            set_color(ctx, c1 if front else c2)
            ctx.arc(cx, cy, ELBOW_RADIUS, math.pi, 1.5 * math.pi)
            ctx.stroke()
            ctx.set_line_width(1.45 * ELBOW_HALF_TUBE)
            set_color(ctx, "#ECEFF1")
            ctx.arc(cx, cy, ELBOW_RADIUS, math.pi, 1.5 * math.pi)
            ctx.stroke()


LIQUID_BROWN = (0.6, 0.36, 0.18)
# Frame 0 of the elbow and of the down pipe: the liquid left standing at the low end once a run
# is over, which is also what the machine shows when the game is done (the game shows the
# elbow's frame 0 in the down pipe too, so the elbow's rest stays inside both tubes).
REST_DOWN_PIPE = 0.2  # of the down pipe's length
# The elbow's rest is a drop at its lower end, between x 34 and 64 of the picture: inside the elbow
# where the machine places it and inside the down pipe where the finished game shows it.
REST_DROP = (49, 15, 36)  # centre x, radius, height


def level_pool(ctx, x0, x1, top, bottom):
    """Liquid standing from top to bottom between two walls, its surface curving up at the walls."""
    dip = (x1 - x0) * 0.12
    ctx.move_to(x0, bottom)
    ctx.line_to(x0, top - dip)
    ctx.curve_to(x0 + (x1 - x0) * 0.25, top + dip * 0.6, x1 - (x1 - x0) * 0.25, top + dip * 0.6,
                 x1, top - dip)
    ctx.line_to(x1, bottom)
    ctx.close_path()


def drop_path(ctx, cx, bottom, r, height):
    """A drop hanging with its round end down at bottom."""
    cy = bottom - r
    ctx.move_to(cx, bottom - height)
    ctx.curve_to(cx + r * 0.3, cy - r * 0.9, cx + r, cy - r * 0.6, cx + r, cy)
    ctx.arc(cx, cy, r, 0, math.pi)
    ctx.curve_to(cx - r, cy - r * 0.6, cx - r * 0.3, cy - r * 0.9, cx, bottom - height)
    ctx.close_path()


def liquid_bubbles(ctx, points, r):
    for x, y in points:
        circle(ctx, x, y, r)
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.fill()


@art("liquid")
def liquid(ctx, w, h, a, recipe):
    # Frames of the dog food flowing: the window liquid (two frames of bubbles), and the liquid in
    # the elbow and in the down pipe (frames 0..6). Frame 0 is the liquid at rest at the low end;
    # frames 1..6 add the stream coming in from the upper end until the pipe is full. Each frame
    # is drawn opaque in a group and laid down at one opacity, so overlaps do not darken.
    shape = a["shape"]
    k = recipe["index"]
    if shape == "h":
        ctx.rectangle(0, h * 0.2, w, h * 0.6)
        ctx.set_source_rgba(*LIQUID_BROWN, 0.85)
        ctx.fill()
        liquid_bubbles(ctx, [(x, h * 0.45) for x in range(0 if k == 1 else 30, w, 60)], 7)
        return
    frac = k / 6.0
    ctx.push_group()
    ctx.set_source_rgb(*LIQUID_BROWN)
    bubbles = []
    if shape == "v":
        x0, x1 = w * 0.12, w * 0.88
        half = (x1 - x0) / 2
        level_pool(ctx, x0, x1, h * (1 - REST_DOWN_PIPE), h)
        ctx.fill()
        if k:
            # The stream reaches the standing liquid in the last frame.
            head = max(half, h * (1 - REST_DOWN_PIPE) * frac)
            ctx.rectangle(x0, 0, x1 - x0, head)
            circle(ctx, w / 2, head, half)
            ctx.fill()
            bubbles = [(w / 2 - 5 + (j % 2) * 10, y) for j, y in
                       enumerate(range(30 + 25 * (k % 2), int(head) - 20, 70))]
    else:
        # The elbow: from the right edge (where the liquid comes in from the window) down to the
        # bottom edge (where it leaves into the down pipe).
        dx, dr, dh = REST_DROP
        drop_path(ctx, dx, h - 2, dr, dh)
        ctx.fill()
        if k:
            cx, cy = elbow_centre(w, h, a)
            a_in, a_out = 1.5 * math.pi, math.pi
            head = a_in - (a_in - a_out) * frac
            ctx.set_line_width(2 * ELBOW_HALF_LIQUID)
            # (started a little past the turn's end, so it runs flush out of the picture's edge)
            ctx.arc_negative(cx, cy, ELBOW_RADIUS, a_in + 0.04, head)
            ctx.stroke()
            circle(ctx, cx + ELBOW_RADIUS * math.cos(head), cy + ELBOW_RADIUS * math.sin(head),
                   ELBOW_HALF_LIQUID)
            ctx.fill()
    ctx.pop_group_to_source()
    ctx.paint_with_alpha(0.9)
    liquid_bubbles(ctx, bubbles, 4)


def bowl(ctx, cx, cy, s):
    ctx.move_to(cx - s * 0.5, cy - s * 0.1)
    ctx.line_to(cx + s * 0.5, cy - s * 0.1)
    ctx.line_to(cx + s * 0.38, cy + s * 0.25)
    ctx.line_to(cx - s * 0.38, cy + s * 0.25)
    ctx.close_path()
    fill_stroke(ctx, "red", darker("red", 0.35), 4)
    for k in range(7):
        circle(ctx, cx - s * 0.36 + k * s * 0.12, cy - s * 0.14 - (k % 2) * s * 0.05, s * 0.07)
        fill_stroke(ctx, "#A0663A", "#6E4424", 2)
    rounded_rect(ctx, cx - s * 0.12, cy + s * 0.03, s * 0.24, s * 0.09, s * 0.045)
    set_color(ctx, "white")
    ctx.fill()


def dog_face(ctx, cx, cy, s):
    for d in (-1, 1):
        ellipse(ctx, cx + d * s * 0.36, cy, s * 0.14, s * 0.3)
        fill_stroke(ctx, "#8D5B3E", darker("#8D5B3E", 0.3), 3)
    circle(ctx, cx, cy, s * 0.36)
    fill_stroke(ctx, "#E8B27A", darker("#E8B27A", 0.3), 3)
    face(ctx, cx, cy - s * 0.05, s * 0.6)
    ellipse(ctx, cx, cy + s * 0.08, s * 0.07, s * 0.05)
    ctx.set_source_rgb(0.15, 0.1, 0.1)
    ctx.fill()


@art("dogbowl")
def dogbowl(ctx, w, h, a, recipe):
    bowl(ctx, w / 2, h * 0.55, w * 0.9)


# The letter pieces and their target slots. The game puts a piece's letter at x 150 of the picture
# (155 on the one-letter piece), so the piece is drawn centred there; the slot matches the piece,
# which covers it once placed.
LETTER_X = 150
LETTER_X_SINGLE = 155


def letter_piece_frame(w, cx):
    """(body x, body width, cap x, cap width) of a piece centred at cx, kept inside the picture."""
    room = min(cx, w - cx)
    body = min(w * 0.76, 2 * (room - 4))
    cap = min(w * 0.88, 2 * (room - 1))
    return cx - body / 2, body, cx - cap / 2, cap


@art("letterpipe")
def letterpipe(ctx, w, h, a, recipe):
    single = a.get("single") == "1"
    color = "purple" if single else "orange"
    cx = LETTER_X_SINGLE if single else LETTER_X
    bx, bw, kx, kw = letter_piece_frame(w, cx)
    glossy_rect(ctx, bx, 10, bw, h - 26, 30, color)
    rounded_rect(ctx, kx, 4, kw, 26, 10)
    fill_stroke(ctx, "#B0BEC5", "#78909C", 4)
    win = w * 0.56
    rounded_rect(ctx, cx - win / 2, 40, win, h - 76, 22)
    set_color(ctx, "white", 0.92)
    ctx.fill()


@art("letterslot")
def letterslot(ctx, w, h, a, recipe):
    bx, bw, kx, kw = letter_piece_frame(w, LETTER_X)
    rounded_rect(ctx, bx, 10, bw, h - 26, 30)
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.fill_preserve()
    ctx.set_dash([14, 10])
    ctx.set_line_width(6)
    ctx.set_source_rgba(0.3, 0.35, 0.45, 0.9)
    ctx.stroke()
    ctx.set_dash([])
    rounded_rect(ctx, kx, 4, kw, 26, 10)
    fill_stroke(ctx, "#B0BEC5", "#78909C", 4)


@art("hand")
def hand(ctx, w, h, a, recipe):
    skin = "#F6C9A0"
    rounded_rect(ctx, w * 0.4, 6, w * 0.2, h * 0.55, w * 0.1)  # pointing finger
    fill_stroke(ctx, skin, darker(skin, 0.35), 3)
    rounded_rect(ctx, w * 0.2, h * 0.4, w * 0.62, h * 0.5, w * 0.2)
    fill_stroke(ctx, skin, darker(skin, 0.35), 3)
    rounded_rect(ctx, w * 0.25, h * 0.84, w * 0.5, h * 0.14, 6)
    fill_stroke(ctx, "sky", darker("sky", 0.3), 3)


# ---------------------------------------------------------------- particle textures

@art("ptex")
def ptex(ctx, w, h, a, recipe):
    shape = a["shape"]
    cx, cy, r = w / 2, h / 2, min(w, h) / 2
    if shape == "star":
        star_path(ctx, cx, cy, r - 1, r * 0.4)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
    elif shape == "snow":
        g = cairo.RadialGradient(cx, cy, 0, cx, cy, r)
        g.add_color_stop_rgba(0, 1, 1, 1, 1)
        g.add_color_stop_rgba(0.6, 1, 1, 1, 0.8)
        g.add_color_stop_rgba(1, 1, 1, 1, 0)
        ctx.set_source(g)
        ctx.paint()
    elif shape == "spark":
        g = cairo.RadialGradient(cx, cy, 0, cx, cy, r)
        g.add_color_stop_rgba(0, 1, 1, 1, 1)
        g.add_color_stop_rgba(0.25, 1, 1, 1, 0.6)
        g.add_color_stop_rgba(1, 1, 1, 1, 0)
        ctx.set_source(g)
        ctx.paint()
        ctx.set_line_width(2)
        ctx.set_source_rgba(1, 1, 1, 0.9)
        ctx.move_to(cx, 1)
        ctx.line_to(cx, h - 1)
        ctx.move_to(1, cy)
        ctx.line_to(w - 1, cy)
        ctx.stroke()
    elif shape == "note":
        ctx.set_source_rgb(1, 1, 1)
        ellipse(ctx, cx - r * 0.25, cy + r * 0.45, r * 0.32, r * 0.24)
        ctx.fill()
        ctx.rectangle(cx, cy - r * 0.8, r * 0.12, r * 1.25)
        ctx.fill()
        ctx.move_to(cx + r * 0.1, cy - r * 0.8)
        ctx.curve_to(cx + r * 0.6, cy - r * 0.6, cx + r * 0.7, cy - r * 0.3, cx + r * 0.45, cy - r * 0.05)
        ctx.set_line_width(r * 0.16)
        ctx.stroke()
    elif shape == "puff":
        g = cairo.RadialGradient(cx, cy, 0, cx, cy, r)
        g.add_color_stop_rgba(0, 1, 1, 1, 0.9)
        g.add_color_stop_rgba(1, 1, 1, 1, 0)
        ctx.set_source(g)
        ctx.paint()
    elif shape == "confetti":
        rounded_rect(ctx, cx - r * 0.7, cy - r * 0.35, r * 1.4, r * 0.7, 3)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
    else:
        raise ValueError(shape)
