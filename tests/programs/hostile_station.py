#!/usr/bin/env python3
# A hostile peer of the station file exchange, for the lab test.
#   hostile_station.py serve BROADCAST       announce on 24583 once a second and answer every
#                                            connection on TCP 3009 with the next hostile reply
#                                            (huge length, traversing name, one byte per
#                                            segment); prints one line per connection served
#   hostile_station.py probe HOST            connect to HOST:3009, ask "Library" and print
#                                            "closed N" once the server hangs up (N bytes read)
#   hostile_station.py trickle HOST N SECS   N connections to HOST:3009, each sending one byte
#                                            of a request every 2 s for SECS seconds; prints
#                                            "open K" (how many the server still held) at the end
#   hostile_station.py fetch HOST FOLDER     a real "Library" request; writes the files into
#                                            FOLDER and prints "fetched N files in S s"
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


def trickle(host, count, seconds):
    conns = []
    for _ in range(count):
        try:
            conns.append(socket.create_connection((host, 3009), timeout=5))
        except OSError:
            pass
    print(f"connected {len(conns)}", flush=True)
    end = time.monotonic() + seconds
    request = b"Library".ljust(10, b"\0")
    sent = 0
    while time.monotonic() < end:
        for c in list(conns):
            try:
                # Never the whole request: a served one would prove nothing.
                if sent < len(request) - 1:
                    c.send(request[sent:sent + 1])
            except OSError:
                conns.remove(c)
        sent += 1
        time.sleep(2)
    held = 0
    for c in conns:
        c.setblocking(False)
        try:
            held += 0 if c.recv(1) == b"" else 1
        except BlockingIOError:
            held += 1
        except OSError:
            pass
    print(f"open {held}", flush=True)


def read_exactly(s, n):
    data = b""
    while len(data) < n:
        chunk = s.recv(n - len(data))
        if not chunk:
            raise EOFError("closed")
        data += chunk
    return data


def fetch(host, folder):
    start = time.monotonic()
    s = socket.create_connection((host, 3009), timeout=10)
    s.sendall(b"Library".ljust(10, b"\0"))

    def head():
        h = read_exactly(s, 6)
        return struct.unpack("<I", h[:4])[0], struct.unpack(">H", h[4:])[0]

    length, kind = head()
    assert kind == 0x50 and length == 1, (length, kind)
    files = read_exactly(s, 1)[0]
    for _ in range(files):
        length, kind = head()
        assert kind == 0x20, kind
        name = read_exactly(s, length).decode("cp1252")
        length, kind = head()
        assert kind == 0x10, kind
        with open(f"{folder}/{name}", "wb") as out:
            out.write(read_exactly(s, length))
    print(f"fetched {files} files in {time.monotonic() - start:.2f} s", flush=True)


if __name__ == "__main__":
    if sys.argv[1] == "serve":
        serve(sys.argv[2])
    elif sys.argv[1] == "trickle":
        trickle(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]))
    elif sys.argv[1] == "fetch":
        fetch(sys.argv[2], sys.argv[3])
    else:
        probe(sys.argv[2])
