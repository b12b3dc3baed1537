#!/usr/bin/env python3
"""pcsim's account of the demo run, from its report: the variable stored, the restart, the update.

    demo_report.py REPORT.json PCSIM_EXIT_STATUS

Exits 0 only when the run ended in the warm restart and the update was applied.
"""
import json
import sys


def main(report, status):
    r = json.load(open(report))
    print("== pcsim's account")
    if r.get("harnessError"):
        print(f"   the simulation stopped: {r['harnessError']}")
    for v in r["variables"]:
        data = bytes.fromhex(v["data"])
        print(f"   variable stored   {v['name']} {{{v['guid']}}}, attributes {v['attributes']}, {len(data)} bytes:")
        for at in range(0, len(data), 16):
            print("                     " + " ".join(f"{b:02x}" for b in data[at:at + 16]))
        if len(data) >= 9:
            path = data[9:].decode("utf-16-le", "replace")
            print(f"                     Kind {data[0]}, Flags {data[1] | data[2] << 8:04X}h, TotalSize {data[3]}, "
                  f"PlaceOffset {int.from_bytes(data[4:8], 'little'):08X}h, path {path}")
    if not r["variables"]:
        print("   variable stored   none")
    restart = r["restart"]
    print("   restart           " + (f"warm, reset flag {restart['resetFlag']:04X}h at 0040h:0072h" if restart else "none"))
    u = r["update"]
    if u is None:
        print("   update            none")
    elif u["applied"]:
        print(f"   update            applied: image read from {u['path']} at offset {u['placeOffset']}, "
              f"firmware record {u['newVersion']} written")
    else:
        print(f"   update            refused: {u['reason']}")
    print(f"   run               {r['instructions']} instructions, {r['dosCalls']} DOS calls, "
          f"{r['dosReadBytes']} bytes read from disk; pcsim exit status {status}")
    i = r["interrupts"]
    print(f"   interrupts        {i['timer']} timer ticks and {i['keyboard']} key press taken through the vector table")
    fw = r["firmware"]
    print()
    print("== Board after the update: " + (f"firmware {fw['model']} {fw['version']} ({fw['date']})" if fw else "no firmware record"))
    return 0 if status == 100 and u and u["applied"] else 1


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], int(sys.argv[2])))
