#!/usr/bin/env python3
"""Try the program by hand: the test-hooks build of Geodrift against the end-to-end run's world
(sticks A and B with a head unit's data, the local update and full-map services, a made-up sysfs
tree), on the user's own desktop or, without one, on a virtual desktop with a tray.

    demo.py --program <Geodrift> --rig <geodrift_e2e_rig> --folder <demo folder> [--headless]

It reads words on its standard input, one a line:
    plug A | unplug A | plug B | unplug B   put a stick into the made-up machine, or take it out
    slow | fast                             pace both services to about 1 MiB/s, or let them run
    quit                                    end everything (so do Ctrl-C and the program's Quit)
and prints what each word did and the program's new states from its log. The program's data,
configuration, cache and runtime folders live in the demo folder, which is all that stays.
Exits 77 when a tool of the virtual desktop is missing.
"""

import argparse
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, wait_until  # noqa: E402
from scenario import Processes, switch_faults, world_environment  # noqa: E402

SKIPPED = 77
HEADLESS_TOOLS = ["Xvfb", "xauth", "openbox", "trayer", "xwininfo", "import", "dbus-daemon"]
STICKS = ("A", "B")
# About 1 MiB/s: 64 KiB pieces, 1/16 s apart.
SLOW = {"pace": 65536, "pace_delay": 0.0625}
# A full map that lasts about a minute when paced, so that its download can be watched and stopped.
MAP_MIB = 64
HELP = "words: plug A, unplug A, plug B, unplug B, slow, fast, quit"


def say(text):
    print(text, flush=True)


