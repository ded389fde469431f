#!/usr/bin/env bash
# Sourced by the shell tests: a work folder of their own, removed however they
# end, and failures counted rather than ending the run at the first.

# quillmend_test_begin NAME: makes the work folder $work.
quillmend_test_begin() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/quillmend-$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  failures=0
}

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The test's exit status: 1 when anything failed.
quillmend_test_end() {
  [ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
}
