#!/usr/bin/env python3
"""Writes a deb-src list for a private apt configuration from the system's own Debian sources.

Reads /etc/apt/sources.list and /etc/apt/sources.list.d/*.{list,sources} (never changes them) and
prints, in deb822 form, one deb-src entry for every Debian archive entry found there (an entry signed
by Debian's archive keyring, or whose address names a Debian archive). When none is found, the
entry is made from /etc/os-release's codename and the main Debian archive.
"""
import glob
import re
import sys

DEBIAN_KEYRING = "/usr/share/keyrings/debian-archive-keyring.gpg"


def looks_debian(uris, signed_by):
    if DEBIAN_KEYRING in signed_by:
        return True
    return any(re.search(r"/debian(-security)?/?$", u) for u in uris)


def deb822_entries(text):
    for block in re.split(r"\n\s*\n", text):
        fields = {}
        key = None
        for line in block.splitlines():
            if line.startswith("#") or not line.strip():
                continue
            if line[0].isspace() and key:
                fields[key] += " " + line.strip()
                continue
            if ":" in line:
                key, value = line.split(":", 1)
                key = key.strip().lower()
                fields[key] = value.strip()
        if "deb" not in fields.get("types", "").split():
            continue
        if fields.get("enabled", "yes").lower() == "no":
            continue
        yield fields.get("uris", "").split(), fields.get("suites", "").split(), \
            fields.get("components", "").split(), fields.get("signed-by", "")


def one_line_entries(text):
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        if not line.startswith("deb "):
            continue
        options = ""
        m = re.match(r"deb\s+\[([^\]]*)\]\s+(.*)", line)
        rest = line[4:].strip()
        if m:
            options, rest = m.group(1), m.group(2)
        parts = rest.split()
        if len(parts) < 3:
            continue
        signed = re.search(r"signed-by=(\S+)", options)
        yield [parts[0]], [parts[1]], parts[2:], signed.group(1) if signed else ""


def codename():
    try:
        with open("/etc/os-release", encoding="utf-8") as f:
            for line in f:
                if line.startswith("VERSION_CODENAME="):
                    return line.split("=", 1)[1].strip().strip('"')
    except OSError:
        pass
    return "bookworm"


def main():
    entries = []
    files = glob.glob("/etc/apt/sources.list") + sorted(glob.glob("/etc/apt/sources.list.d/*.list"))
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            entries += one_line_entries(f.read())
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        with open(path, encoding="utf-8", errors="replace") as f:
            entries += deb822_entries(f.read())
    entries = [e for e in entries if looks_debian(e[0], e[3])]
    if not entries:
        entries = [(["http://deb.debian.org/debian"], [codename()], ["main"], DEBIAN_KEYRING)]
    out = []
    for uris, suites, components, signed_by in entries:
        out.append("Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n%s" % (
            " ".join(uris), " ".join(suites), " ".join(components or ["main"]),
            "Signed-By: %s\n" % signed_by if signed_by else ""))
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
