#!/usr/bin/python3
"""A CTest run told short: a line for each group of tests, each failure's output in full, and
CTest's own closing lines.

    tools/ctest_summary.py BUILD_DIR

Reads BUILD_DIR/ctest.log (CTest's output) and BUILD_DIR/ctest-junit.xml (its --output-junit
file). The tests of one GoogleTest binary, tests/<area>/ built as test_<area>, form the group
<area>; any other test belongs to the group its name starts with, up to the first dot. When
the run left no JUnit file, the whole log is printed.
"""
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

CLOSING_LINE = re.compile(r"^\d+% tests passed")
# In CTest's closing list: "  12 - name (Timeout)".
FAILED_TEST = re.compile(r"^\s+\d+ - (.+) \(([^()]+)\)$")


def test_programs(build_dir):
    """Each test's name and the program it runs, as CTest lists them."""
    listed = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
                            capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if listed.returncode != 0:
        return {}
    return {test["name"]: test.get("command", [""])[0]
            for test in json.loads(listed.stdout).get("tests", [])}


def group_of(name, program):
    base = os.path.basename(program or "")
    if base.startswith("test_"):
        return base[len("test_"):]
    return name.split(".", 1)[0]


class Group:
    def __init__(self):
        self.passed = self.failed = self.not_run = 0
        self.seconds = 0.0

    def line(self, name, width):
        line = f"  {name:<{width}} {self.passed:4} passed"
        if self.failed:
            line += f", {self.failed} FAILED"
        if self.not_run:
            line += f", {self.not_run} not run"
        return f"{line:<{width + 34}} {self.seconds:6.1f} s"


def summarise(build_dir, out, programs=None):
    log_path = os.path.join(build_dir, "ctest.log")
    junit_path = os.path.join(build_dir, "ctest-junit.xml")
    with open(log_path, errors="replace") as log:
        lines = log.read().splitlines()
    if not os.path.exists(junit_path):
        out.write("\n".join(lines) + "\n")
        return
    if programs is None:
        programs = test_programs(build_dir)
    groups, failures = {}, []
    for case in ElementTree.parse(junit_path).getroot().iter("testcase"):
        name = case.get("name")
        group = groups.setdefault(group_of(name, programs.get(name)), Group())
        group.seconds += float(case.get("time") or 0)
        status = case.get("status")
        if status == "run":
            group.passed += 1
            continue
        if status == "notrun" or case.find("skipped") is not None:
            group.not_run += 1
        else:
            group.failed += 1
        failures.append((name, case.findtext("system-out") or ""))
    width = max((len(name) for name in groups), default=0)
    for name in sorted(groups):
        out.write(groups[name].line(name, width) + "\n")
    closing = next((i for i, line in enumerate(lines) if CLOSING_LINE.match(line)), None)
    if closing is None:
        # CTest stopped before its summary: what it said last tells why.
        closing = max(0, len(lines) - 20)
    kinds = dict(m.groups() for m in map(FAILED_TEST.match, lines[closing:]) if m)
    for name, output in failures:
        out.write(f"\n--- {name} ({kinds.get(name, 'Failed')})\n")
        if output.strip():
            out.write(output.rstrip() + "\n")
    out.write("\n" + "\n".join(lines[closing:]).rstrip() + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    summarise(sys.argv[1], sys.stdout)
