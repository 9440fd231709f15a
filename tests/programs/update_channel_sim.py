#!/usr/bin/env python3
"""A device that answers only the firmware update protocol (UDP 6464): 0x10 gets an info
reply (0x11) with name, serial, mask, platform, version and gateway; 0x20, 0x140, 0x250 and
0x30 get 0x21, 0x141, 0x251 and 0x31; an 0x88 whose serial and platform match is applied
and shows in the next info reply. Every datagram received is appended to the log file as
"<sender> <hex>".
usage: update_channel_sim.py LOGFILE [--name N] [--serial S] [--platform P] [--address A]"""
import argparse
import socket
import struct

parser = argparse.ArgumentParser()
parser.add_argument("log")
parser.add_argument("--name", default="Lab Node")
parser.add_argument("--serial", type=int, default=0x0101)
parser.add_argument("--platform", type=int, default=3)
parser.add_argument("--address", default="198.18.0.2")
args = parser.parse_args()

state = {"address": socket.inet_aton(args.address), "mask": bytes([255, 255, 255, 0]),
         "gateway": bytes([198, 18, 0, 254]), "image": bytearray()}


def header(command):
    return struct.pack(">HHHH", 0x1234, 0x5678, command, 0)


def info():
    d = bytearray(200)
    d[0:8] = header(0x11)
    name = args.name.encode("cp1252")[:23]
    d[8:8 + len(name)] = name
    d[32:34] = struct.pack(">H", args.serial)
    d[40:44] = state["address"]
    d[44:48] = state["mask"]
    d[48:50] = struct.pack(">H", args.platform)
    d[56:62] = b"\x55\xaaV1.7"
    d[182:186] = state["gateway"]
    return bytes(d)


sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
sock.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
sock.bind(("0.0.0.0", 6464))
with open(args.log, "a", buffering=1) as log:
    while True:
        data, sender = sock.recvfrom(2048)
        log.write("%s %s\n" % (sender[0], data.hex()))
        if len(data) < 8 or data[0:4] != b"\x12\x34\x56\x78":
            continue
        command = struct.unpack(">H", data[4:6])[0]
        answer = {0x20: 0x21, 0x140: 0x141, 0x250: 0x251, 0x30: 0x31}.get(command)
        if command == 0x10:
            sock.sendto(info(), (sender[0], 6464))
        elif command == 0x88 and len(data) >= 26:
            serial, platform = struct.unpack(">HH", data[8:12])
            if serial == args.serial and platform == args.platform:
                # The wire carries the octets fourth first.
                state["address"] = bytes(reversed(data[14:18]))
                state["mask"] = bytes(reversed(data[18:22]))
                state["gateway"] = bytes(reversed(data[22:26]))
        elif answer is not None:
            if command == 0x250 and len(data) >= 270:
                block = struct.unpack("<I", data[8:12])[0]
                offset = (block - 2) * 256
                image = state["image"]
                if len(image) < offset + 256:
                    image.extend(bytes(offset + 256 - len(image)))
                image[offset:offset + 256] = data[14:270]
            sock.sendto(header(answer), (sender[0], 6464))
