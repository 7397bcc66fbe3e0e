#!/usr/bin/env bash
# Runs one test program for CTest:
#   run-test-program.sh <scratch folder> <result file> <program> [arguments...]
# The program gets the scratch folder, emptied first, as its temporary folder (TMPDIR) and writes
# each case's result to the result file. A program that leaves anything in its temporary folder
# fails, with the leftovers named, even when all its cases passed; the folder is emptied again
# either way, so a run leaves nothing behind.
set -uo pipefail
scratch=$1
results=$2
shift 2
rm -rf "$scratch" "$results"
mkdir -p "$scratch" "$(dirname "$results")"
TMPDIR=$scratch "$@" --gtest_output="xml:$results"
rc=$?
left=$(cd "$scratch" && ls -A)
if [ -n "$left" ]; then
  echo "test program left behind in its temporary folder:"
  (cd "$scratch" && find . -maxdepth 2 | sed 's/^/  /')
  [ "$rc" -ne 0 ] || rc=1
fi
rm -rf "$scratch"
exit "$rc"
