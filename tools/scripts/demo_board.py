#!/usr/bin/env python3
"""The firmware of a board file, and a version one newer, one per line.

    demo_board.py BOARD.toml

Prints the model, the version, the date, the oldest version accepted, and the version one newer
("P2.05" -> "P2.06", "P2.99" -> "P3.00"), for tools/demo.sh.
"""
import re
import sys
import tomllib


def main(board):
    f = tomllib.load(open(board, "rb"))["firmware"]
    m = re.fullmatch(r"([A-Za-z])(\d+)\.(\d\d)([A-Za-z]?)", f["version"])
    newer = f"{m[1]}{m[2]}.{int(m[3]) + 1:02d}" if int(m[3]) < 99 else f"{m[1]}{int(m[2]) + 1}.00"
    for v in (f["model"], f["version"], f["date"], f["min_version"], newer):
        print(v)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
