#!/usr/bin/env python3
"""The whole program as a user meets it: the real Geodrift binary on a virtual X desktop with a
window manager and a tray, the local update and full-map services, sticks plugged into a made-up
sysfs tree, real X input, and the program's probe to find its widgets.

    run.py --program <Geodrift> --rig <geodrift_e2e_rig> --artefacts <folder> [--keep]

Exits 0 when every step that the program's features allow passed, 1 on a failed step (the step,
the last log lines and a screenshot are printed and saved), 77 when a tool is missing. Every
process it started is ended, whatever happens.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import TOOLS  # noqa: E402

SKIPPED = 77


def isolated_environment(root):
    """HOME and the XDG folders below root (the runtime folder 0700), English, no proxy; the time
    scale of the deadlines passes."""
    folders = {"HOME": "home", "XDG_CONFIG_HOME": "config", "XDG_DATA_HOME": "data", "XDG_CACHE_HOME": "cache",
               "XDG_RUNTIME_DIR": "runtime"}
    env = {key: value for key, value in os.environ.items()
           if (not key.startswith(("XDG_", "DBUS_", "QT_", "GEODRIFT_", "LODESTAR_", "WHOLECHART_", "CHARTFIX_"))
               or key == "GEODRIFT_TEST_TIME_SCALE")
           and key.lower() not in ("http_proxy", "https_proxy", "all_proxy", "no_proxy", "display",
                                   "xauthority", "wayland_display", "lc_all", "language", "lang")}
    for key, name in folders.items():
        path = os.path.join(root, name)
        os.makedirs(path, exist_ok=True)
        env[key] = path
    os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
    env["LANG"] = "en_GB.UTF-8"
    env["LANGUAGE"] = "en_GB"
    return env


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--rig", required=True)
    parser.add_argument("--artefacts", required=True)
    parser.add_argument("--source", required=True, help="the source tree, to know which features are built")
    parser.add_argument("--keep", action="store_true", help="keep the run's temporary folder")
    parser.add_argument("--until", type=int, default=0,
                        help="end the run after this step (while working on one); the checks afterwards are left out")
    parser.add_argument("--inside", help=argparse.SUPPRESS)
    options = parser.parse_args()

    if options.inside:
        import scenario
        return scenario.run(options, options.inside)

    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print("skipped: missing %s" % ", ".join(missing))
        return SKIPPED
    root = tempfile.mkdtemp(prefix="geodrift-e2e-")
    try:
        env = isolated_environment(root)
        # The session bus of the run: the program and the tray meet nobody else's.
        command = ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inside", root,
                   "--program", os.path.abspath(options.program), "--rig", os.path.abspath(options.rig),
                   "--artefacts", os.path.abspath(options.artefacts), "--source", os.path.abspath(options.source),
                   "--until", str(options.until)]
        child = subprocess.Popen(command, env=env, start_new_session=True)
        try:
            return child.wait()
        except KeyboardInterrupt:
            os.killpg(child.pid, signal.SIGTERM)
            child.wait()
            return 1
    finally:
        if options.keep:
            print("kept %s" % root)
        else:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
