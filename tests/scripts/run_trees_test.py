#!/usr/bin/env python3
"""scripts/run-trees, which the test command uses to run every build tree:
a failing tree must not stop the trees after it, the summary must name each
tree and the step that failed, and the exit status must say whether any tree
failed.

Usage: run_trees_test.py RUN_TREES_SCRIPT [unittest arguments]
"""
import os
import subprocess
import sys
import tempfile
import unittest

RUN_TREES = os.path.abspath(sys.argv.pop(1))


class RunTrees(unittest.TestCase):
    def run_trees(self, steps):
        """Runs the script on `steps` in a fresh folder; a step records that it
        ran by appending its mark to the file "ran" there. Returns the process
        and the marks in the order they were written."""
        with tempfile.TemporaryDirectory() as folder:
            process = subprocess.run([RUN_TREES, *steps], cwd=folder, capture_output=True, text=True, timeout=60)
            ran_file = os.path.join(folder, "ran")
            if not os.path.exists(ran_file):
                return process, []
            with open(ran_file, encoding="utf-8") as ran:
                return process, ran.read().split()

    def summary_of(self, process):
        lines = process.stdout.splitlines()
        self.assertIn("Test summary:", lines, process.stdout + process.stderr)
        return [line.strip() for line in lines[lines.index("Test summary:") + 1 :]]

    def test_every_tree_runs_and_the_summary_tells_each_outcome(self):
        cases = [
            (
                "first tree fails, the others still run",
                [
                    "build: echo build-1 >>ran && exit 8",
                    "build: echo build-2 >>ran",
                    "build-asan: echo asan-1 >>ran",
                    "build-asan: echo asan-2 >>ran",
                    "build-tsan: echo tsan-1 >>ran",
                    "build-tsan: echo tsan-2 >>ran; false",
                ],
                ["build-1", "asan-1", "asan-2", "tsan-1", "tsan-2"],
                [
                    "build: FAILED (echo build-1 >>ran && exit 8)",
                    "build-asan: passed",
                    "build-tsan: FAILED (echo tsan-2 >>ran; false)",
                ],
                1,
            ),
            (
                "a middle tree fails at its first step",
                ["build: echo build >>ran", "build-asan: exit 3", "build-asan: echo asan >>ran", "build-tsan: echo tsan >>ran"],
                ["build", "tsan"],
                ["build: passed", "build-asan: FAILED (exit 3)", "build-tsan: passed"],
                1,
            ),
            (
                "all green",
                ["build: echo build >>ran", "build-asan: echo asan >>ran", "build-tsan: cd . && echo tsan >>ran"],
                ["build", "asan", "tsan"],
                ["build: passed", "build-asan: passed", "build-tsan: passed"],
                0,
            ),
        ]
        for name, steps, expected_ran, expected_summary, expected_status in cases:
            with self.subTest(name):
                process, ran = self.run_trees(steps)
                self.assertEqual(ran, expected_ran, process.stdout + process.stderr)
                self.assertEqual(self.summary_of(process), expected_summary)
                self.assertEqual(process.returncode, expected_status)

    def test_a_malformed_step_is_refused_before_anything_runs(self):
        for steps in (["build: echo build >>ran", "no tree here"], ["build: echo build >>ran", ": exit 0"], []):
            with self.subTest(steps=steps):
                process, ran = self.run_trees(steps)
                self.assertEqual(process.returncode, 2)
                self.assertEqual(ran, [])
                self.assertTrue(process.stderr, "no message says what is wrong")


if __name__ == "__main__":
    unittest.main()
