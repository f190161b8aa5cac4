#!/usr/bin/env bash
# Starts the app, closes it as a desktop session would (SIGTERM), and expects a clean exit.
set -uo pipefail
app="$1"
# A runtime folder of its own, so no other running instance takes the launch over.
export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
# A home of its own too, so its storage folder is nobody else's.
export HOME="$(mktemp -d)"
log="$(mktemp)"
"$app" >"$log" 2>&1 &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
  echo "the app exited before it was closed:"; cat "$log"; exit 1
fi
kill -TERM "$pid"
wait "$pid"
rc=$?
cat "$log"
if [[ $rc -ne 0 ]]; then echo "exit code $rc"; exit 1; fi
if grep -qiE "error|fatal|warning" "$log"; then echo "the app printed a problem"; exit 1; fi
