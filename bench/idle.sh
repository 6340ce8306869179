#!/usr/bin/env bash
# Idle footprint: kavo running headless with an empty schedule for 60 s
# (or the seconds given), measured with /usr/bin/time -v.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kavo=${KAVO:-$root/build/kavo}
seconds=${1:-60}
work=$(mktemp -d /tmp/kavo-idle-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/work"
cd "$work/work"
HOME=$work/home XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen \
  /usr/bin/time -v -o "$work/time.txt" timeout -s INT "$seconds" "$kavo" >/dev/null 2>&1 || true
grep -E 'Maximum resident|User time|System time|Elapsed' "$work/time.txt"
