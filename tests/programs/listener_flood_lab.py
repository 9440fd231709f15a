#!/usr/bin/env python3
"""listener_flood_lab.py connect HOST PORT SECONDS: opens and closes TCP connections to
HOST:PORT as fast as it can for SECONDS; prints "connections N".
listener_flood_lab.py lists HOST PORT SECONDS FIRST COUNT: COUNT web remote clients, client k
from the source address FIRST+k, each asking the universe and fixture lists one after the
other for SECONDS; prints one line per client, "client ADDRESS asked N 503 M failed F
slowest MS"."""
import ipaddress
import socket
import sys
import threading
import time


def connect(host, port, seconds):
    end = time.monotonic() + seconds
    n = 0
    while time.monotonic() < end:
        s = socket.socket()
        s.settimeout(1)
        try:
            s.connect((host, port))
            n += 1
        except OSError:
            pass
        finally:
            s.close()
    print(f"connections {n}")


LISTS = ["GenericDescription%3D%3DUniverse", "GenericDescription%3D%3DFixture"]


def client(host, port, seconds, source, out):
    asked = refused = failed = 0
    slowest = 0.0
    end = time.monotonic() + seconds
    k = 0
    while time.monotonic() < end:
        request = (f"GET /filteredlist.xml?filter={LISTS[k % 2]} HTTP/1.1\r\n"
                   f"Host: {host}:{port}\r\n\r\n").encode()
        k += 1
        t0 = time.monotonic()
        try:
            s = socket.create_connection((host, port), timeout=20, source_address=(source, 0))
            s.sendall(request)
            head = b""
            while b"\r\n" not in head:
                chunk = s.recv(4096)
                if not chunk:
                    break
                head += chunk
            while s.recv(65536):
                pass
            s.close()
            asked += 1
            if head.startswith(b"HTTP/1.1 503") or head.startswith(b"HTTP/1.0 503"):
                refused += 1
            elif not head.startswith(b"HTTP/1.1 200") and not head.startswith(b"HTTP/1.1 404"):
                failed += 1
        except OSError:
            failed += 1
        slowest = max(slowest, time.monotonic() - t0)
        time.sleep(0.2)
    out.append(f"client {source} asked {asked} 503 {refused} failed {failed} "
               f"slowest {int(slowest * 1000)}")


def lists(host, port, seconds, first, count):
    out = []
    base = int(ipaddress.IPv4Address(first))
    threads = [threading.Thread(target=client, args=(host, port, seconds,
                                                     str(ipaddress.IPv4Address(base + k)), out))
               for k in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print("\n".join(sorted(out)))


if __name__ == "__main__":
    if sys.argv[1] == "connect":
        connect(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]))
    else:
        lists(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), sys.argv[5], int(sys.argv[6]))
