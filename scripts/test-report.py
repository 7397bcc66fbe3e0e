#!/usr/bin/env python3
"""Lists every test case of a test run from the programs' result files.

    test-report.py <build folder>

Each test program (or each shard of one) writes its cases' results to a file in
<build folder>/test-results/, listed in <build folder>/test-results.list. This prints one line per
case (result, name, seconds), then a count, and names every failed case and every program that
wrote no result file (it crashed or never ran). Exit status 1 when anything
failed or is missing, else 0.
"""
import os
import sys
import xml.etree.ElementTree as ET


def main():
    build = sys.argv[1]
    results = os.path.join(build, "test-results")
    entries = []  # (result file, program)
    with open(os.path.join(build, "test-results.list")) as listing:
        for line in listing:
            if line.strip():
                entry, program = line.split()
                entries.append((entry, program))
    passed = skipped = 0
    failed = []
    missing = []
    for entry, program in entries:
        path = os.path.join(results, entry)
        if not os.path.exists(path):
            missing.append(entry[:-len(".xml")])
            continue
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError:
            missing.append(entry[:-len(".xml")])
            continue
        for case in root.iter("testcase"):
            name = "%s.%s" % (case.get("classname"), case.get("name"))
            seconds = case.get("time", "0")
            if case.find("failure") is not None:
                state = "FAILED"
                failed.append("%s (%s)" % (name, program))
            elif case.get("result") == "skipped" or case.find("skipped") is not None:
                state = "SKIPPED"
                skipped += 1
            else:
                state = "passed"
                passed += 1
            print("%-7s %s  %s s  [%s]" % (state, name, seconds, program))
    print()
    print("%d cases passed, %d skipped, %d failed, in %d test programs"
          % (passed, skipped, len(failed), len({program for _, program in entries})))
    for name in failed:
        print("FAILED  " + name)
    for entry in missing:
        print("NO RESULT  %s (crashed, timed out or did not run; see its output above)" % entry)
    return 1 if failed or missing else 0


if __name__ == "__main__":
    sys.exit(main())
