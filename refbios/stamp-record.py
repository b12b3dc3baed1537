#!/usr/bin/env python3
"""Writes the firmware information record of a reference firmware build:
model, version, date and minimum version into the record the build left
in the F-segment (its signature, the rest zero), and the sum that makes
its 64 bytes add up to 0.

  stamp-record.py IN OUT --model M --version P2.10 --date 2017/05/01 --min-version 2.00
"""
import argparse
import re
import struct
import sys

SIGNATURE = b"$CN1368$"
RECORD = 64


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("input")
    p.add_argument("output")
    p.add_argument("--model", required=True)
    p.add_argument("--version", required=True, help="phase letter, major.minor, optional revision: P2.10")
    p.add_argument("--date", required=True, help="YYYY/MM/DD")
    p.add_argument("--min-version", required=True, help="major.minor: 2.00")
    a = p.parse_args()

    image = bytearray(open(a.input, "rb").read())
    at = [m.start() for m in re.finditer(re.escape(SIGNATURE), image)]
    if len(at) != 1:
        sys.exit("stamp-record: %s holds the record signature %d times, not once" % (a.input, len(at)))
    at = at[0]
    v = re.fullmatch(r"([A-Z])(\d{1,3})\.(\d{2})([A-Z]?)", a.version)
    d = re.fullmatch(r"(\d{4})/(\d{2})/(\d{2})", a.date)
    m = re.fullmatch(r"(\d{1,3})\.(\d{2})", a.min_version)
    model = a.model.encode("ascii")
    if not v or not d or not m or not 0 < len(model) <= 32:
        sys.exit("stamp-record: bad --model, --version, --date or --min-version")
    record = SIGNATURE + struct.pack(
        "<BB32scBBcHBB5sBB6s", 2, RECORD, model, v.group(1).encode(), int(v.group(2)), int(v.group(3)),
        (v.group(4) or "0").encode(), int(d.group(1)), int(d.group(2)), int(d.group(3)), b"QEMU ",
        int(m.group(1)), int(m.group(2)), bytes(6))
    record += bytes([-sum(record) & 0xFF])
    assert len(record) == RECORD
    image[at:at + RECORD] = record
    with open(a.output, "wb") as f:
        f.write(image)
    print("%s: %s %s (%s), minimum %s, record at image offset %Xh" %
          (a.output, a.model, a.version, a.date, a.min_version, at))


if __name__ == "__main__":
    main()
