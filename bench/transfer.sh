#!/usr/bin/env bash
# Loopback benchmark of kavo --once against curl and wget on the same work.
#   (a) one 256 MiB page: wall time against curl -o and wget -O, kavo's peak RSS
#   (b) a gallery page with 200 relative pictures of 48 KiB: wall time against wget -p
#   (c) a round over 10,000 rows of today of which one is due now: wall time
# A static server (python3 http.server) on 127.0.0.1 is started and stopped here.
# Usage: bench/transfer.sh [runs]   (KAVO=path/to/kavo to measure another build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kavo=${KAVO:-$root/build/kavo}
runs=${1:-3}
[ -x "$kavo" ] || { echo "build kavo first (cmake --build build)" >&2; exit 2; }
for tool in curl wget sqlite3 /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done

work=$(mktemp -d /tmp/kavo-bench-XXXXXX)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

www=$work/www
mkdir -p "$www/gallery/pics"
echo "preparing files in $work"
python3 - "$www" <<'PY'
import os, sys
www = sys.argv[1]
line = b"<p>KAVO benchmark page, a line of ordinary gallery text without links</p>\r\n"
with open(os.path.join(www, "big.htm"), "wb") as f:
    block = line * (1 << 14)
    total = 256 << 20
    while total > 0:
        chunk = block[:total]
        f.write(chunk)
        total -= len(chunk)
pic = bytes((i * 7) & 0xFF for i in range(48 << 10))
with open(os.path.join(www, "gallery", "index.htm"), "wb") as f:
    f.write(b"<html><body>\r\n")
    for i in range(1, 201):
        with open(os.path.join(www, "gallery", "pics", f"p{i}.jpg"), "wb") as p:
            p.write(pic)
        f.write(b'<img src="pics/p%d.jpg">\r\n' % i)
    f.write(b"</body></html>\r\n")
with open(os.path.join(www, "small.htm"), "wb") as f:
    f.write(b"<html><body>one page</body></html>\r\n")
