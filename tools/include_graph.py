#!/usr/bin/env python3
"""Prints the include graph between the source folders and every include
that goes up a layer (from a folder to one that builds on it); exits 1 if
there is one."""
import os, re, sys
from collections import Counter

LAYERS = {"platform": 0, "core": 1, "core/store": 1, "core/compare": 1, "core/simulate": 1, "files/common": 2, "files/hs": 2,
          "files/vcd": 2, "display": 2, "widgets": 2, "files": 3, "editor": 3,
          "app/convert": 3, "simulate": 3, "app/simulate": 4, "app/compare": 4, "view": 4, "app": 5}

def folder(path):
    d = os.path.dirname(path)
    return d[len("src/"):] if d.startswith("src/") else d

edges = Counter()
for root, _, names in os.walk("src"):
    for n in names:
        if not n.endswith((".h", ".cpp")):
            continue
        p = os.path.join(root, n)
        src = folder(p)
        for inc in re.findall(r'#include "([^"]+)"', open(p, encoding="utf-8").read()):
            dst = os.path.dirname(inc)
            if dst and dst != src:
                edges[(src, dst)] += 1
up = [(a, b) for (a, b) in edges if LAYERS.get(b, 0) > LAYERS.get(a, 0)]
for (a, b), n in sorted(edges.items()):
    print(f"{a} -> {b} ({n})")
print("arrows that go up:", ", ".join(f"{a} -> {b}" for a, b in up) or "none")
sys.exit(1 if up else 0)
