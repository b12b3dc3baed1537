#!/usr/bin/env python3
"""The benchmark's tables from the reports that tools/bench.sh leaves in its work folder.

    bench_figures.py PENNARO.EXE WORK_DIR

WORK_DIR holds NAME.json (pcsim-tap's report) and NAME/TOOLS/UPDATE.EXE for the runs 1M, 4M, 16M
and 16M-X, and rom-none.json and rom-twice.json: the program on a board without a record, and on the
same board with a damaged record at its end, whose record search therefore covers the ROM area twice.
"""
import json
import os
import sys

ROM_AREA_BYTES = 0x20000  # E0000h-FFFFFh


def load_image_end(exe):
    """The load image's end and size, as the MZ header declares them."""
    h = open(exe, "rb").read(32)
    word = lambda at: h[at] | h[at + 1] << 8
    end = word(4) * 512 - (512 - word(2) if word(2) else 0)
    return end, end - word(8) * 16


def main(exe, work):
    image_end, load_image = load_image_end(exe)
    sizes = ("1M", "4M", "16M")
    runs = {}
    for name in sizes + ("16M-X",):
        r = json.load(open(os.path.join(work, name + ".json")))
        r["fileBytes"] = os.path.getsize(os.path.join(work, name, "TOOLS", "UPDATE.EXE"))
        r["appended"] = r["fileBytes"] - image_end  # Place_Offset and the image: what the model check scans
        runs[name] = r

    verdict = lambda ok: "met" if ok else "MISSED"
    print("Whole runs: C:\\TOOLS\\UPDATE.EXE on boards/demo.toml, record at the end of the image, copy to the root, pause")
    print()
    print("| Figure | 1 MB image | 4 MB image | 16 MB image | Target (16 MB run) | |")
    print("|---|---|---|---|---|---|")

    def line(figure, values, target="", ok=None):
        print(f"| {figure} | " + " | ".join(values) + f" | {target} | {'' if ok is None else verdict(ok)} |")

    line("size of the shipped file (bytes)", [str(runs[n]["fileBytes"]) for n in sizes])
    line("instructions executed", [str(runs[n]["instructions"]) for n in sizes])
    line("DOS calls", [str(runs[n]["dosCalls"]) for n in sizes])
    line("bytes read from disk", [str(runs[n]["dosReadBytes"]) for n in sizes])
    line("bytes written to disk", [str(runs[n]["fileWriteBytes"]) for n in sizes])
    line("timer interrupts taken", [str(runs[n]["interrupts"]["timer"]) for n in sizes])
    line("instructions of the BIOS's interrupt handlers (apart)", [str(runs[n]["biosInstructions"]) for n in sizes])
    ipb = {n: runs[n]["instructions"] / runs[n]["fileBytes"] for n in sizes}
    rpb = {n: runs[n]["dosReadBytes"] / runs[n]["fileBytes"] for n in sizes}
    line("instructions per byte of the file", [f"{ipb[n]:.3f}" for n in sizes], "≤ 6", ipb["16M"] <= 6)
    # The copy is written as the checks read the file: read once.
    line("bytes read per byte of the file", [f"{rpb[n]:.4f}" for n in sizes], "≤ 1.05", rpb["16M"] <= 1.05)
    # Each DOS read is a BIOS disk call on a PC: under a real DOS their
    # number, not the instructions here, sets most of a run's time.
    cpm = {n: runs[n]["dosCalls"] / (runs[n]["fileBytes"] / 1048576) for n in sizes}
    line("DOS calls per MB of the file", [f"{cpm[n]:.1f}" for n in sizes], "≤ 100", cpm["16M"] <= 100)
    # What a DOS kernel makes of those calls: a read or write that a 64 KB
    # boundary of physical memory cuts costs two or three BIOS transfers.
    # The file read once and written once in 32 KB pieces whose buffers
    # never cross a boundary takes about 65 per MB; where pcsim loads the
    # program, no 32 KB of its heap lie within one page and the larger side
    # of the boundary holds 23 KB (about 90 per MB). Pieces that cross it
    # take some 200.
    tpm = {n: runs[n]["diskTransfers"] / (runs[n]["fileBytes"] / 1048576) for n in sizes}
    line("BIOS disk transfers per MB of the file", [f"{tpm[n]:.1f}" for n in sizes], "≤ 100", tpm["16M"] <= 100)

    c, x = runs["16M"], runs["16M-X"]
    scanned = c["appended"]
    ci = (c["instructions"] - x["instructions"]) / scanned
    cr = (c["dosReadBytes"] - x["dosReadBytes"]) / scanned
    pause = runs["1M"]["pauseMemory"]["bytes"]
    none = json.load(open(os.path.join(work, "rom-none.json")))
    twice = json.load(open(os.path.join(work, "rom-twice.json")))
    rom = (twice["instructions"] - none["instructions"]) / ROM_AREA_BYTES
    print()
    print("| Figure | Value | Target | |")
    print("|---|---|---|---|")
    print(f"| load image of PENNARO.EXE | {load_image} bytes ({load_image / 1024:.1f} KB) | ≤ 64 KB | {verdict(load_image <= 65536)} |")
    print(f"| conventional memory the program owns during the pause | {pause} bytes ({pause / 1024:.1f} KB) | ≤ 104 KB | "
          f"{verdict(pause <= 104 * 1024)} |")
    # Under a real DOS reading a byte takes about 1.9 instructions (FreeDOS
    # on QEMU, tools/bench-freedos.sh): a scan must cost a fraction of that
    # to keep the check near the time of DOS's own COPY of the file.
    print(f"| model check over the 16 MB image ({scanned} bytes scanned): instructions per byte | {ci:.3f} | ≤ 0.5 | {verdict(ci <= 0.5)} |")
    # The check's reads also make the copy, which then reads only what the
    # check did not: the check's own reads are what the run with /X does not.
    print(f"| model check: bytes read beyond the run with /X, per byte scanned | {cr:.4f} | ≤ 0.05 | {verdict(cr <= 0.05)} |")
    cc = (c["dosCalls"] - x["dosCalls"]) / (scanned / 1048576)
    print(f"| model check: DOS calls beyond the run with /X, per MB scanned | {cc:.1f} | ≤ 33 | {verdict(cc <= 33)} |")
    ct = (c["diskTransfers"] - x["diskTransfers"]) / (scanned / 1048576)
    print(f"| model check: BIOS disk transfers beyond the run with /X, per MB scanned | {ct:.1f} | ≤ 33 | {verdict(ct <= 33)} |")
    print(f"| firmware record search: instructions per byte of the ROM area | {rom:.3f} | ≤ 12 | {verdict(rom <= 12)} |")
    print(f"| the whole run on a board without a record | {none['instructions']} instructions | | |")

    # Straight lines through the 1 MB and 16 MB runs, checked against the 4 MB run.
    a, b, m = runs["1M"], runs["16M"], runs["4M"]
    print()
    print("Growth with the size of the image (fixed part + per byte of image; the 4 MB run as predicted / measured):")
    for key, what in (("instructions", "instructions"), ("dosReadBytes", "bytes read"), ("fileWriteBytes", "bytes written"),
                      ("dosCalls", "DOS calls"), ("diskTransfers", "disk transfers")):
        slope = (b[key] - a[key]) / (b["appended"] - a["appended"])
        fixed = a[key] - slope * a["appended"]
        print(f"  {what:13} {fixed:12.0f} + {slope:.5f} per byte   (4 MB: {fixed + slope * m['appended']:.0f} / {m[key]})")
    slope = (b["instructions"] - a["instructions"]) / (b["appended"] - a["appended"])
    fixed = a["instructions"] - slope * a["appended"]
    print(f"  fixed cost of the instructions: {fixed / 1e6:.2f} million (target ≤ 4 million): {verdict(fixed <= 4e6)}")
    print()
    print("The model check's figures are the 16 MB run less the same file's run with /X, over the bytes behind the load image.")
    print("The record search's figure is the program on boards/no-record.toml with a damaged record at FFFC0h (the search")
    print("then covers E0000h-FFFFFh twice) less the same board without it, over the 128 KB of the area.")
    print("Memory: the program's blocks in the DOS memory chain (with their 16-byte headers) when it asks DOS to run the pause.")
    print("BIOS disk transfers: what a DOS kernel makes of the file reads and writes. Whole sectors go straight to or from")
    print("the program's buffer, one transfer per run of sectors, split where a 64 KB boundary of physical memory cuts it")
    print("(ISA DMA cannot cross one): a sector across the boundary goes alone through the kernel's sector buffer. A partial")
    print("sector at the head or tail goes through the buffer: one transfer, none when the access before left that sector")
    print("there; a partial write also counts the sector's write-back once. The file lies contiguous on the disk; a disk")
    print("served by CHS calls also ends each transfer at a track's end (63 sectors), which is not counted here.")
    print("A figure beyond the run with /X below 0: that run moved the file at a higher cost than the whole run.")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
