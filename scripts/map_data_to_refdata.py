#!/usr/bin/env python3
"""Rebuilds the shipped map's line layers from GSHHG (WDBII borders and rivers, GSHHS lakes).

Usage: scripts/map_data_to_refdata.py [REFDATA_DIR]

Needs GMT with its GSHHG data (Debian: apt-get install gmt gmt-gshhg-high) only while it
runs; what it writes is plain text that the program reads without either. Writes
REFDATA_DIR/maps/kont.csv (REFDATA_DIR defaults to the repository's refdata/): one line a
point, "kontaz;lon;lat", WGS84 degrees, the polylines of a layer one after another and the
layers in code order. The program turns the points into EOV with its own geodesy when it
lays down the map directory's tables. Lines are cut to a box around the country, joined
where the source's bins split them, and thinned (Douglas-Peucker) so that no dropped point
lies further than TOLERANCE_M from the kept line.
"""
import math
import os
import subprocess
import sys
import tempfile

# The box the map shows: the country and a margin of its neighbours.
WEST, EAST, SOUTH, NORTH = 15.6, 23.4, 45.4, 48.9
TOLERANCE_M = 120.0
# The shortest polyline kept, metres (bits of rivers or borders cut by the box's edge).
MIN_LENGTH_M = 1500.0
# Lakes smaller than this (km²) are left out.
MIN_LAKE_KM2 = 5

# Layer code → the GMT coast dumps that make it (one kind of line per dump).
LAYERS = [
    (1000000, [["-N1"]]),  # national borders
    # rivers (double-lined, major, additional) and lake shores
    (10000000, [["-I1", "-I2", "-I3"], ["-W2"]]),
]

M_PER_DEG_LAT = 110574.0
M_PER_DEG_LON = 111320.0 * math.cos(math.radians(47.0))


def metres(a, b):
    return math.hypot((a[0] - b[0]) * M_PER_DEG_LON, (a[1] - b[1]) * M_PER_DEG_LAT)


def dump(options):
    """The polylines GMT's coast writes for `options` (multi-segment text, lon lat)."""
    cmd = ["gmt", "coast", f"-R{WEST - 0.5}/{EAST + 0.5}/{SOUTH - 0.5}/{NORTH + 0.5}", "-Dh", "-M",
           f"-A{MIN_LAKE_KM2}"] + options
    # GMT leaves its history file in the directory it runs in.
    with tempfile.TemporaryDirectory() as work:
        out = subprocess.run(cmd, check=True, capture_output=True, text=True, cwd=work).stdout
    lines, current = [], []
    for row in out.splitlines():
        if row.startswith(">"):
            if current:
                lines.append(current)
            current = []
            continue
        f = row.split()
        if len(f) >= 2:
            current.append((float(f[0]), float(f[1])))
    if current:
        lines.append(current)
    return lines


def inside(p):
    return WEST <= p[0] <= EAST and SOUTH <= p[1] <= NORTH


def cut_to_box(line):
    """The runs of `line` inside the box, each with the point before and after it."""
    runs, run = [], []
    for i, p in enumerate(line):
        if inside(p):
            if not run and i > 0:
                run.append(line[i - 1])
            run.append(p)
        elif run:
            run.append(p)
            runs.append(run)
            run = []
    if run:
        runs.append(run)
    return runs


def join(lines):
    """Polylines whose ends meet joined into one (the source splits them at its bins)."""
    key = lambda p: (round(p[0], 7), round(p[1], 7))
    lines = [list(l) for l in lines if len(l) >= 2]
    joined = True
    while joined:
        joined = False
        by_start = {}
        for i, l in enumerate(lines):
            by_start.setdefault(key(l[0]), []).append(i)
        used = set()
        out = []
        for i, l in enumerate(lines):
            if i in used:
                continue
            used.add(i)
            while True:
                nxt = [j for j in by_start.get(key(l[-1]), []) if j not in used]
                if not nxt:
                    break
                j = nxt[0]
                used.add(j)
                l = l + lines[j][1:]
                joined = True
            out.append(l)
        lines = out
    return lines


def thin(line):
    """Douglas-Peucker: the points needed to keep `line` within TOLERANCE_M."""
    if len(line) < 3:
        return line
    keep = [False] * len(line)
    keep[0] = keep[-1] = True
    stack = [(0, len(line) - 1)]
    while stack:
        a, b = stack.pop()
        pa, pb = line[a], line[b]
        ax, ay = pa[0] * M_PER_DEG_LON, pa[1] * M_PER_DEG_LAT
        bx, by = pb[0] * M_PER_DEG_LON, pb[1] * M_PER_DEG_LAT
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy
        worst, at = 0.0, -1
        for i in range(a + 1, b):
            px, py = line[i][0] * M_PER_DEG_LON, line[i][1] * M_PER_DEG_LAT
            if length2 == 0:
                d = math.hypot(px - ax, py - ay)
            else:
                t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
                d = math.hypot(px - ax - t * dx, py - ay - t * dy)
            if d > worst:
                worst, at = d, i
        if worst > TOLERANCE_M:
            keep[at] = True
            stack += [(a, at), (at, b)]
    return [p for p, k in zip(line, keep) if k]


def length(line):
    return sum(metres(a, b) for a, b in zip(line, line[1:]))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    refdata = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "refdata")
    out_dir = os.path.join(refdata, "maps")
    os.makedirs(out_dir, exist_ok=True)
    rows = ["kontaz;lon;lat"]
    for code, options in LAYERS:
        lines = []
        for dump_options in options:
            for line in join(dump(dump_options)):
                lines += cut_to_box(line)
        lines = [thin(l) for l in lines if length(l) >= MIN_LENGTH_M]
        # A stable order: by the westmost then southmost point of each line.
        lines.sort(key=lambda l: min(l))
        if len(lines) > 999999:
            sys.exit(f"layer {code}: too many polylines")
        for number, line in enumerate(lines):
            for lon, lat in line:
                rows.append(f"{code + number};{lon:.6f};{lat:.6f}")
        print(f"layer {code}: {len(lines)} polylines, {sum(len(l) for l in lines)} points")
    with open(os.path.join(out_dir, "kont.csv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
