#!/usr/bin/env bash
# The announcement at start and the update notice without the internet: starts the fake online document
# service on 127.0.0.1 and a build of the program (in build-demo/) whose service addresses point at it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=build-demo
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARO_BENCH=OFF >/dev/null
cmake --build "$dir" --target kelvaro_fakedocservice

log=$(mktemp)
"$dir/tests/support/kelvaro_fakedocservice" >"$log" 2>&1 &
service=$!
follower=
cleanup() {
  [ -n "$follower" ] && kill "$follower" 2>/dev/null
  kill "$service" 2>/dev/null
  rm -f "$log"
}
trap cleanup EXIT
for _ in $(seq 100); do
  grep -q '^port ' "$log" && break
  sleep 0.1
done
port=$(sed -n 's/^port //p' "$log")
if [ -z "$port" ]; then
  cat "$log"
  echo "The fake document service did not start." >&2
  exit 1
fi

# The port is the system's choice, so the addresses are set anew at each run; only what uses them rebuilds.
origin="http://127.0.0.1:$port"
cmake -S . -B "$dir" -DKELVARO_DOC_HOST="127.0.0.1:$port" -DKELVARO_DOC_ORIGIN="$origin" \
  -DKELVARO_ANNOUNCEMENT_ID=kv2announce -DKELVARO_UPDATE_ID=kv2update \
  -DKELVARO_FORUM_URL="$origin/forum/" -DKELVARO_FORUM_THREAD_URL="$origin/forum/thread/kelvaro" \
  -DKELVARO_NETWORK_TEST_URL="$origin/generate_204" >/dev/null
cmake --build "$dir" --target kelvaro

echo "Fake document service at $origin (announcement: /doc/kv2announce, update: /doc/kv2update, offers 2.10)."
echo "Requests it answers:"
tail -n +2 -f "$log" &
follower=$!
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "The launcher shows the announcement; the update tile leads to the update check and its notice."
  "$dir/kelvaro" || true
else
  echo "No display is available: the program runs for 20 seconds under a virtual one, so only the requests"
  echo "show here. Run this script on a desktop to see the windows."
  timeout 20 xvfb-run -a "$dir/kelvaro" || true
fi
