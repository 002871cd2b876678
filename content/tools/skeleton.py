"""Cut-out characters as Spine skeletons: a JSON skeleton (format 3.8), a libgdx text atlas and
its atlas page. Each character is a set of parts (a picture drawn with cairo, hung on a bone) and
a set of named animations (rotate/translate/scale keys on bones, attachment keys on slots).
Skeleton units are pixels of the atlas; y grows upwards; the root is at the character's feet.

A shadow skeleton ("spuppy", "mounster_Shadow_%d") has the same bones, slots and animations as its
character, with every part drawn as a soft dark silhouette, so it follows every move."""

import json
import math

import cairo

from drawing import (circle, darker, ellipse, fill_stroke, gear_path, lighter, rounded_rect,
                     set_color, star_path)

SPINE_VERSION = "3.8.99"


class Part:
    def __init__(self, slot, bone, w, h, draw, x=0.0, y=0.0, rot=0.0, name=None, hidden=False):
        self.slot, self.bone, self.w, self.h = slot, bone, int(w), int(h)
        self.draw, self.x, self.y, self.rot = draw, x, y, rot
        self.name = name or slot
        self.hidden = hidden  # not shown in the setup pose (an alternative attachment)


class Character:
    def __init__(self):
        self.bones = [{"name": "root"}]
        self.parts = []
        self.slots = []
        self.anims = {}

    def bone(self, name, parent, x=0.0, y=0.0, length=0.0, rotation=0.0):
        b = {"name": name, "parent": parent, "x": round(x, 2), "y": round(y, 2)}
        if length:
            b["length"] = round(length, 2)
        if rotation:
            b["rotation"] = round(rotation, 2)
        self.bones.append(b)

    def part(self, *args, **kw):
        p = Part(*args, **kw)
        self.parts.append(p)
        if p.slot not in [s[0] for s in self.slots]:
            self.slots.append((p.slot, p.bone, None if p.hidden else p.name))
        elif not p.hidden:
            self.slots = [(s, b, p.name if s == p.slot else a) for s, b, a in self.slots]


# ---------------------------------------------------------------- animation building

class Anim:
    def __init__(self):
        self.bones = {}
        self.slots = {}

    def rot(self, bone, *keys):
        self._put(bone, "rotate", [{"time": t, "angle": a} for t, a in keys])
        return self

    def move(self, bone, *keys):
        self._put(bone, "translate", [{"time": t, "x": x, "y": y} for t, x, y in keys])
        return self

    def scale(self, bone, *keys):
        self._put(bone, "scale", [{"time": t, "x": x, "y": y} for t, x, y in keys])
        return self

    def show(self, slot, *keys):
        self.slots.setdefault(slot, {})["attachment"] = [{"time": t, "name": n} for t, n in keys]
        return self

    def _put(self, bone, kind, keys):
        for k in keys:
            k["time"] = round(k["time"], 3)
            for f in ("angle", "x", "y"):
                if f in k:
                    k[f] = round(k[f], 2)
        self.bones.setdefault(bone, {})[kind] = keys

    def json(self):
        out = {}
        if self.bones:
            out["bones"] = self.bones
        if self.slots:
            out["slots"] = self.slots
        return out


def wave(period, amp, steps=4, t0=0.0, base=0.0):
    """Keys of one smooth back-and-forth swing."""
    return [(t0 + period * i / steps, base + amp * math.sin(2 * math.pi * i / steps))
            for i in range(steps + 1)]


def blink(a, slot, open_name, closed_name, at, dur=0.12):
    a.show(slot, (0, open_name), (at, closed_name), (at + dur, open_name))
    return a


def eye_pair(ctx, w, h, closed, color, xs=(0.28, 0.72), size=(11, 14), lid=(0.35, 11), shine=(4, -5, 4)):
    """Two eyes across a w x h part: filled ellipses with a shine, or closed lids (a blink)."""
    for x in xs:
        cx = w * x
        if closed:
            ctx.set_line_width(6)
            set_color(ctx, color)
            ctx.arc(cx, h * lid[0], lid[1], 0.15 * math.pi, 0.85 * math.pi)
            ctx.stroke()
            continue
        ellipse(ctx, cx, h / 2, size[0], size[1])
        set_color(ctx, color)
        ctx.fill()
        if shine:
            circle(ctx, cx + shine[0], h / 2 + shine[1], shine[2])
            ctx.set_source_rgb(1, 1, 1)
            ctx.fill()


# ---------------------------------------------------------------- characters

