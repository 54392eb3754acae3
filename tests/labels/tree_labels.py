#!/usr/bin/env python3
"""Checks that a build tree's CTest registry runs each suite where the tree
expects it: every test of the suite carries the labels the trees select by
(scripts/test runs `ctest -L asan` in build-asan and `ctest -L tsan` in
build-tsan) and the environment it needs. A list-valued property that loses
all but its first item (LABELS "host;asan", ENVIRONMENT "A=1;B=2") makes a
suite silently not run, or run the wrong way; this catches it.

Usage: tree_labels.py BUILD_DIR TREE   (TREE: main, asan or tsan)
"""
import json
import os
import subprocess
import sys
from dataclasses import dataclass, field


@dataclass(frozen=True)
class Suite:
    """The tests that run `executable` (and whose name starts with `prefix`):
    there is at least one, each carries every label and environment entry
    given, and together they include a test of each gtest suite named."""

    executable: str
    prefix: str = ""
    labels: frozenset = field(default_factory=frozenset)
    environment: frozenset = field(default_factory=frozenset)
    gtest_suites: frozenset = field(default_factory=frozenset)


def suite(executable, prefix="", labels=(), environment=(), gtest_suites=()):
    return Suite(executable, prefix, frozenset(labels), frozenset(environment), frozenset(gtest_suites))


HOST_UNIT_SUITES = ("AssetServer", "BridgeMessage", "CommandLine", "LinkRule")


def display_suites(label, environment=()):
    return [
        suite("video_display_tests", f"{path}.", [label], [*environment, f"PLUMO_DISPLAY_PATH={path}"])
        for path in ("opengl", "direct")
    ]


def sanitizer_suites(label):
    """What both sanitizer trees run."""
    return [
        suite("video_unit_tests", labels=[label]),
        suite("receivers_callback_lifetime_test", labels=[label]),
        suite("transport_feedback_tap_test", labels=[label]),
        suite("receiver_quit_during_cast_test", labels=[label]),
        suite("receiver_decoder_fallback_test", labels=[label]),
    ]


EXPECTED = {
    "main": [
        suite("host_unit_tests", labels=["host"], gtest_suites=HOST_UNIT_SUITES),
        suite("embedded_assets_test", labels=["host"]),
        suite("start_splash_stage_test", labels=["host", "window"]),
        suite("video_display_tests", "opengl.", environment=["PLUMO_DISPLAY_PATH=opengl"]),
        suite("video_display_tests", "direct.", environment=["PLUMO_DISPLAY_PATH=direct"]),
    ],
    "asan": [
        suite("host_unit_tests", labels=["asan"], gtest_suites=HOST_UNIT_SUITES),
        *(suite(name, labels=["asan"]) for name in ("receivers_tests", "events_tests", "power_tests", "commands_tests")),
        *sanitizer_suites("asan"),
        # Mesa's llvmpipe JIT deadlocks under AddressSanitizer: softpipe draws instead.
        *display_suites("asan", ["GALLIUM_DRIVER=softpipe"]),
        suite("receiver_churn_tests", labels=["asan"], environment=["GALLIUM_DRIVER=softpipe"]),
        suite(
            "video_display_latency_bench",
            labels=["asan"],
            environment=["GALLIUM_DRIVER=softpipe", "PLUMO_DISPLAY_PATH=opengl"],
        ),
        suite("lsan_self_check_test", labels=["asan"]),
        suite("tree_labels.py", labels=["asan"]),
    ],
    "tsan": [
        *sanitizer_suites("tsan"),
        *display_suites("tsan"),
        suite("receiver_churn_tests", labels=["tsan"]),
        suite("tsan_self_check_test", labels=["tsan"]),
        suite("tree_labels.py", labels=["tsan"]),
    ],
}


def registered_tests(build_dir):
    """The tree's tests as `ctest --show-only=json-v1` lists them."""
    listing = subprocess.run(
        ["ctest", "--show-only=json-v1"], cwd=build_dir, capture_output=True, text=True, check=True, timeout=120
    )
    return json.loads(listing.stdout)["tests"]


def property_of(test, name):
    for entry in test.get("properties", []):
        if entry["name"] == name:
            value = entry["value"]
            return value if isinstance(value, list) else [value]
    return []


def runs(test, executable):
    return any(os.path.basename(argument) == executable for argument in test.get("command", []))


def problems(tests, expected):
    """What in `tests` (json-v1 entries) falls short of `expected` (Suites),
    one line each; empty when every suite runs where it should."""
    found = []
    for wanted in expected:
        where = f"{wanted.executable}" + (f" ({wanted.prefix}*)" if wanted.prefix else "")
        members = [t for t in tests if runs(t, wanted.executable) and t["name"].startswith(wanted.prefix)]
        if not members:
            found.append(f"{where}: no test registered")
            continue
        for test in members:
            missing_labels = wanted.labels - set(property_of(test, "LABELS"))
            missing_environment = wanted.environment - set(property_of(test, "ENVIRONMENT"))
            if missing_labels:
                found.append(f"{test['name']}: lacks label(s) {', '.join(sorted(missing_labels))}")
            if missing_environment:
                found.append(f"{test['name']}: lacks environment {', '.join(sorted(missing_environment))}")
        listed_suites = {t["name"][len(wanted.prefix) :].split(".")[0] for t in members}
        for gtest_suite in sorted(wanted.gtest_suites - listed_suites):
            found.append(f"{where}: no test of suite {gtest_suite}")
    return found


def main():
    build_dir, tree = sys.argv[1:3]
    found = problems(registered_tests(build_dir), EXPECTED[tree])
    for line in found:
        print(line)
    print(f"{tree} tree: {len(EXPECTED[tree])} suites checked, {len(found)} problem(s)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
