#!/usr/bin/env python3
"""Measures the built program as a user's terminal sees it, and prints each
figure against its target.

    python3 bench/measure.py [BUILD_DIR]

BUILD_DIR (default build-bench) must hold `kestravo` and `kestravo_bench`
(configure with -DKESTRAVO_BENCH=ON; bench/measure.sh does all of it).

The typical run is: the title screen's key, 20 kt, the default windspeed,
every start-up screen, menu 2 and its key, Q, and a key for the closing
wait. The program runs in a pseudo-terminal of 80x25 (UTF-8 locale) that
this script drives and reads, answering the program's cursor position query
as a terminal would.

1. Bytes written to the terminal for the typical run, against the least any
   renderer needs for the screens shown (`kestravo_bench --lower-bound`: the
   UTF-8 bytes of every shown screen's non-blank cells, plus one cursor move
   per row that has any).
2. CPU time used during a 2-second key wait (title screen) and a 2-second
   entry wait (the yield question), from /proc/PID/schedstat (and stat).
3. Time from start to the title screen fully written; the whole typical run
   with redirected input and output against /bin/true, side by side; peak
   resident memory of both.
4. Key-to-echo latency of the line editor: 1000 keys (digits and Backspace)
   typed into the yield entry, each timed from the write to the first byte
   of its echo.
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

TYPICAL_KEYS = [b"x", b"2", b"0", b"\r", b"\r"] + [b"x"] * 7 + [b"2", b"\r", b"x", b"q", b"\r", b"x"]
TITLE_LAST_TEXT = b"HIT RETURN TO CONTINUE"
CURSOR_QUERY = b"\x1b[6n"
QUIET = 0.15  # seconds of silence that mean the program waits for a key

TARGETS = {
    "bytes_ratio": 1.3,
    "wait_cpu_percent": 1.0,
    "run_ratio": 4.0,
    "echo_median_ms": 1.0,
    "peak_rss_mb": 4.0,
}


class PtyProgram:
    """The program on a pseudo-terminal of 80x25 that this script reads."""

    def __init__(self, binary):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")

        def own_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.started = time.monotonic()
        self.proc = subprocess.Popen([binary], stdin=slave, stdout=slave, stderr=slave, env=env,
                                     preexec_fn=own_terminal, close_fds=True)
        os.close(slave)
        self.output = bytearray()
        self.last_output_at = self.started

    def read_for(self, seconds):
        """Reads whatever comes within `seconds`; answers cursor queries."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                return
            if not self._read_once():
                return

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

    def peak_rss_kib(self):
        """The program's own peak resident memory so far (VmHWM)."""
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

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
    try:
        p.read_until_quiet()
        peak = p.peak_rss_kib()
        for key in TYPICAL_KEYS[:-1]:
            p.send(key)
            p.read_until_quiet()
            if p.proc.poll() is None:
                peak = max(peak, p.peak_rss_kib())
        p.send(TYPICAL_KEYS[-1])
        p.proc.wait(timeout=10)
        p.read_until_quiet()
    finally:
        p.close()
    out = subprocess.run([bench, "--lower-bound"], stdout=subprocess.PIPE, check=True).stdout.decode()
    bound = int(dict(line.split() for line in out.splitlines())["lower_bound_bytes"])
    return len(p.output), bound, p.proc.returncode, peak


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


def timed_child(argv, stdin_path):
    """Wall time of one run."""
    with open(stdin_path, "rb") as keys, open(os.devnull, "wb") as null:
        started = time.perf_counter()
        status = subprocess.call(argv, stdin=keys, stdout=null, stderr=null)
        elapsed = time.perf_counter() - started
    return elapsed, status