def kid_character(who):
    c = Character()
    skin = "#F6C9A0"
    shirt = "sky" if who == "boy" else "pink"
    pants = "navy" if who == "boy" else "purple"
    hair = "#6B3E26" if who == "boy" else "#E0A030"
    c.bone("hip", "root", 0, 150)
    c.bone("torso", "hip", 0, 0, 130, 90)
    c.bone("head", "torso", 135, 0, 150, 0)
    c.bone("arm_l", "torso", 110, 60, 110, 180)
    c.bone("arm_r", "torso", 110, -60, 110, 180)
    c.bone("leg_l", "hip", -28, 0, 140, -90)
    c.bone("leg_r", "hip", 28, 0, 140, -90)

    def leg(ctx, w, h):
        rounded_rect(ctx, 4, 0, w - 8, h - 24, 16)
        fill_stroke(ctx, pants, darker(pants, 0.3), 4)
        rounded_rect(ctx, 0, h - 34, w, 32, 14)
        fill_stroke(ctx, "red" if who == "boy" else "white", "#333333", 4)

    def arm(ctx, w, h):
        rounded_rect(ctx, 3, 0, w - 6, h * 0.5, 14)
        fill_stroke(ctx, shirt, darker(shirt, 0.3), 4)
        rounded_rect(ctx, 5, h * 0.4, w - 10, h * 0.5, 14)
        fill_stroke(ctx, skin, darker(skin, 0.3), 4)
        circle(ctx, w / 2, h - 16, 15)
        fill_stroke(ctx, skin, darker(skin, 0.3), 4)

    def torso(ctx, w, h):
        if who == "girl":
            ctx.move_to(w * 0.2, 0)
            ctx.line_to(w * 0.8, 0)
            ctx.line_to(w, h - 6)
            ctx.line_to(0, h - 6)
            ctx.close_path()
        else:
            rounded_rect(ctx, 3, 3, w - 6, h - 6, 30)
        fill_stroke(ctx, shirt, darker(shirt, 0.3), 5)
        star_path(ctx, w / 2, h * 0.42, 22, 10)
        set_color(ctx, "yellow")
        ctx.fill()

    def head(ctx, w, h):
        cx, cy, r = w / 2, h / 2 + 6, w * 0.38
        if who == "girl":
            circle(ctx, cx, cy - 6, r * 1.12)
            set_color(ctx, hair)
            ctx.fill()
            for dx in (-1, 1):
                circle(ctx, cx + dx * r * 1.05, cy + r * 0.45, r * 0.32)
                ctx.fill()
        for dx in (-1, 1):
            circle(ctx, cx + dx * r * 0.98, cy + 4, r * 0.18)
            fill_stroke(ctx, skin, darker(skin, 0.3), 4)
        circle(ctx, cx, cy, r)
        fill_stroke(ctx, skin, darker(skin, 0.3), 5)
        ctx.save()
        circle(ctx, cx, cy, r + 3)
        ctx.clip()
        if who == "boy":
            ctx.rectangle(0, 0, w, cy - r * 0.45)
            set_color(ctx, hair)
            ctx.fill()
        else:
            ctx.arc(cx, cy - r * 0.3, r * 1.05, math.pi, 2 * math.pi)
            set_color(ctx, hair)
            ctx.fill()
        ctx.restore()
        for dx in (-0.55, 0.55):
            circle(ctx, cx + dx * r, cy + r * 0.35, r * 0.13)
            set_color(ctx, "pink", 0.6)
            ctx.fill()
        if who == "girl":
            ctx.save()
            ctx.translate(cx + r * 0.7, cy - r * 0.75)
            for s in (-1, 1):
                ctx.move_to(0, 0)
                ctx.line_to(s * 26, -14)
                ctx.line_to(s * 26, 14)
                ctx.close_path()
            set_color(ctx, "red")
            ctx.fill()
            ctx.restore()

    def eyes(ctx, w, h, closed=False):
        eye_pair(ctx, w, h, closed, "#222222")

    def mouth(ctx, w, h, open_=False):
        set_color(ctx, "#8A2F2F")
        if open_:
            ellipse(ctx, w / 2, h / 2, w * 0.3, h * 0.38)
            ctx.fill()
        else:
            ctx.set_line_width(6)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            ctx.arc(w / 2, h * 0.1, w * 0.35, 0.2 * math.pi, 0.8 * math.pi)
            ctx.stroke()

    c.part("leg_l", "leg_l", 46, 150, leg, x=65, rot=90)
    c.part("leg_r", "leg_r", 46, 150, leg, x=65, rot=90)
    c.part("arm_l", "arm_l", 40, 130, arm, x=55, rot=90)
    c.part("torso", "torso", 140, 150, torso, x=62, rot=-90)
    c.part("arm_r", "arm_r", 40, 130, arm, x=55, rot=90)
    c.part("head", "head", 200, 190, head, x=80, rot=-90)
    c.part("eyes", "head", 96, 40, eyes, x=88, rot=-90, name="eyes")
    c.part("eyes", "head", 96, 40, lambda ctx, w, h: eyes(ctx, w, h, True), x=88, rot=-90,
           name="eyes_closed", hidden=True)
    c.part("mouth", "head", 60, 34, mouth, x=40, rot=-90, name="mouth")
    c.part("mouth", "head", 60, 34, lambda ctx, w, h: mouth(ctx, w, h, True), x=40, rot=-90,
           name="mouth_open", hidden=True)

    def idle(blinking):
        a = Anim().move("hip", (0, 0, 0), (1, 0, 4), (2, 0, 0))
        a.rot("arm_l", (0, 0), (1, -3), (2, 0)).rot("arm_r", (0, 0), (1, 3), (2, 0))
        if blinking:
            blink(a, "eyes", "eyes", "eyes_closed", 1.2)
        return a

    def talk(a, t0, t1):
        keys = [(0, "mouth")]
        t = t0
        while t < t1:
            keys += [(t, "mouth_open"), (t + 0.15, "mouth")]
            t += 0.3
        a.show("mouth", *keys)
        return a

    anims = {}
    anims["idle_main"] = idle(True)
    anims["idle"] = idle(False)
    anims["Dance"] = (Anim().rot("torso", *wave(1.0, 10) + wave(1.0, 10, t0=1.0)[1:])
                      .rot("arm_l", (0, 0), (0.5, -120), (1, -40), (1.5, -120), (2, 0))
                      .rot("arm_r", (0, 0), (0.5, 120), (1, 40), (1.5, 120), (2, 0))
                      .move("hip", (0, 0, 0), (0.25, 0, 18), (0.5, 0, 0), (0.75, 0, 18), (1, 0, 0),
                            (1.25, 0, 18), (1.5, 0, 0), (1.75, 0, 18), (2, 0, 0)))
    anims["Down_cross_left_talk"] = talk(Anim().rot("torso", (0, 0), (0.4, 18), (1.6, 18), (2, 0))
                                         .rot("arm_l", (0, 0), (0.4, -70), (1.6, -70), (2, 0))
                                         .rot("arm_r", (0, 0), (0.4, 70), (1.6, 70), (2, 0)), 0.3, 1.7)
    anims["Happy"] = (Anim().move("hip", (0, 0, 0), (0.2, 0, 40), (0.4, 0, 0), (0.6, 0, 40), (0.8, 0, 0))
                      .rot("arm_l", (0, 0), (0.2, -150), (0.6, -150), (0.8, 0))
                      .rot("arm_r", (0, 0), (0.2, 150), (0.6, 150), (0.8, 0))
                      .show("mouth", (0, "mouth_open"), (0.8, "mouth")))
    anims["Left_side"] = Anim().rot("torso", (0, 0), (0.4, 15), (1.2, 15), (1.6, 0)).rot("head", (0, 0), (0.4, 10), (1.2, 10), (1.6, 0))
    anims["Right_side"] = Anim().rot("torso", (0, 0), (0.4, -15), (1.2, -15), (1.6, 0)).rot("head", (0, 0), (0.4, -10), (1.2, -10), (1.6, 0))
    anims["Think"] = blink(Anim().rot("head", (0, 0), (0.4, 12), (1.6, 12), (2, 0))
                           .rot("arm_r", (0, 0), (0.4, 150), (1.6, 150), (2, 0)), "eyes", "eyes", "eyes_closed", 0.9, 0.4)
    anims["cute_smile"] = (Anim().rot("head", (0, 0), (0.3, -10), (0.9, 10), (1.2, 0))
                           .show("mouth", (0, "mouth_open"), (1.2, "mouth"))
                           .show("eyes", (0, "eyes"), (0.4, "eyes_closed"), (0.8, "eyes")))
    anims["jump"] = (Anim().move("hip", (0, 0, 0), (0.15, 0, -15), (0.45, 0, 90), (0.75, 0, 0), (0.9, 0, -10), (1.0, 0, 0))
                     .rot("arm_l", (0, 0), (0.45, -160), (0.9, 0)).rot("arm_r", (0, 0), (0.45, 160), (0.9, 0)))
    anims["say_yes"] = talk(Anim().rot("head", (0, 0), (0.2, -12), (0.4, 4), (0.6, -12), (0.8, 4), (1.0, 0)), 0.1, 0.9)
    anims["up"] = (Anim().rot("arm_l", (0, 0), (0.4, -170), (1.2, -170), (1.6, 0))
                   .rot("arm_r", (0, 0), (0.4, 170), (1.2, 170), (1.6, 0))
                   .move("hip", (0, 0, 0), (0.4, 0, 12), (1.2, 0, 12), (1.6, 0, 0)))
    anims["clap_happy"] = (Anim().rot("arm_l", (0, 0), (0.2, -60), (0.35, -85), (0.5, -60), (0.65, -85), (0.8, -60), (0.95, -85), (1.2, 0))
                           .rot("arm_r", (0, 0), (0.2, 60), (0.35, 85), (0.5, 60), (0.65, 85), (0.8, 60), (0.95, 85), (1.2, 0))
                           .show("mouth", (0, "mouth_open"), (1.2, "mouth")))
    if who == "boy":
        names = {"Idle_Eb": "idle_main", "Dance": "Dance", "Down_cross_left_talk": "Down_cross_left_talk",
                 "Happy": "Happy", "Left_side": "Left_side", "Right_side": "Right_side", "Think": "Think",
                 "cute_smile": "cute_smile", "jump": "jump", "say_yes": "say_yes", "up": "up",
                 "Idle": "idle"}
    else:
        names = {"idle_EB": "idle_main", "Dance": "Dance", "Left_side": "Left_side",
                 "Right_side": "Right_side", "Think": "Think", "clap_happy": "clap_happy",
                 "cute_smile": "cute_smile", "idle": "idle", "jump": "jump", "say_yes": "say_yes",
                 "up": "up"}
    c.anims = {n: anims[k] for n, k in names.items()}
    return c


