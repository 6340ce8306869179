#!/usr/bin/env bash
# Huge and hostile pages through kavo --once, too heavy for every test run:
#   (a) a 200 MiB page without a single line end, one endless "link" in it:
#       saved whole, no picture fetched, peak RSS
#   (b) a page linking 100,000 relative pictures of 1 byte each: every picture
#       saved under its number, peak RSS and time
#   (c) a page linking one "picture" of 1 GiB: saved whole, peak RSS
# A static server (python3 http.server) on 127.0.0.1 is started and stopped here.
# Usage: bench/hostile.sh [a|b]...   (KAVO=path/to/kavo to measure another build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kavo=${KAVO:-$root/build/kavo}
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(a b c)
[ -x "$kavo" ] || { echo "build kavo first (cmake --build build)" >&2; exit 2; }
for tool in curl sqlite3 /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done

work=$(mktemp -d /tmp/kavo-hostile-XXXXXX)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

www=$work/www
mkdir -p "$www/many/p" "$www/huge"
echo "preparing files in $work"
python3 - "$www" "${parts[@]}" <<'PY'
import os, sys
www, parts = sys.argv[1], sys.argv[2:]
# (a) an attribute whose value never ends: 200 MiB without CR or LF.
if "a" in parts:
    with open(os.path.join(www, "endless.htm"), "wb") as f:
        f.write(b'<html><body><img src="')
        block = b"x" * (1 << 20)
        for _ in range(200):
            f.write(block)
        f.write(b'.jpg"></body></html>')
# (b) 100,000 relative pictures of one byte.
if "b" in parts:
    with open(os.path.join(www, "many", "page.htm"), "wb") as f:
        f.write(b"<html><body>\r\n")
        for i in range(1, 100001):
            f.write(b'<img src="p/%d.jpg">\r\n' % i)
            with open(os.path.join(www, "many", "p", "%d.jpg" % i), "wb") as p:
                p.write(bytes([i % 251]))
        f.write(b"</body></html>\r\n")
# (c) one picture of 1 GiB.
if "c" in parts:
    with open(os.path.join(www, "huge", "page.htm"), "wb") as f:
        f.write(b'<html><body><img src="big.jpg"></body></html>\r\n')
    with open(os.path.join(www, "huge", "big.jpg"), "wb") as f:
        block = bytes(range(256)) * 4096
        for _ in range(1024):
            f.write(block)
with open(os.path.join(www, "small.htm"), "wb") as f:
    f.write(b"<html>small</html>\r\n")
PY

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
(cd "$www" && exec python3 -m http.server "$port" --bind 127.0.0.1 >"$work/server.log" 2>&1) &
server_pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/small.htm" && break; sleep 0.1; done
base="http://127.0.0.1:$port"
all_hours=$(python3 -c 'print("".join(f"{h:02d}" for h in range(24)))')

# A fresh KAVO home whose schedule the program made on a first start, with one
# row whose target lies in the folder C:\<folder> (made, as a save would).
kavo_home() { # dir address folder file
  local dir=$1
  mkdir -p "$dir/home/$3" "$dir/config" "$dir/work"
  (cd "$dir/work" && HOME=$dir/home XDG_CONFIG_HOME=$dir/config QT_QPA_PLATFORM=offscreen \
     "$kavo" --once >/dev/null 2>&1) || true
  [ -f "$dir/work/Bdatos.mdb" ] || { echo "kavo did not create its database" >&2; exit 1; }
  printf "INSERT INTO URL_COPY VALUES('%s','%s',1,1,1,1,1,1,1,0,'%s');\n" "$2" "C:\\$3\\$4" "$all_hours" |
    sqlite3 "$dir/work/Bdatos.mdb"
}
run_kavo() { # dir -> prints "seconds peak_kib status"
  local dir=$1 t0 t1 status=0
  t0=$(date +%s.%N)
  (cd "$dir/work" && HOME=$dir/home XDG_CONFIG_HOME=$dir/config QT_QPA_PLATFORM=offscreen \
     /usr/bin/time -f '%M' -o "$dir/rss" "$kavo" --once >"$dir/out" 2>&1) || status=$?
  t1=$(date +%s.%N)
  echo "$(python3 -c "print(f'{$t1-$t0:.1f}')") $(tail -n1 "$dir/rss") $status"
}
requests() { grep -c "\"GET $1" "$work/server.log" || true; }

for part in "${parts[@]}"; do
  case $part in
  a)
    echo
    echo "(a) a 200 MiB page without a line end"
    k=$work/ka; kavo_home "$k" "$base/endless.htm" huge endless.htm
    read -r s rss st < <(run_kavo "$k")
    same=no; cmp -s "$k/home/huge/endless.htm" "$www/endless.htm" && same=yes
    pictures=$(find "$k/home/huge" -name '*.jpg' | wc -l)
    others=$(find "$k/home/huge" -type f ! -name endless.htm | wc -l)
    echo "  exit status $st, $s s, peak RSS $((rss / 1024)) MiB"
    echo "  saved whole: $same; files besides it: $others; picture requests: $(requests /x)"
    [ "$st" = 0 ] && [ "$same" = yes ] && [ "$pictures" = 0 ] && [ "$others" = 0 ] ||
      { echo "  UNEXPECTED OUTCOME" >&2; cat "$k/out" >&2; exit 1; }
    ;;
  b)
    echo
    echo "(b) a page linking 100,000 pictures of 1 byte"
    k=$work/kb; kavo_home "$k" "$base/many/page.htm" many page.htm
    read -r s rss st < <(run_kavo "$k")
    check=$(python3 - "$k/home/many" <<'PY'
import os, sys
folder = sys.argv[1]
names = set(os.listdir(folder))
wrong = [i for i in range(1, 100001)
         if open(os.path.join(folder, "page.htm%d.jpg" % i), "rb").read() != bytes([i % 251])] \
    if all("page.htm%d.jpg" % i in names for i in range(1, 100001)) else ["missing"]
print(f"{len(names) - 1} pictures, {len(wrong)} wrong or missing")
PY
)
    echo "  exit status $st, $s s, peak RSS $((rss / 1024)) MiB"
    echo "  $check; picture requests: $(requests /many/p/)"
    [ "$st" = 0 ] && [[ "$check" == "100000 pictures, 0 wrong"* ]] ||
      { echo "  UNEXPECTED OUTCOME" >&2; tail -n 20 "$k/out" >&2; exit 1; }
    ;;
  c)
    echo
    echo "(c) a page linking one picture of 1 GiB"
    k=$work/kc; kavo_home "$k" "$base/huge/page.htm" big page.htm
    read -r s rss st < <(run_kavo "$k")
    same=no; cmp -s "$k/home/big/page.htm1.jpg" "$www/huge/big.jpg" && same=yes
    echo "  exit status $st, $s s, peak RSS $((rss / 1024)) MiB; picture saved whole: $same"
    [ "$st" = 0 ] && [ "$same" = yes ] || { echo "  UNEXPECTED OUTCOME" >&2; tail -n 20 "$k/out" >&2; exit 1; }
    ;;
  *) echo "unknown part $part" >&2; exit 2 ;;
  esac
done
