#!/usr/bin/python3
"""Small skeletons for the engine's tests, one per feature of the skeleton runtime, written as the
editor exports them (JSON 4.2, and one in 3.8 layout) with one shared atlas, features.atlas.

They are committed (tests/engine/data/skeletons/); run this to write them again after a change:

    content/tools/test_skeletons.py --out tests/engine/data/skeletons
    content/tools/test_skeletons.py --check tests/engine/data/skeletons   # fails when they differ

The atlas page features.png is not committed: the tests paint it, every region in its own
colours (tests/engine/skeleton_features_test.cpp), so a pixel read back names the part drawn.

  arm_ik        a two-bone arm (shoulder, forearm: 100 each) reaching a target bone, and a head
                that a one-bone IK aims at a "look" bone (stretching to reach it)
  bend_mesh     a 200 × 40 strip meshed over two bones (the middle column weighted half to each),
                a square flag mesh with deform keys, and a linked mesh of it in the skin "blue"
  bend_mesh_38  the same in the 3.8 layout (deform keys under "deform", "angle" rotate keys)
  sequence      a region showing the frames flame1..flame3 by sequence keys (loop, pingpong, hold)
  draw_order    two overlapping squares whose order a draw-order key swaps and a later key resets
  events        a looping walk with "step", "shout" and "start" event keys
  clip_tint     an L-shaped clipping polygon over a square, a square after the clipping ends, and
                a two-colour tinted region (light red, dark green)
  constraints   a transform constraint (follower copies leader) and a path constraint (a car on a
                diagonal rail)
  unshown       what the runtime cannot show: physics constraints and keys, an unknown attachment
                type, a sequence whose frames the atlas lacks
  crowd         the benchmark character: 60 bones, 20 meshes of 27 vertices weighted to two bones
                each, two two-bone IK constraints, a looping 2 s "idle" (bench/bench_animation.cpp
                and scripts/bench-skeletons draw it)
"""

import argparse
import json
import os
import sys

V42 = {"hash": "lumirrow-test", "spine": "4.2.22", "x": -100, "y": -100, "width": 400, "height": 400}
V38 = {"hash": "lumirrow-test", "spine": "3.8.99", "x": -100, "y": -100, "width": 400, "height": 400}

ATLAS = """features.png
size: 256, 256
filter: Linear, Linear
strip
bounds: 0, 0, 200, 40
square
bounds: 0, 48, 40, 40
flame1
bounds: 48, 48, 16, 16
flame2
bounds: 72, 48, 16, 16
flame3
bounds: 96, 48, 16, 16
red
bounds: 0, 96, 40, 40
blue
bounds: 48, 96, 40, 40
grey
bounds: 96, 96, 32, 32
"""


def arm_ik():
    return {
        "skeleton": V42,
        "bones": [
            {"name": "root"},
            {"name": "shoulder", "parent": "root", "length": 100},
            {"name": "forearm", "parent": "shoulder", "x": 100, "length": 100},
            {"name": "target", "parent": "root", "x": 160},
            {"name": "head", "parent": "root", "x": -100, "length": 50},
            {"name": "look", "parent": "root", "x": -100, "y": 50},
        ],
        "slots": [
            {"name": "upper", "bone": "shoulder", "attachment": "square"},
            {"name": "lower", "bone": "forearm", "attachment": "square"},
        ],
        "ik": [
            {"name": "arm", "bones": ["shoulder", "forearm"], "target": "target"},
            {"name": "aim", "order": 1, "bones": ["head"], "target": "look", "stretch": True},
        ],
        "skins": [{"name": "default", "attachments": {
            "upper": {"square": {"x": 50, "width": 100, "height": 10}},
            "lower": {"square": {"x": 50, "width": 100, "height": 10}},
        }}],
        "animations": {
            "reach": {"bones": {"target": {"translate": [{"time": 0}, {"time": 1, "x": 90}]}}},
            "bend-back": {"ik": {"arm": [{"bendPositive": False}]}},
            "half": {"ik": {"arm": [{"mix": 0.5}]}},
            "stretch": {"bones": {"look": {"translate": [{"y": 50}]}}},
        },
    }