def puppy_character():
    c = Character()
    fur, dark = "#E8B27A", "#8D5B3E"
    c.bone("body", "root", 200, 150)
    c.bone("head", "body", 150, 40)
    c.bone("tail", "body", -150, 30, 80, 140)
    for name, x in (("leg_fl", 100), ("leg_fr", 130), ("leg_bl", -110), ("leg_br", -80)):
        c.bone(name, "body", x, -40, 100, -90)

    def body(ctx, w, h):
        ellipse(ctx, w / 2, h / 2, w / 2 - 5, h / 2 - 5)
        fill_stroke(ctx, fur, darker(fur, 0.3), 6)
        ellipse(ctx, w * 0.35, h * 0.4, w * 0.16, h * 0.2)
        set_color(ctx, dark, 0.6)
        ctx.fill()

    def leg(ctx, w, h, back=False):
        rounded_rect(ctx, 4, 0, w - 8, h - 6, 18)
        fill_stroke(ctx, darker(fur, 0.1) if back else fur, darker(fur, 0.3), 5)

    def tail(ctx, w, h):
        rounded_rect(ctx, 0, h * 0.3, w, h * 0.4, h * 0.2)
        fill_stroke(ctx, fur, darker(fur, 0.3), 5)

    def head(ctx, w, h):
        for dx in (-0.36, 0.36):
            ellipse(ctx, w / 2 + dx * w, h * 0.55, w * 0.15, h * 0.32)
            fill_stroke(ctx, dark, darker(dark, 0.3), 5)
        circle(ctx, w / 2, h / 2, w * 0.36)
        fill_stroke(ctx, fur, darker(fur, 0.3), 6)
        ellipse(ctx, w / 2, h * 0.68, w * 0.18, h * 0.13)
        set_color(ctx, "#F7D7B0")
        ctx.fill()
        ellipse(ctx, w / 2, h * 0.62, w * 0.07, h * 0.05)
        ctx.set_source_rgb(0.15, 0.1, 0.1)
        ctx.fill()

    def eyes(ctx, w, h, closed=False):
        eye_pair(ctx, w, h, closed, "#261A1A", xs=(0.3, 0.7), size=(11, 11), lid=(0.3, 10),
                 shine=(4, -4, 4))

    def tongue(ctx, w, h):
        rounded_rect(ctx, w * 0.25, 0, w * 0.5, h, w * 0.25)
        fill_stroke(ctx, "pink", darker("pink", 0.3), 3)

    c.part("leg_br", "leg_br", 50, 110, lambda ctx, w, h: leg(ctx, w, h, True), x=50, rot=90)
    c.part("leg_fr", "leg_fr", 50, 110, lambda ctx, w, h: leg(ctx, w, h, True), x=50, rot=90)
    c.part("tail", "tail", 110, 50, tail, x=45)
    c.part("body", "body", 330, 190, body)
    c.part("leg_bl", "leg_bl", 50, 110, leg, x=50, rot=90)
    c.part("leg_fl", "leg_fl", 50, 110, leg, x=50, rot=90)
    c.part("head", "head", 200, 190, head, y=40)
    c.part("eyes", "head", 110, 36, eyes, y=60)
    c.part("eyes", "head", 110, 36, lambda ctx, w, h: eyes(ctx, w, h, True), y=60, name="eyes_closed",
           hidden=True)
    c.part("tongue", "head", 40, 44, tongue, y=-20, hidden=True)

    wag = wave(0.4, 25, t0=0) + wave(0.4, 25, t0=0.4)[1:]
    c.anims = {
        "Idle": Anim().rot("tail", *wag).scale("body", (0, 1, 1), (0.4, 1.02, 1.03), (0.8, 1, 1)),
        "Idle_EB": blink(Anim().rot("tail", *wag), "eyes", "eyes", "eyes_closed", 0.4),
        "Down": Anim().move("body", (0, 0, 0), (0.3, 0, -40), (0.7, 0, -40), (1.0, 0, 0))
                      .rot("head", (0, 0), (0.3, -10), (0.7, -10), (1.0, 0)),
        "Left": Anim().rot("head", (0, 0), (0.3, 20), (0.7, 20), (1.0, 0)).rot("tail", *wag),
        "Right": Anim().rot("head", (0, 0), (0.3, -20), (0.7, -20), (1.0, 0)).rot("tail", *wag),
        "Up": Anim().rot("body", (0, 0), (0.3, 15), (0.7, 15), (1.0, 0))
                    .rot("leg_fl", (0, 0), (0.3, 40), (0.7, 40), (1.0, 0))
                    .rot("leg_fr", (0, 0), (0.3, 40), (0.7, 40), (1.0, 0)),
        "Tap": Anim().move("body", (0, 0, 0), (0.2, 0, 50), (0.4, 0, 0)).rot("tail", *wag)
                     .show("tongue", (0, "tongue"), (0.8, None)),
        "Tap_2": Anim().rot("head", (0, 0), (0.15, 18), (0.3, 0), (0.45, 18), (0.6, 0))
                       .move("body", (0, 0, 0), (0.15, 0, 20), (0.3, 0, 0), (0.45, 0, 20), (0.6, 0, 0))
                       .rot("tail", *wag).show("tongue", (0, "tongue"), (0.8, None)),
    }
    return c


