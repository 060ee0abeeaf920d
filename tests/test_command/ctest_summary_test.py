#!/usr/bin/python3
"""The test command's summary of a CTest run: a line a group, failures whole, CTest's end."""
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import ctest_summary  # noqa: E402

LOG = """Test project /somewhere
    Start 1: FormTest.Writes
1/4 Test #1: FormTest.Writes ....................................   Passed    0.10 sec
2/4 Test #2: FormTest.Refuses ...................................***Failed    0.20 sec
3/4 Test #3: headless.two_runs ..................................***Timeout 600.00 sec
4/4 Test #4: headless.options ...................................***Not Run   0.00 sec

25% tests passed, 3 tests failed out of 4

Total Test time (real) = 600.40 sec

The following tests FAILED:
\t  2 - FormTest.Refuses (Failed)
\t  3 - headless.two_runs (Timeout)
\t  4 - headless.options (Not Run)
Errors while running CTest
"""

JUNIT = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="4">
  <testcase name="FormTest.Writes" classname="FormTest.Writes" time="0.1" status="run">
    <system-out>quiet</system-out>
  </testcase>
  <testcase name="FormTest.Refuses" classname="FormTest.Refuses" time="0.2" status="fail">
    <failure message=""/>
    <system-out>first line of the failure
form_test.cpp:12: Failure
last line of the failure
</system-out>
  </testcase>
  <testcase name="headless.two_runs" classname="headless.two_runs" time="600" status="fail">
    <failure message=""/>
    <system-out>still running</system-out>
  </testcase>
  <testcase name="headless.options" classname="headless.options" time="0" status="notrun">
    <skipped message="Unable to find executable"/>
    <system-out>Unable to find executable: zorv</system-out>
  </testcase>
</testsuite>
"""

PROGRAMS = {"FormTest.Writes": "/b/tests/test_form", "FormTest.Refuses": "/b/tests/test_form",
            "headless.two_runs": "/usr/bin/cmake", "headless.options": "/usr/bin/cmake"}


def summary(log, junit=None):
    with tempfile.TemporaryDirectory() as build:
        with open(os.path.join(build, "ctest.log"), "w") as file:
            file.write(log)
        if junit is not None:
            with open(os.path.join(build, "ctest-junit.xml"), "w") as file:
                file.write(junit)
        out = io.StringIO()
        ctest_summary.summarise(build, out, PROGRAMS)
        return out.getvalue()


class CtestSummaryTest(unittest.TestCase):
    def test_a_line_for_each_group(self):
        lines = summary(LOG, JUNIT).splitlines()
        self.assertRegex(lines[0], r"^  form +1 passed, 1 FAILED +0\.3 s$")
        self.assertRegex(lines[1], r"^  headless +0 passed, 1 FAILED, 1 not run +600\.0 s$")

    def test_failures_in_full_and_passes_not_at_all(self):
        text = summary(LOG, JUNIT)
        self.assertIn("--- FormTest.Refuses (Failed)\nfirst line of the failure\n"
                      "form_test.cpp:12: Failure\nlast line of the failure\n", text)
        self.assertIn("--- headless.two_runs (Timeout)\nstill running\n", text)
        self.assertIn("--- headless.options (Not Run)\nUnable to find executable: zorv\n", text)
        self.assertNotIn("quiet", text)
        self.assertNotIn("....", text)

    def test_ends_with_ctest_closing_lines(self):
        text = summary(LOG, JUNIT)
        self.assertTrue(text.endswith(LOG[LOG.index("25% tests passed"):]), text)

    def test_without_a_junit_file_the_whole_log(self):
        self.assertEqual(summary(LOG), LOG)

    def test_a_run_stopped_before_its_summary_shows_its_last_lines(self):
        log = "".join(f"line {n}\n" for n in range(30))
        text = summary(log, JUNIT)
        self.assertTrue(text.endswith("line 10\n" + "".join(f"line {n}\n" for n in range(11, 30))))
        self.assertNotIn("line 9\n", text)


if __name__ == "__main__":
    unittest.main()
