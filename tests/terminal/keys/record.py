#!/usr/bin/env python3
"""Records what real terminals send for each key, as fixtures for the key
decoder's test (tests/terminal/recorded_keys_test.cpp).

Each terminal runs on a private Xvfb display. Inside it this same script runs
as the recorder: the terminal in raw mode, every byte read kept under the name
of the key being pressed. The driver presses each key with xdotool (real X key
events), one at a time, and tells the recorder through a FIFO which key comes
next. The keys are pressed in the normal cursor-key mode and again, for the
cursor, editing and keypad keys, with the application cursor-key and keypad
modes on (names prefixed "app:"), and for the keypad's keys and the editing
keys that some terminals send otherwise then, with only the application
keypad on, as KESTRAVO runs (names prefixed "keypad:").

    tests/terminal/keys/record.sh [TERMINAL...]     # xterm urxvt st screen tmux

writes tests/terminal/fixtures/keys/TERMINAL-VERSION.keys: a few comment
lines, then one line per key: the xdotool key name, a tab, and the bytes the
program received, printable ASCII as it stands and the rest as \\e, \\r, \\t,
\\n, \\\\ or \\xHH (a space is \\x20). An empty field: the terminal sent
nothing (it kept the key for itself, e.g. to scroll or paste).

GNU screen and tmux run in xterm, each with its command key moved out of the
way (screen: Ctrl+_, tmux: none), as otherwise Ctrl+A or Ctrl+B would not
reach the program.
"""

import argparse
import os
import re
import select
import shlex
import subprocess
import sys
import tempfile
import termios
import time
import tty

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
FIXTURES = os.path.normpath(os.path.join(HERE, "..", "fixtures", "keys"))

NAVIGATION = ["Up", "Down", "Left", "Right", "Home", "End", "Insert", "Delete", "Prior", "Next"]
LETTERS = "abcdefghijklmnopqrstuvwxyz"


def key_list():
    """(name, mode) for every key recorded; mode "normal", "app" or "keypad"."""
    keys = ["Return", "KP_Enter", "BackSpace", "Tab", "shift+Tab", "Escape",
            "ctrl+backslash", "ctrl+space", "ctrl+2"]
    keys += ["ctrl+" + c for c in LETTERS]
    keys += ["alt+" + c for c in LETTERS]
    keys += ["alt+1", "alt+0", "alt+BackSpace", "alt+Return"]
    for mod in ["", "shift+", "ctrl+", "alt+"]:
        keys += [mod + k for k in NAVIGATION]
    for mod in ["", "shift+", "ctrl+", "alt+"]:
        keys += ["%sF%d" % (mod, n) for n in range(1, 13)]
    app = [mod + k for mod in ["", "shift+", "ctrl+"] for k in NAVIGATION] + ["KP_Enter"]
    keypad = ["KP_Enter", "KP_0", "KP_1", "KP_5", "KP_9", "KP_Add", "KP_Subtract", "KP_Multiply", "KP_Divide",
              "KP_Decimal", "Up", "Home", "End", "Insert", "Delete", "shift+Delete", "ctrl+Insert", "ctrl+Delete"]
    return [(k, "normal") for k in keys] + [(k, "app") for k in app] + [(k, "keypad") for k in keypad]


def escape(data):
    out = []
    for b in data:
        c = chr(b)
        if b == 0x1B:
            out.append("\\e")
        elif c == "\\":
            out.append("\\\\")
        elif c in "\r\n\t":
            out.append({"\r": "\\r", "\n": "\\n", "\t": "\\t"}[c])
        elif 0x21 <= b <= 0x7E:
            out.append(c)
        else:
            out.append("\\x%02x" % b)
    return "".join(out)


# ---------------------------------------------------------------------------
# The recorder, inside the terminal
# ---------------------------------------------------------------------------

MODES = {"app": b"\x1b[?1h\x1b=", "normal": b"\x1b[?1l\x1b>", "keypad": b"\x1b[?1l\x1b="}


def recorder(control, ack, out_path):
    fd = sys.stdin.fileno()
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    ctl = os.open(control, os.O_RDONLY | os.O_NONBLOCK)
    ack_fd = os.open(ack, os.O_WRONLY)
    records = []
    name, data, pending = None, b"", b""
    try:
        done = False
        while not done:
            ready, _, _ = select.select([fd, ctl], [], [], 1.0)
            if fd in ready:
                data += os.read(fd, 4096)
            if ctl in ready:
                chunk = os.read(ctl, 4096)
                if not chunk:
                    break  # the driver has gone
                pending += chunk
                while b"\n" in pending:
                    line, pending = pending.split(b"\n", 1)
                    word, _, arg = line.decode().partition(" ")
                    if name is not None:
                        records.append((name, data))
                    name, data = None, b""
                    if word == "KEY":
                        name = arg
                    elif word == "MODE":
                        os.write(1, MODES[arg])
                    elif word == "END":
                        done = True
                    os.write(ack_fd, b"ok\n")
    finally:
        termios.tcsetattr(fd, termios.TCSADRAIN, saved)
    with open(out_path + ".tmp", "w") as f:
        for key, value in records:
            f.write("%s\t%s\n" % (key, escape(value)))
    os.rename(out_path + ".tmp", out_path)


