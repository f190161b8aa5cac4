#!/usr/bin/env bash
# The desktop entry that scripts/run installs is valid and claims the app's links.
set -uo pipefail
installer="$1"
app="$2"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
file="$("$installer" "$app")" || { echo "the installer failed"; exit 1; }
[[ "$file" == "$home/data/applications/grivelle.desktop" ]] || { echo "written to $file"; exit 1; }
cat "$file"
desktop-file-validate "$file" || { echo "desktop-file-validate refused the entry"; exit 1; }
grep -qx "Exec=$(realpath "$app") %u" "$file" || { echo "no Exec with %u"; exit 1; }
grep -qx "MimeType=x-scheme-handler/grivelle;" "$file" || { echo "no scheme handler"; exit 1; }
if command -v xdg-mime >/dev/null; then
  handler="$(xdg-mime query default x-scheme-handler/grivelle)"
  [[ "$handler" == "grivelle.desktop" ]] || { echo "xdg-mime names '$handler'"; exit 1; }
fi
