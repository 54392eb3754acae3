#!/usr/bin/env python3
"""The tree check (tree_labels.py) on hand-made CTest listings: it must report
a label or an environment entry lost from a list, a suite that is gone, and
nothing when every test runs where it should."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tree_labels import problems, suite  # noqa: E402


def test_entry(name, executable, labels=(), environment=()):
    properties = [{"name": "LABELS", "value": list(labels)}, {"name": "ENVIRONMENT", "value": list(environment)}]
    return {"name": name, "command": ["/tree/run-under-xvfb", f"/tree/{executable}", "--gtest_filter=x"], "properties": properties}


EXPECTED = [
    suite("host_unit_tests", labels=["host", "asan"], gtest_suites=["BridgeMessage", "LinkRule"]),
    suite("video_display_tests", "opengl.", ["asan"], ["GALLIUM_DRIVER=softpipe", "PLUMO_DISPLAY_PATH=opengl"]),
]

OPENGL_ENVIRONMENT = ["GALLIUM_DRIVER=softpipe", "PLUMO_DISPLAY_PATH=opengl"]
SOUND = [
    test_entry("BridgeMessage.ParsesACommand", "host_unit_tests", ["host", "asan"]),
    test_entry("LinkRule.RefusesOtherHosts", "host_unit_tests", ["host", "asan"]),
    test_entry("opengl.VideoLayer.Draws", "video_display_tests", ["asan"], OPENGL_ENVIRONMENT),
    test_entry("direct.VideoLayer.Draws", "video_display_tests", ["asan"], ["PLUMO_DISPLAY_PATH=direct"]),
]


def with_test(tests, index, **changes):
    changed = list(tests)
    entry = changed[index]
    changed[index] = test_entry(
        changes.get("name", entry["name"]),
        os.path.basename(entry["command"][1]),
        changes.get("labels", entry["properties"][0]["value"]),
        changes.get("environment", entry["properties"][1]["value"]),
    )
    return changed


class TreeLabels(unittest.TestCase):
    def test_reports_what_a_tree_lost(self):
        cases = [
            ("every suite where it should be", SOUND, []),
            (
                "a list of labels cut to its first",
                with_test(SOUND, 1, labels=["host"]),
                ["LinkRule.RefusesOtherHosts: lacks label(s) asan"],
            ),
            (
                "an environment list cut to its first",
                with_test(SOUND, 2, environment=["GALLIUM_DRIVER=softpipe"]),
                ["opengl.VideoLayer.Draws: lacks environment PLUMO_DISPLAY_PATH=opengl"],
            ),
            (
                "a gtest suite no longer listed",
                SOUND[1:],
                ["host_unit_tests: no test of suite BridgeMessage"],
            ),
            (
                "only the other display path registered",
                [SOUND[0], SOUND[1], SOUND[3]],
                ["video_display_tests (opengl.*): no test registered"],
            ),
        ]
        for description, tests, expected in cases:
            with self.subTest(description):
                self.assertEqual(problems(tests, EXPECTED), expected)


if __name__ == "__main__":
    unittest.main()
