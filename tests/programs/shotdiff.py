#!/usr/bin/env python3
# Compares two screen pictures (binary PPM of 8 or 16 bits, as xwdtopnm writes them) inside a
# box.
#   shotdiff.py A.ppm B.ppm X0 Y0 X1 Y1
# prints "count x0 y0 x1 y1 cx cy": the pixels that differ (any channel by more than 24)
# and their bounding box and centre; "0" alone when none differ.
#   shotdiff.py --colour A.ppm X0 Y0 X1 Y1 R G B
# prints how many pixels lie within 40 of the colour, and their centre when there are any.
import sys


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6":
        sys.exit("not a P6 picture: " + path)
    w, h = int(fields[1]), int(fields[2])
    if int(fields[3]) > 255:
        # Two bytes a sample, most significant first: the first byte is enough here.
        return w, h, data[pos + 1:pos + 1 + w * h * 6:2]
    return w, h, data[pos + 1:pos + 1 + w * h * 3]


def clip(w, h, box):
    x0, y0, x1, y1 = box
    return max(0, x0), max(0, y0), min(w, x1), min(h, y1)


if sys.argv[1] == "--colour":
    w, h, px = read(sys.argv[2])
    x0, y0, x1, y1 = clip(w, h, [int(v) for v in sys.argv[3:7]])
    r, g, b = (int(v) for v in sys.argv[7:10])
    n, sx, sy = 0, 0, 0
    for y in range(y0, y1):
        row = y * w * 3
        for x in range(x0, x1):
            i = row + x * 3
            if abs(px[i] - r) <= 40 and abs(px[i + 1] - g) <= 40 and abs(px[i + 2] - b) <= 40:
                n += 1
                sx += x
                sy += y
    print(n if n == 0 else f"{n} {sx // n} {sy // n}")
    sys.exit(0)

wa, ha, a = read(sys.argv[1])
wb, hb, b = read(sys.argv[2])
if (wa, ha) != (wb, hb):
    sys.exit("pictures of different sizes")
x0, y0, x1, y1 = clip(wa, ha, [int(v) for v in sys.argv[3:7]])
n, sx, sy = 0, 0, 0
bx0, by0, bx1, by1 = x1, y1, x0, y0
for y in range(y0, y1):
    row = y * wa * 3
    for x in range(x0, x1):
        i = row + x * 3
        if (abs(a[i] - b[i]) > 24 or abs(a[i + 1] - b[i + 1]) > 24
                or abs(a[i + 2] - b[i + 2]) > 24):
            n += 1
            sx += x
            sy += y
            bx0, by0 = min(bx0, x), min(by0, y)
            bx1, by1 = max(bx1, x), max(by1, y)
print(n if n == 0 else f"{n} {bx0} {by0} {bx1} {by1} {sx // n} {sy // n}")