ALIEN_COLORS = ["#5CC85F", "#A05CD6", "#FF9F2E", "#42A5F5", "#F77FB0", "#26B3A6", "#FFD23F",
                "#F0524F", "#B5DE3C", "#7E57C2", "#4DD0E1", "#FF7043", "#9CCC65", "#EC407A",
                "#29B6F6", "#FFCA28"]


def alien_character(n):
    c = Character()
    color = ALIEN_COLORS[(n - 1) % len(ALIEN_COLORS)]
    eyes_n = [1, 2, 3][n % 3]
    antennae = n % 4  # 0 none, 1 one, 2 two, 3 horns
    tall = n % 2 == 0
    bw, bh = (240, 300) if tall else (280, 250)
    c.bone("body", "root", 0, bh / 2 + 20)
    c.bone("arm_l", "body", -bw / 2 + 10, 0, 80, 200)
    c.bone("arm_r", "body", bw / 2 - 10, 0, 80, -20)
    c.bone("top", "body", 0, bh / 2 - 10)

    def body(ctx, w, h):
        rounded_rect(ctx, 6, 6, w - 12, h - 12, w * 0.45)
        fill_stroke(ctx, color, darker(color, 0.35), 7)
        ellipse(ctx, w / 2, h * 0.72, w * 0.3, h * 0.15)
        set_color(ctx, lighter(color, 0.35))
        ctx.fill()
        for k in range(3):
            circle(ctx, w * (0.2 + 0.3 * k), h * 0.85 if k != 1 else h * 0.9, 8)
            set_color(ctx, darker(color, 0.15))
            ctx.fill()

    def eyes(ctx, w, h, closed=False):
        xs = {1: [0.5], 2: [0.32, 0.68], 3: [0.22, 0.5, 0.78]}[eyes_n]
        r = {1: 34, 2: 26, 3: 20}[eyes_n]
        for x in xs:
            cx, cy = w * x, h / 2
            if closed:
                ctx.set_line_width(7)
                ctx.set_source_rgb(0.1, 0.1, 0.15)
                ctx.arc(cx, cy - r * 0.5, r * 0.8, 0.2 * math.pi, 0.8 * math.pi)
                ctx.stroke()
            else:
                circle(ctx, cx, cy, r)
                fill_stroke(ctx, "white", darker(color, 0.4), 5)
                circle(ctx, cx + r * 0.15, cy + r * 0.1, r * 0.5)
                ctx.set_source_rgb(0.1, 0.1, 0.15)
                ctx.fill()
                circle(ctx, cx + r * 0.3, cy - r * 0.1, r * 0.17)
                ctx.set_source_rgb(1, 1, 1)
                ctx.fill()

    def mouth(ctx, w, h, open_=False):
        if open_:
            ellipse(ctx, w / 2, h / 2, w * 0.32, h * 0.42)
            set_color(ctx, "#5A1E2E")
            ctx.fill()
            rounded_rect(ctx, w * 0.3, h * 0.1, w * 0.15, h * 0.25, 3)
            rounded_rect(ctx, w * 0.55, h * 0.1, w * 0.15, h * 0.25, 3)
            ctx.set_source_rgb(1, 1, 1)
            ctx.fill()
        else:
            ctx.set_line_width(8)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            set_color(ctx, "#5A1E2E")
            ctx.arc(w / 2, h * 0.05, w * 0.38, 0.2 * math.pi, 0.8 * math.pi)
            ctx.stroke()

    def arm(ctx, w, h):
        rounded_rect(ctx, 0, h * 0.25, w - 20, h * 0.5, h * 0.25)
        fill_stroke(ctx, color, darker(color, 0.35), 5)
        circle(ctx, w - 22, h / 2, h * 0.4)
        fill_stroke(ctx, lighter(color, 0.2), darker(color, 0.35), 5)

    def antenna(ctx, w, h):
        if antennae == 3:
            ctx.move_to(w * 0.1, h)
            ctx.line_to(w * 0.3, 0)
            ctx.line_to(w * 0.45, h)
            ctx.move_to(w * 0.55, h)
            ctx.line_to(w * 0.7, 0)
            ctx.line_to(w * 0.9, h)
            fill_stroke(ctx, "#FFF3C4", "#C9A94A", 4)
            return
        xs = [0.5] if antennae == 1 else [0.25, 0.75]
        for x in xs:
            ctx.move_to(w * x, h)
            ctx.line_to(w * x, h * 0.3)
            ctx.set_line_width(7)
            set_color(ctx, darker(color, 0.35))
            ctx.stroke()
            circle(ctx, w * x, h * 0.25, h * 0.18)
            fill_stroke(ctx, "yellow", "orange", 4)

    c.part("arm_l", "arm_l", 110, 60, arm, x=45)
    c.part("arm_r", "arm_r", 110, 60, arm, x=45)
    if antennae:
        c.part("antenna", "top", 160, 90, antenna, y=45)
    c.part("body", "body", bw, bh, body)
    c.part("eyes", "body", 190, 80, eyes, y=bh * 0.18)
    c.part("eyes", "body", 190, 80, lambda ctx, w, h: eyes(ctx, w, h, True), y=bh * 0.18,
           name="eyes_closed", hidden=True)
    c.part("mouth", "body", 110, 56, mouth, y=-bh * 0.08)
    c.part("mouth", "body", 110, 56, lambda ctx, w, h: mouth(ctx, w, h, True), y=-bh * 0.08,
           name="mouth_open", hidden=True)

    squash = Anim().scale("body", (0, 1, 1), (0.5, 1.04, 0.96), (1.0, 1, 1))
    squash.rot("arm_l", (0, 0), (0.5, 8), (1.0, 0)).rot("arm_r", (0, 0), (0.5, -8), (1.0, 0))
    eb = Anim().scale("body", (0, 1, 1), (0.5, 1.04, 0.96), (1.0, 1, 1))
    blink(eb, "eyes", "eyes", "eyes_closed", 0.45, 0.15)
    one = (Anim().move("body", (0, 0, 0), (0.25, 0, 60), (0.5, 0, 0), (0.75, 0, 60), (1.0, 0, 0))
           .rot("arm_l", (0, 0), (0.25, -60), (0.5, 0), (0.75, -60), (1.0, 0))
           .rot("arm_r", (0, 0), (0.25, 60), (0.5, 0), (0.75, 60), (1.0, 0))
           .show("mouth", (0, "mouth_open"), (1.0, "mouth")))
    two = (Anim().rot("body", (0, 0), (0.25, 12), (0.5, 0), (0.75, -12), (1.0, 0))
           .move("body", (0, 0, 0), (0.25, -20, 10), (0.5, 0, 0), (0.75, 20, 10), (1.0, 0, 0))
           .rot("top", (0, 0), (0.25, -15), (0.75, 15), (1.0, 0))
           .show("mouth", (0, "mouth_open"), (0.5, "mouth"), (0.75, "mouth_open"), (1.0, "mouth")))
    c.anims = {"Idle": squash, "Idle_EB": eb, "1": one, "2": two, "idle": squash, "idle_EB": eb}
    return c


