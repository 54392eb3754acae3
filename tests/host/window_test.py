#!/usr/bin/env python3
"""The real plumo-tv in an X display (run under tests/run-under-xvfb, no window manager):
the window shows the embedded page, the injected bridge answers our page and
refuses everything else, links go to the system's default handler only when
allowed (never in a kiosk), every other way out of the page is refused, web
storage survives a restart, and a kiosk start covers the screen, hides the
pointer and cannot be closed.

Usage: window_test.py PLUMO_TV_EXECUTABLE [unittest arguments]
"""
import functools
import http.server
import json
import os
import queue
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from processes import descendants, program_of, wait_until
from x_display import XDisplay

EXECUTABLE = sys.argv.pop(1)
PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")
SPLASH_GREEN = (0x1E, 0x3A, 0x2E)
ACCENT_GREEN = (0x00, 0xCE, 0x93)
WELCOME_PANELS = ((0x1E, 0x3A, 0x2E), (0x2E, 0x2A, 0x1E))  # production and other builds
QR_TILE_WHITE = (0xFF, 0xFF, 0xFF)


class PageServer:
    """Serves tests/host/pages on a free loopback port, over TLS when given a
    certificate and its key, and keeps the path of every GET request."""

    def __init__(self, certificate=None):
        requested = self.requested = []

        class RecordingHandler(QuietHandler):
            def do_GET(self):
                requested.append(self.path)
                super().do_GET()

        handler = functools.partial(RecordingHandler, directory=PAGES)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        scheme = "http"
        if certificate:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(*certificate)
            self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
            scheme = "https"
        self.origin = "%s://127.0.0.1:%d" % (scheme, self.server.server_address[1])
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class HeldPage:
    """A loopback server whose one page, a window-filling magenta, is answered
    only once `release()` is called: until then the web view has nothing to
    draw."""

    MAGENTA = (0xFF, 0x00, 0xFF)
    BODY = b"<!doctype html><style>html,body{margin:0;height:100%;background:#ff00ff}</style>"

    def __init__(self):
        released = self.released = threading.Event()
        body = self.BODY

        class Handler(QuietHandler):
            def do_GET(self):
                if not released.wait(timeout=120):
                    return
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.url = "http://127.0.0.1:%d/held.html" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def release(self):
        self.released.set()

    def close(self):
        self.released.set()
        self.server.shutdown()
        self.server.server_close()


class SystemOpener:
    """A default handler for web, mail and telephone addresses, registered for
    this run only through the XDG directories that GIO reads: it appends
    every address it is asked to open to a file."""

    SCHEMES = ("http", "https", "mailto", "tel", "ftp", "file")

    def __init__(self, root):
        self.record = os.path.join(root, "opened.txt")
        self.config_home = os.path.join(root, "config")
        self.data_home = os.path.join(root, "data")
        applications = os.path.join(self.data_home, "applications")
        os.makedirs(applications)
        os.makedirs(self.config_home)
        recorder = self.recorder = os.path.join(root, "record-address")
        with open(recorder, "w") as out:
            out.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % self.record)
        os.chmod(recorder, 0o755)
        mime_types = "".join("x-scheme-handler/%s;" % s for s in self.SCHEMES)
        with open(os.path.join(applications, "plumo-test-opener.desktop"), "w") as out:
            out.write("[Desktop Entry]\nType=Application\nName=Test opener\nNoDisplay=true\n"
                      "Exec=%s %%u\nMimeType=%s\n" % (recorder, mime_types))
        with open(os.path.join(self.config_home, "mimeapps.list"), "w") as out:
            out.write("[Default Applications]\n")
            for scheme in self.SCHEMES:
                out.write("x-scheme-handler/%s=plumo-test-opener.desktop\n" % scheme)

    def environment(self):
        return {"XDG_CONFIG_HOME": self.config_home, "XDG_DATA_HOME": self.data_home}

    def busy(self):
        """Whether an address this handler was asked to open is still being recorded."""
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                        if self.recorder.encode() in cmdline.read():
                            return True
                except OSError:
                    continue
        return False

    def opened(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record) as record:
            return record.read().splitlines()


