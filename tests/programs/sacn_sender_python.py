#!/usr/bin/env python3
# sACN data packets from a lab host, as a hostile or churning source would send them.
#   sacn_sender_python.py DEST prio UNIVERSE PRIORITY VALUE SECONDS CID
#       frames of VALUE in all 512 slots at 20 Hz from one source (CID: a number)
#   sacn_sender_python.py DEST churn COUNT FIRST SECONDS
#       COUNT sources of their own (CIDs 1000...), source i on universe FIRST + i, their
#       starts spread over SECONDS; each sends frames at 0, 1.0, 1.2 and 1.4 s (the first
#       makes the universe, the others reach it) and is gone.
# Ends with one line "sent N packets".
import socket
import struct
import sys
import time

PORT = 5568


def packet(cid, universe, priority, sequence, value):
    slots = bytes([0]) + bytes([value]) * 512
    dmp = struct.pack("!HBBHHH", 0x7000 | (10 + len(slots)), 0x02, 0xA1, 0, 1, len(slots)) + slots
    name = b"Lab sender %d" % cid
    framing = (struct.pack("!HI", 0x7000 | (77 + len(dmp)), 0x00000002) + name.ljust(64, b"\0") +
               struct.pack("!BHBBH", priority, 0, sequence & 0xFF, 0, universe)) + dmp
    root = (struct.pack("!HH", 0x0010, 0) + b"ASC-E1.17\0\0\0" +
            struct.pack("!HI", 0x7000 | (22 + len(framing)), 0x00000004) +
            cid.to_bytes(16, "big") + framing)
    return root


def main():
    dest, mode = sys.argv[1], sys.argv[2]
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sent = 0
    if mode == "prio":
        universe, priority, value, seconds, cid = (int(a) for a in sys.argv[3:8])
        end = time.time() + float(seconds)
        seq = 0
        while time.time() < end:
            s.sendto(packet(cid, universe, priority, seq, value), (dest, PORT))
            seq += 1
            sent += 1
            time.sleep(0.05)
    elif mode == "churn":
        count, first, seconds = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
        t0 = time.time()
        # (due time, source, frame number), in time order
        step = seconds / count
        offsets = (0.0, 1.0, 1.2, 1.4)
        due = sorted((i * step + o, i, f) for i in range(count) for f, o in enumerate(offsets))
        for at, i, f in due:
            wait = t0 + at - time.time()
            if wait > 0:
                time.sleep(wait)
            s.sendto(packet(1000 + i, first + i, 100, f, 64), (dest, PORT))
            sent += 1
    print(f"sent {sent} packets", flush=True)


if __name__ == "__main__":
    main()