def machine_character():
    c = Character()
    c.bone("body", "root", 0, 120)
    c.bone("antenna", "body", 0, 120, 60, 90)
    c.bone("lever_l", "body", -150, 20, 60, 160)
    c.bone("lever_r", "body", 150, 20, 60, 20)
    c.bone("gear", "body", 95, -55)

    def body(ctx, w, h):
        rounded_rect(ctx, 6, 6, w - 12, h - 12, 40)
        fill_stroke(ctx, "#7FA7C9", "#4E7396", 8)
        rounded_rect(ctx, 36, 26, w - 72, h * 0.55, 26)
        fill_stroke(ctx, "#DFF3FF", "#4E7396", 6)
        for k in range(4):
            circle(ctx, 40 + k * (w - 80) / 3, h - 30, 9)
            set_color(ctx, ["red", "yellow", "green", "sky"][k])
            ctx.fill()

    def eyes(ctx, w, h, closed=False):
        for cx in (w * 0.27, w * 0.73):
            if closed:
                rounded_rect(ctx, cx - 24, h / 2 - 4, 48, 8, 4)
                set_color(ctx, "navy")
                ctx.fill()
            else:
                circle(ctx, cx, h / 2, 24)
                set_color(ctx, "navy")
                ctx.fill()
                circle(ctx, cx + 7, h / 2 - 7, 7)
                ctx.set_source_rgb(1, 1, 1)
                ctx.fill()

    def mouth(ctx, w, h, open_=False):
        rounded_rect(ctx, 4, h * (0.1 if open_ else 0.35), w - 8, h * (0.8 if open_ else 0.3), 10)
        fill_stroke(ctx, "#37474F", "#263238", 4)
        if open_:
            for k in range(1, 5):
                ctx.move_to(k * w / 5, h * 0.15)
                ctx.line_to(k * w / 5, h * 0.85)
            ctx.set_line_width(3)
            ctx.set_source_rgba(1, 1, 1, 0.4)
            ctx.stroke()

    def antenna(ctx, w, h):
        ctx.rectangle(w / 2 - 5, 20, 10, h - 20)
        set_color(ctx, "#4E7396")
        ctx.fill()
        circle(ctx, w / 2, 20, 18)
        fill_stroke(ctx, "red", darker("red", 0.3), 4)

    def lever(ctx, w, h):
        rounded_rect(ctx, 0, h * 0.35, w - 26, h * 0.3, h * 0.15)
        fill_stroke(ctx, "#B0BEC5", "#607D8B", 4)
        circle(ctx, w - 24, h / 2, 22)
        fill_stroke(ctx, "orange", darker("orange", 0.3), 4)

    def gear(ctx, w, h):
        gear_path(ctx, w / 2, h / 2, w / 2 - 3, w * 0.38, 10, hole=w * 0.12)
        ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        fill_stroke(ctx, "yellow", darker("yellow", 0.4), 4)

    c.part("lever_l", "lever_l", 110, 60, lever, x=45)
    c.part("lever_r", "lever_r", 110, 60, lever, x=45)
    c.part("antenna", "antenna", 50, 90, antenna, x=40, rot=-90)
    c.part("body", "body", 320, 240, body)
    c.part("gear", "gear", 80, 80, gear)
    c.part("eyes", "body", 170, 60, eyes, y=45)
    c.part("eyes", "body", 170, 60, lambda ctx, w, h: eyes(ctx, w, h, True), y=45, name="eyes_closed",
           hidden=True)
    c.part("mouth", "body", 120, 40, mouth, y=-5)
    c.part("mouth", "body", 120, 40, lambda ctx, w, h: mouth(ctx, w, h, True), y=-5, name="mouth_open",
           hidden=True)
    spin = [(0, 0), (0.4, -120), (0.8, -240), (1.2, -359)]
    talk_keys = [(0, "mouth")]
    for k in range(5):
        talk_keys += [(0.05 + k * 0.28, "mouth_open"), (0.19 + k * 0.28, "mouth")]
    c.anims = {
        "Idle": Anim().move("body", (0, 0, 0), (0.4, 0, 4), (0.8, 0, 0)).rot("gear", *spin[:3]),
        "Idle_EB": blink(Anim().rot("gear", *spin[:3]), "eyes", "eyes", "eyes_closed", 0.3, 0.15),
        "Talk": Anim().show("mouth", *talk_keys).rot("antenna", *wave(0.7, 10) + wave(0.7, 10, t0=0.7)[1:])
                      .rot("gear", *spin),
        "Tap_1_1": Anim().scale("body", (0, 1, 1), (0.15, 1.1, 0.9), (0.3, 0.95, 1.08), (0.5, 1, 1))
                         .rot("lever_l", (0, 0), (0.25, -40), (0.5, 0)).rot("lever_r", (0, 0), (0.25, 40), (0.5, 0))
                         .show("eyes", (0, "eyes_closed"), (0.4, "eyes")),
        "Tap_1_2": Anim().rot("antenna", (0, 0), (0.3, 25), (0.6, -25), (0.9, 0)).rot("gear", *spin)
                         .show("mouth", (0, "mouth_open"), (0.9, "mouth")),
    }
    return c


