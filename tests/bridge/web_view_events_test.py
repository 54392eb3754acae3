#!/usr/bin/env python3
"""The command bridge and host events inside the real plumo-tv window (run
under xvfb-run): a test page, served from loopback, invokes receiver
commands with bad arguments and gets the exact error texts, and receives the
real receiver's offer, emitted on a receiver thread, until it unsubscribes.

Usage: web_view_events_test.py PLUMO_TV_EXECUTABLE
"""
import functools
import http.server
import json
import os
import selectors
import subprocess
import sys
import tempfile
import threading
import time
import unittest

EXECUTABLE = sys.argv.pop(1)
PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")
RESULT_PREFIX = "[webview:result] "


def serve_pages():
    """An HTTP server for pages/ on a free loopback port; returns it and its origin."""
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=PAGES)
    handler.log_message = lambda *args: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d" % server.server_address[1]


def run_page(url, data_dir, timeout=90):
    """Runs plumo-tv on the page; returns every output line up to the page's result line."""
    process = subprocess.Popen([EXECUTABLE, "--dev-windowed", "--dev-data-dir=" + data_dir, "--dev-url=" + url],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    lines = []
    try:
        watcher = selectors.DefaultSelector()
        watcher.register(process.stdout, selectors.EVENT_READ)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and watcher.select(timeout=deadline - time.monotonic()):
            line = process.stdout.readline()
            if not line:
                break
            lines.append(line.rstrip("\n"))
            if line.startswith(RESULT_PREFIX):
                return lines
        raise AssertionError("the page reported nothing; output was:\n" + "\n".join(lines))
    finally:
        process.terminate()
        process.wait(timeout=10)


class WebViewEventsTest(unittest.TestCase):
    def test_commands_answer_exact_errors_and_events_reach_subscribers_until_unlisten(self):
        server, origin = serve_pages()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        with tempfile.TemporaryDirectory() as data_dir:
            lines = run_page(origin + "/events_page.html", data_dir)
        report = json.loads(lines[-1][len(RESULT_PREFIX):])

        self.assertEqual(report["wrongType"], {
            "rejected": "invalid args `degrees` for command `set_video_rotation`: type must be number, but is string",
            "type": "string"})
        self.assertEqual(report["missingKey"]["rejected"],
                         "invalid args `sdpMid` for command `add_ice_candidate`: "
                         "command add_ice_candidate missing required key sdpMid")
        self.assertEqual(report["noReceiver"]["rejected"], "No peer connection for role 'secondary'")
        self.assertEqual(report["nulByte"]["rejected"], "nul byte found in provided data at position: 1")

        self.assertTrue(report["firstOfferReachedBoth"], report)
        self.assertEqual(report["unlisten"], {"resolved": None})
        offer = {"event": "native-webrtc:primary:local-description", "keys": ["sdp", "sdp_type"],
                 "sdpType": "offer", "sdpStartsWithVersion": True}
        self.assertEqual(report["kept"], [offer, offer])
        self.assertEqual(report["endedCount"], 1, "no delivery after unlisten")

        # Candidate and connection-state lines come at their own pace; the rest keep their order.
        command_lines = [line for line in lines if line.startswith("[webrtc:") and ("called" in line or "type=" in line)]
        self.assertEqual(command_lines, [
            "[webrtc:secondary] create_offer called",
            "[webrtc:secondary] create_peer_connection called, ice_servers=[\0]",
            "[webrtc:primary] create_peer_connection called, ice_servers=[]",
            "[webrtc:primary] create_offer called",
            "[webrtc:primary] on_local_description, type=offer",
            "[webrtc:primary] create_peer_connection called, ice_servers=[]",
            "[webrtc:primary] create_offer called",
            "[webrtc:primary] on_local_description, type=offer",
        ])


if __name__ == "__main__":
    unittest.main()
