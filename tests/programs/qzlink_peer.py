#!/usr/bin/env python3
# A scripted companion application for the lab test, written from the qzLink byte tables.
#   qzlink_peer.py KIND TARGET OUT [BIND]
# sends one datagram of KIND to TARGET:8224 from BIND (default 0.0.0.0:8224, so that replies
# and broadcasts to 8224 arrive), listens 3 s and appends one line per datagram received to
# OUT: "SOURCE LENGTH HEX".
# KIND: poll, poll-bad-magic, list (01 00 00 00 34 12 0C 00), list-short (531 bytes),
# list-spoof (the 10-byte header alone), announce, note (fixture 12, no UID, a comma and a
# leading "=" in its text).
import socket
import sys
import time


def header(opcode, magic=b"qzLink"):
    return magic + bytes([0, 1, opcode >> 8, opcode & 0xFF])


def uid_list(size=532):
    d = bytearray(532)
    d[0:10] = header(0x0010)
    d[10] = 1
    d[20:28] = bytes([0x01, 0x00, 0x00, 0x00, 0x34, 0x12, 0x0C, 0x00])
    return bytes(d[:size])


def note():
    d = bytearray(393)
    d[0:10] = header(0x0031)
    d[16:18] = bytes([0x0C, 0x00])
    d[18:31] = b"1765000000000"
    text = "=1+1, lamp flickers".encode()
    d[33:33 + len(text)] = text
    d[289:298] = b"Peer show"
    d[353:357] = b"peer"
    return bytes(d)


KINDS = {
    "poll": lambda: header(0x0001),
    "poll-bad-magic": lambda: header(0x0001, b"qzLonk"),
    "list": uid_list,
    "list-short": lambda: uid_list(531),
    "list-spoof": lambda: header(0x0010),
    "announce": lambda: header(0x0030),
    "note": note,
}


def main():
    kind, target, out = sys.argv[1], sys.argv[2], sys.argv[3]
    bind = sys.argv[4] if len(sys.argv) > 4 else "0.0.0.0:8224"
    host, port = bind.rsplit(":", 1)
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    s.bind((host, int(port)))
    s.sendto(KINDS[kind](), (target, 8224))
    s.settimeout(0.2)
    end = time.time() + 3
    with open(out, "a") as f:
        while time.time() < end:
            try:
                data, source = s.recvfrom(2048)
            except socket.timeout:
                continue
            f.write("%s %d %s\n" % (source[0], len(data), data.hex()))


if __name__ == "__main__":
    main()