def sun_character():
    c = Character()
    c.bone("face", "root", 0, 0)
    c.bone("rays", "face", 0, 0)

    def rays(ctx, w, h):
        cx, cy = w / 2, h / 2
        for k in range(12):
            a = k * math.pi / 6
            ctx.move_to(cx + 80 * math.cos(a - 0.15), cy + 80 * math.sin(a - 0.15))
            ctx.line_to(cx + (w / 2 - 4) * math.cos(a), cy + (h / 2 - 4) * math.sin(a))
            ctx.line_to(cx + 80 * math.cos(a + 0.15), cy + 80 * math.sin(a + 0.15))
            ctx.close_path()
        fill_stroke(ctx, "orange", darker("orange", 0.2), 3)

    def disc(ctx, w, h):
        circle(ctx, w / 2, h / 2, w / 2 - 5)
        fill_stroke(ctx, "yellow", "orange", 7)
        for dx in (-0.3, 0.3):
            circle(ctx, w / 2 + dx * w, h * 0.62, w * 0.08)
            set_color(ctx, "pink", 0.6)
            ctx.fill()

    def eyes(ctx, w, h, closed=False):
        eye_pair(ctx, w, h, closed, "#6B3E26", size=(10, 14), lid=(0.3, 12), shine=None)

    def mouth(ctx, w, h, open_=False):
        set_color(ctx, "#A0402A")
        if open_:
            ellipse(ctx, w / 2, h / 2, w * 0.3, h * 0.45)
            ctx.fill()
        else:
            ctx.set_line_width(6)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            ctx.arc(w / 2, 0, w * 0.4, 0.2 * math.pi, 0.8 * math.pi)
            ctx.stroke()

    c.part("rays", "rays", 280, 280, rays)
    c.part("face", "face", 170, 170, disc)
    c.part("eyes", "face", 100, 40, eyes, y=18)
    c.part("eyes", "face", 100, 40, lambda ctx, w, h: eyes(ctx, w, h, True), y=18, name="eyes_closed",
           hidden=True)
    c.part("mouth", "face", 70, 40, mouth, y=-28)
    c.part("mouth", "face", 70, 40, lambda ctx, w, h: mouth(ctx, w, h, True), y=-28, name="mouth_open",
           hidden=True)
    c.anims = {
        "idle": blink(Anim().rot("rays", (0, 0), (0.5, 10), (1.0, 0)), "eyes", "eyes", "eyes_closed", 0.5),
        "funny_movment_1": Anim().rot("rays", (0, 0), (0.33, -120), (0.66, -240), (1.0, -359))
                                 .show("eyes", (0, "eyes"), (0.3, "eyes_closed"), (0.6, "eyes")),
        "funny_movment_2": Anim().scale("face", (0, 1, 1), (0.25, 1.12, 0.9), (0.5, 0.92, 1.1), (1.0, 1, 1))
                                 .show("mouth", (0, "mouth_open"), (0.8, "mouth")),
        "funny_movment_3": Anim().rot("face", (0, 0), (0.25, 12), (0.5, -12), (0.75, 8), (1.0, 0))
                                 .show("mouth", (0, "mouth_open"), (0.5, "mouth"), (0.7, "mouth_open"), (1.0, "mouth")),
    }
    return c


