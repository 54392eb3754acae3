#!/usr/bin/env python3
"""The kiosk's system files (run under tests/run-under-xvfb): the systemd user unit is
valid and restarts plumo-tv whatever ended it, but not when plumo-tv cannot
run at all; the kiosk X session hands plumo-tv to the unit where a systemd user
manager runs (seen through a systemctl that records its calls), and where
none runs (as in this container) restarts a killed plumo-tv itself, after the
unit's pause, and ends when plumo-tv cannot run. The Wayland session runs the
same script under cage (headless, with its software renderer), where it hands
WAYLAND_DISPLAY to the unit, or shows the pairing page (read back with grim)
and brings a killed plumo-tv back.

Usage: kiosk_session_test.py PLUMO_TV_EXECUTABLE SYSTEM_DIR [unittest arguments]
"""
import os
import pwd
import shlex
import signal
import subprocess
import sys
import tempfile
import unittest

from processes import descendants, program_of, wait_until

EXECUTABLE = sys.argv.pop(1)
SYSTEM = sys.argv.pop(1)
UNIT = os.path.join(SYSTEM, "systemd", "plumo-tv-kiosk.service")
SESSION = os.path.join(SYSTEM, "plumo-tv-kiosk-session")
WAYLAND_SESSION_ENTRY = os.path.join(SYSTEM, "wayland-sessions", "plumo-tv-kiosk.desktop")
# cage will not run as root: as root, the test runs it (and grim) as this user.
UNPRIVILEGED_USER = "nobody"


def unit_settings(path):
    settings = {}
    with open(path) as unit:
        for line in unit:
            if "=" in line and not line.startswith("#"):
                key, value = line.strip().split("=", 1)
                settings[key] = value
    return settings


def session_restart_pause():
    with open(SESSION) as session:
        for line in session:
            if line.startswith("restart_pause="):
                return line.strip().split("=", 1)[1]
    raise AssertionError("the session script sets no restart_pause")


def plumo_tv_processes(session_pid):
    """Process ids of the plumo-tv processes below the session."""
    return [pid for pid in descendants(session_pid) if os.path.basename(program_of(pid)) == "plumo-tv"]


def window_shown():
    result = subprocess.run(["xwininfo", "-name", "Plumo TV"], capture_output=True, text=True)
    return "Map State: IsViewable" in result.stdout


def wayland_session_command():
    """The Wayland session entry's command, with the session script from this tree."""
    with open(WAYLAND_SESSION_ENTRY) as entry:
        [line] = [line for line in entry if line.startswith("Exec=")]
    return [SESSION if word == "/usr/bin/plumo-tv-kiosk-session" else word
            for word in shlex.split(line.strip().split("=", 1)[1])]


def as_unprivileged_user(command):
    """`command`, run as UNPRIVILEGED_USER when the test runs as root."""
    if os.geteuid() != 0:
        return command
    return ["setpriv", "--reuid=" + UNPRIVILEGED_USER, "--regid=%d" % pwd.getpwnam(UNPRIVILEGED_USER).pw_gid,
            "--clear-groups"] + command


def enterable_by_everyone(path):
    """Whether every folder above `path` lets any user through, as the
    unprivileged user that runs cage needs to reach plumo-tv and this tree."""
    folder = os.path.dirname(os.path.realpath(path))
    while True:
        if not os.stat(folder).st_mode & 0o001:
            return False
        if folder == os.path.dirname(folder):
            return True
        folder = os.path.dirname(folder)


def qr_text_on_cage(environment, shot_path):
    """The text of the QR code on cage's output, or None when none reads."""
    grim = subprocess.run(as_unprivileged_user(["grim", shot_path]), env=environment, capture_output=True)
    if grim.returncode != 0:
        return None
    zbar = subprocess.run(["zbarimg", "--quiet", "--raw", shot_path], capture_output=True, text=True)
    return zbar.stdout.strip() if zbar.returncode == 0 else None


class KioskSessionTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.root = self.directory.name
        self.addCleanup(self.directory.cleanup)

    def test_the_unit_is_valid_and_always_restarts(self):
        # systemd's own check of the unit as installed, with ExecStart pointing
        # at the plumo-tv just built; it must report nothing at all.
        runtime = os.path.join(self.root, "run")
        os.mkdir(runtime, 0o700)
        unit = os.path.join(self.root, "plumo-tv-kiosk.service")
        with open(UNIT) as source, open(unit, "w") as copy:
            copy.write(source.read().replace("/usr/bin/plumo-tv", EXECUTABLE))
        result = subprocess.run(["systemd-analyze", "--user", "verify", unit], capture_output=True, text=True,
                                env=dict(os.environ, XDG_RUNTIME_DIR=runtime))
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

        settings = unit_settings(UNIT)
        self.assertEqual(settings["ExecStart"], "/usr/bin/plumo-tv --kiosk")
        self.assertEqual(settings["Restart"], "always")  # a crash, a kill or any exit
        self.assertEqual(settings["StartLimitIntervalSec"], "0")  # never gives up
        self.assertEqual(settings["RestartSec"], session_restart_pause())
        self.assertEqual(settings["RestartPreventExitStatus"], "101")  # cannot run: no display

    def session_environment(self, systemctl_script, **variables):
        """The session's environment: plumo-tv on PATH, as once installed, and
        a systemctl of the test's own before the real one."""
        bin_dir = os.path.join(self.root, "bin")
        os.mkdir(bin_dir)
        os.symlink(EXECUTABLE, os.path.join(bin_dir, "plumo-tv"))
        with open(os.path.join(bin_dir, "systemctl"), "w") as systemctl:
            systemctl.write("#!/bin/sh\n" + systemctl_script)
        os.chmod(os.path.join(bin_dir, "systemctl"), 0o755)
        environment = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"], HOME=self.root,
                           XDG_DATA_HOME=os.path.join(self.root, "data"),
                           XDG_CACHE_HOME=os.path.join(self.root, "cache"))
        environment.update(variables)
        return environment

    def start_session(self, environment, command=(SESSION,)):
        session = subprocess.Popen(list(command), env=environment, start_new_session=True, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(self.end_session, session)
        return session

    def systemctl_calls_of_a_session(self, **variables):
        """The calls a session (with `variables` in its environment) makes of
        a systemctl that records each call and whose unit's start waits, as
        `start --wait` does, until the display manager ends the session."""
        calls = os.path.join(self.root, "systemctl-calls")
        script = ('echo "$*" >> %s\n'
                  'case "$*" in *"start --wait"*) exec sleep 600;; esac\n') % calls
        session = self.start_session(self.session_environment(script, **variables))
        wait_until(lambda: os.path.exists(calls) and "start --wait" in open(calls).read(), "the unit is started")
        self.assertEqual(plumo_tv_processes(session.pid), [], "the unit, not the session, runs plumo-tv")
        self.end_session(session)
        with open(calls) as recorded:
            return recorded.read().splitlines()

    def test_the_kiosk_session_hands_plumo_tv_to_the_unit_where_systemd_runs(self):
        self.assertEqual(self.systemctl_calls_of_a_session(), [
            "--user import-environment DISPLAY XAUTHORITY",
            "--user start --wait plumo-tv-kiosk.service",
            "--user stop plumo-tv-kiosk.service",
        ])

    def test_the_kiosk_session_ends_when_plumo_tv_cannot_run(self):
        # No display to open: plumo-tv exits with 101, and the session with it
        # instead of starting it again every 2 s.
        environment = self.session_environment("exit 1\n", DISPLAY="", WAYLAND_DISPLAY="")
        session = self.start_session(environment)
        self.assertEqual(session.wait(timeout=120), 1)

    def test_the_kiosk_session_brings_plumo_tv_back_after_a_crash(self):
        # A systemctl that fails stands for a box without a systemd user manager.
        session = self.start_session(self.session_environment("exit 1\n"))

        for _ in range(2):
            [first] = wait_until(lambda: plumo_tv_processes(session.pid), "plumo-tv runs", timeout=120)
            wait_until(window_shown, "the kiosk window is shown", timeout=120)
            os.kill(first, signal.SIGKILL)
            wait_until(lambda: plumo_tv_processes(session.pid) not in ([], [first]), "plumo-tv is started again", timeout=120)
        wait_until(window_shown, "the kiosk window is shown again", timeout=120)
        self.assertIsNone(session.poll())

    def test_the_wayland_kiosk_session_hands_its_display_to_the_unit_where_systemd_runs(self):
        # As cage starts the session: WAYLAND_DISPLAY set. The unit gets that
        # display, and loses it again when the session ends.
        self.assertEqual(self.systemctl_calls_of_a_session(WAYLAND_DISPLAY="wayland-1"), [
            "--user import-environment WAYLAND_DISPLAY",
            "--user start --wait plumo-tv-kiosk.service",
            "--user stop plumo-tv-kiosk.service",
            "--user unset-environment WAYLAND_DISPLAY",
        ])

    def test_the_wayland_kiosk_session_shows_the_page_under_cage_and_brings_plumo_tv_back(self):
        # The session entry's own command, cage on its headless backend; no
        # systemd user manager, so the session runs plumo-tv itself.
        if os.geteuid() == 0 and not all(map(enterable_by_everyone, (EXECUTABLE, SESSION))):
            # cage refuses to run as root, and the user it runs as instead
            # cannot reach a tree below a private folder such as /root.
            self.skipTest("the build tree lies below a folder that %s cannot enter" % UNPRIVILEGED_USER)
        if os.geteuid() == 0:
            os.chown(self.root, pwd.getpwnam(UNPRIVILEGED_USER).pw_uid, -1)
        runtime = os.path.join(self.root, "run")
        os.mkdir(runtime, 0o700)
        environment = self.session_environment("exit 1\n", XDG_RUNTIME_DIR=runtime, WLR_BACKENDS="headless",
                                               WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"):
            environment.pop(name, None)
        if os.geteuid() == 0:
            for directory, _, files in os.walk(self.root):
                for name in [directory] + [os.path.join(directory, file) for file in files]:
                    os.lchown(name, pwd.getpwnam(UNPRIVILEGED_USER).pw_uid, -1)
        session = self.start_session(environment, as_unprivileged_user(wayland_session_command()))
        shot = os.path.join(self.root, "cage.png")
        grim_environment = dict(environment, WAYLAND_DISPLAY="wayland-0")

        for _ in range(2):
            [first] = wait_until(lambda: plumo_tv_processes(session.pid), "plumo-tv runs under cage", timeout=120)
            # With no backend to ask for a pairing code, the page's QR code
            # names where to get the app.
            code = wait_until(lambda: qr_text_on_cage(grim_environment, shot), "the page's QR code on screen",
                              timeout=120)
            self.assertRegex(code, r"^https://\S+$")
            os.kill(first, signal.SIGKILL)
            wait_until(lambda: plumo_tv_processes(session.pid) not in ([], [first]), "plumo-tv is started again",
                       timeout=120)
        self.assertIsNone(session.poll(), "cage and the session outlive a crash of plumo-tv")

    @staticmethod
    def end_session(session):
        # As a display manager ends a session: its whole process group.
        try:
            os.killpg(session.pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        try:
            session.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(session.pid, signal.SIGKILL)
            session.wait()


if __name__ == "__main__":
    unittest.main()
