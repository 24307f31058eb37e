#!/usr/bin/env python3
"""dosvm with a terminal on its standard streams: a pseudo-terminal whose
other side this script holds, as a person's terminal would be.

usage: terminal_pty.py DOSVM STUBIT TESTS_DIR WORK_DIR ENGINE

Output: the program's text arrives as a PC screen shows it (code page 437
in UTF-8, control characters as glyphs, no escape sequence of the
program's), raw with --output-text raw, and dosvm's own message shows the
program's text escaped. The terminal's line discipline turns LF into CR LF.
Keys: what a terminal sends for keys typed at once arrives as the BIOS
keys, every one in order, and a lone Esc as Esc after the decoder's wait.
Exit 0 when every check holds, 77 when the native engine cannot run here."""
import os
import select
import subprocess
import sys
import termios
import time

DOSVM, STUBIT, TESTS, WORK, ENGINE = sys.argv[1:6]
failures = []


def build(name):
    exe = os.path.join(WORK, name + ".exe")
    subprocess.run(["nasm", "-f", "elf32", "-I", os.path.join(TESTS, "programs") + "/",
                    os.path.join(TESTS, "programs", name + ".asm"), "-o", exe], check=True)
    subprocess.run([STUBIT, exe], check=True)
    return exe


def run(args, typed=()):
    """Runs dosvm on a new pseudo-terminal; `typed` is a list of (text that
    must have appeared, bytes to type then, seconds to wait before). Answers
    everything dosvm wrote and its exit code."""
    master, slave = os.openpty()
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    proc = subprocess.Popen([DOSVM, "--engine", ENGINE, "--no-window", "--timeout", "60"] + args,
                            stdin=slave, stdout=slave, stderr=slave, cwd=WORK, env=env)
    os.close(slave)
    out, pending = b"", list(typed)
    deadline = time.monotonic() + 90
    while time.monotonic() < deadline:
        while pending and pending[0][0].encode() in out:
            _, keys, pause = pending.pop(0)
            time.sleep(pause)
            os.write(master, keys)
        ready, _, _ = select.select([master], [], [], 0.5)
        if not ready:
            continue
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the other side closed: dosvm ended
            break
        if not chunk:
            break
        out += chunk
    os.close(master)
    try:
        code = proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        code = proc.wait()
    if b"the native engine cannot run here" in out:
        print("SKIP: " + out.decode(errors="replace"))
        sys.exit(77)
    return out, code


def check(what, got, want):
    if got != want:
        failures.append(f"{what}:\n  got  {got!r}\n  want {want!r}")


os.makedirs(WORK, exist_ok=True)
text = build("terminal_text")

# What a PC screen shows: the escape sequences arrive as the arrow glyph
# and text, the box as box lines, BEL rings, TAB and CR LF as they are.
out, code = run([text, "p"])
check("translated exit code", code, 0)
check("translated output", out.decode("utf-8", errors="replace"),
      "box ╔═╗ esc ←]52;c;aGVsbG8=\a csi ←[2J ctl ☺⌂\t|\r\n"
      "dl ░█←[m\r\n"
      "tty ←[Hα\r\n"
      "err ←]0;title\a\r\n")

# Raw, as asked for: the bytes as the program wrote them (BEL dropped on
# standard output, as in a file).
out, code = run(["--output-text", "raw", text, "p"])
check("raw exit code", code, 0)
check("raw output", out,
      b"box \xc9\xcd\xbb esc \x1b]52;c;aGVsbG8= csi \x1b[2J ctl \x01\x7f\t|\r\n"
      b"dl \xb0\xdb\x1b[m\r\n"
      b"tty \x1b[H\xe0\r\n"
      b"err \x1b]0;title\x07\r\n")

# dosvm's own message about a name with an escape sequence in it.
out, code = run([text, "s"])
check("message exit code", code, 0)
check("message", out,
      b'dosvm: SHELL "\\x1b]52;c;aGk=" refused: not a program inside the root '
      b'(--allow-host-shell runs host commands)\r\n')

# Keys typed at once (letters around an arrow, function and editing keys,
# application mode, Ctrl and Alt), then a lone Esc, then q to end.
keys = build("key_codes")
out, code = run([keys], [
    ("ready", b"ab\x1b[Acdefgh\x1bOP\x1b[15~\x1b[24~\x1b[5~\x1b[3~\x1bOA\x1b[1;5C\x1bx", 0),
    ("2D00", b"\x1b", 0),
    ("011B", b"q", 0.3),
])
check("keys exit code", code, 0)
check("keys", out.decode(errors="replace").split("\r\n"),
      ["ready", "1E61", "3062", "4800", "2E63", "2064", "1265", "2166", "2267", "2368",
       "3B00", "3F00", "8600", "4900", "5300", "4800", "7400", "2D00", "011B", "1071", ""])

# Keys from the terminal, output to a pipe whose reader goes away: dosvm
# ends by SIGPIPE as programs do, and leaves the terminal as it found it
# (echo and line editing back on).
master, slave = os.openpty()
proc = subprocess.Popen([DOSVM, "--engine", ENGINE, "--no-window", "--timeout", "60", keys],
                        stdin=slave, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=WORK)
first = proc.stdout.readline()
proc.stdout.close()
os.write(master, b"a")
try:
    code = proc.wait(timeout=60)
except subprocess.TimeoutExpired:
    proc.kill()
    code = proc.wait()
check("pipe: the first line", first, b"ready\n")
check("pipe: the end", code, -13)
lflag = termios.tcgetattr(slave)[3]
check("pipe: echo and line editing after the end", lflag & (termios.ECHO | termios.ICANON),
      termios.ECHO | termios.ICANON)
os.close(slave)
os.close(master)

for f in failures:
    print("FAIL " + f)
sys.exit(1 if failures else 0)
