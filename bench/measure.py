#!/usr/bin/env python3
"""Measures the built program as a user's terminal sees it, side by side with
what it is measured against, and prints each figure against its target.

    python3 bench/measure.py [BUILD_DIR]
    python3 bench/measure.py BUILD_DIR --paste    (the 1 MB paste alone; needs only kestravo)

BUILD_DIR (default build-bench) must hold `kestravo`, `kestravo_bench`,
`kestravo_spawn_timing`, `kestravo_nothing` and `kestravo_nothing_shared`
(configure with -DKESTRAVO_BENCH=ON; bench/measure.sh does all of it).

The typical run is: the title screen's key, 20 kt, the default windspeed,
every start-up screen, menu 2 and its key, Q, and a key for the closing
wait (tests/scripts/fixtures/typical_run.keys). The program runs in a pseudo-terminal of 80x25 (UTF-8 locale) that
this script drives and reads, answering the program's cursor position query
as a terminal would.

1. Bytes written to the terminal for the typical run, against the exact
   bound for the screens it waits on (`kestravo_bench --exact-bound`: the
   least bytes any renderer restricted to cursor moves, erases and glyphs
   needs, transition by transition; bench/ExactBound.h).
2. The typical run with redirected input and output against /bin/true, from
   spawn to exit, 1000 rounds in rotating order (kestravo_spawn_timing), with
   a static do-nothing program and a do-nothing program linked against the
   shared C++ library beside them.
3. Key-to-echo latency of the line editor against the kernel's own echo
   (`cat` on a cooked pseudo-terminal) and against `cat` on a raw one (a
   program woken for each key that writes it back: the least any program
   that echoes for itself can do), keys to all three taken in turn: 1000
   keys each (digits and Backspace), each timed from the write to the first
   byte of its echo.
4. Private (anonymous) memory at its peak over the typical run (RssAnon,
   sampled at every key wait), and the resident peak (VmHWM).
5. The start, against the do-nothing program linked like the program (on
   the shared C++ library), side by side as in 2: the typical run with input
   and output redirected, and `kestravo -y 20 -f json`.
6. The command line at scale (kestravo_stream_bench): 10^6 scenarios as csv
   and as jsonl to /dev/null, scenarios per second and writing against
   computing in the same run; the peak resident memory (getrusage) of 10^6
   scenarios in csv and jsonl and 10^5 in text against 380 scenarios.
7. A 1 MB paste into the yield entry, as fast as the terminal takes it: the
   bytes the program writes meanwhile and the CPU it uses, from the first
   byte pasted until its output has been quiet for a while. The entry keeps
   255 characters; every later key is refused, and the refusals of one burst
   of input are one bell.
Also: CPU used while waiting, and the time from start to the title screen.
"""

import fcntl
import os
import select
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

TYPICAL_RUN_KEYS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "tests", "scripts", "fixtures", "typical_run.keys")
with open(TYPICAL_RUN_KEYS, "rb") as f:
    TYPICAL_KEYS = [bytes([key]) for key in f.read()]  # sent one at a time
TITLE_LAST_TEXT = b"HIT RETURN TO CONTINUE"
CURSOR_QUERY = b"\x1b[6n"
QUIET = 0.15  # seconds of silence that mean the program waits for a key

TARGETS = {
    "bytes_ratio": 1.05,
    "wait_cpu_percent": 1.0,
    "run_ratio": 2.0,
    "echo_ratio": 1.5,
    "private_peak_kb": 256,
    "paste_bytes": 4096,
    "paste_cpu_s": 0.5,
    "start_typical_ratio": 1.25,
    "start_json_ratio": 1.10,
}
PASTE_BYTES = 1 << 20
YIELD_PROMPT = b"WHAT IS THE YIELD IN KILOTONS TO BE CALCULATED FOR ? "
ROUNDS = 1000


