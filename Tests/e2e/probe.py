"""Client of the program's test probe (a local socket in the run's private runtime folder): where
a widget is, whether it is shown and enabled, its text, and "ping" answered by the GUI thread."""

import json
import socket
import threading
import time

from desktop import scaled


class ProbeError(Exception):
    pass


class Probe:
    def __init__(self, path, seconds=15):
        self.path = path
        self.lock = threading.Lock()
        self.sock = None
        self.buffer = b""
        end = time.monotonic() + scaled(seconds)
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.sock.settimeout(scaled(10))
                self.sock.connect(path)
                return
            except OSError:
                self.sock.close()
                if time.monotonic() > end:
                    raise ProbeError("the program's probe does not listen at %s" % path)
                time.sleep(0.05)

    def close(self):
        if self.sock:
            self.sock.close()
            self.sock = None

    def ask(self, request):
        with self.lock:
            try:
                self.sock.sendall(request.encode("utf-8") + b"\n")
                while b"\n" not in self.buffer:
                    data = self.sock.recv(65536)
                    if not data:
                        raise ProbeError("the probe closed the connection")
                    self.buffer += data
            except OSError as error:
                raise ProbeError("probe: %s" % error)
            line, self.buffer = self.buffer.split(b"\n", 1)
        return json.loads(line.decode("utf-8"))

    def ping(self):
        """Seconds the GUI thread took to answer."""
        start = time.monotonic()
        self.ask("ping")
        return time.monotonic() - start

    def widget(self, path):
        return self.ask("widget " + path)

    def shown(self, path):
        """The widget if it is found and shown, else None."""
        answer = self.widget(path)
        return answer if answer.get("found") and answer.get("visible") else None

    def count(self, class_name):
        return self.ask("count " + class_name).get("count", 0)

    def windows(self):
        return self.ask("windows").get("windows", [])


class Pinger:
    """Pings the GUI thread every 50 ms on a connection of its own and keeps the longest wait of
    each phase (a phase is named by the scenario while it runs)."""

    def __init__(self, path):
        self.probe = Probe(path)
        self.phase = None
        self.longest = {}
        self.stopped = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        while not self.stopped.wait(0.05):
            phase = self.phase
            try:
                wait = self.probe.ping()
            except (ProbeError, ValueError):
                return
            if phase is not None and phase == self.phase:
                self.longest[phase] = max(self.longest.get(phase, 0.0), wait)

    def stop(self):
        self.stopped.set()
        self.thread.join(5)
        self.probe.close()
