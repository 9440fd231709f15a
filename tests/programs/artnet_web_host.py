#!/usr/bin/env python3
"""A network device that is not the maker's: answers every ArtPoll with an ArtPollReply for
its address, so that the station lists it, and serves its web page over HTTP on port 80.
   artnet_web_host.py ADDRESS NAME ROOT"""
import functools
import http.server
import socket
import struct
import sys
import threading

address, name, root = sys.argv[1], sys.argv[2], sys.argv[3]


def reply():
    ip = socket.inet_aton(address)
    body = b"Art-Net\0" + struct.pack("<H", 0x2100) + ip + struct.pack("<H", 6454)
    body += bytes([0, 1, 0, 0, 0, 0, 0, 0, 0, 0])  # version, switches, OEM, UBEA, status, ESTA
    body += name.encode()[:17].ljust(18, b"\0") + name.encode()[:63].ljust(64, b"\0")
    body += b"#0001 [0000] ready".ljust(64, b"\0")
    body += struct.pack(">H", 1) + bytes([0x80, 0, 0, 0]) + bytes(4) + bytes(4) + bytes(4)
    body += bytes(4) + bytes(3) + bytes(3) + bytes([0]) + bytes([2, 0, 0, 0, 0, 3]) + ip
    body += bytes([1, 0]) + bytes(26)
    return body


def artnet():
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    sock.bind(("", 6454))
    answer = reply()
    while True:
        data, peer = sock.recvfrom(2048)
        if len(data) >= 10 and data[:8] == b"Art-Net\0" and data[8:10] == b"\x00\x20":
            sock.sendto(answer, (peer[0], 6454))


threading.Thread(target=artnet, daemon=True).start()
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=root)
http.server.ThreadingHTTPServer((address, 80), handler).serve_forever()
