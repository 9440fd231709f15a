#!/usr/bin/env python3
"""Draws the three built-in pictures as simple anti-aliased line art and writes them as XPM
arrays into tsDrawingPictures.cpp. Run from this folder; the output is committed."""
import math

BG = (0, 0, 0)
GREY = (150, 150, 150)
ORANGE = (255, 128, 0)
BLUE = (0, 0, 109)
DARK = (25, 25, 25)


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l2))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def line(a, b, w, colour):
    return (lambda x, y: seg_dist(x, y, a[0], a[1], b[0], b[1]) <= w / 2, colour)


def ring(c, r, w, colour):
    return (lambda x, y: abs(math.hypot(x - c[0], y - c[1]) - r) <= w / 2, colour)


def disc(c, r, colour):
    return (lambda x, y: math.hypot(x - c[0], y - c[1]) <= r, colour)


def rrect(x0, y0, x1, y1, r, colour, stroke=None):
    def inside(x, y, inset):
        ax0, ay0, ax1, ay1, rr = x0 + inset, y0 + inset, x1 - inset, y1 - inset, max(r - inset, 0)
        if x < ax0 or x > ax1 or y < ay0 or y > ay1:
            return False
        cx = min(max(x, ax0 + rr), ax1 - rr)
        cy = min(max(y, ay0 + rr), ay1 - rr)
        return math.hypot(x - cx, y - cy) <= rr

    if stroke is None:
        return (lambda x, y: inside(x, y, 0), colour)
    return (lambda x, y: inside(x, y, 0) and not inside(x, y, stroke), colour)


def render(w, h, shapes, ss=4):
    pixels = []
    for py in range(h):
        row = []
        for px in range(w):
            acc = [0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    x = px + (sx + 0.5) / ss
                    y = py + (sy + 0.5) / ss
                    c = BG
                    for test, colour in shapes:
                        if test(x, y):
                            c = colour
                    for i in range(3):
                        acc[i] += c[i]
            n = ss * ss
            row.append(tuple(int(round(v / n)) for v in acc))
        pixels.append(row)
    return pixels


def fit_palette(pixels, count):
    colours = sorted({c for row in pixels for c in row})
    # Merge the closest pair until the palette fits.
    while len(colours) > count:
        best = None
        for i in range(len(colours)):
            for j in range(i + 1, len(colours)):
                d = sum((colours[i][k] - colours[j][k]) ** 2 for k in range(3))
                if best is None or d < best[0]:
                    best = (d, i, j)
        _, i, j = best
        colours.pop(j)
    remap = {}
    for row in pixels:
        for c in row:
            if c not in remap:
                remap[c] = min(colours, key=lambda p: sum((p[k] - c[k]) ** 2 for k in range(3)))
    # Pad with unused near-black entries so the header names the fixed colour count.
    pad = 1
    while len(colours) < count:
        cand = (pad % 7, (pad // 7) % 7, pad // 49 + 1)
        if cand not in colours:
            colours.append(cand)
        pad += 1
    return colours, remap


CHARS = "".join(chr(c) for c in range(35, 127) if chr(c) not in '"\\')


def keys(count, cpp):
    if cpp == 1:
        return [CHARS[i] for i in range(count)]
    return [CHARS[i // len(CHARS)] + CHARS[i % len(CHARS)] for i in range(count)]


def xpm(name, pixels, count, cpp):
    h, w = len(pixels), len(pixels[0])
    colours, remap = fit_palette(pixels, count)
    ks = keys(count, cpp)
    index = {c: ks[i] for i, c in enumerate(colours)}
    lines = ['"%d %d %d %d"' % (w, h, count, cpp)]
    for c in colours:
        lines.append('"%s c #%02X%02X%02X"' % (index[c], c[0], c[1], c[2]))
    for row in pixels:
        lines.append('"' + "".join(index[remap[c]] for c in row) + '"')
    body = ",\n    ".join(lines)
    return "const char* const %s[] = {\n    %s};\n" % (name, body)


def app_icon():
    c = (16, 16)
    shapes = [rrect(0.5, 0.5, 31.5, 31.5, 6, DARK), rrect(0.5, 0.5, 31.5, 31.5, 6, GREY, 1.2)]
    for a in range(6):
        ang = a * math.pi / 3 + math.pi / 6
        p = (16 + 10 * math.cos(ang), 16 + 10 * math.sin(ang))
        shapes.append(line(c, p, 1.6, GREY))
        shapes.append(disc(p, 2.4, GREY))
    shapes.append(ring(c, 5, 2.0, ORANGE))
    shapes.append(disc(c, 2.2, ORANGE))
    return render(32, 32, shapes, ss=6)


def wizard_picture():
    nodes = [(40, 92), (88, 50), (136, 82), (182, 38)]
    shapes = []
    for a, b in zip(nodes, nodes[1:]):
        shapes.append(line(a, b, 2.0, GREY))
    for i, p in enumerate(nodes):
        shapes.append(disc(p, 11, BG))
        shapes.append(ring(p, 11, 2.0, ORANGE if i == len(nodes) - 1 else GREY))
        shapes.append(disc(p, 4, ORANGE if i == len(nodes) - 1 else GREY))
    # a baseline with ticks: the steps still to come
    shapes.append(line((20, 118), (198, 118), 1.4, GREY))
    for x in range(20, 199, 22):
        shapes.append(line((x, 114), (x, 122), 1.4, GREY))
    return render(218, 130, shapes, ss=3)


def message_picture():
    shapes = [
        rrect(10, 3, 54, 29, 6, GREY, 2.0),
        line((20, 28), (17, 36), 2.0, GREY),
        line((17, 36), (28, 28.5), 2.0, GREY),
        line((32, 9), (32, 19), 3.0, ORANGE),
        disc((32, 24), 1.8, ORANGE),
    ]
    return render(64, 38, shapes, ss=4)


def main():
    out = ['#include "Theme/tsDrawingResources.h"', "",
           "// Generated by artwork/make_xpm.py from simple line drawings.", "",
           "namespace", "{"]
    out.append(xpm("AppIconXpm", app_icon(), 202, 2))
    out.append(xpm("WizardBitmapXpm", wizard_picture(), 89, 1))
    out.append(xpm("MessageBitmapXpm", message_picture(), 56, 1))
    out.append("} // namespace\n")
    out.append("const char* const* GetAppIconXpm()\n{\n    return AppIconXpm;\n}\n")
    out.append("const char* const* GetWizardBitmapXpm()\n{\n    return WizardBitmapXpm;\n}\n")
    out.append("const char* const* GetMessageBitmapXpm()\n{\n    return MessageBitmapXpm;\n}")
    with open("../tsDrawingPictures.cpp", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
