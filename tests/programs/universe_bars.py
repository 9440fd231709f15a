#!/usr/bin/env python3
"""Reads a universe view's channel values off a screen picture (PPM, as xwdtopnm writes it).
Each channel cell draws its value as a bar of the item colour (0, 0, 109) growing up from the
cell's bottom, 50 pixels high at 255 and value * 50 / 255 below that; the texts over it hide
parts of it, so a value is read from the height of the bar's top.
    universe_bars.py locate PICTURE CELLS   the bars of a picture where every channel is at
                                            255; their boxes, in channel order, into CELLS
    universe_bars.py read PICTURE CELLS     the value each box of CELLS shows, one a line
"""
import json
import sys

BAR = (0, 0, 109)
FULL = 50


def load(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b"P6" and fields[3] == b"255", fields
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:]


def mask(path):
    width, height, px = load(path)
    bar = bytes(BAR)
    return width, height, lambda x, y: px[3 * (y * width + x):3 * (y * width + x) + 3] == bar


def runs(counts, least, lo, hi):
    out, start = [], None
    for i, c in enumerate(counts + [0]):
        if c >= least and start is None:
            start = i
        elif c < least and start is not None:
            if lo <= i - start <= hi:
                out.append((start, i))
            start = None
    return out


def locate(picture, cells):
    width, height, on = mask(picture)
    columns = [sum(on(x, y) for y in range(height)) for x in range(width)]
    boxes = []
    for x0, x1 in runs(columns, max(columns) // 3, 18, 28):
        rows = [sum(on(x, y) for x in range(x0, x1)) for y in range(height)]
        # A full bar's rows; the texts drawn over it leave a few pixels of each.
        for y0, y1 in runs(rows, 2, FULL - 14, FULL + 2):
            boxes.append((x0, x1, y0, y1, top(on, x0, x1, y0 - 2, y1)))
    boxes.sort(key=lambda b: (b[2], b[0]))
    with open(cells, "w") as f:
        json.dump(boxes, f)
    print(f"{len(boxes)} bars")


def top(on, x0, x1, y0, y1):
    """The highest row of bar colour in the box; its edge columns show the bar's top."""
    return min((y for x in range(x0, x1) for y in range(y0, y1) if on(x, y)), default=y1)


def read(picture, cells):
    _, _, on = mask(picture)
    for x0, x1, y0, y1, full in json.load(open(cells)):
        # The bar grows up from the box's bottom; the full bar's top is 255.
        shown = y1 - top(on, x0, x1, y0 - 2, y1)
        print(round(min(255, 255 * shown / (y1 - full))))


if __name__ == "__main__":
    {"locate": locate, "read": read}[sys.argv[1]](*sys.argv[2:4])
