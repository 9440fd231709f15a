#!/usr/bin/env python3
# Builds a zip archive for the GDTF tests, entry by entry, including entries that a careful
# reader must refuse.
#   make_zip.py OUT (file NAME PATH | text NAME TEXT | link NAME TARGET | zeros NAME BYTES)...
import sys
import zipfile

out, args = sys.argv[1], sys.argv[2:]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    while args:
        kind, name, value = args[:3]
        args = args[3:]
        info = zipfile.ZipInfo("x")
        info.filename = name  # as given: absolute and ".." names stay
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 3
        info.external_attr = 0o100644 << 16
        if kind == "file":
            data = open(value, "rb").read()
        elif kind == "text":
            data = value.encode()
        elif kind == "link":
            info.external_attr = 0o120777 << 16
            data = value.encode()
        elif kind == "zeros":
            data = bytes(int(value))
        else:
            sys.exit("unknown kind " + kind)
        z.writestr(info, data)