class PlumoTv:
    """One plumo-tv process whose standard output is collected line by line."""

    def __init__(self, *arguments, env=None):
        environment = dict(os.environ, **(env or {}))
        self.process = subprocess.Popen([EXECUTABLE, *arguments], stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True, env=environment)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def wait_for_line(self, prefix, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=0.5)
            except queue.Empty:
                if self.process.poll() is not None:
                    break
                continue
            self.seen.append(line)
            if line.startswith(prefix):
                return line[len(prefix):]
        raise AssertionError("no line starting with %r; output was:\n%s" % (prefix, "\n".join(self.seen)))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def screenshot():
    """The X screen as (width, height, RGB bytes)."""
    ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], check=True,
                         capture_output=True).stdout
    fields = ppm.split(maxsplit=4)
    width, height = int(fields[1]), int(fields[2])
    return width, height, fields[4][-width * height * 3:]


def colour_box(width, height, pixels, colour, step=4, tolerance=6):
    """Bounding box (left, top, right, bottom) of the pixels of `colour`, on
    a grid of `step` pixels, and the share of grid points that have it."""
    left, top, right, bottom, hits, points = width, height, -1, -1, 0, 0
    for y in range(0, height, step):
        row = y * width * 3
        for x in range(0, width, step):
            points += 1
            i = row + x * 3
            if all(abs(pixels[i + k] - colour[k]) <= tolerance for k in range(3)):
                hits += 1
                left, top, right, bottom = min(left, x), min(top, y), max(right, x), max(bottom, y)
    return (left, top, right + step, bottom + step), hits / points