def strip_mesh():
    # Columns at x 0, 100, 200 (rows at y -20 and 20): the left column on "left", the right one on
    # "right" (its positions in that bone's space), the middle one half on each.
    return {
        "type": "mesh",
        "uvs": [0, 1, 0.5, 1, 1, 1, 1, 0, 0.5, 0, 0, 0],
        "triangles": [0, 1, 4, 0, 4, 5, 1, 2, 3, 1, 3, 4],
        "vertices": [
            1, 1, 0, -20, 1,
            2, 1, 100, -20, 0.5, 2, 0, -20, 0.5,
            1, 2, 100, -20, 1,
            1, 2, 100, 20, 1,
            2, 1, 100, 20, 0.5, 2, 0, 20, 0.5,
            1, 1, 0, 20, 1,
        ],
        "hull": 6,
        "width": 200,
        "height": 40,
    }


def flag_mesh():
    return {"type": "mesh", "path": "square", "uvs": [0, 1, 1, 1, 1, 0, 0, 0], "triangles": [0, 1, 2, 2, 3, 0],
            "vertices": [300, 0, 340, 0, 340, 40, 300, 40], "hull": 4, "width": 40, "height": 40}


def bend_mesh(layout38=False):
    d = {
        "skeleton": V38 if layout38 else V42,
        "bones": [
            {"name": "root"},
            {"name": "left", "parent": "root", "length": 100},
            {"name": "right", "parent": "left", "x": 100, "length": 100},
        ],
        "slots": [
            {"name": "strip", "bone": "left", "attachment": "strip"},
            {"name": "flag", "bone": "root", "attachment": "flag"},
        ],
        "skins": [
            {"name": "default", "attachments": {"strip": {"strip": strip_mesh()}, "flag": {"flag": flag_mesh()}}},
            {"name": "blue", "attachments": {"flag": {"flag": {
                "type": "linkedmesh", "path": "blue", "parent": "flag", "skin": "default",
                ("deform" if layout38 else "timelines"): True, "width": 40, "height": 40}}}},
        ],
    }
    wave = [{"time": 0}, {"time": 1, "offset": 4, "vertices": [10, 5]}]
    angle = "angle" if layout38 else "value"
    anims = {"bend": {"bones": {"right": {"rotate": [{"time": 0, angle: 0}, {"time": 1, angle: 90}]}}}}
    if layout38:
        anims["wave"] = {"deform": {"default": {"flag": {"flag": wave}}}}
    else:
        anims["wave"] = {"attachments": {"default": {"flag": {"flag": {"deform": wave}}}}}
    d["animations"] = anims
    return d


def sequence():
    def keys(mode, **kw):
        key = {"mode": mode, "delay": 0.1}
        key.update(kw)
        return {"attachments": {"default": {"flame": {"flame": {"sequence": [key]}}}}}

    return {
        "skeleton": V42,
        "bones": [{"name": "root"}],
        "slots": [{"name": "flame", "bone": "root", "attachment": "flame"}],
        "skins": [{"name": "default", "attachments": {"flame": {"flame": {
            "width": 16, "height": 16, "sequence": {"count": 3, "start": 1, "setup": 1}}}}}],
        "animations": {
            "burn": keys("loop"),
            "flicker": keys("pingpong"),
            "hold": {"attachments": {"default": {"flame": {"flame": {"sequence": [{"index": 2}]}}}}},
        },
    }


def draw_order():
    return {
        "skeleton": V42,
        "bones": [{"name": "root"}],
        "slots": [
            {"name": "back", "bone": "root", "attachment": "red"},
            {"name": "front", "bone": "root", "attachment": "blue"},
        ],
        "skins": [{"name": "default", "attachments": {
            "back": {"red": {"width": 40, "height": 40}},
            "front": {"blue": {"x": 20, "width": 40, "height": 40}},
        }}],
        "animations": {"swap": {"drawOrder": [{"time": 0.5, "offsets": [{"slot": "back", "offset": 1}]},
                                              {"time": 1}]}},
    }


def events():
    return {
        "skeleton": V42,
        "bones": [{"name": "root"}],
        "events": {"step": {"int": 1}, "shout": {"float": 0.5, "string": "hey"}, "start": {}},
        "animations": {"walk": {
            "bones": {"root": {"rotate": [{"time": 0}, {"time": 1}]}},
            "events": [{"name": "start"}, {"time": 0.25, "name": "step"},
                       {"time": 0.5, "name": "shout", "int": 3, "string": "ho"},
                       {"time": 0.75, "name": "step", "int": 2}],
        }},
    }