class PtyProgram:
    """The program on a pseudo-terminal of 80x25 that this script reads."""

    def __init__(self, binary, argv=None):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")

        def own_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.started = time.monotonic()
        self.proc = subprocess.Popen(argv or [binary], stdin=slave, stdout=slave, stderr=slave, env=env,
                                     preexec_fn=own_terminal, close_fds=True)
        os.close(slave)
        self.output = bytearray()
        self.last_output_at = self.started

    def _read_once(self):
        try:
            chunk = os.read(self.master, 65536)
        except OSError:
            return False
        if not chunk:
            return False
        self.last_output_at = time.monotonic()
        before = len(self.output)
        self.output += chunk
        # A query may be split over reads: look from a little before the chunk.
        if CURSOR_QUERY in self.output[max(0, before - 3):]:
            os.write(self.master, b"\x1b[1;1R")
        return True

    def read_until_quiet(self, quiet=QUIET, limit=10.0):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.master], [], [], quiet)
            if not ready:
                return
            if not self._read_once():
                return

    def send(self, data):
        os.write(self.master, data)

    def cpu_ns(self):
        with open("/proc/%d/schedstat" % self.proc.pid) as f:
            return int(f.read().split()[0])

    def memory_kib(self):
        """The program's private (anonymous) resident memory now, and its
        resident peak so far (RssAnon, VmHWM)."""
        fields = {}
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in ("RssAnon", "VmHWM"):
                    fields[key] = int(value.split()[0])
        return fields.get("RssAnon", 0), fields.get("VmHWM", 0)

    def cpu_ticks(self):
        with open("/proc/%d/stat" % self.proc.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        # Whatever the program wrote last.
        try:
            while select.select([self.master], [], [], 0.05)[0] and self._read_once():
                pass
        except OSError:
            pass
        os.close(self.master)


def measure_bytes(binary, bench):
    p = PtyProgram(binary)
    private_peak = rss_peak = 0

    def sample():
        nonlocal private_peak, rss_peak
        if p.proc.poll() is None:
            private, rss = p.memory_kib()
            private_peak, rss_peak = max(private_peak, private), max(rss_peak, rss)

    try:
        p.read_until_quiet()
        sample()
        for key in TYPICAL_KEYS[:-1]:
            p.send(key)
            p.read_until_quiet()
            sample()
        p.send(TYPICAL_KEYS[-1])
        p.proc.wait(timeout=10)
        p.read_until_quiet()
    finally:
        p.close()
    out = subprocess.run([bench, "--exact-bound"], stdout=subprocess.PIPE, check=True).stdout.decode()
    figures = dict(line.split() for line in out.splitlines())
    return (len(p.output), int(figures["exact_bound_bytes"]), int(figures["scroll_bound_bytes"]),
            p.proc.returncode, private_peak, rss_peak)


def measure_wait_cpu(binary):
    p = PtyProgram(binary)
    figures = {}
    try:
        p.read_until_quiet()
        for name, key in (("key wait", None), ("entry wait", b"x")):
            if key:
                p.send(key)
                p.read_until_quiet()
            ns0, t0, w0 = p.cpu_ns(), p.cpu_ticks(), time.monotonic()
            figures.setdefault("cpu before the first wait ms", ns0 / 1e6)
            time.sleep(2.0)
            ns1, t1, w1 = p.cpu_ns(), p.cpu_ticks(), time.monotonic()
            wall = w1 - w0
            figures[name] = (100.0 * (ns1 - ns0) / 1e9 / wall,
                             100.0 * (t1 - t0) / os.sysconf("SC_CLK_TCK") / wall)
    finally:
        p.close()
    return figures


def measure_title_time(binary, runs=20):
    times = []
    for _ in range(runs):
        p = PtyProgram(binary)
        try:
            p.read_until_quiet(quiet=0.3)
            if TITLE_LAST_TEXT not in p.output:
                raise SystemExit("the title screen never came")
            times.append(p.last_output_at - p.started)
        finally:
            p.close()
    return statistics.median(times), min(times)


def measure_redirected_run(build, binary):
    """Medians from spawn to exit: /bin/true, the program, a static and a
    shared-library do-nothing program, side by side in rotating order."""
    return spawn_medians(build, ["/bin/true", binary, os.path.join(build, "kestravo_nothing"),
                                 os.path.join(build, "kestravo_nothing_shared")])


def measure_start(build, binary):
    """Medians from spawn to exit against the shared-library do-nothing
    program: the redirected typical run and a one-scenario JSON report."""
    return spawn_medians(build, [os.path.join(build, "kestravo_nothing_shared"), binary,
                                 binary + " -y 20 -f json"])


def spawn_medians(build, programs):
    """The median microseconds from spawn to exit of each program (a program
    with blanks is the program and its arguments), side by side in rotating
    order, the typical run's keys on standard input."""
    with tempfile.NamedTemporaryFile(prefix="kestravo-keys-", delete=False) as f:
        f.write(b"".join(TYPICAL_KEYS))
        keys = f.name
    try:
        out = subprocess.run([os.path.join(build, "kestravo_spawn_timing"), str(ROUNDS), keys] + programs,
                             stdout=subprocess.PIPE, check=True).stdout.decode()
    finally:
        os.unlink(keys)
    medians = {}
    for line in out.splitlines():
        fields = line.split()
        at = fields.index("median_us")
        medians[" ".join(fields[:at])] = float(fields[at + 1])
    return [medians[p] for p in programs]


def echo_latency(p, key):
    """Seconds from writing the key to the first byte of its echo."""
    mark = len(p.output)
    sent = time.perf_counter()
    p.send(key)
    ready, _, _ = select.select([p.master], [], [], 2.0)
    if not ready:
        raise SystemExit("no echo")
    latency = time.perf_counter() - sent
    p._read_once()
    # Take the rest of this key's echo before the next key.
    while select.select([p.master], [], [], 0.002)[0] and p._read_once():
        pass
    if len(p.output) == mark:
        raise SystemExit("no echo")
    return latency


def measure_echo(binary, keys=1000):
    """The program's echo, the kernel's (cat on a cooked pty) and that of the
    plainest program that echoes for itself (cat on a raw pty: woken for the
    key, it writes it back), in turn."""
    p = PtyProgram(binary)
    kernel = PtyProgram("cat", ["cat"])
    user = PtyProgram("sh", ["sh", "-c", "stty raw -echo && exec cat"])
    program_times, kernel_times, user_times = [], [], []
    try:
        p.read_until_quiet()
        p.send(b"x")  # past the title screen, to the yield question
        p.read_until_quiet()
        user.read_until_quiet()
        for i in range(keys):
            key = b"\x7f" if i % 2 else bytes([ord("1") + i % 9])
            program_times.append(echo_latency(p, key))
            kernel_times.append(echo_latency(kernel, key))
            user_times.append(echo_latency(user, key))
    finally:
        p.close()
        kernel.close()
        user.close()
    return tuple(statistics.median(t) * 1000 for t in (program_times, kernel_times, user_times))


def measure_paste(binary):
    """Bytes written and CPU seconds for a 1 MB paste of digits into the
    yield entry."""
    p = PtyProgram(binary)
    try:
        p.read_until_quiet()
        p.send(b"x")
        p.read_until_quiet()
        if YIELD_PROMPT not in p.output:
            raise SystemExit("the yield entry never came")
        written_before, cpu_before = len(p.output), p.cpu_ns()
        paste = memoryview(b"1" * PASTE_BYTES)
        flags = fcntl.fcntl(p.master, fcntl.F_GETFL)
        fcntl.fcntl(p.master, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        while paste:
            _, writable, _ = select.select([], [p.master], [], 0)
            if writable:
                try:
                    paste = paste[os.write(p.master, paste[:4096]):]
                except BlockingIOError:
                    pass
            while select.select([p.master], [], [], 0)[0] and p._read_once():
                pass
            if not writable:
                select.select([p.master], [p.master], [], 1.0)
        fcntl.fcntl(p.master, fcntl.F_SETFL, flags)
        p.read_until_quiet(quiet=0.5, limit=120.0)
        return len(p.output) - written_before, (p.cpu_ns() - cpu_before) / 1e9, p.output.count(b"\a")
    finally:
        p.close()


def verdict(value, target):
    return "ok" if value <= target else "MISSED"


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-bench")
    binary = os.path.join(build, "kestravo")
    if len(sys.argv) > 2 and sys.argv[2] == "--paste":
        written, cpu, bells = measure_paste(binary)
        print("1 MB paste: %d bytes written (%d bells), %.3f s of CPU" % (written, bells, cpu))
        return
    needed = ["kestravo", "kestravo_bench", "kestravo_spawn_timing", "kestravo_nothing", "kestravo_nothing_shared",
              "kestravo_stream_bench"]
    for name in needed:
        if not os.path.exists(os.path.join(build, name)):
            sys.exit("%s is not built (run bench/measure.sh)" % os.path.join(build, name))
    bench = os.path.join(build, "kestravo_bench")
    summary = []

    written, bound, scroll_bound, status, private_peak, rss_peak = measure_bytes(binary, bench)
    ratio = written / bound
    print("1. bytes written for the typical run: %d (status %d); exact bound %d (%d with one scroll per screen)"
          % (written, status, bound, scroll_bound))
    summary.append(("bytes / exact bound", "%.3f" % ratio, "<= %s" % TARGETS["bytes_ratio"],
                    verdict(ratio, TARGETS["bytes_ratio"])))

    true_us, run_us, static_us, shared_us = measure_redirected_run(build, binary)
    run_ratio = run_us / true_us
    print("2. typical run, input and output redirected, spawn to exit (median of %d rounds): %.0f us;"
          " /bin/true %.0f us; static do-nothing %.0f us (%.2fx); do-nothing on the shared C++ library"
          " %.0f us (%.2fx)" % (ROUNDS, run_us, true_us, static_us, static_us / true_us, shared_us,
                                shared_us / true_us))
    summary.append(("typical run / /bin/true", "%.2f" % run_ratio, "<= %s" % TARGETS["run_ratio"],
                    verdict(run_ratio, TARGETS["run_ratio"])))

    program_echo, kernel_echo, user_echo = measure_echo(binary)
    echo_ratio = program_echo / kernel_echo
    print("3. key-to-echo latency, median of 1000 keys: program %.3f ms, kernel echo %.3f ms,"
          " cat on a raw pty %.3f ms (%.2fx of it)"
          % (program_echo, kernel_echo, user_echo, program_echo / user_echo))
    summary.append(("echo / kernel echo", "%.2f" % echo_ratio, "<= %s" % TARGETS["echo_ratio"],
                    verdict(echo_ratio, TARGETS["echo_ratio"])))
    summary.append(("echo / cat on a raw pty", "%.2f" % (program_echo / user_echo), "(reported)", ""))

    print("4. memory over the typical run in the terminal: private (RssAnon) peak %d KB, resident peak"
          " (VmHWM) %d KB" % (private_peak, rss_peak))
    summary.append(("private memory peak, KB", "%d" % private_peak, "<= %d" % TARGETS["private_peak_kb"],
                    verdict(private_peak, TARGETS["private_peak_kb"])))
    summary.append(("resident peak, KB", "%d" % rss_peak, "(reported)", ""))

    cpu = measure_wait_cpu(binary)
    print("5. (CPU the program used up to its first wait: %.2f ms)" % cpu.pop("cpu before the first wait ms"))
    for name, (by_ns, by_ticks) in cpu.items():
        print("5. CPU during a 2 s %s: %.3f %% of one core (clock ticks: %.1f %%)  %s"
              % (name, by_ns, by_ticks, verdict(by_ns, TARGETS["wait_cpu_percent"])))
    median_title, best_title = measure_title_time(binary)
    print("5. start to title screen fully written: median %.1f ms, best %.1f ms (in a pty, 20 starts)"
          % (median_title * 1000, best_title * 1000))

    nothing_us, typical_us, json_us = measure_start(build, binary)
    print("6. the start against the do-nothing program on the shared C++ library (median of %d rounds):"
          " %.0f us; typical run redirected %.0f us (%.2fx); kestravo -y 20 -f json %.0f us (%.2fx)"
          % (ROUNDS, nothing_us, typical_us, typical_us / nothing_us, json_us, json_us / nothing_us))
    summary.append(("typical run / do-nothing", "%.2f" % (typical_us / nothing_us),
                    "<= %s" % TARGETS["start_typical_ratio"],
                    verdict(typical_us / nothing_us, TARGETS["start_typical_ratio"])))
    summary.append(("-y 20 -f json / do-nothing", "%.2f" % (json_us / nothing_us),
                    "<= %s" % TARGETS["start_json_ratio"],
                    verdict(json_us / nothing_us, TARGETS["start_json_ratio"])))

    print("7. the command line at scale (kestravo_stream_bench):")
    stream = subprocess.run([os.path.join(build, "kestravo_stream_bench"), binary], stdout=subprocess.PIPE)
    for line in stream.stdout.decode().splitlines():
        print("   " + line)
    summary.append(("stream writing <= 2x computing, memory", "see 7", "", "ok" if stream.returncode == 0
                    else "NOT MET"))

    paste_written, paste_cpu, bells = measure_paste(binary)
    print("8. 1 MB pasted into the yield entry: %d bytes written (%d bells), %.3f s of CPU"
          % (paste_written, bells, paste_cpu))
    summary.append(("1 MB paste, bytes written", "%d" % paste_written, "<= %d" % TARGETS["paste_bytes"],
                    verdict(paste_written, TARGETS["paste_bytes"])))
    summary.append(("1 MB paste, CPU seconds", "%.3f" % paste_cpu, "<= %s" % TARGETS["paste_cpu_s"],
                    verdict(paste_cpu, TARGETS["paste_cpu_s"])))

    print()
    print("%-28s %10s  %-10s %s" % ("figure", "measured", "target", ""))
    for name, value, target, ok in summary:
        print("%-28s %10s  %-10s %s" % (name, value, target, ok))


if __name__ == "__main__":
    main()