def character(recipe):
    kind = recipe["skel"]
    if kind in ("boy", "girl"):
        return kid_character(kind), ["default"]
    if kind == "puppy":
        return puppy_character(), ["default"]
    if kind == "alien":
        return alien_character(recipe["index"]), ["default"]
    if kind == "machine":
        return machine_character(), ["default", "Idle"]
    if kind == "sun":
        return sun_character(), ["default"]
    raise ValueError(f"unknown skeleton {kind!r}")


# ---------------------------------------------------------------- writing

def render_part(part, shadow):
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, part.w, part.h)
    ctx = cairo.Context(surf)
    part.draw(ctx, part.w, part.h)
    surf.flush()
    if not shadow:
        return surf
    out = cairo.ImageSurface(cairo.FORMAT_ARGB32, part.w, part.h)
    octx = cairo.Context(out)
    octx.set_source_rgba(0.05, 0.05, 0.15, 0.45)
    octx.mask_surface(surf, 0, 0)
    out.flush()
    return out


def pack_regions(sizes, pad=2):
    """Shelf packing: positions for each (w, h) and the page size (powers of two)."""
    order = sorted(range(len(sizes)), key=lambda i: -sizes[i][1])
    width = 256
    while True:
        while width < max(w for w, _ in sizes) + 2 * pad:
            width *= 2
        x = y = pad
        shelf = 0
        pos = [None] * len(sizes)
        for i in order:
            w, h = sizes[i]
            if x + w + pad > width:
                x, y = pad, y + shelf + pad
                shelf = 0
            pos[i] = (x, y)
            x += w + pad
            shelf = max(shelf, h)
        height = 1
        while height < y + shelf + pad:
            height *= 2
        if height <= width * 2:
            return pos, width, height
        width *= 2


