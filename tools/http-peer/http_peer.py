#!/usr/bin/env python3
"""A hostile and a careful HTTP peer for the web remote's lab tests (standard library only).

  http_peer.py flood HOST PORT [--trickle N] [--idle N] [--seconds S]
      holds N connections that send a request a byte every half second and never end it,
      and N that send nothing; any the server closes is opened again after a second.
  http_peer.py probe HOST PORT [--count N] [--interval S] [--timeout S]
      sends N requests one after another (the page, a list, the tests) and counts those
      answered whole with 200; prints "answered A of N".
"""
import argparse
import errno
import resource
import selectors
import signal
import socket
import sys
import time


def flood(args):
    want = args.trickle + args.idle + 64
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < want:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(want, soft)), hard))
    sel = selectors.DefaultSelector()
    slots = [("trickle" if i < args.trickle else "idle") for i in range(args.trickle + args.idle)]
    state = {}  # slot -> [sock, sent bytes, reopen time]
    request = ("GET /index.htm HTTP/1.1\r\nHost: %s:%d\r\nX-Slow: " % (args.host, args.port)).encode()
    filler = b"a" * 65536
    opened = closed = 0
    end = time.monotonic() + args.seconds
    next_trickle = time.monotonic()

    def open_slot(i):
        nonlocal opened
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setblocking(False)
        r = s.connect_ex((args.host, args.port))
        if r not in (0, errno.EINPROGRESS):
            s.close()
            state[i] = [None, 0, time.monotonic() + 1.0]
            return
        sel.register(s, selectors.EVENT_READ, i)
        state[i] = [s, 0, 0.0]
        opened += 1

    def drop(i):
        nonlocal closed
        s = state[i][0]
        if s is not None:
            sel.unregister(s)
            s.close()
            closed += 1
        state[i] = [None, 0, time.monotonic() + 1.0]

    stopped = []
    signal.signal(signal.SIGTERM, lambda *_: stopped.append(True))
    for i in range(len(slots)):
        open_slot(i)
    while not stopped:
        now = time.monotonic()
        if now >= end:
            break
        for key, _ in sel.select(timeout=0.05):
            i = key.data
            try:
                data = key.fileobj.recv(4096)
            except OSError:
                data = b""
            if not data:
                drop(i)
        now = time.monotonic()
        if now >= next_trickle:
            next_trickle = now + 0.5
            for i, kind in enumerate(slots):
                s, sent, _ = state[i]
                if kind != "trickle" or s is None:
                    continue
                part = request[sent:sent + 1] if sent < len(request) else filler[:1]
                try:
                    if s.send(part) == 1:
                        state[i][1] = sent + 1
                except BlockingIOError:
                    pass
                except OSError:
                    drop(i)
        for i in range(len(slots)):
            if state[i][0] is None and state[i][2] <= now:
                open_slot(i)
    held = sum(1 for v in state.values() if v[0] is not None)
    print("flood: opened %d connections, %d closed by the server, %d held at the end"
          % (opened, closed, held))
    return 0


def fetch(host, port, target, timeout):
    """One request on a fresh connection; True when a whole 200 answer came back."""
    deadline = time.monotonic() + timeout
    try:
        s = socket.create_connection((host, port), timeout=timeout)
    except OSError:
        return False
    try:
        s.sendall(("GET %s HTTP/1.1\r\nHost: %s:%d\r\n\r\n" % (target, host, port)).encode())
        data = b""
        while time.monotonic() < deadline:
            s.settimeout(max(0.01, deadline - time.monotonic()))
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    except OSError:
        return False
    finally:
        s.close()
    head, sep, body = data.partition(b"\r\n\r\n")
    if not sep or not head.startswith(b"HTTP/1.1 200 "):
        return False
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            return len(body) == int(value.strip())
    return False


def probe(args):
    targets = ["/", "/filteredlist.xml?filter=GenericDescription%3D%3DUniverse", "/tests.xml"]
    answered = 0
    slowest = 0.0
    for n in range(args.count):
        t0 = time.monotonic()
        ok = fetch(args.host, args.port, targets[n % len(targets)], args.timeout)
        took = time.monotonic() - t0
        slowest = max(slowest, took)
        answered += ok
        if not ok:
            print("probe: request %d (%s) failed after %.2f s" % (n + 1, targets[n % len(targets)], took))
        time.sleep(max(0.0, args.interval - took))
    print("answered %d of %d, slowest %.2f s" % (answered, args.count, slowest))
    return 0


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = p.add_subparsers(dest="mode", required=True)
    f = sub.add_parser("flood")
    f.add_argument("host")
    f.add_argument("port", type=int)
    f.add_argument("--trickle", type=int, default=80)
    f.add_argument("--idle", type=int, default=1000)
    f.add_argument("--seconds", type=float, default=20)
    q = sub.add_parser("probe")
    q.add_argument("host")
    q.add_argument("port", type=int)
    q.add_argument("--count", type=int, default=60)
    q.add_argument("--interval", type=float, default=0.2)
    q.add_argument("--timeout", type=float, default=5)
    args = p.parse_args()
    return flood(args) if args.mode == "flood" else probe(args)


if __name__ == "__main__":
    sys.exit(main())
