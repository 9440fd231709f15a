#!/usr/bin/env python3
"""Asks Tessrav4's web remote five times a second, until the stop file appears, and writes one
line per request to OUT: the wall-clock time it was sent and how long the answer took (ms;
99999 when none came within 5 s). The web remote answers on the interface thread, so the time
is how long the window keeps a user waiting; a refusal ("busy" while a show loads) is an
answer too. With BUSY, the refusals are counted there as well (one line per refusal).
    answer_probe.py URL OUT STOPFILE [BUSY]"""
import os
import sys
import time
import urllib.error
import urllib.request

url, out, stop = sys.argv[1:4]
busy = sys.argv[4] if len(sys.argv) > 4 else None
with open(out, "w") as f:
    while not os.path.exists(stop):
        sent = time.time()
        t0 = time.monotonic()
        try:
            with urllib.request.urlopen(url, timeout=5) as r:
                r.read()
            ms = int((time.monotonic() - t0) * 1000)
        except urllib.error.HTTPError as refusal:
            ms = int((time.monotonic() - t0) * 1000)
            if busy:
                with open(busy, "a") as b:
                    b.write(f"{sent:.3f} {refusal.code}\n")
        except OSError:
            ms = 99999
        f.write(f"{sent:.3f} {ms}\n")
        f.flush()
        time.sleep(max(0.0, 0.2 - (time.monotonic() - t0)))
