#!/usr/bin/env python3
"""The demo as a newcomer starts it: scripts/demo.sh --build <build> --headless, "plug A" until the
program's log says "New state: ChartfixesAvailable", then "quit", after which no process that the
demo started is left.

    demo_check.py --build <test-hooks build>

Exits 0 when it holds, 1 when not, 77 when a tool of the virtual desktop is missing.
"""

import argparse
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SKIPPED = 77
HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "demo.sh")
SCALE = float(os.environ.get("GEODRIFT_TEST_TIME_SCALE") or 1)


class Failed(Exception):
    pass


def lines_of(stream):
    """The stream's lines on a queue, None at its end."""
    lines = queue.Queue()

    def read():
        for line in stream:
            sys.stdout.write("demo| " + line)
            sys.stdout.flush()
            lines.put(line)
        lines.put(None)

    threading.Thread(target=read, daemon=True).start()
    return lines


def wait_line(lines, text, seconds):
    end = time.monotonic() + seconds * SCALE
    while True:
        try:
            line = lines.get(timeout=max(0.0, end - time.monotonic()))
        except queue.Empty:
            raise Failed("the demo printed no %r in %d s" % (text, seconds * SCALE))
        if line is None:
            raise Failed("the demo ended before it printed %r" % text)
        if text in line:
            return line


def processes_of(folder):
    """The pids whose environment names the demo folder: everything the demo started inherits it."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % name, "rb") as environ:
                if folder.encode() in environ.read():
                    found.append(int(name))
        except OSError:
            continue
    return found


def check(build, folder):
    demo = subprocess.Popen(["bash", SCRIPT, "--build", build, "--headless", "--folder", folder],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    lines = lines_of(demo.stdout)
    try:
        try:
            wait_line(lines, "Geodrift is running", 120)
        except Failed:
            if demo.wait(10) == SKIPPED:
                return SKIPPED
            raise
        demo.stdin.write("plug A\n")
        demo.stdin.flush()
        wait_line(lines, "New state: ChartfixesAvailable", 180)
        log = os.path.join(folder, "data", "Veltor", "CHARTFIX1", "Logs", "Log.txt")
        with open(log, encoding="utf-8", errors="replace") as text:
            if "New state: ChartfixesAvailable" not in text.read():
                raise Failed("the program's log %s holds no ChartfixesAvailable" % log)
        wait_line(lines, "screenshot: ", 30)
        demo.stdin.write("quit\n")
        demo.stdin.flush()
        wait_line(lines, "everything the demo started has ended", 60)
        if demo.wait(30 * SCALE) != 0:
            raise Failed("the demo ended with %d" % demo.returncode)
        left = processes_of(folder)
        if left:
            raise Failed("processes left after quit: %s" % left)
        return 0
    finally:
        if demo.poll() is None:
            # As Ctrl-C would: the demo ends what it started.
            demo.terminate()
            try:
                demo.wait(30 * SCALE)
            except subprocess.TimeoutExpired:
                demo.kill()
                demo.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    options = parser.parse_args()
    root = tempfile.mkdtemp(prefix="geodrift-demo-")
    try:
        result = check(os.path.abspath(options.build), os.path.join(root, "demo"))
        print("skipped: a tool of the virtual desktop is missing" if result == SKIPPED else "the demo works")
        return result
    except Failed as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