def make(recipe, paths):
    json_path, atlas_path, page_path = paths
    char, skins = character(recipe)
    shadow = recipe["shadow"]
    images = [render_part(p, shadow) for p in char.parts]
    pos, pw, ph = pack_regions([(p.w, p.h) for p in char.parts])
    page = cairo.ImageSurface(cairo.FORMAT_ARGB32, pw, ph)
    ctx = cairo.Context(page)
    for img, (x, y) in zip(images, pos):
        ctx.set_source_surface(img, x, y)
        ctx.paint()
    page.flush()
    page.write_to_png(page_path)

    page_name = recipe["page"]
    lines = ["", page_name, f"size: {pw},{ph}", "format: RGBA8888", "filter: Linear,Linear",
             "repeat: none"]
    for p, (x, y) in zip(char.parts, pos):
        lines += [region_name(p), "  rotate: false", f"  xy: {x}, {y}",
                  f"  size: {p.w}, {p.h}", f"  orig: {p.w}, {p.h}", "  offset: 0, 0", "  index: -1"]
    with open(atlas_path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")

    attachments = {}
    for p in char.parts:
        attachments.setdefault(p.slot, {})[p.name] = {
            "path": region_name(p), "x": round(p.x, 2), "y": round(p.y, 2),
            "rotation": round(p.rot, 2), "width": p.w, "height": p.h}
    data = {
        "skeleton": {"hash": "", "spine": SPINE_VERSION, "x": -200, "y": 0, "width": 400,
                     "height": 400, "images": "./", "audio": ""},
        "bones": char.bones,
        "slots": [dict({"name": s, "bone": b}, **({"attachment": a} if a else {}))
                  for s, b, a in char.slots],
        "skins": [{"name": name, "attachments": attachments} for name in skins],
        "animations": {name: anim.json() for name, anim in sorted(char.anims.items())},
    }
    with open(json_path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, sort_keys=False)


def region_name(part):
    return part.name