def clip_tint():
    return {
        "skeleton": V42,
        "bones": [{"name": "root"}],
        "slots": [
            {"name": "mask", "bone": "root", "attachment": "mask"},
            {"name": "inside", "bone": "root", "attachment": "square"},
            {"name": "outside", "bone": "root", "attachment": "square"},
            {"name": "tinted", "bone": "root", "color": "ff0000ff", "dark": "00ff00", "attachment": "grey"},
        ],
        "skins": [{"name": "default", "attachments": {
            # An L: the left column x -20..-10 and the bottom row y -20..-10 of the square.
            "mask": {"mask": {"type": "clipping", "end": "inside", "vertexCount": 6,
                              "vertices": [-20, -20, 20, -20, 20, -10, -10, -10, -10, 20, -20, 20]}},
            "inside": {"square": {"width": 40, "height": 40}},
            "outside": {"square": {"x": 100, "width": 40, "height": 40}},
            "tinted": {"grey": {"x": 200, "width": 32, "height": 32}},
        }}],
    }


def constraints():
    return {
        "skeleton": V42,
        "bones": [
            {"name": "root"},
            {"name": "leader", "parent": "root", "x": 50, "y": 40, "rotation": 30},
            {"name": "follower", "parent": "root"},
            {"name": "car", "parent": "root", "length": 20},
        ],
        "slots": [{"name": "rail", "bone": "root", "attachment": "rail"}],
        "transform": [{"name": "copy", "bones": ["follower"], "target": "leader", "rotation": 10, "mixY": 0.5}],
        "path": [{"name": "ride", "bones": ["car"], "target": "rail", "position": 0.5}],
        "skins": [{"name": "default", "attachments": {"rail": {"rail": {
            # One curve from (0, 0) to (300, 300), its handles a third of the way along.
            "type": "path", "lengths": [424.26], "vertexCount": 6,
            "vertices": [-50, -50, 0, 0, 100, 100, 200, 200, 300, 300, 350, 350]}}}}],
        "animations": {"move": {"path": {"ride": {"position": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}}}},
    }


def unshown():
    return {
        "skeleton": V42,
        "bones": [{"name": "root"}, {"name": "tail", "parent": "root"}],
        "slots": [{"name": "wing", "bone": "root", "attachment": "wing"},
                  {"name": "odd", "bone": "root", "attachment": "odd"}],
        "physics": [{"name": "sway", "bone": "tail"}, {"name": "bounce", "bone": "tail"}],
        "skins": [{"name": "default", "attachments": {
            "wing": {"wing": {"width": 10, "height": 10, "sequence": {"count": 2, "digits": 2}}},
            "odd": {"odd": {"type": "hologram"}},
        }}],
        "animations": {"fly": {"physics": {"sway": {"mix": [{"time": 0, "value": 1}]}}}},
    }


