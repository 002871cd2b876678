"""Particle systems in the usual particle property-list format. Each file names its texture
(textureFileName, a picture of the pack) and also embeds it (textureImageData: base64 of the
gzip'd PNG), so a loader may use either. Positions in the files are 0: the screens place the
systems; sourcePositionVariance spreads the particles around that place."""

import base64
import gzip
import io
import plistlib

import art

GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA = 1, 770, 771

TEXTURES = {
    "star": "particle_star.png", "snow": "particle_snow.png", "spark": "particle_spark.png",
    "note": "particle_note.png", "puff": "particle_puff.png", "confetti": "particle_confetti.png",
}


def base():
    """Every key with a neutral value; the systems below change what they need."""
    d = {
        "maxParticles": 50, "duration": -1.0, "emitterType": 0,
        "particleLifespan": 1.0, "particleLifespanVariance": 0.0,
        "angle": 90.0, "angleVariance": 0.0, "speed": 0.0, "speedVariance": 0.0,
        "gravityx": 0.0, "gravityy": 0.0,
        "sourcePositionx": 0.0, "sourcePositiony": 0.0,
        "sourcePositionVariancex": 0.0, "sourcePositionVariancey": 0.0,
        "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
        "startParticleSize": 16.0, "startParticleSizeVariance": 0.0,
        "finishParticleSize": 16.0, "finishParticleSizeVariance": 0.0,
        "rotationStart": 0.0, "rotationStartVariance": 0.0,
        "rotationEnd": 0.0, "rotationEndVariance": 0.0,
        "maxRadius": 0.0, "maxRadiusVariance": 0.0, "minRadius": 0.0, "minRadiusVariance": 0.0,
        "rotatePerSecond": 0.0, "rotatePerSecondVariance": 0.0,
        "blendFuncSource": GL_SRC_ALPHA, "blendFuncDestination": GL_ONE_MINUS_SRC_ALPHA,
        "positionType": 0, "configName": "",
    }
    color(d, "start", (1, 1, 1, 1))
    color(d, "finish", (1, 1, 1, 0))
    color(d, "start", (0, 0, 0, 0), variance=True)
    color(d, "finish", (0, 0, 0, 0), variance=True)
    return d


def color(d, which, rgba, variance=False):
    suffix = "Variance" if variance else ""
    for name, v in zip(("Red", "Green", "Blue", "Alpha"), rgba):
        d[f"{which}Color{suffix}{name}"] = float(v)


SYSTEMS = {}


def system(name):
    def reg(fn):
        SYSTEMS[name] = fn
        return fn
    return reg


@system("snow")
def snow():
    d = base()
    d.update(maxParticles=160, particleLifespan=12.0, particleLifespanVariance=3.0, angle=270.0,
             angleVariance=20.0, speed=30.0, speedVariance=12.0, gravityx=4.0, gravityy=-8.0,
             sourcePositionVariancex=800.0, sourcePositionVariancey=800.0,
             startParticleSize=14.0, startParticleSizeVariance=8.0, finishParticleSize=10.0,
             rotationEnd=180.0, rotationEndVariance=90.0)
    color(d, "start", (1, 1, 1, 0.9))
    color(d, "finish", (1, 1, 1, 0.5))
    return d, "snow"


@system("sky")
def sky():
    d = base()
    d.update(maxParticles=60, particleLifespan=9.0, particleLifespanVariance=2.0, angle=270.0,
             angleVariance=15.0, speed=70.0, speedVariance=20.0, gravityy=-6.0,
             sourcePositionVariancex=620.0, sourcePositionVariancey=60.0,
             startParticleSize=18.0, startParticleSizeVariance=10.0, finishParticleSize=6.0,
             rotationEnd=360.0, rotationEndVariance=180.0, blendFuncDestination=GL_ONE)
    color(d, "start", (1, 0.95, 0.6, 0.9))
    color(d, "start", (0, 0.05, 0.3, 0.1), variance=True)
    color(d, "finish", (1, 1, 1, 0.0))
    return d, "star"


