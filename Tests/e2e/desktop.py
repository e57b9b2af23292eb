"""The desktop of the end-to-end run: a virtual X server of 1280x800x24 with an authorisation
cookie, openbox, trayer at the bottom right with a strut, real input through xdotool and
screenshots of the whole screen by ImageMagick's import."""

import os
import re
import secrets
import subprocess
import time

WIDTH, HEIGHT = 1280, 800
PROGRAM_CLASS = '("Geodrift" "CHARTFIX1")'
TOOLS = ["Xvfb", "xauth", "openbox", "trayer", "xdotool", "xwininfo", "import", "dbus-run-session",
         "desktop-file-validate", "md5sum", "tar", "sqlite3", "diff"]


class DesktopError(Exception):
    pass


def time_scale():
    """GEODRIFT_TEST_TIME_SCALE: the factor by which a slow or busy machine stretches every deadline of
    the run (1 unless set)."""
    setting = os.environ.get("GEODRIFT_TEST_TIME_SCALE", "")
    try:
        factor = float(setting) if setting else 1.0
    except ValueError:
        factor = 0.0
    if not factor > 0.0:
        raise DesktopError("GEODRIFT_TEST_TIME_SCALE=%s is no factor above 0" % setting)
    return factor


def scaled(seconds):
    """A deadline of seconds, times the factor."""
    return seconds * time_scale()


def wait_until(predicate, seconds, interval=0.05):
    """Polls predicate until it answers something true; answers that, or None after seconds (times
    the factor)."""
    end = time.monotonic() + scaled(seconds)
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            return None
        time.sleep(interval)


class Desktop:
    def __init__(self, processes, folder):
        self.processes = processes
        self.folder = folder
        self.env = None
        self.trayer = None

    # --- the X server and its clients -----------------------------------------------------
    def start_x(self, base_env):
        """Starts Xvfb on the first free display from :90 with a cookie of its own."""
        authority = os.path.join(self.folder, "Xauthority")
        cookie = secrets.token_hex(16)
        for number in range(90, 190):
            if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue
            display = ":%d" % number
            subprocess.run(["xauth", "-q", "-f", authority, "add", display, ".", cookie], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            server = self.processes.spawn(
                ["Xvfb", display, "-screen", "0", "%dx%dx24" % (WIDTH, HEIGHT), "-auth", authority,
                 "-nolisten", "tcp", "-noreset"], "xvfb", env=base_env)
            env = dict(base_env, DISPLAY=display, XAUTHORITY=authority)
            up = wait_until(lambda: server.poll() is not None or self._answers(env), 10)
            if up and server.poll() is None:
                self.env = env
                return env
            self.processes.stop(server)
        raise DesktopError("no X display could be started")

    @staticmethod
    def _answers(env):
        return subprocess.run(["xwininfo", "-root"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0

    def run(self, *args, check=True):
        result = subprocess.run(list(args), env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, timeout=scaled(30))
        if check and result.returncode != 0:
            raise DesktopError("%s failed: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def tree(self, window="-root"):
        return self.run("xwininfo", "-tree", *(["-root"] if window == "-root" else ["-id", window]),
                        check=False)

    def start_window_manager(self):
        self.processes.spawn(["openbox"], "openbox", env=self.env)
        if not wait_until(lambda: '"Openbox"' in self.tree(), 10):
            raise DesktopError("openbox did not start")

    def start_tray(self):
        self.trayer = self.processes.spawn(
            ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "28",
             "--SetDockType", "true", "--SetPartialStrut", "true", "--transparent", "false",
             "--tint", "0x123f73"], "trayer", env=self.env)
        if not wait_until(self.panel, 10):
            raise DesktopError("trayer did not start")

    def stop_tray(self):
        if self.trayer:
            self.processes.stop(self.trayer)
            self.trayer = None
            wait_until(lambda: not self.panel(), 5)

    def panel(self):
        """The tray's panel: (window id, x, y, width, height), or None."""
        for line in self.tree().splitlines():
            if '("panel" "trayer")' in line:
                geometry = self._geometry(line)
                return (line.split()[0],) + geometry if geometry else None
        return None

    @staticmethod
    def _geometry(line):
        match = re.search(r"\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$", line)
        if not match:
            return None
        width, height, x, y = (int(v) for v in match.groups())
        return (x, y, width, height)

    def tray_icon(self):
        """The program's icon embedded in the tray: (x, y, width, height) on the screen, or None."""
        panel = self.panel()
        if not panel:
            return None
        for line in self.tree(panel[0]).splitlines():
            if PROGRAM_CLASS in line:
                geometry = self._geometry(line)
                if geometry and geometry[2] > 1 and geometry[3] > 1:
                    return geometry
        return None

    def window_geometry(self, window):
        """xwininfo's absolute geometry of a window: (x, y, width, height)."""
        text = self.run("xwininfo", "-id", window)
        values = {}
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            match = re.search(r"%s:\s+(-?\d+)" % re.escape(key), text)
            if not match:
                raise DesktopError("xwininfo shows no %s for %s" % (key, window))
            values[key] = int(match.group(1))
        return (values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"])

    def program_windows(self):
        """The shown top-level windows of the program, as xdotool finds them by class."""
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "CHARTFIX1"], env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        return result.stdout.split()

    # --- input and pictures -------------------------------------------------------------
    def click(self, x, y, button=1):
        # Not --sync: it waits for a motion that never comes when the pointer is already there.
        self.run("xdotool", "mousemove", str(x), str(y), "sleep", "0.1", "click", str(button))

    def hover(self, x, y):
        self.run("xdotool", "mousemove", str(x), str(y), "sleep", "0.2")

    def click_centre(self, rect, button=1):
        x, y, width, height = rect
        self.click(x + width // 2, y + height // 2, button)

    def keys(self, *names):
        self.run("xdotool", "key", "--delay", "60", *names)

    def park_pointer(self):
        """The pointer away from every window, so that no hover changes what a screenshot shows."""
        self.run("xdotool", "mousemove", "5", "5", "sleep", "0.1")

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=scaled(30))
