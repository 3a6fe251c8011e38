#!/usr/bin/env bash
# The manual pages as man-db reads them: groff has nothing to complain of,
# the NAME line gives apropos its "name - summary" entry, and each page has
# the sections a user looks for.
# Usage: manpages_test.sh PAGE.1...
set -uo pipefail
for tool in man lexgrog col; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done
[ $# -gt 0 ] || { echo "FAIL: no pages given"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

sections=(NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES "SEE ALSO")
for source in "$@"; do
  name=$(basename "$source" .1)
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$source" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$name: groff says: $warnings"
  whatis=$(lexgrog "$source" 2>&1)
  [[ $whatis == *": \"$name - "?* ]] || fail "$name: no whatis entry: $whatis"
  page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$source" 2>/dev/null | col -b)
  for section in "${sections[@]}"; do
    grep -qx "$section" <<<"$page" || fail "$name: no section $section"
  done
  wide=$(awk 'length > 80' <<<"$page")
  [ -z "$wide" ] || fail "$name: lines wider than 80 columns: $wide"
done

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
