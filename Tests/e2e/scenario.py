"""The scenario of the end-to-end run, inside the run's D-Bus session (see run.py)."""

import hashlib
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.request

from desktop import HEIGHT, WIDTH, Desktop, DesktopError, scaled, wait_until
from probe import Pinger, Probe, ProbeError

# What the program's source tree holds decides which steps can run: a step whose feature is not
# built yet is left out (and named), never passed.
FEATURES = {
    "supervisor": "Sources/Geodrift/src/supervisor/NdsStewardManager.cpp",
    "pop-up": "Sources/Geodrift/src/ui/popup/PopupPlacement.cpp",
    "preferences": "Sources/Geodrift/src/ui/preferences/LanguageList.cpp",
    "map tables": "Sources/Geodrift/src/ui/rows/TableViewMessageRow.ui",
    "map actions": "Sources/Geodrift/tests/MapScreenActionsTest.cpp",
    "full maps": "Sources/Geodrift/tests/MapScreenFullMapsTest.cpp",
}
STEP_FEATURES = {
    2: ["supervisor", "map tables"],
    3: ["supervisor", "map tables", "map actions"],
    4: ["supervisor", "map tables", "map actions"],
    5: ["supervisor", "pop-up", "map tables", "map actions"],
    6: ["supervisor", "pop-up", "map tables", "map actions", "full maps"],
    7: ["preferences", "map actions"],
    9: ["pop-up"],
}
# Steps that the program's features allow but the run cannot do yet, with the reason.
NOT_YET = {}
START_DELAY = 0.5  # the program's fixed wait before it puts up its tray icon
START_UP = "start-up"  # the phase of the GUI thread's waits before the tray icon is up
STDERR_FORBIDDEN = ["QObject::connect", "QThread: Destroyed while thread is still running", "ERROR: AddressSanitizer",
                    "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer", "runtime error:"]
LOG_FORBIDDEN = ["Warning, no active dialog"]
SHOP_HOST = "shop.test"
CHECKING_TEXT = "Checking for available map updates. Please do not disconnect your USB stick."
REMOVED_TEXT = ("The USB stick has been removed while the system was still accessing it. This may have resulted in "
                "corrupted data.")


def world_environment(world):
    """The test hooks' variables that point the program at the rig's world: its services with their
    keys, and the made-up sysfs tree and mount table its sticks are plugged into."""
    return {
        "GEODRIFT_TEST_UPDATE_PORT": str(world["updatePort"]),
        "GEODRIFT_TEST_QB60_PORT": str(world["fullMapPort"]),
        "GEODRIFT_TEST_QB61_PORT": str(world["fullMapPort"]),
        "LODESTAR_UPDATE_SERVICE_KEY": world["updateKey"],
        "WHOLECHART_QB60_API_KEY": world["fullMapKey"],
        "WHOLECHART_QB61_API_KEY": world["fullMapKey"],
        "CHARTFIX_PUBLIC_KEY": world["publicKey"],
        "GEODRIFT_TEST_SYSFS_ROOT": world["sysRoot"],
        "GEODRIFT_TEST_MOUNTINFO": world["mountInfo"],
    }


def switch_faults(port, switches):
    """POSTs the switches to the local service's /__control; answers whether it took them."""
    request = urllib.request.Request("http://127.0.0.1:%d/__control" % port, data=json.dumps(switches).encode(),
                                     method="POST", headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=scaled(10)) as answer:
        return answer.status == 200


class StepFailed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise StepFailed(what)


def region_operations(actions):
    """ACTIONS.JSON's operation per region id: actions -> group -> supplier -> baseline map ->
    product -> region -> {"operation": ...}."""
    operations = {}

    def walk(node, depth):
        for key, value in node.items():
            if depth == 4:
                operations[key] = value.get("operation") if isinstance(value, dict) else value
            elif isinstance(value, dict):
                walk(value, depth + 1)

    walk(actions.get("actions", {}), 0)
    return operations


class Processes:
    """Every process the run starts, each in a session of its own, so that each can be ended with
    everything it started."""

    def __init__(self):
        self.started = []

    def spawn(self, args, name, env, **kwargs):
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(args, env=env, start_new_session=True, **kwargs)
        process.name = name
        self.started.append(process)
        return process

    @staticmethod
    def group_alive(process):
        try:
            os.killpg(process.pid, 0)
            return True
        except ProcessLookupError:
            return False
        except PermissionError:
            return True

    @staticmethod
    def _signal_and_wait(process, number, seconds):
        """Signals the process's group and waits up to seconds (times the factor) for the process to end."""
        try:
            os.killpg(process.pid, number)
        except ProcessLookupError:
            pass
        try:
            process.wait(scaled(seconds))
        except subprocess.TimeoutExpired:
            pass

    def stop(self, process, seconds=3):
        """Ends the process and everything it started: SIGTERM, then SIGKILL for what is left."""
        if process.poll() is None:
            self._signal_and_wait(process, signal.SIGTERM, seconds)
        if self.group_alive(process):
            self._signal_and_wait(process, signal.SIGKILL, seconds)

    def stop_all(self):
        for process in reversed(self.started):
            self.stop(process)


