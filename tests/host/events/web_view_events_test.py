#!/usr/bin/env python3
"""The command bridge and host events inside the real plumo-tv window (run
under tests/run-under-xvfb): a test page, served from loopback, invokes receiver
commands with bad arguments and gets the exact error texts, and receives the
real receiver's offer, emitted on a receiver thread, until it unsubscribes.
Events go only to the application's own page: after navigating to a page of
another origin, none reaches it, and the page loaded again receives each
event once.

Usage: web_view_events_test.py PLUMO_TV_EXECUTABLE
"""
import functools
import http.server
import json
import os
import queue
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

EXECUTABLE = sys.argv.pop(1)
PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")
RESULT_PREFIX = "[webview:result] "


class PageHandler(http.server.SimpleHTTPRequestHandler):
    """Serves pages/; a POST to /{name} calls the server's post_handlers[name]
    with the request body and answers with what it returns (text, or nothing)."""

    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
        answer = self.server.post_handlers[self.path.lstrip("/")](body)
        self.send_response(200 if answer else 204)
        self.end_headers()
        if answer:
            self.wfile.write(answer.encode())


def serve_pages(post_handlers=None):
    """An HTTP server for pages/ on a free loopback port; returns it and its origin."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(PageHandler, directory=PAGES))
    server.post_handlers = post_handlers or {}
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d" % server.server_address[1]


def answer_for(offer):
    """A phone's answer to the receiver's offer that webrtcbin accepts: each
    offered media line answered send-only with its first payload type, under
    fixed ICE credentials and a made-up DTLS fingerprint. No phone stands
    behind it, so ICE checks it, finds nobody and fails in time."""
    sections, current = [], None
    for line in offer.splitlines():
        if line.startswith("m="):
            current = {"m": line.split(), "mid": None, "attributes": []}
            sections.append(current)
        elif current is not None and line.startswith("a=mid:"):
            current["mid"] = line[len("a=mid:"):]
        elif current is not None and line.startswith(("a=rtpmap:", "a=fmtp:")):
            current["attributes"].append(line)
    lines = ["v=0", "o=- 1 1 IN IP4 127.0.0.1", "s=-", "t=0 0",
             "a=group:BUNDLE " + " ".join(section["mid"] for section in sections)]
    fingerprint = ":".join(["AB"] * 32)
    for section in sections:
        kind, _port, proto, payload = section["m"][:4]
        kind = kind[len("m="):]
        lines += ["m=%s 9 %s %s" % (kind, proto, payload), "c=IN IP4 0.0.0.0", "a=mid:" + section["mid"],
                  "a=sendonly", "a=rtcp-mux", "a=ice-ufrag:plmo", "a=ice-pwd:plumotestpasswordplumotest",
                  "a=fingerprint:sha-256 " + fingerprint, "a=setup:active"]
        lines += [a for a in section["attributes"] if a.split(":", 1)[1].split(" ", 1)[0] == payload]
    return "\r\n".join(lines) + "\r\n"


def run_page(url, data_dir, timeout=90, on_line=None, extra_arguments=()):
    """Runs plumo-tv on the page; returns every output line up to the page's
    result line, passing each to on_line as it comes.

    A thread reads the output: waiting on the pipe itself would miss lines
    that an earlier read already took into the file object's buffer."""
    process = subprocess.Popen([EXECUTABLE, "--dev-windowed", *extra_arguments, "--dev-data-dir=" + data_dir, "--dev-url=" + url],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    output = queue.Queue()

    def read_output():
        for line in process.stdout:
            output.put(line.rstrip("\n"))
        output.put(None)

    threading.Thread(target=read_output, daemon=True).start()
    lines = []
    try:
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = output.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                break
            if line is None:
                break
            lines.append(line)
            if on_line:
                on_line(line)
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
            "[webrtc:secondary] create_peer_connection called, ice_servers=[\\x00]",  # control characters escaped
            "[webrtc:primary] create_peer_connection called, ice_servers=[]",
            "[webrtc:primary] create_offer called",
            "[webrtc:primary] on_local_description, type=offer",
            "[webrtc:primary] create_peer_connection called, ice_servers=[]",
            "[webrtc:primary] create_offer called",
            "[webrtc:primary] on_local_description, type=offer",
        ])

    def test_events_reach_only_our_page_and_each_reloaded_subscription_once(self):
        # The page leaves for another origin while the receiver's ICE checks
        # run against a silent candidate; their failure is reported while the
        # foreign page is shown.
        silent_peer = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        silent_peer.bind(("127.0.0.1", 0))
        self.addCleanup(silent_peer.close)
        failed_while_away = threading.Event()
        # A delivery to the foreign page reaches the server before that page
        # can go on (it is sent synchronously), so once our page has come back
        # and reported, every delivery the foreign page ever got is here.
        foreign_deliveries = []

        def foreign_ready(_body):
            failed_while_away.wait(timeout=120)

        def on_line(line):
            if line == "[webrtc:primary] on_connection_state: failed":
                failed_while_away.set()

        server, origin = serve_pages({
            "answer": lambda offer: answer_for(offer.decode()),
            "foreign-ready": foreign_ready,
            "foreign-delivery": lambda body: foreign_deliveries.append(json.loads(body)),
        })
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        foreign = origin.replace("127.0.0.1", "localhost") + "/foreign_page.html"
        url = "%s/navigation_page.html?step=1&peer=%d&foreign=%s" % (origin, silent_peer.getsockname()[1], foreign)
        with tempfile.TemporaryDirectory() as data_dir:
            lines = run_page(url, data_dir, timeout=240, on_line=on_line,
                             extra_arguments=["--dev-ice-loopback", "--dev-leave-address=" + foreign])
        report = json.loads(lines[-1][len(RESULT_PREFIX):])

        self.assertTrue(failed_while_away.is_set(), "ICE did not fail while the foreign page was shown")
        self.assertEqual(foreign_deliveries, [], "nothing reaches the page of another origin")
        self.assertEqual(report["offers"], 1, report)
        self.assertGreater(len(report["candidates"]), 0, report)
        self.assertEqual(len(report["candidates"]), len(set(report["candidates"])), "each event once")


if __name__ == "__main__":
    unittest.main()
