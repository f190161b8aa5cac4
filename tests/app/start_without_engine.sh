#!/usr/bin/env bash
# A copy of the app with no engine library beside it refuses to start and says why: in the
# language the player chose, else in the desktop's, with the technical reason after it.
set -uo pipefail
app="$1"
# A runtime folder and a home of its own, so no other running instance takes the launch
# over and no settings but these are read.
export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
dir="$(mktemp -d)"
export HOME="$(mktemp -d)"
unset XDG_DOCUMENTS_DIR XDG_CONFIG_HOME LANGUAGE
trap 'rm -rf "$dir" "$HOME" "$XDG_RUNTIME_DIR"' EXIT
cp "$app" "$dir/"

# Runs the copy with the desktop language given; checks the sentence and the reason.
refuses() {
  local desktop="$1" sentence="$2" output rc
  output="$(LC_ALL="$desktop" LANG="$desktop" timeout 20 "$dir/$(basename "$app")" 2>&1)"
  rc=$?
  echo "$output"
  [[ $rc -eq 1 ]] || { echo "expected exit code 1, got $rc"; exit 1; }
  grep -qF "$sentence" <<<"$output" || { echo "not told in its language: $sentence"; exit 1; }
  grep -q "sudoku_engine" <<<"$output" || { echo "no technical reason"; exit 1; }
}

refuses C.UTF-8 "Grivelle cannot start, because it could not prepare the files it needs."
refuses de_DE.UTF-8 "Grivelle kann nicht starten, weil es die Dateien, die es braucht, nicht vorbereiten konnte."
# The language chosen in the settings wins over the desktop's.
mkdir -p "$HOME/Documents/GrivelleGames"
echo '{"language":"ja"}' >"$HOME/Documents/GrivelleGames/settings.json"
refuses de_DE.UTF-8 "必要なファイルを準備できなかったため、Grivelleを起動できません。"
