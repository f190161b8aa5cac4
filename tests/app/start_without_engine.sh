#!/usr/bin/env bash
# A copy of the app with no engine library beside it refuses to start and says why.
set -uo pipefail
app="$1"
# A runtime folder of its own, so no other running instance takes the launch over.
export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cp "$app" "$dir/"
output="$(timeout 20 "$dir/$(basename "$app")" 2>&1)"
rc=$?
echo "$output"
[[ $rc -eq 1 ]] || { echo "expected exit code 1, got $rc"; exit 1; }
grep -q "Grivelle cannot start: .*sudoku_engine" <<<"$output" || { echo "no clear message"; exit 1; }
