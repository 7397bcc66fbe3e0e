#!/usr/bin/env python3
"""Checks of the program's structure, run as CTest entries (cmake/KivoraTest.cmake, kivora_add_check).

    check-structure.py layers <source folder>    every folder of app/ includes only what lies below it
    check-structure.py program <kivora binary>   the shipped program holds no test double

Both take GoogleTest's --gtest_output=xml:<file> (as scripts/run-test-program.sh passes it) and write
one case per check there. Exit status 1 when a check fails.
"""
import os
import re
import subprocess
import sys
from xml.sax.saxutils import quoteattr

# The folders of app/ each folder may include besides itself and the libraries outside app/
# (platform, comm, ...). Lower floors first; a folder's tests are above everything and unchecked.
APP_LAYERS = {
    "app/settings": [],
    "app/model": ["app/settings"],
    "app/oscistate": ["app/settings", "app/model"],
    "app/trend": ["app/settings", "app/model", "app/oscistate"],
    "app/shell": ["app/settings", "app/model", "app/oscistate"],
    "app/params": ["app/settings", "app/model", "app/oscistate", "app/shell"],
    "app/monitor": ["app/settings", "app/model", "app/oscistate", "app/shell", "app/params"],
    "app/osci": ["app/settings", "app/model", "app/oscistate", "app/trend", "app/shell"],
    "app/res": [],
    # The program's start and composition: every view family.
    "app": ["app/settings", "app/model", "app/oscistate", "app/trend", "app/shell", "app/params",
            "app/monitor", "app/osci"],
}
# The libraries below the program reach into it only for the settings store.
OUTSIDE_LAYERS = {
    "platform": ["app/settings"],
    "comm": [],
    "loaddata": [],
    "filebase": [],
    "treelist": [],
}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
# Symbols of the shell's placeholder views (app/shell/tests/ShellPlaceholders.h).
TEST_DOUBLE = re.compile(r"\bCPlaceholder\w*|\bPlaceholder(?:Views|Makers|Calls|Recording)\b|\btagPlaceholder\w*")


def owner(path):
    """The checked folder a source or header belongs to: its app/ folder (tests/ kept apart), or
    its top folder."""
    parts = path.split("/")
    if "tests" in parts:
        return "/".join(parts[: parts.index("tests") + 1])
    if parts[0] == "app":
        return "app" if len(parts) == 2 else "app/" + parts[1]
    return parts[0]


def walk(root, top):
    for folder, dirs, files in os.walk(os.path.join(root, top)):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "data")
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root)


def check_layers(root):
    tops = ["app"] + list(OUTSIDE_LAYERS)
    files = [f for top in tops for f in walk(root, top)]
    headers = {}
    for f in files:
        headers.setdefault(os.path.basename(f), set()).add(owner(f))
    problems = []
    for folder in sorted(d for d in os.listdir(os.path.join(root, "app"))
                         if os.path.isdir(os.path.join(root, "app", d))):
        if "app/" + folder not in APP_LAYERS:
            problems.append("app/%s: a folder without a rule in scripts/check-structure.py" % folder)
    rules = dict(APP_LAYERS, **OUTSIDE_LAYERS)
    for f in files:
        me = owner(f)
        if me.endswith("/tests") or me not in rules:
            continue
        text = open(os.path.join(root, f), encoding="utf-8", errors="replace").read()
        for name in INCLUDE.findall(text):
            here = os.path.normpath(os.path.join(os.path.dirname(f), name))
            if os.path.exists(os.path.join(root, here)):
                owners = {owner(here)}
            else:
                owners = headers.get(os.path.basename(name), set())
            # A header that also lies in an allowed place (or outside the checked folders) is fine.
            if not owners or any(o == me or o in rules[me] or not o.startswith("app") for o in owners
                                 if not o.endswith("/tests")):
                continue
            problems.append('%s includes "%s" of %s' % (f, name, " / ".join(sorted(owners))))
    return [("Layers", "EveryFolderIncludesOnlyWhatLiesBelowIt", problems)]


def check_program(binary):
    problems = []
    try:
        symbols = subprocess.run(["nm", "-C", "--defined-only", binary], check=True, capture_output=True,
                                 text=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        problems.append("cannot read the symbols of %s: %s" % (binary, error))
        symbols = ""
    found = sorted({m.group(0) for m in TEST_DOUBLE.finditer(symbols)})
    problems += ["%s holds %s" % (os.path.basename(binary), name) for name in found]
    return [("Program", "HoldsNoPlaceholderView", problems)]


def write_xml(path, cases):
    failures = sum(1 for _, _, p in cases if p)
    with open(path, "w") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        out.write('<testsuites tests="%d" failures="%d">\n' % (len(cases), failures))
        for suite, name, problems in cases:
            out.write('  <testsuite name=%s tests="1" failures="%d">\n' % (quoteattr(suite), 1 if problems else 0))
            out.write('    <testcase name=%s classname=%s time="0">\n' % (quoteattr(name), quoteattr(suite)))
            if problems:
                out.write('      <failure message=%s/>\n' % quoteattr("\n".join(problems)))
            out.write("    </testcase>\n  </testsuite>\n")
        out.write("</testsuites>\n")


def main(argv):
    xml = None
    args = []
    for arg in argv[1:]:
        if arg.startswith("--gtest_output=xml:"):
            xml = arg[len("--gtest_output=xml:"):]
        else:
            args.append(arg)
    if len(args) != 2 or args[0] not in ("layers", "program"):
        print(__doc__, file=sys.stderr)
        return 2
    cases = check_layers(args[1]) if args[0] == "layers" else check_program(args[1])
    for suite, name, problems in cases:
        print("%s %s.%s" % ("FAILED" if problems else "passed", suite, name))
        for problem in problems:
            print("  " + problem)
    if xml:
        write_xml(xml, cases)
    return 1 if any(p for _, _, p in cases) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