def main_window():
    """The geometry of the window titled "Plumo TV" as (x, y, width, height)
    while it is viewable, else None."""
    result = subprocess.run(["xwininfo", "-name", "Plumo TV"], capture_output=True, text=True)
    fields = dict(line.strip().split(": ", 1) for line in result.stdout.splitlines() if ": " in line)
    if fields.get("Map State") != "IsViewable":
        return None
    return tuple(int(fields[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def window_id():
    result = subprocess.run(["xwininfo", "-name", "Plumo TV"], capture_output=True, text=True, check=True)
    return int(result.stdout.split("Window id: ", 1)[1].split()[0], 16)


FULL_SCREEN = (0, 0, 1920, 1080)


def set_screen_mode(width, height):
    """Switches the X server's only output to a width x height mode through
    RandR, as a TV that comes up at another resolution does; the mode is added
    to the output first when the server lacks it."""
    name = "%dx%d" % (width, height)
    modes = subprocess.run(["xrandr", "-q"], capture_output=True, text=True, check=True).stdout.split()
    if name not in modes:
        # Blanking figures of a usual shape; Xvfb shows any mode it is given.
        timings = [width, width + 110, width + 150, width + 370, height, height + 5, height + 10, height + 30]
        subprocess.run(["xrandr", "--newmode", name, "74.25"] + [str(value) for value in timings],
                       check=True, capture_output=True)
        subprocess.run(["xrandr", "--addmode", "screen", name], check=True, capture_output=True)
    subprocess.run(["xrandr", "--output", "screen", "--mode", name], check=True, capture_output=True)
START_SPLASH_DOWN = "plumo-tv: the page drew nothing within 10 s; start-up splash taken down"


def splash_on_screen(window=(1920, 1080), step=4):
    """The splash's mark box (left, top, right, bottom) and whether a spinner
    shows under the mark, when the window (its width and height, at the
    screen's top left) shows a splash (its backdrop around the mark), else
    None. The mark is the first band of rows with accent pixels; anything of
    the accent colour below it, past a gap, is the spinner."""
    screen_width, _, screen = screenshot()
    width, height = window
    shot = (width, height, b"".join(screen[y * screen_width * 3:(y * screen_width + width) * 3] for y in range(height)))
    _, backdrop = colour_box(*shot, SPLASH_GREEN)
    if backdrop < 0.9:
        return None
    accent_rows = []  # (y, leftmost x, rightmost x) of each grid row with accent pixels
    for y in range(0, height, step):
        row = shot[2][y * width * 3:(y + 1) * width * 3]
        xs = [x for x in range(0, width, step)
              if all(abs(row[x * 3 + k] - ACCENT_GREEN[k]) <= 6 for k in range(3))]
        if xs:
            accent_rows.append((y, xs[0], xs[-1]))
    if not accent_rows:
        return None
    band_end = 1
    while band_end < len(accent_rows) and accent_rows[band_end][0] - accent_rows[band_end - 1][0] <= step:
        band_end += 1
    band = accent_rows[:band_end]
    mark = (min(r[1] for r in band), band[0][0], max(r[2] for r in band) + step, band[-1][0] + step)
    return mark, band_end < len(accent_rows)


class PlumoTvWindowTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.root = self.directory.name
        self.processes = []

    def tearDown(self):
        for process in self.processes:
            process.stop()
        self.directory.cleanup()

    def start(self, *arguments, env=None):
        process = PlumoTv("--dev-data-dir=" + os.path.join(self.root, "web-data"), *arguments, env=env)
        self.processes.append(process)
        return process

    def test_the_window_shows_the_embedded_front_end(self):
        # A normal start: the home screen's welcome panel and the white tile of
        # the pairing QR code are on screen, and the page's content security
        # policy refused nothing the page loads.
        process = self.start("--dev-page-console")
        deadline = time.monotonic() + 90
        while True:
            shot = screenshot()
            panel = max(colour_box(*shot, colour)[1] for colour in WELCOME_PANELS)
            _, tile = colour_box(*shot, QR_TILE_WHITE)
            if panel > 0.2 and tile > 0.005:
                break
            self.assertLess(time.monotonic(), deadline, "front end not shown: panel %.3f, tile %.4f" % (panel, tile))
            time.sleep(1)
        process.stop()
        output = process.seen + list(process.lines.queue)
        self.assertTrue(any("CONSOLE LOG" in line for line in output), "the page's console reaches the output")
        self.assertEqual([line for line in output if "Content Security Policy" in line], [])

    def test_the_window_shows_the_embedded_page(self):
        # The pairing landing page, served from the embedded table, fills the
        # window with its background; the window covers the 1920x1080 screen,
        # or 1280x720 logical pixels when started windowed.
        cases = [([], (0, 0, 1920, 1080)), (["--dev-windowed"], (0, 0, 1280, 720))]
        for arguments, expected_box in cases:
            process = self.start("--dev-url=plumo://localhost/pair", *arguments)
            deadline = time.monotonic() + 60
            while True:
                shot = screenshot()
                box, _ = colour_box(*shot, SPLASH_GREEN)
                accent_box, accent = colour_box(*shot, ACCENT_GREEN)
                # The host's start-up splash has these colours too, its accent
                # one square mark; the page's accent (logo, heading, button) is
                # no square.
                accent_width, accent_height = accent_box[2] - accent_box[0], accent_box[3] - accent_box[1]
                if box == expected_box and accent > 0.001 and abs(accent_width - accent_height) > 16:
                    break
                self.assertLess(time.monotonic(), deadline, "%s: page box %s, accent %.4f" % (arguments, box, accent))
                time.sleep(0.5)
            process.stop()

    def test_the_start_splash_shows_until_the_page_draws(self):
        # While the page is held back, the window shows the splash: the mark
        # centred across the screen in its 280 px box (the mark fills 120 of
        # the box's 128 units), and no spinner (the page draws that). The
        # page's first frame replaces it.
        page = HeldPage()
        self.addCleanup(page.close)
        self.start("--dev-url=" + page.url)
        mark, spinner = wait_until(splash_on_screen, "the start-up splash is on screen")
        left, top, right, bottom = mark
        self.assertAlmostEqual(left + right, 1920, delta=8)
        self.assertAlmostEqual(right - left, 262, delta=8)
        self.assertAlmostEqual(bottom - top, 262, delta=8)
        self.assertFalse(spinner)
        page.release()
        wait_until(lambda: colour_box(*screenshot(), HeldPage.MAGENTA)[1] > 0.99, "the page replaced the splash")

    def test_the_start_splash_goes_at_its_deadline_when_the_page_never_draws(self):
        page = HeldPage()
        self.addCleanup(page.close)
        process = self.start("--dev-url=" + page.url)
        wait_until(splash_on_screen, "the start-up splash is on screen")
        process.wait_for_line(START_SPLASH_DOWN)
        wait_until(lambda: colour_box(*screenshot(), SPLASH_GREEN)[1] < 0.01, "the splash is gone")

    def test_the_start_splash_gives_way_to_the_pages_own_splash_in_place(self):
        # The host's splash (page held back) and the home screen's own one
        # (with its spinner; no backend here, so it keeps loading) put the mark
        # on the same pixels, in full screen and in a window.
        for arguments, window in (([], (1920, 1080)), (["--dev-windowed"], (1280, 720))):
            page = HeldPage()
            self.addCleanup(page.close)
            held = self.start("--dev-url=" + page.url, *arguments)
            host_mark, _ = wait_until(lambda: splash_on_screen(window), "the host's splash is on screen (%s)" % arguments)
            held.stop()
            home = self.start(*arguments)

            def page_splash():
                seen = splash_on_screen(window)
                return seen if seen and seen[1] else None

            page_mark, _ = wait_until(page_splash, "the page's own splash is on screen (%s)" % arguments)
            home.stop()
            for host_edge, page_edge in zip(host_mark, page_mark):
                self.assertAlmostEqual(host_edge, page_edge, delta=4, msg="%s: %s, %s" % (arguments, host_mark,
                                                                                         page_mark))

    def test_the_bridge_answers_our_page_and_refuses_everything_else(self):
        pages, foreign = PageServer(), PageServer()
        self.addCleanup(pages.close)
        self.addCleanup(foreign.close)
        opener = SystemOpener(self.root)
        url = "%s/bridge_page.html?store=first&frame=%s/foreign_frame.html" % (pages.origin, foreign.origin)
        # The frame of another origin loads only because the page may go there.
        report = json.loads(self.start("--dev-windowed", "--dev-url=" + url, "--dev-leave-address=" + foreign.origin,
                                       env=opener.environment()).wait_for_line("[webview:result] "))

        self.assertEqual(report["hostShape"], ["deliver", "invoke", "transformCallback", "unregisterCallback"])
        self.assertEqual(report["available"], {"resolved": True})
        self.assertEqual(report["unknown"], {"rejected": "Command nope not found", "type": "string"})
        self.assertEqual(report["missingArgument"]["rejected"],
                         "invalid args `args` for command `log_to_stdout`: "
                         "command log_to_stdout missing required key args")
        refused_key = {"ok": False, "error": "request refused: missing or wrong bridge key"}
        self.assertEqual(report["withoutKey"], refused_key)
        self.assertEqual(report["wrongKey"], refused_key)
        self.assertIn("refused to open 'ftp://files.plumo.example/direct'", report["openFtp"]["rejected"])
        self.assertIn("refused to open 'file:///etc/hostname'", report["openFile"]["rejected"])
        self.assertEqual(report["frame"], {"hasBridge": False, "answer": refused_key})
        # Only the page's own code reaches the host: once taken, the bridge is
        # gone from the window, and a script of another origin in the page's
        # own document is refused.
        self.assertFalse(report["bridgeLeftOnWindow"])
        self.assertEqual(report["foreignScript"], {"hasBridge": False, "answer": refused_key})
        self.assertEqual(report["keysSeenByToJSON"], ["probe"], "a prototype hook never sees the key")
        self.assertEqual(report["session"], "kept")
        self.assertIsNone(report["storedBefore"])
        self.assertEqual(report["delivered"], {"event": "test", "payload": {"n": 1}})

        intercepted = {"https": True, "http": True, "mailto": True, "tel": True, "last": True}
        kept = {"same-window": False, "ftp": False, "javascript": False, "file": False, "own-scheme": False}
        self.assertEqual(report["prevented"], {**intercepted, **kept})
        expected = ["https://plumo.example/download", "http://plumo.example/", "mailto:support@plumo.example",
                    "tel:0123456789", "https://plumo.example/last"]
        # The page clicks its last link after all the others, and the host
        # starts the handler for each address before it takes the next click:
        # once the last address is recorded and no handler still runs, every
        # address the host opened is in the record.
        wait_until(lambda: expected[-1] in opener.opened() and not opener.busy(), "the page's last link is opened")
        self.assertEqual(sorted(opener.opened()), sorted(expected))

    def test_the_page_stays_ours(self):
        # The page tries each way out that a web view offers by default, one
        # per key press: each is refused with its line, and the page is still
        # there to take the next key. A right click opens no menu. Nothing is downloaded, nothing handed to the system's opener,
        # and only the address the page may leave for is followed.
        pages, foreign, x = PageServer(), PageServer(), XDisplay()
        for closing in (pages.close, foreign.close, x.close):
            self.addCleanup(closing)
        opener = SystemOpener(self.root)
        home = os.path.join(self.root, "home")
        os.makedirs(home)
        leave = foreign.origin + "/leave_page.html"
        url = "%s/escape_page.html?foreign=%s&leave=%s" % (pages.origin, foreign.origin, leave)
        process = self.start("--dev-url=" + url, "--dev-leave-address=" + leave,
                             env={"HOME": home, **opener.environment()})
        process.wait_for_line("[webview:escape] ready")
        x.move_pointer(960, 540)
        elsewhere = "refused: not the application's page"
        refusals = [
            ("navigation", "navigation to '%s/away.html' %s" % (foreign.origin, elsewhere)),
            ("form", "navigation to '%s/form' %s" % (foreign.origin, elsewhere)),
            ("frame", "navigation to '%s/frame.html' %s" % (foreign.origin, elsewhere)),
            ("window.open", "new window for '%s/popup.html' refused" % foreign.origin),
            ("blank link", "new window for 'ftp://files.plumo.example/x' refused"),
            ("unshowable response",
             "download of '%s/octet.bin' refused: the page shows only what it can display" % pages.origin),
            ("download link", "download of '%s/download.txt' refused" % pages.origin),
        ]
        for name, refusal in refusals:
            x.press_keys("n")
            process.wait_for_line("plumo-tv: " + refusal)
        x.click(3)  # a right click; this WebKit opens its menu for no key
        process.wait_for_line("plumo-tv: context menu refused")
        x.drag_and_drop(window_id(), 960, 540)  # an address or a file, as a file manager drops it
        process.wait_for_line("plumo-tv: drop refused")
        x.press_keys("n")
        process.wait_for_line("plumo-tv: the page leaves for '%s'" % leave)
        wait_until(lambda: "/left" in foreign.requested, "the page it may leave for is shown")
        self.assertEqual([path for path in foreign.requested if path != "/left"], ["/leave_page.html"])
        saved = [name for _, _, names in os.walk(home) for name in names if name in ("octet.bin", "download.txt")]
        self.assertEqual(saved, [])
        self.assertEqual(opener.opened(), [])

    def test_a_kiosk_opens_no_link(self):
        pages = PageServer()
        self.addCleanup(pages.close)
        opener = SystemOpener(self.root)
        for arguments, opened in ((["--dev-windowed"], {"resolved": None}),
                                  (["--kiosk"], {"rejected": "refused to open 'https://plumo.example/download': "
                                                             "a kiosk screen opens no other application"})):
            process = self.start("--dev-url=%s/escape_page.html?kiosk" % pages.origin, *arguments,
                                 env=opener.environment())
            self.assertEqual(json.loads(process.wait_for_line("[webview:result] ")), opened, arguments)
            process.stop()
        wait_until(lambda: opener.opened() == ["https://plumo.example/download"], "the normal start opened the link")

    def test_local_storage_survives_a_restart(self):
        pages = PageServer()
        self.addCleanup(pages.close)
        for stored, expected_before in (("first", None), ("second", "first")):
            process = self.start("--dev-windowed", "--dev-url=%s/bridge_page.html?store=%s" % (pages.origin, stored))
            report = json.loads(process.wait_for_line("[webview:result] "))
            self.assertEqual(report["storedBefore"], expected_before)
            process.stop()

    def test_the_page_comes_back_after_its_web_process_crashes(self):
        pages = PageServer()
        self.addCleanup(pages.close)
        process = self.start("--dev-windowed", "--dev-url=%s/bridge_page.html" % pages.origin)
        process.wait_for_line("[webview:result] ")
        web_processes = [pid for pid in descendants(process.process.pid)
                         if program_of(pid).endswith("/WebKitWebProcess")]
        self.assertTrue(web_processes)
        for pid in web_processes:
            os.kill(pid, signal.SIGKILL)
        process.wait_for_line("plumo-tv: the page's web process crashed; loading the page again in 1 s")
        process.wait_for_line("[webview:result] ")

    def test_a_page_whose_web_process_dies_on_every_load_is_loaded_again_ever_more_slowly(self):
        # Each load's web process is killed as soon as the page has loaded, as a
        # page that crashes its web process on load does: the waits double, and
        # from the third crash in a row the window says it is trying again.
        pages = PageServer()
        self.addCleanup(pages.close)
        process = self.start("--dev-windowed", "--dev-url=%s/bridge_page.html" % pages.origin)
        for crash, wait in enumerate((1, 2, 4, 8), start=1):
            process.wait_for_line("[webview:result] ")
            for pid in descendants(process.process.pid):
                if program_of(pid).endswith("/WebKitWebProcess"):
                    os.kill(pid, signal.SIGKILL)
            process.wait_for_line("plumo-tv: the page's web process crashed; loading the page again in %d s" % wait)
            if crash == 3:
                process.wait_for_line("plumo-tv: the page keeps crashing; showing a notice while trying again")
        process.wait_for_line("[webview:result] ")

    def test_a_second_start_shows_the_running_window_instead_of_opening_another(self):
        # Run on a session bus of its own (see CMakeLists.txt), as in a desktop session.
        pages = PageServer()
        self.addCleanup(pages.close)
        arguments = ["--dev-windowed", "--dev-url=%s/bridge_page.html" % pages.origin]
        first = self.start(*arguments)
        first.wait_for_line("[webview:result] ")
        second = subprocess.run([EXECUTABLE, "--dev-data-dir=" + os.path.join(self.root, "web-data"), *arguments],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(second.returncode, 0, second.stdout + second.stderr)
        self.assertIn("plumo-tv: already running; showing its window", second.stderr)
        self.assertIsNone(first.process.poll(), "the running instance goes on")
        windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Plumo TV$"],
                                 capture_output=True, text=True).stdout.split()
        self.assertEqual(len(windows), 1, windows)

    def test_a_trusted_certificate_lets_the_page_load_over_tls(self):
        certificate, key = os.path.join(self.root, "cert.pem"), os.path.join(self.root, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-keyout", key,
                        "-out", certificate, "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, capture_output=True)
        pages = PageServer((certificate, key))
        self.addCleanup(pages.close)
        process = self.start("--dev-windowed", "--dev-trust-certificate=127.0.0.1=" + certificate,
                             "--dev-url=%s/bridge_page.html" % pages.origin)
        report = json.loads(process.wait_for_line("[webview:result] "))
        self.assertEqual(report["available"], {"resolved": True})

    def test_a_kiosk_start_covers_the_screen_and_hides_the_pointer(self):
        # The page asks for a text cursor everywhere: a normal start shows it,
        # a kiosk start shows no pointer at all, wherever it rests. Once the
        # page reports a move, the cursor it asked for at the move before has
        # reached the window.
        pages, x = PageServer(), XDisplay()
        self.addCleanup(pages.close)
        self.addCleanup(x.close)
        for arguments, hidden in (([], False), (["--kiosk"], True)):
            process = self.start("--dev-url=%s/input_page.html" % pages.origin, *arguments)
            process.wait_for_line("[webview:input] ready")
            self.assertEqual(wait_until(main_window, "the window is shown"), FULL_SCREEN)
            for point in ((960, 540), (5, 5), (1900, 1060), (960, 540)):
                x.move_pointer(*point)
                process.wait_for_line("[webview:input] move %d,%d" % point)
                wait_until(lambda: (x.visible_cursor_pixels() == 0) == hidden,
                           "the pointer at %s is %s (%s)" % (point, "hidden" if hidden else "shown", arguments))
            process.stop()

    def test_a_kiosk_window_follows_the_screen_through_resolution_changes(self):
        # No window manager sizes the window here: plumo-tv itself must cover
        # the screen again when the monitor's mode changes, smaller and larger.
        process = self.start("--kiosk")
        self.addCleanup(set_screen_mode, 1920, 1080)
        self.assertEqual(wait_until(main_window, "the kiosk window is shown"), FULL_SCREEN)
        for width, height in ((1280, 720), (1920, 1080)):
            set_screen_mode(width, height)
            wait_until(lambda: main_window() == (0, 0, width, height),
                       "the window covers the %dx%d screen" % (width, height))
        self.assertIsNone(process.process.poll())

    def test_a_kiosk_window_refuses_to_close(self):
        # A close request, as a window manager's close button sends it, ends a
        # normal start; a kiosk start refuses it and stays on screen.
        x = XDisplay()
        self.addCleanup(x.close)
        normal = self.start()
        wait_until(main_window, "the window is shown")
        x.request_close(window_id())
        self.assertEqual(normal.process.wait(timeout=60), 0)

        kiosk = self.start("--kiosk")
        wait_until(main_window, "the kiosk window is shown")
        for _ in range(2):
            x.request_close(window_id())
            kiosk.wait_for_line("plumo-tv: kiosk mode keeps the window open: close request refused")
        self.assertIsNone(kiosk.process.poll())
        self.assertEqual(main_window(), FULL_SCREEN)

    def test_the_quit_keys_do_nothing_in_a_kiosk(self):
        # Ctrl+Q ends a normal start. In a kiosk start Ctrl+Q, Ctrl+H (hide)
        # and F11 (leave full screen) reach the page as plain keys instead.
        pages, x = PageServer(), XDisplay()
        self.addCleanup(pages.close)
        self.addCleanup(x.close)
        url = "--dev-url=%s/input_page.html" % pages.origin
        normal = self.start(url)
        normal.wait_for_line("[webview:input] ready")
        x.move_pointer(960, 540)
        x.press_keys("Control_L", "q")
        self.assertEqual(normal.process.wait(timeout=60), 0)

        kiosk = self.start("--kiosk", url)
        kiosk.wait_for_line("[webview:input] ready")
        x.move_pointer(960, 540)
        for keys, seen in ((("Control_L", "q"), "ctrl+q"), (("Control_L", "h"), "ctrl+h"), (("F11",), "F11")):
            x.press_keys(*keys)
            kiosk.wait_for_line("[webview:input] " + seen)
        self.assertIsNone(kiosk.process.poll())
        self.assertEqual(main_window(), FULL_SCREEN)

    def test_exit_statuses(self):
        cases = [
            (["--version"], {}, 0, "0.1.0\n"),
            (["--no-such-option"], {}, 2, "plumo-tv: unknown option '--no-such-option'"),
            (["--kiosk", "--dev-windowed"], {}, 2,
             "plumo-tv: options --kiosk and --dev-windowed cannot be used together"),
            (["--dev-windowed", "--dev-trust-certificate=127.0.0.1=/nonexistent.pem"], {}, 101,
             "running the application failed: cannot read certificate /nonexistent.pem"),
            ([], {"DISPLAY": "", "WAYLAND_DISPLAY": ""}, 101,
             "running the application failed: cannot open the display"),
        ]
        for arguments, env, status, output in cases:
            result = subprocess.run([EXECUTABLE, *arguments], capture_output=True, text=True, timeout=60,
                                    env=dict(os.environ, **env))
            self.assertEqual(result.returncode, status, arguments)
            self.assertTrue((result.stdout + result.stderr).startswith(output), result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