# ---------------------------------------------------------------------------
# The driver
# ---------------------------------------------------------------------------

def version(argv, pattern):
    r = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    m = re.search(pattern, r.stdout.decode(errors="replace"))
    if not m:
        raise SystemExit("cannot tell the version from %s" % " ".join(argv))
    return m.group(1)


def xterm_version():
    return version(["xterm", "-version"], r"XTerm\((\d+)\)")


TERMINALS = {
    "xterm": lambda: ("xterm-" + xterm_version(), "xterm defaults"),
    "urxvt": lambda: ("urxvt-" + version(["urxvt", "-help"], r"v(\d+\.\d+)"),
                      "urxvt defaults, but its scrollback search (Alt+S) off"),
    "st": lambda: ("st-" + version(["stterm", "-v"], r"st[^ ]* (\d+\.\d+)"), "st defaults"),
    "screen": lambda: ("screen-%s-in-xterm-%s" % (version(["screen", "-v"], r"version (\S+)"),
                                                   xterm_version()), "GNU screen in xterm, its command key on Ctrl+_"),
    "tmux": lambda: ("tmux-%s-in-xterm-%s" % (version(["tmux", "-V"], r"tmux (\S+)"), xterm_version()),
                     "tmux in xterm, no prefix key"),
}


def record(kind, out_dir):
    import xvfblib

    label, setup = TERMINALS[kind]()
    work = tempfile.mkdtemp(prefix="kestravo-record-")
    control, ack = os.path.join(work, "control"), os.path.join(work, "ack")
    os.mkfifo(control)
    os.mkfifo(ack)
    raw = os.path.join(work, "raw")
    inner = ["python3", os.path.abspath(__file__), "--recorder", control, ack, raw]
    if kind == "screen":
        rc = os.path.join(work, "screenrc")
        with open(rc, "w") as f:
            f.write("startup_message off\nescape ^__\n")
        command, terminal = ["env", "SCREENDIR=" + work, "screen", "-c", rc] + inner, "xterm"
    elif kind == "tmux":
        conf = os.path.join(work, "tmux.conf")
        with open(conf, "w") as f:
            f.write("set -g prefix None\nunbind C-b\nset -g status off\n")
        command = ["tmux", "-L", "record-%d" % os.getpid(), "-f", conf, "new-session",
                   " ".join(shlex.quote(a) for a in inner)]
        terminal = "xterm"
    else:
        command, terminal = inner, kind
    # urxvt's scrollback search, on Alt+S by default, would take the keys after it.
    extra = ["-pe", "-searchable-scrollback"] if kind == "urxvt" else []
    with xvfblib.Display() as display, xvfblib.Terminal(display, terminal, command, extra_args=extra):
        ctl = os.open(control, os.O_WRONLY)
        ack_fd = os.open(ack, os.O_RDONLY)

        def say(line):
            os.write(ctl, (line + "\n").encode())
            got = b""
            while not got.endswith(b"\n"):
                ready, _, _ = select.select([ack_fd], [], [], 10)
                if not ready:
                    raise SystemExit("%s: the recorder does not answer" % kind)
                got += os.read(ack_fd, 64)

        time.sleep(0.5)
        mode = "normal"
        for name, key_mode in key_list():
            if key_mode != mode:
                say("MODE " + key_mode)
                mode = key_mode
                time.sleep(0.2)
            say("KEY " + ("" if key_mode == "normal" else key_mode + ":") + name)
            subprocess.run(["xdotool", "key", name], env=display.env(), check=True)
            # A multiplexer holds a lone Esc (tmux up to 500 ms).
            time.sleep(0.8 if "Escape" in name else 0.15)
        say("END")
        deadline = time.monotonic() + 10
        while not os.path.exists(raw) or not open(raw).read().endswith("\n"):
            if time.monotonic() > deadline:
                raise SystemExit("%s: no recording" % kind)
            time.sleep(0.1)
        time.sleep(0.2)
    if kind == "tmux":
        subprocess.run(["tmux", "-L", "record-%d" % os.getpid(), "kill-server"],
                       stderr=subprocess.DEVNULL)
    os.makedirs(out_dir, exist_ok=True)
    path = os.path.join(out_dir, label + ".keys")
    with open(raw) as f:
        body = f.read()
    with open(path, "w") as f:
        f.write("# %s: what the program reads for each key, pressed with xdotool under Xvfb\n" % label)
        f.write("# %s; recorded by tests/terminal/keys/record.py; key name, tab, bytes\n" % setup)
        f.write(body)
    print("wrote " + path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--recorder", nargs=3, metavar=("CONTROL", "ACK", "OUT"), help=argparse.SUPPRESS)
    parser.add_argument("--out", default=FIXTURES)
    parser.add_argument("terminals", nargs="*", default=list(TERMINALS))
    args = parser.parse_args()
    if args.recorder:
        recorder(*args.recorder)
        return
    import concurrent.futures
    with concurrent.futures.ThreadPoolExecutor(len(args.terminals)) as pool:
        for future in [pool.submit(record, kind, args.out) for kind in args.terminals]:
            future.result()


if __name__ == "__main__":
    main()
