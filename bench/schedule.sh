#!/usr/bin/env bash
# A round of kavo --once over a large schedule: 400,000 rows of today.
#   (a) none due now: wall time and peak RSS
#   (b) one due now in the middle (row 200,000), a small page served on
#       127.0.0.1: every row of today after it that is not due is walked by a
#       skip request, so the round makes about 200,000 of them
#   (c) none due now, with catch-up on and the last round three hours ago
# (a) and (c) are the median of `runs` (default 5), (b) of `runs_b` (default 3),
# the builds taking turns; the peak RSS is the highest of the runs. Beside the
# wall time, the median CPU time (user + system), steadier on a shared machine.
# Usage: bench/schedule.sh [runs] [parts] [runs_b]      e.g. bench/schedule.sh 3 ac
#   KAVO=path/to/kavo measures another build; KAVO_BEFORE=path/to/kavo adds a
#   second build measured in the same run (before and after a change).
#   ROWS=n changes the size of the schedule (default 400000).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kavo=${KAVO:-$root/build/kavo}
before=${KAVO_BEFORE:-}
runs=${1:-5}
parts=${2:-abc}
runs_b=${3:-3}
rows=${ROWS:-400000}
middle=$(( rows / 2 ))
commas() { python3 -c "print(f'{$1:,}')"; }
[ -x "$kavo" ] || { echo "build kavo first (cmake --build build)" >&2; exit 2; }
[ -z "$before" ] || [ -x "$before" ] || { echo "KAVO_BEFORE is not a program: $before" >&2; exit 2; }
for tool in sqlite3 /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup --bench installs it)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/kavo-bench-XXXXXX)
chmod 755 "$work"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
base="http://127.0.0.1:$port"

# (b)'s page, served by nginx (its own config) or, without nginx, by Python.
start_server() {
  local www=$work/www
  mkdir -p "$www"
  printf '<html><body>one page</body></html>\r\n' > "$www/small.htm"
  chmod -R a+rX "$www"
  if [ -x /usr/sbin/nginx ]; then
    mkdir -p "$work/nginx"
    cat > "$work/nginx/nginx.conf" <<EOF
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
daemon off;
events { worker_connections 256; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  default_type text/html;
  server {
    listen 127.0.0.1:$port;
    root $www;
  }
}
EOF
    /usr/sbin/nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
    server_pid=$!
    echo "page served by nginx on 127.0.0.1:$port"
  else
    python3 -m http.server --bind 127.0.0.1 --directory "$www" "$port" >/dev/null 2>&1 &
    server_pid=$!
    echo "page served by python3 -m http.server on 127.0.0.1:$port (nginx is faster: scripts/setup --bench)"
  fi
  local _
  for _ in $(seq 50); do
    python3 -c "import urllib.request,sys; urllib.request.urlopen(sys.argv[1], timeout=1).read()" \
      "$base/small.htm" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "the server did not answer on 127.0.0.1:$port" >&2
  exit 1
}