def isolated_environment(folder):
    """The user's environment with the program's XDG folders in the demo folder (the runtime folder
    0700); the desktop's DISPLAY, XAUTHORITY, D-Bus session and Wayland display stay."""
    env = {key: value for key, value in os.environ.items()
           if not key.startswith(("GEODRIFT_", "LODESTAR_", "WHOLECHART_", "CHARTFIX_"))}
    wayland = env.get("WAYLAND_DISPLAY")
    if wayland and not os.path.isabs(wayland) and env.get("XDG_RUNTIME_DIR"):
        # The compositor's socket is found in the runtime folder, which moves: name it whole.
        env["WAYLAND_DISPLAY"] = os.path.join(env["XDG_RUNTIME_DIR"], wayland)
    for key, name in (("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
                      ("XDG_RUNTIME_DIR", "runtime")):
        env[key] = os.path.join(folder, name)
        os.makedirs(env[key], exist_ok=True)
    os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
    return env


class LogFollower(threading.Thread):
    """Prints the program's "New state: ..." lines as they reach its log."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        self.states = 0
        self.stopping = threading.Event()

    def run(self):
        offset = 0
        pending = ""
        while not self.stopping.wait(0.2):
            try:
                with open(self.path, encoding="utf-8", errors="replace") as log:
                    log.seek(offset)
                    pending += log.read()
                    offset = log.tell()
            except FileNotFoundError:
                continue
            *lines, pending = pending.split("\n")
            for line in lines:
                at = line.find("New state: ")
                if at >= 0:
                    self.states += 1
                    say("  program: %s" % line[at:].strip())


class Demo:
    def __init__(self, options):
        self.options = options
        self.folder = options.folder
        self.processes = Processes()
        self.desktop = None
        self.rig = None
        self.world = None
        self.program = None
        self.log = None
        self.shots = 0

    @property
    def log_path(self):
        return os.path.join(self.folder, "data", "Veltor", "CHARTFIX1", "Logs", "Log.txt")

    def start(self, env):
        if self.options.headless:
            env = {key: value for key, value in env.items()
                   if not key.startswith("DBUS_") and key not in ("DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY")}
            env["DBUS_SESSION_BUS_ADDRESS"] = self.session_bus(env)
            self.desktop = Desktop(self.processes, self.folder)
            env = self.desktop.start_x(env)
            self.desktop.start_window_manager()
            self.desktop.start_tray()
            env["QT_QPA_PLATFORM"] = "xcb"
            say("virtual desktop on %s; screenshots go to %s" % (env["DISPLAY"], self.shot_folder))
        self.rig = self.processes.spawn([self.options.rig, os.path.join(self.folder, "world"), "--map-mib",
                                         str(MAP_MIB)], "rig", env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=None, text=True)
        line = self.rig.stdout.readline()
        if not line:
            raise RuntimeError("the rig did not describe its world")
        self.world = json.loads(line)
        env.update(world_environment(self.world))
        stderr = open(os.path.join(self.folder, "program.stderr"), "w")
        self.program = self.processes.spawn([self.options.program], "Geodrift", env=env, stdout=stderr,
                                            stderr=stderr)
        stderr.close()
        self.log = LogFollower(self.log_path)
        self.log.start()
        say("Geodrift is running (pid %d); its log: %s" % (self.program.pid, self.log_path))
        say("sticks: A at %s, B at %s" % (self.world["sticks"]["A"], self.world["sticks"]["B"]))
        say(HELP)

    def session_bus(self, env):
        """A session bus of the demo's own: the program and the tray meet nobody else's."""
        bus = self.processes.spawn(["dbus-daemon", "--session", "--nofork", "--print-address"], "dbus", env=env,
                                   stdout=subprocess.PIPE, text=True)
        address = bus.stdout.readline().strip()
        if not address:
            raise RuntimeError("dbus-daemon did not start")
        return address

    @property
    def shot_folder(self):
        return os.path.join(self.folder, "screenshots")

    # --- the words ----------------------------------------------------------------------------
    def stick(self, verb, name):
        self.rig.stdin.write("%s %s\n" % (verb, name))
        self.rig.stdin.flush()
        answer = self.rig.stdout.readline().strip()
        if answer == "ok":
            say("stick %s %s" % (name, "plugged in" if verb == "plug" else "pulled out"))
        else:
            say("the rig refused %s %s: %s" % (verb, name, answer or "no answer"))

    def pace(self, switches, what):
        for port in (self.world["updatePort"], self.world["fullMapPort"]):
            if not switch_faults(port, switches):
                say("a service refused the switch")
                return
        say(what)

    def word(self, line):
        """Carries out one word; answers False for quit."""
        words = line.split()
        if words in (["quit"], ["exit"]):
            return False
        if len(words) == 2 and words[0] in ("plug", "unplug") and words[1].upper() in STICKS:
            self.stick(words[0], words[1].upper())
        elif words == ["slow"]:
            self.pace(dict(SLOW), "both services now send about 1 MiB/s")
        elif words == ["fast"]:
            self.pace({"reset": True}, "both services send at full speed again")
        elif words:
            say(HELP)
            return True
        else:
            return True
        self.screenshot(words)
        return True

    def settled(self):
        """Waits until the word's new states have come (a few seconds at most for the first, then
        until two seconds pass without another)."""
        states = self.log.states
        wait_until(lambda: self.log.states > states or self.program.poll() is not None, 5, 0.1)
        end = time.monotonic() + 20
        while time.monotonic() < end and self.program.poll() is None:
            states = self.log.states
            time.sleep(2.0)  # the screens draw after the state is logged
            if self.log.states == states:
                return

    def screenshot(self, words):
        """On the virtual desktop: a picture once the word's states have settled."""
        if not self.desktop:
            return
        self.settled()
        self.shots += 1
        os.makedirs(self.shot_folder, exist_ok=True)
        path = os.path.join(self.shot_folder, "%02d-%s.png" % (self.shots, "-".join(words)))
        self.desktop.screenshot(path)
        say("screenshot: %s" % path)

    def loop(self):
        while True:
            if self.program.poll() is not None:
                say("the program has ended (exit %s)" % self.program.returncode)
                return
            ready, _, _ = select.select([sys.stdin], [], [], 0.2)
            if not ready:
                continue
            line = sys.stdin.readline()
            if not line or not self.word(line.strip()):
                return

    def stop(self):
        if self.log:
            self.log.stopping.set()
        self.processes.stop_all()
        say("everything the demo started has ended; its folder stays: %s" % self.folder)


def interrupted(number, frame):
    raise KeyboardInterrupt


def main():
    parser = argparse.ArgumentParser(description=HELP)
    parser.add_argument("--program", required=True)
    parser.add_argument("--rig", required=True)
    parser.add_argument("--folder", required=True, help="the demo folder (emptied first)")
    parser.add_argument("--headless", action="store_true", help="a virtual desktop, with screenshots")
    options = parser.parse_args()
    options.folder = os.path.abspath(options.folder)
    options.headless = options.headless or not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"))

    if options.headless:
        missing = [tool for tool in HEADLESS_TOOLS if shutil.which(tool) is None]
        if missing:
            say("skipped: the virtual desktop needs %s" % ", ".join(missing))
            return SKIPPED
    shutil.rmtree(options.folder, ignore_errors=True)
    os.makedirs(options.folder)

    for number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, interrupted)
    demo = Demo(options)
    try:
        demo.start(isolated_environment(options.folder))
        demo.loop()
    except KeyboardInterrupt:
        say("")
    finally:
        demo.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