def peak_rss_kib(argv, stdin_path):
    """Peak resident memory of one run, by /usr/bin/time. (A child of this
    script would count the script's own memory: Linux keeps a process's peak
    across exec.) None when /usr/bin/time is missing."""
    if not os.path.exists("/usr/bin/time"):
        return None
    with tempfile.NamedTemporaryFile(prefix="kestravo-rss-") as report, open(stdin_path, "rb") as keys:
        subprocess.call(["/usr/bin/time", "-f", "%M", "-o", report.name] + argv, stdin=keys,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(open(report.name).read().split()[-1])


def measure_redirected_run(binary, runs=200):
    with tempfile.NamedTemporaryFile(prefix="kestravo-keys-", delete=False) as f:
        f.write(b"".join(TYPICAL_KEYS))
        keys = f.name
    try:
        program, nothing, statuses = [], [], set()
        for _ in range(runs):  # side by side, so both see the same machine
            t, status = timed_child([binary], keys)
            program.append(t)
            statuses.add(status)
            t, _ = timed_child(["/bin/true"], keys)
            nothing.append(t)
        rss = [peak_rss_kib([binary], keys) for _ in range(5)]
        rss_true = peak_rss_kib(["/bin/true"], keys)
    finally:
        os.unlink(keys)
    return (statistics.median(program), statistics.median(nothing),
            None if rss[0] is None else max(rss), rss_true, statuses)


def measure_echo(binary, keys=1000):
    p = PtyProgram(binary)
    latencies = []
    try:
        p.read_until_quiet()
        p.send(b"x")  # past the title screen, to the yield question
        p.read_until_quiet()
        for i in range(keys):
            key = b"\x7f" if i % 2 else bytes([ord("1") + i % 9])
            mark = len(p.output)
            sent = time.perf_counter()
            p.send(key)
            ready, _, _ = select.select([p.master], [], [], 2.0)
            if not ready:
                raise SystemExit("no echo for key %d" % i)
            latencies.append(time.perf_counter() - sent)
            p._read_once()
            # Take the rest of this key's echo before the next key.
            while select.select([p.master], [], [], 0.002)[0] and p._read_once():
                pass
            if len(p.output) == mark:
                raise SystemExit("no echo for key %d" % i)
    finally:
        p.close()
    latencies.sort()
    return statistics.median(latencies) * 1000, latencies[int(len(latencies) * 0.99) - 1] * 1000


def verdict(value, target):
    return "ok" if value <= target else "MISSED (target %s)" % target


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-bench")
    binary = os.path.join(build, "kestravo")
    bench = os.path.join(build, "kestravo_bench")
    for path in (binary, bench):
        if not os.path.exists(path):
            sys.exit("%s is not built (run bench/measure.sh)" % path)

    written, bound, status, pty_peak = measure_bytes(binary, bench)
    ratio = written / bound
    print("1. bytes written for the typical run: %d (status %d); lower bound %d; ratio %.2f  %s"
          % (written, status, bound, ratio, verdict(ratio, TARGETS["bytes_ratio"])))

    cpu = measure_wait_cpu(binary)
    print("2. (CPU the program used up to its first wait: %.2f ms)" % cpu.pop("cpu before the first wait ms"))
    for name, (by_ns, by_ticks) in cpu.items():
        print("2. CPU during a 2 s %s: %.3f %% of one core (clock ticks: %.1f %%)  %s"
              % (name, by_ns, by_ticks, verdict(by_ns, TARGETS["wait_cpu_percent"])))

    median_title, best_title = measure_title_time(binary)
    print("3. start to title screen fully written: median %.1f ms, best %.1f ms (in a pty, 20 starts)"
          % (median_title * 1000, best_title * 1000))
    run, nothing, rss, rss_true, statuses = measure_redirected_run(binary)
    run_ratio = run / nothing
    print("3. typical run, input and output redirected: median %.2f ms; /bin/true %.2f ms; ratio %.2f  %s"
          % (run * 1000, nothing * 1000, run_ratio, verdict(run_ratio, TARGETS["run_ratio"])))
    print("3. exit statuses of the redirected runs: %s" % sorted(statuses))
    print("3. peak resident memory in the terminal (VmHWM, whole typical run): %.2f MB  %s"
          % (pty_peak / 1024, verdict(pty_peak / 1024, TARGETS["peak_rss_mb"])))
    if rss is not None:
        print("3. peak resident memory, redirected run (/usr/bin/time): %.2f MB (/bin/true %.2f MB)  %s"
              % (rss / 1024, rss_true / 1024, verdict(rss / 1024, TARGETS["peak_rss_mb"])))

    median_echo, p99_echo = measure_echo(binary)
    print("4. key-to-echo latency over 1000 keys: median %.3f ms, 99th percentile %.3f ms  %s"
          % (median_echo, p99_echo, verdict(median_echo, TARGETS["echo_median_ms"])))


if __name__ == "__main__":
    main()