@system("sleep")
def sleep():
    d = base()
    d.update(maxParticles=14, particleLifespan=2.0, particleLifespanVariance=0.5, angle=80.0,
             angleVariance=15.0, speed=45.0, speedVariance=10.0, gravityx=8.0, gravityy=10.0,
             sourcePositionVariancex=6.0, sourcePositionVariancey=4.0,
             startParticleSize=14.0, startParticleSizeVariance=4.0, finishParticleSize=40.0,
             finishParticleSizeVariance=10.0)
    color(d, "start", (1, 1, 1, 0.8))
    color(d, "finish", (0.9, 0.95, 1, 0.0))
    return d, "puff"


@system("small")
def small():
    d = base()
    d.update(maxParticles=40, duration=0.25, particleLifespan=0.7, particleLifespanVariance=0.25,
             angle=90.0, angleVariance=180.0, speed=220.0, speedVariance=80.0, gravityy=-200.0,
             sourcePositionVariancex=8.0, sourcePositionVariancey=8.0,
             startParticleSize=24.0, startParticleSizeVariance=10.0, finishParticleSize=4.0,
             rotationEnd=360.0, rotationEndVariance=180.0, blendFuncDestination=GL_ONE)
    color(d, "start", (1, 0.85, 0.3, 1))
    color(d, "start", (0, 0.15, 0.4, 0), variance=True)
    color(d, "finish", (1, 0.4, 0.6, 0))
    return d, "star"


@system("big")
def big():
    d = base()
    d.update(maxParticles=300, duration=1.0, particleLifespan=2.6, particleLifespanVariance=0.8,
             angle=90.0, angleVariance=70.0, speed=480.0, speedVariance=160.0, gravityy=-420.0,
             sourcePositionVariancex=60.0, sourcePositionVariancey=20.0,
             startParticleSize=26.0, startParticleSizeVariance=10.0, finishParticleSize=18.0,
             rotationStart=0.0, rotationStartVariance=180.0, rotationEnd=540.0,
             rotationEndVariance=360.0)
    color(d, "start", (0.6, 0.6, 0.6, 1))
    color(d, "start", (0.4, 0.4, 0.4, 0), variance=True)
    color(d, "finish", (0.6, 0.6, 0.6, 0.2))
    color(d, "finish", (0.4, 0.4, 0.4, 0), variance=True)
    return d, "confetti"


@system("notes")
def notes():
    d = base()
    d.update(maxParticles=14, duration=0.3, particleLifespan=1.2, particleLifespanVariance=0.3,
             angle=90.0, angleVariance=50.0, speed=110.0, speedVariance=30.0, gravityy=-30.0,
             sourcePositionVariancex=10.0, sourcePositionVariancey=10.0,
             startParticleSize=30.0, startParticleSizeVariance=8.0, finishParticleSize=22.0,
             rotationStartVariance=20.0, rotationEndVariance=30.0)
    color(d, "start", (0.3, 0.5, 1, 1))
    color(d, "start", (0.3, 0.3, 0, 0), variance=True)
    color(d, "finish", (0.9, 0.3, 0.8, 0))
    return d, "note"


def texture_png(texture_name):
    shape = next(k for k, v in TEXTURES.items() if v == texture_name)
    surf = art.render({"name": texture_name, "index": 0,
                       "attrs": {"size": "32x32", "art": "ptex", "shape": shape}})
    buf = io.BytesIO()
    surf.write_to_png(buf)
    return buf.getvalue()


def make(recipe, path):
    d, shape = SYSTEMS[recipe["name"]]()
    tex = TEXTURES[shape]
    # Numbers are written as reals, the form particle loaders read for every numeric key.
    d = {k: (float(v) if isinstance(v, (int, float)) and not isinstance(v, bool) else v) for k, v in d.items()}
    d["textureFileName"] = tex
    d["textureImageData"] = base64.b64encode(gzip.compress(texture_png(tex), mtime=0)).decode()
    with open(path, "wb") as f:
        plistlib.dump(d, f, fmt=plistlib.FMT_XML, sort_keys=True)
