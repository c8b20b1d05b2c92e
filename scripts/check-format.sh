#!/usr/bin/env bash
# Fails when a C++ file of the project is not as clang-format (.clang-format) would write it, and names it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -d '' files < <(find src tests server bench tools fuzz -type f \( -name '*.cpp' -o -name '*.h' \) \
  -print0 2>/dev/null)
[ ${#files[@]} -gt 0 ] || { echo "error: no C++ files found under $root" >&2; exit 1; }
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! clang-format --dry-run -Werror "${files[@]}" 2>"$report"; then
  grep -o '^[^:]*\.\(cpp\|h\)' "$report" | sort -u | sed 's/^/not formatted: /' >&2
  echo "error: run clang-format -i on the files above" >&2
  exit 1
fi
