#!/usr/bin/env python3
"""Writes a data file of SECONDS at 50 samples a second per foot, as the station writes them (a
person swaying slowly, all nine members of every sample), for the review benchmarks.

Usage: make_recording.py FILE SECONDS
"""
import math
import sys


def sample(i, side):
    t = i * 0.02
    return ('{"posX":%.3f,"posY":%.3f,"sum":%.2f,"TopLeft":80.0,"TopRight":81.0,"BottomLeft":82.0,'
            '"BottomRight":83.0,"textureX":0.0,"textureY":0.0}') % (
        200 * math.sin(0.9 * t + side), 600 * math.sin(0.05 * t) + 100 * side, 32 + 9 * math.sin(1.3 * t + side))


def main():
    path, seconds = sys.argv[1], float(sys.argv[2])
    n = int(seconds * 50)
    with open(path, "w") as f:
        for k, (name, side) in enumerate((("zuoList", 0), ("youList", 1))):
            f.write(('{"' if k == 0 else ',"') + name + '":[')
            # In blocks, so that a four-hour file is not built as one string.
            for start in range(0, n, 10000):
                f.write(("," if start else "") + ",".join(sample(i, side) for i in range(start, min(n, start + 10000))))
            f.write("]")
        f.write("}\n")


if __name__ == "__main__":
    main()
