#!/usr/bin/env python3
# A hostile peer of the station file exchange, for the lab test.
#   hostile_station.py serve BROADCAST       announce on 24583 once a second and answer every
#                                            connection on TCP 3009 with the next hostile reply
#                                            (huge length, traversing name, one byte per
#                                            segment); prints one line per connection served
#   hostile_station.py probe HOST            connect to HOST:3009, ask "Library" and print
#                                            "closed N" once the server hangs up (N bytes read)
import socket
import struct
import sys
import threading
import time

IDENTITY = b"RigcheckProbe\0\x30\x09\x02\x00"


def header(length, kind):
    return struct.pack("<I", length) + struct.pack(">H", kind)


def file_messages(name, body):
    return header(len(name), 0x20) + name + header(len(body), 0x10) + body


REPLIES = [
    ("huge-length", header(4, 0x20) + b"x.ts" + header(0xFFFFFFFF, 0x10), 4096),
    ("traversing-name", file_messages(b"../../x.tsl", b"<Tessra/>"), 4096),
    ("one-byte-segments", file_messages(b"slow.tsl", b"<Tessra>" + b"s" * 200 + b"</Tessra>"), 1),
]


def announce(broadcast):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    while True:
        s.sendto(IDENTITY, (broadcast, 24583))
        time.sleep(1)


def serve(broadcast):
    threading.Thread(target=announce, args=(broadcast,), daemon=True).start()
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("0.0.0.0", 3009))
    listener.listen(4)
    n = 0
    while True:
        conn, peer = listener.accept()
        name, reply, chunk = REPLIES[n % len(REPLIES)]
        n += 1
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        request = conn.recv(10)
        print(f"{name} to {peer[0]} for {request.rstrip(bytes(1))!r}", flush=True)
        try:
            for at in range(0, len(reply), chunk):
                conn.sendall(reply[at:at + chunk])
                if chunk == 1:
                    time.sleep(0.002)
            time.sleep(1)
        except OSError:
            pass
        conn.close()


def probe(host):
    s = socket.create_connection((host, 3009), timeout=10)
    s.sendall(b"Library".ljust(10, b"\0"))
    total = 0
    while True:
        try:
            data = s.recv(65536)
        except ConnectionResetError:
            break
        if not data:
            break
        total += len(data)
    print(f"closed {total}", flush=True)


if __name__ == "__main__":
    if sys.argv[1] == "serve":
        serve(sys.argv[2])
    else:
        probe(sys.argv[2])
