#!/usr/bin/env python3
"""Watches a running QEMU through its QMP socket: reads the text screen
(pmemsave of B8000h, 80 x 25) every 0.2 s, keeps the latest in SCREEN_FILE
as lines of text, and when the screen shows TEXT sends KEY (a QEMU key name:
spc, ret, a, ...), pairs in turn. Ends when QEMU goes away.

    qmp_watch.py SOCKET SCREEN_FILE [TEXT KEY]...
"""
import json
import os
import socket
import sys
import tempfile
import time


def screen_lines(raw):
    rows = []
    for row in range(25):
        cells = raw[row * 160:(row + 1) * 160]
        rows.append(bytes(cells[0::2]).decode("cp437").replace("\0", " ").rstrip())
    while rows and not rows[-1]:
        rows.pop()
    return rows


def main():
    sock_path, screen_file = sys.argv[1], sys.argv[2]
    pairs = list(zip(sys.argv[3::2], sys.argv[4::2]))
    sock = socket.socket(socket.AF_UNIX)
    for _ in range(200):
        try:
            sock.connect(sock_path)
            break
        except OSError:
            time.sleep(0.05)
    else:
        sys.exit("qmp_watch: no QMP socket at " + sock_path)
    stream = sock.makefile("rw")

    def call(command, **arguments):
        message = {"execute": command}
        if arguments:
            message["arguments"] = arguments
        stream.write(json.dumps(message) + "\n")
        stream.flush()
        while True:
            line = stream.readline()
            if not line:
                raise EOFError
            reply = json.loads(line)
            if "return" in reply or "error" in reply:
                return reply

    dump_fd, dump = tempfile.mkstemp(prefix="screen-", dir=os.path.dirname(os.path.abspath(screen_file)))
    os.close(dump_fd)
    try:
        stream.readline()  # the greeting
        call("qmp_capabilities")
        while True:
            call("pmemsave", val=0xB8000, size=4000, filename=dump)
            with open(dump, "rb") as f:
                lines = screen_lines(f.read())
            with open(screen_file, "w") as f:
                f.write("\n".join(lines) + "\n")
            if pairs and any(pairs[0][0] in line for line in lines):
                # Said first: the machine may run to its end before QMP answers.
                print("qmp_watch: %r on the screen, sending %s" % pairs[0], flush=True)
                call("send-key", keys=[{"type": "qcode", "data": pairs.pop(0)[1]}])
            time.sleep(0.2)
    except (EOFError, OSError, ValueError):
        pass
    finally:
        os.unlink(dump)


if __name__ == "__main__":
    main()