PY

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
(cd "$www" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
server_pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/small.htm" && break; sleep 0.1; done
base="http://127.0.0.1:$port"

now() { date +%s.%N; }
elapsed() { python3 -c "print(f'{$2-$1:.3f}')"; }
best() { printf '%s\n' "$@" | sort -g | head -n1; }

# A fresh KAVO home: settings, drive C: (the home folder) and a working folder
# holding Bdatos.mdb, made by a first --once run with nothing due.
kavo_home() {
  local dir=$1
  rm -rf "$dir"; mkdir -p "$dir/home/bench" "$dir/config" "$dir/work"
  (cd "$dir/work" && HOME=$dir/home XDG_CONFIG_HOME=$dir/config QT_QPA_PLATFORM=offscreen "$kavo" --once >/dev/null 2>&1) || true
  [ -f "$dir/work/Bdatos.mdb" ] || { echo "kavo did not create its database" >&2; exit 1; }
}
run_kavo() { # dir -> prints "seconds peak_kib status"
  local dir=$1 t0 t1 status=0
  t0=$(now)
  (cd "$dir/work" && HOME=$dir/home XDG_CONFIG_HOME=$dir/config QT_QPA_PLATFORM=offscreen \
     /usr/bin/time -f '%M' -o "$dir/rss" "$kavo" --once >/dev/null 2>&1) || status=$?
  t1=$(now)
  echo "$(elapsed "$t0" "$t1") $(cat "$dir/rss") $status"
}
hour=$(date +%H)
all_hours=$(python3 -c 'print("".join(f"{h:02d}" for h in range(24)))')
other_hour=$(printf '%02d' $(( (10#$hour + 12) % 24 )))
row() { # address target hours
  printf "INSERT INTO URL_COPY VALUES('%s','%s',1,1,1,1,1,1,1,0,'%s');\n" "$1" "$2" "$3"
}

echo
echo "(a) one 256 MiB page, best of $runs"
k=$work/ka; kavo_home "$k"
row "$base/big.htm" 'C:\bench\big.htm' "$all_hours" | sqlite3 "$k/work/Bdatos.mdb"
ka=(); kr=(); ca=(); wa=()
for _ in $(seq "$runs"); do
  read -r s rss st < <(run_kavo "$k"); ka+=("$s"); kr+=("$rss")
  [ "$st" = 0 ] || echo "  kavo exit status $st" >&2
  cmp -s "$k/home/bench/big.htm" "$www/big.htm" || { echo "  kavo's copy differs from the page" >&2; exit 1; }
  t0=$(now); curl -s -o "$work/curl.htm" "$base/big.htm"; t1=$(now); ca+=("$(elapsed "$t0" "$t1")")
  t0=$(now); wget -q -O "$work/wget.htm" "$base/big.htm"; t1=$(now); wa+=("$(elapsed "$t0" "$t1")")
done
kb=$(best "${ka[@]}"); cb=$(best "${ca[@]}"); wb=$(best "${wa[@]}"); rss=$(printf '%s\n' "${kr[@]}" | sort -g | tail -n1)
python3 - "$kb" "$cb" "$wb" "$rss" <<'PY'
import sys
k, c, w, rss = map(float, sys.argv[1:])
print(f"  kavo --once {k:7.3f} s   curl -o {c:7.3f} s   wget -O {w:7.3f} s")
print(f"  kavo/curl {k/c:5.2f}   kavo/wget {k/w:5.2f}   (target: kavo/wget <= 1.00)  {'met' if k <= w else 'MISSED'}")
print(f"  kavo peak RSS {rss/1024:6.1f} MiB   (target: < 64 MiB)  {'met' if rss < 64*1024 else 'MISSED'}")
PY

echo
echo "(b) gallery page with 200 pictures of 48 KiB, best of $runs"
k=$work/kb; kavo_home "$k"
row "$base/gallery/index.htm" 'C:\bench\index.htm' "$all_hours" | sqlite3 "$k/work/Bdatos.mdb"
ka=(); wa=()
for _ in $(seq "$runs"); do
  rm -f "$k/home/bench/"*
  read -r s rss st < <(run_kavo "$k"); ka+=("$s")
  [ "$st" = 0 ] || echo "  kavo exit status $st" >&2
  n=$(ls "$k/home/bench" | grep -c '^index\.htm[0-9]*\.jpg$' || true)
  [ "$n" = 200 ] || { echo "  kavo saved $n pictures, not 200" >&2; exit 1; }
  rm -rf "$work/wp"; mkdir -p "$work/wp"
  t0=$(now); wget -q -p -P "$work/wp" "$base/gallery/index.htm"; t1=$(now); wa+=("$(elapsed "$t0" "$t1")")
done
kb=$(best "${ka[@]}"); wb=$(best "${wa[@]}")
python3 - "$kb" "$wb" <<'PY'
import sys
k, w = map(float, sys.argv[1:])
print(f"  kavo --once {k:7.3f} s   wget -p {w:7.3f} s")
print(f"  kavo/wget {k/w:5.2f}   (target: <= 1.50)  {'met' if k <= 1.5*w else 'MISSED'}")
PY

echo
echo "(c) a round over 10,000 rows of today, one due now, best of $runs"
k=$work/kc; kavo_home "$k"
{
  echo "BEGIN;"
  for i in $(seq 1 4999); do row "$base/small.htm?n=$i" 'C:\bench\skip.htm' "$other_hour"; done
  row "$base/small.htm" 'C:\bench\small.htm' "$hour"
  for i in $(seq 5001 10000); do row "$base/small.htm?n=$i" 'C:\bench\skip.htm' "$other_hour"; done
  echo "COMMIT;"
} | sqlite3 "$k/work/Bdatos.mdb"
ka=()
for _ in $(seq "$runs"); do
  read -r s rss st < <(run_kavo "$k"); ka+=("$s")
  [ "$st" = 0 ] || echo "  kavo exit status $st" >&2
  [ -f "$k/home/bench/small.htm" ] || { echo "  the due row was not fetched" >&2; exit 1; }
done
kb=$(best "${ka[@]}")
python3 - "$kb" <<'PY'
import sys
k = float(sys.argv[1])
print(f"  kavo --once {k:7.3f} s for the whole round   (target: < 2 s)  {'met' if k < 2 else 'MISSED'}")
PY