now() { date +%s.%N; }
elapsed() { python3 -c "print(f'{$2-$1:.3f}')"; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
highest() { printf '%s\n' "$@" | sort -g | tail -n1; }

# A fresh KAVO home: settings, drive C: (the home folder) and a working folder
# holding Bdatos.mdb, made by a first --once run with nothing due.
kavo_home() { # dir program
  local dir=$1 program=$2
  rm -rf "$dir"; mkdir -p "$dir/home/bench" "$dir/config" "$dir/work"
  (cd "$dir/work" && HOME=$dir/home XDG_CONFIG_HOME=$dir/config QT_QPA_PLATFORM=offscreen "$program" --once >/dev/null 2>&1) || true
  [ -f "$dir/work/Bdatos.mdb" ] || { echo "kavo did not create its database" >&2; exit 1; }
  [ -f "$(settings_file "$dir")" ] || { echo "kavo did not write its settings" >&2; exit 1; }
}
settings_file() { echo "$1/config/VU 6 Zuzizezu Daru.ini"; }
run_kavo() { # dir program -> prints "seconds peak_kib status cpu_seconds"
  local dir=$1 program=$2 t0 t1 status=0 user sys peak
  t0=$(now)
  (cd "$dir/work" && HOME=$dir/home XDG_CONFIG_HOME=$dir/config QT_QPA_PLATFORM=offscreen \
     /usr/bin/time -f '%U %S %M' -o "$dir/rss" "$program" --once >/dev/null 2>&1) || status=$?
  t1=$(now)
  # time writes a line of its own before its figures when the status is not 0
  read -r user sys peak < <(tail -n1 "$dir/rss")
  echo "$(elapsed "$t0" "$t1") $peak $status $(python3 -c "print(f'{$user+$sys:.2f}')")"
}

# Sets a key of the settings file as QSettings writes it (INI, "key=value"
# lines under "[section]"), adding the section or the key when missing.
set_setting() { # dir section key value
  python3 - "$(settings_file "$1")" "$2" "$3" "$4" <<'PY'
import sys
path, section, key, value = sys.argv[1:]
lines = open(path, encoding="utf-8").read().splitlines()
header, out, i, done = f"[{section}]", [], 0, False
while i < len(lines):
    out.append(lines[i])
    if lines[i].strip() == header:
        i += 1
        while i < len(lines) and not lines[i].startswith("["):
            if lines[i].split("=", 1)[0].strip() == key:
                if not done:
                    out.append(f"{key}={value}")
                    done = True
            elif lines[i].strip():
                out.append(lines[i])
            i += 1
        if not done:
            out.append(f"{key}={value}")
            done = True
        out.append("")
        continue
    i += 1
if not done:
    if out and out[-1].strip():
        out.append("")
    out += [header, f"{key}={value}", ""]
open(path, "w", encoding="utf-8").write("\n".join(out).rstrip("\n") + "\n")
PY
}
get_setting() { # dir section key
  python3 - "$(settings_file "$1")" "$2" "$3" <<'PY'
import sys
path, section, key = sys.argv[1:]
inside = False
for line in open(path, encoding="utf-8").read().splitlines():
    if line.startswith("["):
        inside = line.strip() == f"[{section}]"
    elif inside and line.split("=", 1)[0].strip() == key:
        print(line.split("=", 1)[1].strip())
PY
}

# The hour code is read once: a row of other_hour is not due now nor in the
# hours a run may reach if the clock turns to the next hour meanwhile.
hour=$(date +%H)
started=$(date '+%d/%m/%Y %H:%M:%S')
all_hours=$(python3 -c 'print("".join(f"{h:02d}" for h in range(24)))')
other_hour=$(printf '%02d' $(( (10#$hour + 12) % 24 )))
programs=("$kavo"); names=("kavo")
[ -n "$before" ] && { programs+=("$before"); names+=("before"); }
echo "started $started (load average $(cut -d' ' -f1-3 /proc/loadavg)): hour code $hour; rows not due carry $other_hour; $(commas "$rows") rows"

# The schedule: `rows` rows of today (all seven day columns 1) not due now;
# with a row number given, that row is due at every hour, its target small.htm.
schedule() { # dir [due_row]
  local due=${2:-0}
  sqlite3 "$1/work/Bdatos.mdb" <<EOF
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<$rows)
INSERT INTO URL_COPY SELECT
  CASE WHEN i=$due THEN '$base/small.htm' ELSE '$base/small.htm?n='||i END,
  CASE WHEN i=$due THEN 'C:\bench\small.htm' ELSE 'C:\bench\skip.htm' END,
  1,1,1,1,1,1,1,0,
  CASE WHEN i=$due THEN '$all_hours' ELSE '$other_hour' END
FROM n;
EOF
  local n; n=$(sqlite3 "$1/work/Bdatos.mdb" 'SELECT count(*) FROM URL_COPY')
  [ "$n" = "$rows" ] || { echo "the schedule holds $n rows, not $(commas "$rows")" >&2; exit 1; }
}

report() { # label seconds... -- cpu_seconds... -- peak_kib...
  local label=$1; shift
  local t=() c=() r=()
  while [ "$1" != "--" ]; do t+=("$1"); shift; done; shift
  while [ "$1" != "--" ]; do c+=("$1"); shift; done; shift
  r=("$@")
  python3 - "$label" "$(median "${t[@]}")" "$(median "${c[@]}")" "$(highest "${r[@]}")" "${t[*]}" <<'PY'
import sys
name, t, cpu, rss, all_t = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
print(f"  {name:7} --once {t:7.3f} s (CPU {cpu:6.2f} s)   peak RSS {rss/1024:6.1f} MiB   (runs: {all_t} s)")
PY
}

# A part: a home per build, its schedule built once and kept for every run.
part() { # letter label runs
  local letter=$1 label=$2 n=$3 i
  echo
  echo "$label, median of $n"
  local -A times=() rss=() cpus=()
  for i in "${!programs[@]}"; do
    local k=$work/$letter$i
    kavo_home "$k" "${programs[$i]}"
    case $letter in
      a) schedule "$k" ;;
      b) schedule "$k" "$middle" ;;
      c) schedule "$k"; set_setting "$k" Options CatchUp 1 ;;
    esac
  done
  for _ in $(seq "$n"); do
    for i in "${!programs[@]}"; do
      local k=$work/$letter$i stamp t0
      [ "$letter" = b ] && rm -f "$k/home/bench/small.htm"
      [ "$letter" = c ] && set_setting "$k" Options LastRound "$(date -d '3 hours ago' '+%d/%m/%Y %H')"
      t0=$(date '+%d/%m/%Y %H')
      read -r s r st c < <(run_kavo "$k" "${programs[$i]}")
      times[$i]+="$s "; rss[$i]+="$r "; cpus[$i]+="$c "
      [ "$st" = 0 ] || echo "  ${names[$i]} exit status $st" >&2
      # the round records its hour: that of the start, or of the end when the hour turned
      stamp=$(get_setting "$k" Options LastRound)
      [ "$stamp" = "$t0" ] || [ "$stamp" = "$(date '+%d/%m/%Y %H')" ] ||
        echo "  ${names[$i]}: LastRound reads '$stamp' after the run" >&2
      [ -e "$k/home/bench/skip.htm" ] && { echo "  ${names[$i]} fetched a row not due" >&2; exit 1; }
      if [ "$letter" = b ]; then
        cmp -s "$k/home/bench/small.htm" "$work/www/small.htm" || { echo "  ${names[$i]} did not fetch the due row" >&2; exit 1; }
      fi
    done
  done
  for i in "${!programs[@]}"; do
    # shellcheck disable=SC2086
    report "${names[$i]}" ${times[$i]} -- ${cpus[$i]} -- ${rss[$i]}
  done
  rm -rf "$work/$letter"?
}

[[ $parts == *a* ]] && part a "(a) a round over $(commas "$rows") rows of today, none due now (targets: <= 0.5 s, peak RSS <= 64 MiB)" "$runs"
if [[ $parts == *b* ]]; then
  start_server
  part b "(b) the same rows, row $(commas "$middle") due now, $(commas $((rows - middle))) skip requests after it (target: peak RSS <= 64 MiB)" "$runs_b"
fi
if [[ $parts == *c* ]] && [ $((10#$hour)) -lt 3 ]; then
  echo "note: (c)'s missed hours reach back to yesterday, whose rows a catch-up reads as well"
fi
[[ $parts == *c* ]] && part c "(c) the same rows, none due now, catch-up on, last round three hours ago (target: peak RSS <= 64 MiB)" "$runs"

echo
echo "ended $(date '+%d/%m/%Y %H:%M:%S') (load average $(cut -d' ' -f1-3 /proc/loadavg))"
ended=$(date +%H)
if [ "$ended" != "$hour" ]; then
  echo "note: the hour turned during the run ($hour to $ended); the rows not due ($other_hour) stayed not due"
fi
exit 0