class Run:
    def __init__(self, options, root):
        self.options = options
        self.root = root
        self.artefacts = options.artefacts
        os.makedirs(self.artefacts, exist_ok=True)
        for name in os.listdir(self.artefacts):
            if name.endswith((".png", ".stderr", ".txt")):
                os.remove(os.path.join(self.artefacts, name))
        self.processes = Processes()
        self.desktop = Desktop(self.processes, root)
        self.features = {name: os.path.exists(os.path.join(options.source, path)) for name, path in FEATURES.items()}
        self.left_out = []
        self.passed = []
        self.figures = []
        self.program = None
        self.probe = None
        self.pinger = None
        self.starts = 0
        self.rig = None
        self.world = None
        self.env = None
        self.urls = os.path.join(root, "opened-urls.txt")
        self.step_name = "setting up"
        self.pings = {}
        self.plugged = set()
        self.last_icon_click = 0.0
        self.findings = []

    # --- paths of the isolated home ---------------------------------------------------------
    def home_path(self, variable, *parts):
        return os.path.join(os.environ[variable], *parts)

    @property
    def log_path(self):
        return self.home_path("XDG_DATA_HOME", "Veltor", "CHARTFIX1", "Logs", "Log.txt")

    @property
    def autostart_path(self):
        return self.home_path("XDG_CONFIG_HOME", "autostart", "geodrift.desktop")

    @property
    def preferences_path(self):
        return self.home_path("XDG_DATA_HOME", "Veltor", "CHARTFIX1", "preferences.json")

    @property
    def probe_path(self):
        return self.home_path("XDG_RUNTIME_DIR", "probe")

    # --- the world: desktop, services, sticks ------------------------------------------------
    def set_up(self):
        env = self.desktop.start_x(dict(os.environ))
        self.desktop.start_window_manager()
        self.desktop.start_tray()
        stubs = os.path.join(self.root, "bin")
        os.makedirs(stubs, exist_ok=True)
        with open(os.path.join(stubs, "xdg-open"), "w") as stub:
            stub.write("#!/bin/sh\nprintf '%%s\\n' \"$*\" >> '%s'\n" % self.urls)
        os.chmod(os.path.join(stubs, "xdg-open"), 0o755)
        env["PATH"] = stubs + os.pathsep + env.get("PATH", "/usr/bin:/bin")

        world = os.path.join(self.root, "world")
        self.rig = self.processes.spawn([self.options.rig, world], "rig", env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=None, text=True)
        line = self.rig.stdout.readline()
        check(line, "the rig wrote no description of the world")
        self.world = json.loads(line)
        env.update(world_environment(self.world))
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "GEODRIFT_TEST_PROBE": "probe",
            "GEODRIFT_TEST_WEB_SHOP_HOST": SHOP_HOST,
            "GEODRIFT_TEST_MAP_SHOP_HOST": "maps.test",
            "GEODRIFT_TEST_OPEN_SOURCE_HOST": "licences.test",
        })
        self.env = env

    def rig_command(self, command):
        self.rig.stdin.write(command + "\n")
        self.rig.stdin.flush()
        answer = self.rig.stdout.readline().strip()
        check(answer == "ok", "rig: %s: %s" % (command, answer or "no answer"))
        verb, stick = command.split()
        if verb == "plug":
            self.plugged.add(stick)
        else:
            self.plugged.discard(stick)

    def service_log(self, service):
        """The service's request log (GET /__log), one line a request."""
        port = self.world["updatePort" if service == "update" else "fullMapPort"]
        with urllib.request.urlopen("http://127.0.0.1:%d/__log" % port, timeout=scaled(10)) as answer:
            return answer.read().decode().splitlines()

    def control(self, service, switches):
        """Switches faults of a local service (POST /__control)."""
        port = self.world["updatePort" if service == "update" else "fullMapPort"]
        check(switch_faults(port, switches), "the %s service refused %s" % (service, switches))

    # --- the program --------------------------------------------------------------------------
    def start_program(self, name):
        self.starts += 1
        stderr = open(os.path.join(self.artefacts, "program-%d-%s.stderr" % (self.starts, name)), "w")
        process = self.processes.spawn([self.options.program], "Geodrift " + name, env=self.env, stderr=stderr,
                                       stdout=stderr)
        stderr.close()
        return process

    def attach(self):
        self.probe = Probe(self.probe_path)
        self.pinger = Pinger(self.probe_path)

    def detach(self):
        """Lets go of the probe; the pinger's longest waits of each phase are kept."""
        if self.pinger:
            self.pinger.stop()
            for phase, wait in self.pinger.longest.items():
                self.pings[phase] = max(self.pings.get(phase, 0.0), wait)
            self.pinger = None
        if self.probe:
            self.probe.close()
            self.probe = None

    def log(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def wait_log(self, text, seconds=20, after=0):
        """Waits until the log holds text after the offset; answers the offset of its end."""
        found = wait_until(lambda: self.log().find(text, after) + 1, seconds, 0.1)
        check(found, "the log shows no %r" % text)
        return found - 1 + len(text)

    def wait_states(self, states, seconds=60, after=0):
        """The states, in this order, in the log's "New state: ..." lines."""
        for state in states:
            after = self.wait_log("New state: %s " % state, seconds, after)
        return after

    def wait_shown(self, path, seconds=15, text=None):
        def shown():
            answer = self.probe.shown(path)
            return answer if answer and (text is None or answer.get("text") == text) else None
        answer = wait_until(shown, seconds, 0.1)
        check(answer, "%s is not shown%s" % (path, "" if text is None else " with %r" % text))
        return answer

    def wait_hidden(self, path, seconds=10):
        check(wait_until(lambda: not self.probe.shown(path), seconds, 0.1), "%s is still shown" % path)

    def click(self, path, seconds=15):
        answer = wait_until(lambda: (lambda a: a if a and a.get("enabled") else None)(self.probe.shown(path)), seconds,
                            0.1)
        check(answer, "%s is not shown and enabled" % path)
        if answer["class"] == "QCheckBox":
            # Only its box takes a click, at the start of the line.
            x = answer["x"] + answer["width"] - 8 if answer["rightToLeft"] else answer["x"] + 8
            self.desktop.click(x, answer["y"] + answer["height"] // 2)
        else:
            self.desktop.click_centre((answer["x"], answer["y"], answer["width"], answer["height"]))
        return answer

    def popup_offset(self, popup):
        """How far the pop-up's window stands on the screen from where the program believes it:
        a window manager that frames it may leave the program's idea of its place behind."""
        size = (popup["width"], popup["height"])
        for window in self.desktop.program_windows():
            x, y, width, height = self.desktop.window_geometry(window)
            if (width, height) == size:
                return x - popup["x"], y - popup["y"]
        raise StepFailed("no window of the pop-up's size %dx%d on the screen" % size)

    def popup_click(self, path):
        """Clicks in the pop-up as a user does, where it is seen: a pop-up that faded away is shown
        again from the icon, its place is awaited (it is put over the icon after it shows), and
        the pointer first rests on the target, which holds the pop-up up."""
        def place(answer):
            return answer and (answer["x"], answer["y"], answer["width"], answer["height"])

        for _ in range(3):
            if not self.probe.shown(path):
                self.click_icon()
            answer = self.wait_shown(path)
            time.sleep(0.3)
            if place(self.probe.shown(path)) != place(answer):
                continue
            popup = self.probe.shown("NdsPopupDialog")
            dx, dy = self.popup_offset(popup)
            if (dx, dy) != (0, 0):
                self.findings.append("the program placed the pop-up at %d,%d; the screen shows it at %d,%d"
                                     % (popup["x"], popup["y"], popup["x"] + dx, popup["y"] + dy))
            x, y = answer["x"] + dx + answer["width"] // 2, answer["y"] + dy + answer["height"] // 2
            self.desktop.hover(x, y)
            if place(self.probe.shown(path)) == place(answer):
                self.desktop.click(x, y)
                return answer
        raise StepFailed("%s does not stay shown in one place" % path)

    def tick(self, path):
        """Clicks a check box until it is ticked: a list being laid out may move it under the first click."""
        for _ in range(3):
            self.click(path)
            if wait_until(lambda: self.probe.widget(path).get("checked"), 2, 0.1):
                return
        raise StepFailed("%s does not get ticked: %s" % (path, self.probe.widget(path)))

    def tray_icon(self, seconds=20):
        icon = wait_until(self.desktop.tray_icon, seconds, 0.05)
        check(icon, "no tray icon of the program in the tray")
        return icon

    def click_icon(self, button=1):
        """Clicks the tray icon, never within the double-click time of the click before."""
        time.sleep(max(0.0, self.last_icon_click + 0.8 - time.monotonic()))
        self.desktop.click_centre(self.tray_icon(), button)
        self.last_icon_click = time.monotonic()

    def tray_menu(self, entry, ends_program=False):
        """Right-clicks the icon and picks an entry of the menu: by its text, or by its place
        (0 "Open application", 1 "Settings", 2 "Quit") in any language."""
        self.click_icon(3)
        menu = self.wait_shown("MainWindow/@QMenu")
        if isinstance(entry, int):
            entry = menu["items"][entry]
        self.click("MainWindow/@QMenu/" + entry)
        if not ends_program:
            self.wait_hidden("MainWindow/@QMenu")

    def screenshot(self, name):
        self.desktop.screenshot(os.path.join(self.artefacts, name + ".png"))

    def quit_program(self, seconds=30):
        """Quit from the tray menu: the program ends with 0 within the time (times the factor),
        leaving nothing."""
        process = self.program
        self.tray_menu(2, ends_program=True)
        # With a stick in use the program asks first.
        def asked():
            try:
                return process.poll() is None and self.probe.shown("NdsMessageScreen/labelMessageTitle[Quit application]")
            except ProbeError:  # the program ended
                return False

        # The question, or the end without it.
        if wait_until(lambda: asked() or process.poll() is not None, 10) and process.poll() is None:
            print("Quit asked \"Quit application\" (a stick is in use): answered Yes", flush=True)
            self.click("NdsMessageScreen/[Yes]")
        self.detach()
        try:
            code = process.wait(scaled(seconds))
        except subprocess.TimeoutExpired:
            raise StepFailed("the program did not end within %d s of Quit" % seconds)
        check(code == 0, "the program ended with %d" % code)
        check(not Processes.group_alive(process), "a process of the program is left")
        self.program = None

    # --- steps ----------------------------------------------------------------------------------
    def step(self, number, title, function):
        if self.options.until and number > self.options.until:
            return
        needs = [feature for feature in STEP_FEATURES.get(number, []) if not self.features[feature]]
        label = "step %d (%s)" % (number, title)
        if number in NOT_YET:
            self.left_out.append("%s: %s" % (label, NOT_YET[number]))
            print("LEFT OUT %s: %s" % (label, NOT_YET[number]), flush=True)
            return
        if needs:
            self.left_out.append("%s: needs %s" % (label, ", ".join(needs)))
            print("LEFT OUT %s: %s not built yet" % (label, ", ".join(needs)), flush=True)
            return
        self.step_name = label
        print("%s ..." % label, flush=True)
        start = time.monotonic()
        function()
        self.passed.append(label)
        print("%s passed in %.1f s" % (label, time.monotonic() - start), flush=True)

    def settle_pings(self):
        """Lets the pinger's waits of the phase at hand end in it: a ping of our own is answered
        only after the GUI thread's work at hand, the pinger's next round after that."""
        self.probe.ping()
        time.sleep(0.2)

    def step1_start(self):
        self.program = self.start_program("first")
        # The GUI thread from the probe's first answer until the tray icon is up and the start's
        # work behind it (the pop-up's construction) is done.
        self.attach()
        self.pinger.phase = START_UP
        self.wait_log("Starting (version 2.9.0.386 build on: ")
        self.tray_icon()
        self.wait_log("StartMainDialog: Enter.")
        self.settle_pings()
        self.pinger.phase = None
        check(os.path.isfile(self.autostart_path), "the first run wrote no autostart entry")
        # The second start brings the running one forward: the pop-up's first showing.
        self.pinger.phase = "the second start"
        second = self.start_program("second")
        try:
            code = second.wait(scaled(15))
        except subprocess.TimeoutExpired:
            raise StepFailed("a second start did not end")
        check(code == 0, "a second start ended with %d" % code)
        self.wait_log("Application already running, show running application.")
        wait_until(lambda: self.probe.shown("NdsPopupDialog"), 10, 0.05)
        self.settle_pings()
        self.pinger.phase = None
        check(self.program.poll() is None, "the first program ended when the second started")
        self.desktop.park_pointer()
        self.screenshot("01-tray")
        self.click_icon(3)
        menu = self.wait_shown("MainWindow/@QMenu")
        check(menu.get("items") == ["Open application", "Settings", "Quit"], "the tray menu holds %s" % menu.get("items"))
        self.screenshot("01-tray-menu")
        self.desktop.keys("Escape")
        self.wait_hidden("MainWindow/@QMenu")

    def benchmark_start(self):
        """Start to tray icon mapped, five starts without a stick (the program now ended)."""
        for stick in sorted(self.plugged):
            self.rig_command("unplug " + stick)
        times = []
        for _ in range(5):
            start = time.monotonic()
            process = self.start_program("timed")
            icon = wait_until(self.desktop.tray_icon, 20, 0.01)
            elapsed = time.monotonic() - start
            self.processes.stop(process, 10)
            check(icon, "a timed start showed no tray icon")
            check(process.returncode == 0, "a timed start ended with %s on SIGTERM" % process.returncode)
            wait_until(lambda: not self.desktop.tray_icon(), 5)
            times.append(elapsed)
        median = statistics.median(times)
        self.figures.append("start to tray icon mapped: median %.0f ms of 5 (%.0f ms less the fixed %d ms)"
                            % (median * 1000, (median - START_DELAY) * 1000, START_DELAY * 1000))

    def popup_placement(self):
        """The pop-up's bottom on the panel's top, over the icon, inside the screen (xwininfo)."""
        popup = self.wait_shown("NdsPopupDialog")
        panel = self.desktop.panel()
        icon = self.tray_icon()
        windows = [w for w in self.desktop.program_windows() if
                   self.desktop.window_geometry(w)[2:] == (popup["width"], popup["height"])]
        check(windows, "xdotool finds no window of the pop-up's size")
        x, y, width, height = self.desktop.window_geometry(windows[0])
        check(abs(y + height - panel[2]) <= 2, "the pop-up ends at %d, the panel starts at %d" % (y + height, panel[2]))
        check(x <= icon[0] + icon[2] // 2 <= x + width, "the pop-up (%d..%d) is not over the icon at %d"
              % (x, x + width, icon[0] + icon[2] // 2))
        check(x >= 0 and y >= 0 and x + width <= WIDTH and y + height <= HEIGHT, "the pop-up leaves the screen")

    def step2_plug_a(self):
        # Two sticks: A is plugged while B is in use and waits; B, pulled while nothing is written
        # onto it, leaves its place to A at once.
        offset = len(self.log())
        self.rig_command("plug B")
        after = self.wait_states(["CheckingUsb", "CheckingForChartfixes", "ChartfixesAvailable"], 90, offset)
        self.wait_log("onNdsFileTreeFinalized: Enter.", 60, after)
        self.rig_command("plug A")
        self.wait_log("waits until the stick in use is removed", 30, after)
        offset = len(self.log())
        self.pinger.phase = "B's removal"
        self.rig_command("unplug B")
        offset = self.wait_states(["NoDeviceConnected"], 30, offset)
        self.pinger.phase = "A's check"
        after = self.wait_states(["CheckingUsb", "CheckingForChartfixes", "ChartfixesAvailable"], 90, offset)
        # The check ends when the stick's files are written.
        self.wait_log("onNdsFileTreeFinalized: Enter.", 60, after)
        self.pinger.phase = None
        if not self.features["pop-up"]:
            self.left_out.append("step 2 (plug A while B is in use, pull B): the pop-up's checks and \"Manage maps\" need pop-up")
            print("LEFT OUT the pop-up's part of step 2: pop-up not built yet", flush=True)
            return
        self.wait_shown("NdsPopupDialog/labelTitle", text="Updates available:")
        count = self.wait_shown("NdsPopupDialog/labelBigNumber")
        check(count["text"].isdigit() and int(count["text"]) > 0, "the pop-up's count is %r" % count["text"])
        self.popup_placement()
        self.screenshot("02-popup-updates-available")
        self.click_icon()
        self.wait_hidden("NdsPopupDialog")
        self.click_icon()
        self.wait_shown("NdsPopupDialog")
        self.popup_click("NdsPopupDialog/[Manage maps]")
        self.wait_shown("NdsMapManagementScreen")
        self.wait_shown("NdsMapManagementScreen/[Map updates]")
        self.desktop.park_pointer()
        self.screenshot("02-map-updates")

    def finalisation(self, name, after):
        """Waits until the stick's files are finalised: the GUI thread is pinged all along."""
        self.pinger.phase = name
        self.wait_log("generateActionsCheckSums: Enter.", 120, after)
        self.wait_log("onNdsFileTreeFinalized: Enter.", 120, after)
        self.pinger.phase = None

    def step3_update(self):
        after = len(self.log())
        self.click("tableWidgetChartfixes/btnaction_Region_1")
        self.pinger.phase = "finalisation of the update"
        self.finalisation("finalisation of the update", after)
        self.wait_states(["PendingUpdates"], 30, after)
        self.wait_shown("NdsMapManagementScreen/[Updates ready (1)]", 30)
        self.wait_shown("NdsMapManagementScreen/labelNotificationTitle",
                        text="Map updates ready to be installed on the navigation system")
        self.desktop.park_pointer()
        self.screenshot("03-updates-ready")

    def step4_delete(self):
        self.click("pushButtonInstalledMaps")
        self.screenshot("04-installed-maps")
        self.click("pushButtonManageMaps")
        self.tick("tableWidgetInstalledMaps/chkbox_Region_2")
        self.screenshot("04-delete-mode")
        after = len(self.log())
        self.click("pushButtonDeleteMaps[Delete 1 map]")
        self.pinger.phase = "finalisation of the deletion"
        self.wait_shown("tableWidgetInstalledMaps/desc_Region_2", 60, text="Pending deletion")
        self.finalisation("finalisation of the deletion", after)
        self.desktop.park_pointer()
        self.screenshot("04-pending-deletion")

    def check_a(self):
        update = os.path.join(self.world["sticks"]["A"], "VeltorNDSUpdate")
        result = subprocess.run(["md5sum", "-c", "--strict", "--quiet", "CHECKSUMS.MD5"], cwd=update,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        check(result.returncode == 0, "md5sum -c on A: %s" % result.stdout.strip())
        listed = []
        with open(os.path.join(update, "CHECKSUMS.MD5")) as sums:
            for line in sums:
                name = line.rstrip("\n").split("  ", 1)[-1]
                listed.append(name[2:] if name.startswith("./") else name)
        present = []
        for folder, folders, files in os.walk(update):
            folders[:] = [f for f in folders if not f.startswith(".")]
            for name in files:
                path = os.path.join(folder, name)
                if not name.startswith(".") and name != "CHECKSUMS.MD5" and os.path.isfile(path) \
                        and not os.path.islink(path):
                    present.append(os.path.relpath(path, update))
        check(sorted(listed) == sorted(set(listed)), "CHECKSUMS.MD5 lists a file twice")
        check(sorted(listed) == sorted(present), "CHECKSUMS.MD5 lists %s, the stick holds %s"
              % (sorted(set(listed) ^ set(present)), "the others"))
        with open(os.path.join(update, "packages", "ACTIONS.JSON"), encoding="utf-8") as actions:
            operations = region_operations(json.load(actions))
        check(operations.get("1") in ("UPDATE", "REPLACE"), "ACTIONS.JSON holds no update of region 1: %s" % operations)
        check(operations.get("2") == "DELETE", "ACTIONS.JSON holds no deletion of region 2: %s" % operations)

    def stick_snapshot(self, stick):
        """Every file of the stick, hidden ones too: its size, modification time and MD5."""
        snapshot = {}
        for folder, _, files in os.walk(self.world["sticks"][stick]):
            for name in files:
                path = os.path.join(folder, name)
                status = os.lstat(path)
                with open(path, "rb") as content:
                    snapshot[path] = (status.st_size, status.st_mtime_ns, hashlib.md5(content.read()).hexdigest())
        return snapshot

    def tray_picture(self):
        x, y, width, height = self.tray_icon()
        return subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y), "ppm:-"],
                              env=self.desktop.env, stdout=subprocess.PIPE, timeout=scaled(30)).stdout

    def step5_remove_a(self):
        self.check_a()
        self.click("pushButtonAddMaps")
        self.wait_shown("tableWidgetAddedMaps/btnaction_Region_3")
        self.desktop.park_pointer()
        self.screenshot("05-add-maps")
        # Every answer of the update service stops after its first bytes: the map is mid-file.
        self.control("update", {"stall": 60, "stall_after": 4})
        picture = self.tray_picture()
        after = len(self.log())
        asked = len(self.service_log("update"))
        self.click("tableWidgetAddedMaps/btnaction_Region_3")
        self.wait_log("CFetchJob::DoExecute", 30, after)
        stalled = wait_until(lambda: self.service_log("update")[asked:], 30, 0.2)
        check(stalled, "adding region 3 asked the update service nothing")
        print("stalled mid-file: %s" % stalled[0], flush=True)
        time.sleep(1)
        self.desktop.park_pointer()
        self.screenshot("05-adding-region-3")
        after = len(self.log())
        self.rig_command("unplug A")
        self.wait_states(["ErrorUsbRemoved"], 30, after)
        check(wait_until(lambda: self.tray_picture() != picture, 5), "the tray icon did not change to attention")
        self.wait_shown("NdsPopupDialog/labelContent", text=REMOVED_TEXT)
        self.wait_shown("NdsPopupDialog/[I understand]")
        self.wait_hidden("NdsMapManagementScreen")
        self.desktop.park_pointer()
        self.screenshot("05-popup-stick-removed")
        # From the moment the program has seen the stick go, it writes nothing more onto it. The
        # one thing allowed is the stalled transfer, cancelled then, taking away its own unfinished
        # ".part" file (on a stick really pulled that finds nothing to remove).
        before = self.stick_snapshot("A")
        time.sleep(3)
        now = self.stick_snapshot("A")
        changed = sorted(path for path in set(before) | set(now) if before.get(path) != now.get(path))
        relative = lambda path: os.path.relpath(path, self.world["sticks"]["A"])  # noqa: E731
        unfinished = [path for path in changed if path.endswith(".part") and path not in now]
        check(not set(changed) - set(unfinished), "files of A changed after it was pulled: %s"
              % [relative(path) for path in changed])
        for path in unfinished:
            print("note: the cancelled transfer removed its unfinished %s after the stick was pulled" % relative(path),
                  flush=True)
        self.popup_click("NdsPopupDialog/[I understand]")
        self.wait_states(["NoDeviceConnected"], 15, after)
        if not self.probe.shown("NdsPopupDialog"):
            self.click_icon()
        self.wait_shown("NdsPopupDialog/frameContentIcon")
        self.desktop.park_pointer()
        self.screenshot("05-popup-no-stick")
        self.control("update", {"reset": True})

    def message(self, title, seconds=15):
        self.wait_shown("NdsMessageScreen/labelMessageTitle", seconds, text=title)

    def step6_full_map(self):
        if "A" in self.plugged:  # step 5 left out
            self.check_a()
            after = len(self.log())
            self.rig_command("unplug A")
            check(wait_until(lambda: any(self.log().find("New state: %s " % state, after) >= 0
                                         for state in ("NoDeviceConnected", "ErrorUsbRemoved")), 30, 0.1),
                  "pulling A changed no state")
            if self.probe.shown("NdsPopupDialog/[I understand]"):
                self.popup_click("NdsPopupDialog/[I understand]")
        after = len(self.log())
        # Slow enough that every click below happens while the map comes in.
        self.control("fullmap", {"pace": 32768, "pace_delay": 0.1, "only_path": "/maps/"})
        # The catalog's first answer comes late: the pop-up's check page stays long enough to be seen.
        self.control("update", {"stall": 3, "times": 1})
        self.rig_command("plug B")
        self.wait_states(["CheckingForChartfixes"], 60, after)
        if not self.probe.shown("NdsPopupDialog"):
            self.click_icon()
        self.wait_shown("NdsPopupDialog/labelContent", 3, text=CHECKING_TEXT)
        self.desktop.park_pointer()
        self.screenshot("06-popup-checking-for-updates")
        self.wait_states(["ChartfixesAvailable"], 90, after)
        self.wait_log("onNdsFileTreeFinalized: Enter.", 60, after)
        self.popup_click("NdsPopupDialog/[Manage maps]")
        self.click("pushButtonAddMaps")
        self.click("NdsMapManagementScreen/[Reset map]")
        self.message("Full map reset & update")
        self.desktop.park_pointer()
        self.screenshot("06-full-map-reset")
        self.click("NdsMessageScreen/[Continue]")
        self.mid_download("the progress page")
        self.desktop.park_pointer()
        self.screenshot("06-download-progress")
        self.tray_menu(2)
        self.message("Quit application")
        self.screenshot("06-quit-application")
        self.click("NdsMessageScreen/[No]")
        self.mid_download("\"Quit application\" answered No")
        self.click("NdsMessageScreen/[Cancel]")
        self.message("Stop download?")
        self.screenshot("06-stop-download")
        self.click("NdsMessageScreen/[No]")
        self.mid_download("\"Stop download?\" answered No")
        check(self.program.poll() is None, "the program ended during the download")
        # The rest may come at full speed.
        self.control("fullmap", {"reset": True})
        self.wait_shown("NdsMapManagementScreen/[Download complete]", 120)
        self.wait_shown("NdsMapManagementScreen/[Updates ready (1)]", 30)
        self.desktop.park_pointer()
        self.screenshot("06-download-complete")
        requests = [line for line in self.service_log("fullmap") if " /maps/" in line]
        print("the map's requests: %s" % "; ".join(requests), flush=True)
        # Stopped and taken up again, the download goes on from where it stood.
        check(any(re.search(r" bytes=[1-9]\d*- 206$", line) for line in requests[1:]),
              "the download was not resumed from where it stopped: %s" % requests)
        self.check_b()

    def mid_download(self, when):
        """The progress page is shown with the download under way, short of its end."""
        self.message("Full map reset & update")
        progress = self.wait_shown("NdsMessageScreen/labelMessageDescription")
        match = re.search(r"Downloading - (\d+)%", progress["text"])
        check(match, "%s: no download progress: %r" % (when, progress["text"]))
        check(int(match.group(1)) < 100, "%s: the download is at its end already" % when)

    def check_b(self):
        full = os.path.join(self.world["sticks"]["B"], "VeltorNDSFull")
        unpacked = tempfile.mkdtemp(dir=self.root)
        subprocess.run(["tar", "-xf", self.world["archive"], "-C", unpacked], check=True)
        markers = [name for name in os.listdir(full) if name.endswith(".meta.xml")]
        check(len(markers) == 1, "beside the full map are the markers %s" % markers)
        database = os.path.join(full, markers[0][:-len(".meta.xml")])
        result = subprocess.run(["diff", "-r", unpacked, database], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        check(result.returncode == 0, "the full map differs from the archive: %s" % result.stdout[:2000])
        update = os.path.join(self.world["sticks"]["B"], "VeltorNDSUpdate")
        result = subprocess.run(["md5sum", "-c", "--strict", "--quiet", "CHECKSUMS.MD5"], cwd=update,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        check(result.returncode == 0, "md5sum -c on B: %s" % result.stdout.strip())

    def open_settings(self):
        if not self.probe.shown("NdsPreferencesScreen/comboBoxLanguage"):
            self.tray_menu(1)
        self.wait_shown("NdsPreferencesScreen/comboBoxLanguage")

    def choose_language(self, language):
        """Picks the language by keys in the opened list; "English" also matches "British English"."""
        self.open_settings()
        combo = self.wait_shown("NdsPreferencesScreen/comboBoxLanguage")
        names = [name for name in combo.get("items", []) if name == language or language in name]
        check(names, "the language list %s has no %s" % (combo.get("items"), language))
        language = names[0]
        self.click("NdsPreferencesScreen/comboBoxLanguage")
        check(wait_until(lambda: any(window["class"] == "QComboBoxPrivateContainer" for window in self.probe.windows()),
                         10), "the language list did not open")
        steps = combo["items"].index(language) - combo["current"]
        self.desktop.keys(*(["Down"] * steps if steps > 0 else ["Up"] * -steps), "Return")
        check(wait_until(lambda: self.probe.widget("NdsPreferencesScreen/comboBoxLanguage").get("text") == language, 5),
              "the language list does not show %s" % language)

    def save_preferences(self):
        """Saves the settings and waits until preferences.json is written anew."""
        def written():
            try:
                status = os.stat(self.preferences_path)
                return status.st_ino, status.st_mtime_ns
            except FileNotFoundError:
                return None

        before = written()
        self.click("NdsPreferencesScreen/pushButtonSavePreferences")
        check(wait_until(lambda: written() not in (None, before), 10), "the save wrote no preferences.json")

    def step7_settings(self):
        self.open_settings()
        self.desktop.park_pointer()
        self.screenshot("07-preferences-general")
        self.click("NdsPreferencesScreen/pushButtonAbout")
        self.screenshot("07-preferences-about")
        self.click("NdsPreferencesScreen/pushButtonGeneral")
        self.choose_language("Deutsch")
        autostart = self.wait_shown("NdsPreferencesScreen/checkBoxAutoStart")
        if autostart["checked"]:
            self.click("NdsPreferencesScreen/checkBoxAutoStart")
        self.save_preferences()
        check(wait_until(lambda: not os.path.exists(self.autostart_path), 5), "the save left the autostart entry")
        tab = self.wait_shown("NdsMapManagementScreen/pushButtonChartfixes")
        check(tab["text"] not in ("", "Map updates"), "the screen is not German: %r" % tab["text"])
        self.desktop.park_pointer()
        self.screenshot("07-german-screen")
        self.click_icon(3)
        menu = self.wait_shown("MainWindow/@QMenu")
        self.screenshot("07-german-tray-menu")
        self.desktop.keys("Escape")
        check("Settings" not in menu.get("items", []) and "Quit" not in menu.get("items", []),
              "the tray menu is not German: %s" % menu.get("items"))
        self.click("pushButtonHelp")
        check(wait_until(lambda: os.path.exists(self.urls) and "/de_de/support.html#geodrift" in open(self.urls).read(), 5),
              "Help opened no German support page")
        self.open_settings()
        if not self.probe.widget("NdsPreferencesScreen/checkBoxAutoStart")["checked"]:
            self.click("NdsPreferencesScreen/checkBoxAutoStart")
        self.choose_language("עברית")
        self.save_preferences()
        check(wait_until(lambda: os.path.isfile(self.autostart_path), 5), "the second save wrote no autostart entry")
        # The screen mirrors its pages, headers and footer; its own window keeps the system's direction.
        self.wait_shown("NdsMapManagementScreen")
        check(self.wait_shown("NdsPreferencesScreen")["rightToLeft"],
              "after the Hebrew save the map screen's pages are not right to left")
        self.desktop.park_pointer()
        self.screenshot("07-hebrew-screen")
        self.choose_language("English")
        self.save_preferences()
        self.check_autostart_entry()
        with open(self.preferences_path, encoding="utf-8") as preferences:
            language = json.load(preferences).get("language")
        check(language == "en_GB", "preferences.json holds the language %r" % language)

    def check_autostart_entry(self):
        result = subprocess.run(["desktop-file-validate", self.autostart_path], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        check(result.returncode == 0, "desktop-file-validate: %s" % result.stdout.strip())
        with open(self.autostart_path, encoding="utf-8") as entry:
            execs = [line for line in entry.read().splitlines() if line.startswith("Exec=")]
        check(execs and os.path.basename(self.options.program) in execs[0], "the entry's Exec is %s" % execs)

    def step8_quit(self):
        if self.plugged and not any(label.startswith("step 6 ") for label in self.passed):
            # The scenario quits after B's download; without it the sticks go first.
            print("step 8 without the steps before it: the sticks are pulled first", flush=True)
            after = len(self.log())
            for stick in sorted(self.plugged):
                self.rig_command("unplug " + stick)
            check(wait_until(lambda: any(self.log().find("New state: %s " % state, after) >= 0
                                         for state in ("NoDeviceConnected", "ErrorUsbRemoved")), 30, 0.1),
                  "pulling the sticks changed no state")
        self.quit_program()

    def step9_late_tray(self):
        if "B" not in self.plugged:
            self.rig_command("plug B")
        self.desktop.stop_tray()
        start = len(self.log())
        self.program = self.start_program("late tray")
        self.wait_log("Starting (version 2.9.0.386 build on: ", 20, start)
        time.sleep(3)
        self.desktop.start_tray()
        self.attach()
        self.tray_icon(10)
        # B's check ends first: the pop-up it may show must not cross the click.
        self.wait_log("onNdsFileTreeFinalized: Enter.", 60, start)
        time.sleep(1)
        if self.probe.shown("NdsPopupDialog"):
            # Shown by the stick's check already: the click must hide it, the next show it.
            self.click_icon()
            self.wait_hidden("NdsPopupDialog")
        self.click_icon()
        self.wait_shown("NdsPopupDialog", 10)
        self.desktop.park_pointer()
        self.screenshot("09-popup-after-late-tray")
        self.quit_program()

    def checks_afterwards(self):
        for name in sorted(os.listdir(self.artefacts)):
            if name.endswith(".stderr"):
                with open(os.path.join(self.artefacts, name), encoding="utf-8", errors="replace") as stderr:
                    text = stderr.read()
                for forbidden in STDERR_FORBIDDEN:
                    check(forbidden not in text, "%s holds %r" % (name, forbidden))
        log = self.log()
        for forbidden in LOG_FORBIDDEN:
            check(forbidden not in log, "the log holds %r" % forbidden)

    # --- the whole run ----------------------------------------------------------------------------
    def failure_report(self, error):
        print("FAILED %s: %s" % (self.step_name, error), flush=True)
        print("--- last lines of the log ---")
        print("\n".join(self.log().splitlines()[-40:]))
        for name in sorted(os.listdir(self.artefacts)):
            if name.endswith(".stderr"):
                with open(os.path.join(self.artefacts, name), errors="replace") as stderr:
                    tail = stderr.read().splitlines()[-10:]
                if tail:
                    print("--- %s ---\n%s" % (name, "\n".join(tail)))
        if self.probe:
            try:
                print("--- shown windows ---\n%s" % json.dumps(self.probe.windows(), indent=1))
            except (ProbeError, ValueError):
                pass
        if self.desktop.env:
            path = os.path.join(self.artefacts, "failure.png")
            self.desktop.screenshot(path)
            print("screenshot: %s" % path)

    def go(self):
        begin = time.monotonic()
        self.set_up()
        self.step(1, "start", self.step1_start)
        self.step(2, "plug A while B is in use, pull B", self.step2_plug_a)
        self.step(3, "update R1", self.step3_update)
        self.step(4, "delete R2", self.step4_delete)
        self.step(5, "stick A pulled mid-download", self.step5_remove_a)
        self.step(6, "full map onto B", self.step6_full_map)
        self.step(7, "settings", self.step7_settings)
        self.step(8, "quit", self.step8_quit)
        if not self.options.until:
            self.step_name = "start-up benchmark"
            self.benchmark_start()
        self.step(9, "tray comes late", self.step9_late_tray)
        if not self.options.until:
            self.step_name = "checks afterwards"
            self.checks_afterwards()
        print("passed: %s" % "; ".join(self.passed))
        for left in self.left_out:
            print("left out: %s" % left)
        for finding in self.findings:
            print("FINDING %s" % finding)
        for phase, wait in sorted(self.pings.items()):
            target = "measured apart" if phase == START_UP else "target under 50 ms"
            self.figures.append("longest ping wait during %s: %.0f ms (%s)" % (phase, wait * 1000, target))
        for figure in self.figures:
            print("BENCHMARK %s" % figure)
        print("whole run %.0f s; artefacts in %s" % (time.monotonic() - begin, self.artefacts), flush=True)


def run(options, root):
    the_run = Run(options, root)
    try:
        the_run.go()
        return 0
    except (StepFailed, DesktopError, ProbeError) as error:
        the_run.failure_report(error)
        return 1
    except Exception as error:  # noqa: BLE001 - any fault of the driver is a failed run, reported
        traceback.print_exc()
        the_run.failure_report(error)
        return 1
    finally:
        the_run.detach()
        if the_run.rig and the_run.rig.stdin:
            try:
                the_run.rig.stdin.close()
            except OSError:
                pass
        the_run.processes.stop_all()
        sys.stdout.flush()
