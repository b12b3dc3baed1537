#!/usr/bin/env python3
"""Runs QEMU (TCG) with the reference firmware in flash and a disk that boots
FreeDOS, as a technician's machine: boots, answers DOS's pause with a key press through
QMP as a person would, lets the machine restart as often as it does, and
ends when a DOS program writes the exit port (F4h) or the time runs out.

  refbios_qemu.py --machine pc|q35 --flash FLASH --vars VARS --disk C.IMG
                  --work DIR [--timeout S] [--no-pause-answer]
                  [--no-reboot] [--cpu qemu64|qemu32]

FLASH and VARS are the flash units 0 (the firmware) and 1 (its variable
store); both are written in place, as the machine's flash would be. DIR
receives seabios.txt (the firmware's debug port), screens.txt (every
screen seen, in order), qemu.stderr. Exit status: 0 when a program ended
the run through the exit port, 1 on the time limit, 2 when QEMU failed.
"""
import argparse
import json
import os
import socket
import subprocess
import sys
import time

PAUSE_PROMPT = "Press any key to continue"


class Qmp:
    def __init__(self, path, deadline):
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.sock.connect(path)
                break
            except OSError:
                if time.time() > deadline:
                    raise
                time.sleep(0.05)
        self.file = self.sock.makefile("rw")
        self.read()
        self.command("qmp_capabilities")

    def read(self):
        while True:
            line = self.file.readline()
            if not line:
                raise EOFError("QMP closed")
            msg = json.loads(line)
            if "event" not in msg:
                return msg

    def command(self, name, **args):
        self.file.write(json.dumps({"execute": name, "arguments": args}) + "\n")
        self.file.flush()
        return self.read()


def screen_text(path):
    try:
        data = open(path, "rb").read()
    except OSError:
        return ""
    chars = bytes(data[i] for i in range(0, len(data), 2))
    lines = [chars[i:i + 80].decode("cp437").rstrip() for i in range(0, len(chars), 80)]
    return "\n".join(lines).rstrip()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--machine", default="pc", choices=["pc", "q35"])
    p.add_argument("--flash", required=True)
    p.add_argument("--vars", required=True)
    p.add_argument("--disk", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--timeout", type=float, default=120)
    p.add_argument("--no-pause-answer", action="store_true")
    p.add_argument("--no-reboot", action="store_true", help="end the run at the first restart")
    p.add_argument("--cpu", default="qemu64", help="qemu64 (the 64-bit SMM state save area) or qemu32")
    a = p.parse_args()

    os.makedirs(a.work, exist_ok=True)
    sock = os.path.join(a.work, "qmp.sock")
    shot = os.path.join(a.work, "screen.bin")
    for f in (sock, shot):
        if os.path.exists(f):
            os.remove(f)
    cmd = ["qemu-system-x86_64", "-machine", a.machine + ",accel=tcg", "-cpu", a.cpu,
           "-icount", "shift=5,sleep=off", "-rtc", "base=2020-01-01T00:00:00,clock=vm",
           "-m", "128M", "-display", "none", "-nic", "none", "-monitor", "none", "-serial", "none",
           "-parallel", "none",
           "-drive", "if=pflash,format=raw,unit=0,file=" + a.flash,
           "-drive", "if=pflash,format=raw,unit=1,file=" + a.vars,
           "-drive", "if=ide,index=0,format=raw,file=" + a.disk,
           "-boot", "c",
           "-chardev", "file,id=seabios,path=" + os.path.join(a.work, "seabios.txt"),
           "-device", "isa-debugcon,iobase=0x402,chardev=seabios",
           "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04",
           "-qmp", "unix:%s,server=on,wait=off" % sock]
    # A restart stops the machine first, so that the screen it showed can be
    # read; the harness then resets it and lets it go on.
    cmd += ["-action", "reboot=shutdown,shutdown=pause"]
    stderr = open(os.path.join(a.work, "qemu.stderr"), "w")
    qemu = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=stderr, stderr=stderr)
    deadline = time.time() + a.timeout
    screens = open(os.path.join(a.work, "screens.txt"), "w")
    last = ""
    answered = 0
    waiting = False     # the prompt on screen was answered already
    restarts = 0
    status = 1
    try:
        qmp = Qmp(sock, deadline)
        while time.time() < deadline:
            if qemu.poll() is not None:
                break
            try:
                stopped = qmp.command("query-status")["return"]["status"] == "shutdown"
                qmp.command("pmemsave", val=0xB8000, size=4000, filename=shot)
            except (EOFError, OSError):
                break
            text = screen_text(shot)
            if text != last or stopped:
                screens.write("=== screen\n" + text + "\n")
                screens.flush()
                last = text
                # A new pause on the screen: the key a person presses.
                tail = text.rstrip().split("\n")[-1]
                paused = tail.startswith(PAUSE_PROMPT)
                if not a.no_pause_answer and paused and not waiting:
                    qmp.command("send-key", keys=[{"type": "qcode", "data": "spc"}])
                    answered += 1
                    screens.write("=== key: space (pause answered)\n")
                waiting = paused
            if stopped and a.no_reboot:
                screens.write("=== restart: the run ends here\n")
                restarts += 1
                qmp.command("quit")
                break
            if stopped:
                screens.write("=== restart\n")
                restarts += 1
                # A reset now, not another stop; and stops again afterwards.
                qmp.command("set-action", reboot="reset")
                qmp.command("system_reset")
                # The reset is carried out by QEMU's main loop; then the
                # machine waits to be let go on.
                while time.time() < deadline:
                    state = qmp.command("query-status")["return"]["status"]
                    if state == "running":
                        break
                    if state != "shutdown":
                        qmp.command("cont")
                    time.sleep(0.02)
                qmp.command("set-action", reboot="shutdown")
                last = ""
            time.sleep(0.1)
    except (EOFError, OSError):
        pass
    try:
        rc = qemu.wait(timeout=max(1, deadline - time.time()))
        # isa-debug-exit: QEMU exits 2n+1 for the value n written; 0 is a
        # restart with -no-reboot.
        status = 0 if rc % 2 == 1 or (a.no_reboot and rc == 0) else 2
        screens.write("=== end: QEMU exit status %d\n" % rc)
    except subprocess.TimeoutExpired:
        qemu.kill()
        qemu.wait()
        screens.write("=== end: time limit\n")
        status = 1
    screens.write("=== pauses answered: %d\n" % answered)
    screens.write("=== restarts: %d\n" % restarts)
    screens.close()
    return status


if __name__ == "__main__":
    sys.exit(main())