def crowd():
    # root, hip, body, head, two IK targets and 18 limbs of three bones: 60 bones.
    bones = [{"name": "root"}, {"name": "hip", "parent": "root", "y": 100, "length": 40},
             {"name": "body", "parent": "hip", "rotation": 90, "length": 80},
             {"name": "head", "parent": "body", "x": 80, "length": 40},
             {"name": "ik-left", "parent": "root", "x": -60, "y": 20},
             {"name": "ik-right", "parent": "root", "x": 60, "y": 20}]
    limbs = []
    for i in range(18):
        parent = "hip" if i < 6 else ("body" if i < 14 else "head")
        names = ["limb%d-%s" % (i, p) for p in "abc"]
        bones.append({"name": names[0], "parent": parent, "x": 5 * (i % 4), "rotation": 20 * i - 170, "length": 30})
        bones.append({"name": names[1], "parent": names[0], "x": 30, "rotation": 10, "length": 30})
        bones.append({"name": names[2], "parent": names[1], "x": 30, "length": 30})
        limbs.append(names)
    index = {b["name"]: i for i, b in enumerate(bones)}

    # A strip 90 long over a chain of three 30-long bones: 9 columns of 3 vertices, each weighted
    # to the two bones nearest its column.
    def mesh(chain):
        cols, rows = 9, 3
        uvs, verts, tris = [], [], []
        for r in range(rows):
            for c in range(cols):
                x, y = 90.0 * c / (cols - 1), -10 + 10 * r
                uvs += [round(c / (cols - 1), 4), round(1 - r / (rows - 1), 4)]
                seg = min(int(x // 30), 2)
                f = (x - 30 * seg) / 30
                other = min(seg + 1, 2) if f >= 0.5 else max(seg - 1, 0)
                w = round(1 - abs(f - 0.5), 4) if other != seg else 1.0
                pairs = [(chain[seg], x - 30 * seg, y, w)]
                if other != seg:
                    pairs.append((chain[other], x - 30 * other, y, round(1 - w, 4)))
                verts.append(len(pairs))
                for b, bx, by, bw in pairs:
                    verts += [index[b], round(bx, 3), round(by, 3), bw]
        for r in range(rows - 1):
            for c in range(cols - 1):
                a, b = r * cols + c, r * cols + c + 1
                tris += [a, b, b + cols, a, b + cols, a + cols]
        return {"type": "mesh", "path": "strip", "uvs": uvs, "triangles": tris, "vertices": verts,
                "hull": 8, "width": 90, "height": 20}

    slots, attachments = [], {}
    chains = limbs + [["hip", "body", "head"], ["body", "head", limbs[17][0]]]
    for i, chain in enumerate(chains):
        name = "part%d" % i
        slots.append({"name": name, "bone": chain[0], "attachment": name})
        attachments[name] = {name: mesh(chain)}
    anim = {}
    for i, (a, b, c) in enumerate(limbs):
        keys = [{"time": t, "value": v} for t, v in ((0, 0), (0.5, 15 + i), (1, 0), (1.5, -15 - i), (2, 0))]
        for k in keys[:-1]:
            k["curve"] = [k["time"] + 0.15, k["value"], k["time"] + 0.35, k["value"]]
        anim[a] = {"rotate": keys}
        anim[b] = {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 20}, {"time": 2, "value": 0}]}
    anim["ik-left"] = {"translate": [{"time": 0}, {"time": 1, "x": -20, "y": 30}, {"time": 2}]}
    anim["ik-right"] = {"translate": [{"time": 0}, {"time": 1, "x": 20, "y": 30}, {"time": 2}]}
    return {
        "skeleton": V42,
        "bones": bones,
        "slots": slots,
        "ik": [{"name": "left", "bones": [limbs[0][0], limbs[0][1]], "target": "ik-left"},
               {"name": "right", "bones": [limbs[1][0], limbs[1][1]], "target": "ik-right", "bendPositive": False}],
        "skins": [{"name": "default", "attachments": attachments}],
        "animations": {"idle": {"bones": anim}},
    }


FILES = {
    "arm_ik.json": arm_ik,
    "bend_mesh.json": lambda: bend_mesh(False),
    "bend_mesh_38.json": lambda: bend_mesh(True),
    "sequence.json": sequence,
    "draw_order.json": draw_order,
    "events.json": events,
    "clip_tint.json": clip_tint,
    "constraints.json": constraints,
    "unshown.json": unshown,
}
COMPACT = {"crowd.json": crowd}  # large: one line


def texts():
    out = {"features.atlas": ATLAS}
    for name, make in FILES.items():
        out[name] = json.dumps(make(), indent=1) + "\n"
    for name, make in COMPACT.items():
        out[name] = json.dumps(make(), separators=(",", ":")) + "\n"
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    g = ap.add_mutually_exclusive_group(required=True)
    g.add_argument("--out", help="folder to write the files into")
    g.add_argument("--check", help="folder whose files must match")
    args = ap.parse_args()
    files = texts()
    if args.out:
        os.makedirs(args.out, exist_ok=True)
        for name, text in files.items():
            with open(os.path.join(args.out, name), "w", encoding="utf-8") as f:
                f.write(text)
        return 0
    stale = []
    for name, text in files.items():
        path = os.path.join(args.check, name)
        try:
            with open(path, encoding="utf-8") as f:
                if f.read() != text:
                    stale.append(name)
        except OSError:
            stale.append(name)
    if stale:
        print("test skeletons out of date (run content/tools/test_skeletons.py --out %s): %s"
              % (args.check, ", ".join(stale)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
