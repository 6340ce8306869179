#!/usr/bin/env bash
# Loopback benchmark of kavo --once against wget on the same work, served by
# nginx on 127.0.0.1 (started and stopped here, with a config of its own):
#   (a) one 256 MiB page of random bytes: wall time against wget -O, kavo's peak RSS
#   (b) one 64 MiB page of ordinary HTML (tags with many attributes, no pictures): against wget -O
#   (c) a gallery page with 200 relative pictures of 48 KiB: against wget -p
#   (d) a round over 10,000 rows of today of which one is due now
#   (e) (c)'s gallery fetched again into the same home, every picture changed on
#       the server, so each replaces an existing copy (synced first); with
#       strace, one more run of each build traced: which saves were synced
#       before they took an existing copy's place
# Each figure is the median of `runs` (default 5), the tools taking turns.
# Usage: bench/transfer.sh [runs] [parts]      e.g. bench/transfer.sh 5 c
#   KAVO=path/to/kavo measures another build; KAVO_BEFORE=path/to/kavo adds a
#   second build measured in the same run (before and after a change).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kavo=${KAVO:-$root/build/kavo}
before=${KAVO_BEFORE:-}
runs=${1:-5}
parts=${2:-abcde}
[ -x "$kavo" ] || { echo "build kavo first (cmake --build build)" >&2; exit 2; }
for tool in wget sqlite3 /usr/bin/time python3 /usr/sbin/nginx; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup --bench installs it)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/kavo-bench-XXXXXX)
chmod 755 "$work"
nginx_pid=""
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

www=$work/www
mkdir -p "$www/gallery/pics"
echo "preparing files in $work"
python3 - "$www" "$parts" <<'PY'
import os, random, sys
www, parts = sys.argv[1], sys.argv[2]
rnd = random.Random(12)
if "a" in parts:
    with open(os.path.join(www, "random.htm"), "wb") as f:
        for _ in range(256):
            f.write(rnd.randbytes(1 << 20))
if "b" in parts:
    tag = (b'<div class="gallery-item thumb" id="item-%06d" data-index="%06d" '
           b'style="width:160px;height:120px" title="picture %06d of the set">'
           b'<a href="/view?id=%06d&amp;size=large" rel="nofollow">caption</a></div>\r\n')
    with open(os.path.join(www, "plain.htm"), "wb") as f:
        total, i = 64 << 20, 0
        while total > 0:
            block = b"".join(tag % ((i + k,) * 4) for k in range(1000))[:total]
            f.write(block)
            total -= len(block)
            i += 1000
if "e" in parts:
    # Two sets of the same pictures with other bytes; "pics" points to one.
    os.makedirs(os.path.join(www, "gallery-e"), exist_ok=True)
    for name, shift in (("pics-a", 0), ("pics-b", 1)):
        os.makedirs(os.path.join(www, "gallery-e", name), exist_ok=True)
        pic = bytes((i * 7 + shift) & 0xFF for i in range(48 << 10))
        for i in range(1, 201):
            with open(os.path.join(www, "gallery-e", name, f"p{i}.jpg"), "wb") as p:
                p.write(pic)
    with open(os.path.join(www, "gallery-e", "index.htm"), "wb") as f:
        f.write(b"<html><body>\r\n")
        for i in range(1, 201):
            f.write(b'<img src="pics/p%d.jpg">\r\n' % i)
        f.write(b"</body></html>\r\n")
if "c" in parts:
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
chmod -R a+rX "$www"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$work/nginx"
cat > "$work/nginx/nginx.conf" <<EOF
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
daemon off;
events { worker_connections 256; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 10000;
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
nginx_pid=$!
for _ in $(seq 50); do wget -q -O /dev/null "http://127.0.0.1:$port/small.htm" && break; sleep 0.1; done
base="http://127.0.0.1:$port"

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
}
run_kavo() { # dir program -> prints "seconds peak_kib status"
  local dir=$1 program=$2 t0 t1 status=0
  t0=$(now)
  (cd "$dir/work" && HOME=$dir/home XDG_CONFIG_HOME=$dir/config QT_QPA_PLATFORM=offscreen \
     /usr/bin/time -f '%M' -o "$dir/rss" "$program" --once >/dev/null 2>&1) || status=$?
  t1=$(now)
  echo "$(elapsed "$t0" "$t1") $(cat "$dir/rss") $status"
}
# wget timed the way run_kavo times kavo: a subshell and /usr/bin/time around it.
run_wget() { # wget arguments... -> prints seconds
  local t0 t1
  t0=$(now)
  ( /usr/bin/time -f '%M' -o "$work/wget-rss" wget -q "$@" )
  t1=$(now)
  elapsed "$t0" "$t1"
}
hour=$(date +%H)
all_hours=$(python3 -c 'print("".join(f"{h:02d}" for h in range(24)))')
other_hour=$(printf '%02d' $(( (10#$hour + 12) % 24 )))
row() { # address target hours
  printf "INSERT INTO URL_COPY VALUES('%s','%s',1,1,1,1,1,1,1,0,'%s');\n" "$1" "$2" "$3"
}
programs=("$kavo"); names=("kavo")
[ -n "$before" ] && { programs+=("$before"); names+=("before"); }

# A fresh home for each kavo build, its schedule holding one row due now.
homes_with_row() { # prefix address target
  local i
  for i in "${!programs[@]}"; do
    kavo_home "$1$i" "${programs[$i]}"
    row "$2" "$3" "$all_hours" | sqlite3 "$1$i/work/Bdatos.mdb"
  done
}

# One page fetched by each kavo build and by wget -O, in turns.
page_part() { # label file target
  local label=$1 file=$2
  echo
  echo "$label, median of $runs"
  local -A times=() rss=()
  local w=() i
  homes_with_row "$work/k" "$base/$file" 'C:\bench\page.htm'
  for _ in $(seq "$runs"); do
    for i in "${!programs[@]}"; do
      read -r s r st < <(run_kavo "$work/k$i" "${programs[$i]}")
      times[$i]+="$s "; rss[$i]+="$r "
      [ "$st" = 0 ] || echo "  ${names[$i]} exit status $st" >&2
      cmp -s "$work/k$i/home/bench/page.htm" "$www/$file" || { echo "  ${names[$i]}'s copy differs from the page" >&2; exit 1; }
    done
    w+=("$(run_wget -O "$work/wget.htm" "$base/$file")")
  done
  local wm; wm=$(median "${w[@]}")
  for i in "${!programs[@]}"; do
    # shellcheck disable=SC2086
    python3 - "${names[$i]}" "$(median ${times[$i]})" "$wm" "$(highest ${rss[$i]})" <<'PY'
import sys
name, k, w, rss = sys.argv[1], *map(float, sys.argv[2:])
print(f"  {name:7} --once {k:7.3f} s   wget -O {w:7.3f} s   ratio {k/w:5.2f}   peak RSS {rss/1024:6.1f} MiB")
PY
  done
}

[[ $parts == *a* ]] && page_part "(a) one 256 MiB page of random bytes (targets: ratio <= 1.10, peak RSS <= 48 MiB)" random.htm
[[ $parts == *b* ]] && page_part "(b) one 64 MiB page of ordinary HTML (target: ratio <= 1.10)" plain.htm

if [[ $parts == *c* ]]; then
  echo
  echo "(c) gallery page with 200 pictures of 48 KiB, median of $runs (target: ratio <= 1.00)"
  declare -A ctimes=()
  w=()
  homes_with_row "$work/c" "$base/gallery/index.htm" 'C:\bench\index.htm'
  for _ in $(seq "$runs"); do
    for i in "${!programs[@]}"; do
      rm -f "$work/c$i/home/bench/"*
      read -r s r st < <(run_kavo "$work/c$i" "${programs[$i]}"); ctimes[$i]+="$s "
      [ "$st" = 0 ] || echo "  ${names[$i]} exit status $st" >&2
      n=$(ls "$work/c$i/home/bench" | grep -c '^index\.htm[0-9]*\.jpg$' || true)
      [ "$n" = 200 ] || { echo "  ${names[$i]} saved $n pictures, not 200" >&2; exit 1; }
    done
    rm -rf "$work/wp"; mkdir -p "$work/wp"
    w+=("$(run_wget -p -P "$work/wp" "$base/gallery/index.htm")")
  done
  wm=$(median "${w[@]}")
  for i in "${!programs[@]}"; do
    # shellcheck disable=SC2086
    python3 - "${names[$i]}" "$(median ${ctimes[$i]})" "$wm" <<'PY'
import sys
name, k, w = sys.argv[1], *map(float, sys.argv[2:])
print(f"  {name:7} --once {k:7.3f} s   wget -p {w:7.3f} s   ratio {k/w:5.2f}")
PY
  done
fi

if [[ $parts == *d* ]]; then
  echo
  echo "(d) a round over 10,000 rows of today, one due now, median of $runs (target: <= 0.3 s)"
  for i in "${!programs[@]}"; do
    k=$work/d$i; kavo_home "$k" "${programs[$i]}"
    {
      echo "BEGIN;"
      for n in $(seq 1 4999); do row "$base/small.htm?n=$n" 'C:\bench\skip.htm' "$other_hour"; done
      row "$base/small.htm" 'C:\bench\small.htm' "$hour"
      for n in $(seq 5001 10000); do row "$base/small.htm?n=$n" 'C:\bench\skip.htm' "$other_hour"; done
      echo "COMMIT;"
    } | sqlite3 "$k/work/Bdatos.mdb"
    d=()
    for _ in $(seq "$runs"); do
      read -r s r st < <(run_kavo "$k" "${programs[$i]}"); d+=("$s")
      [ "$st" = 0 ] || echo "  ${names[$i]} exit status $st" >&2
      [ -f "$k/home/bench/small.htm" ] || { echo "  the due row was not fetched" >&2; exit 1; }
    done
    echo "  ${names[$i]} --once $(median "${d[@]}") s for the whole round"
  done
fi

if [[ $parts == *e* ]]; then
  echo
  echo "(e) the gallery of (c) again into the same home, every picture changed, median of $runs"
  gal=$www/gallery-e
  # Serves picture set $1 and runs build $2 into its home, whose copies then
  # hold that set: every picture (and the page) replaces an existing copy.
  changed_run() { # set index -> prints "seconds peak_kib status"
    ln -sfn "pics-$1" "$gal/pics"
    run_kavo "$work/e$2" "${programs[$2]}"
  }
  same_as_server() { # index: every picture of home index holds the set served now
    python3 - "$work/e$1/home/bench" "$gal/pics" <<'PY'
import os, sys
home, pics = sys.argv[1:]
bad = [i for i in range(1, 201)
       if open(os.path.join(home, f"index.htm{i}.jpg"), "rb").read()
       != open(os.path.join(pics, f"p{i}.jpg"), "rb").read()]
sys.exit(1 if bad else 0)
PY
  }
  homes_with_row "$work/e" "$base/gallery-e/index.htm" 'C:\bench\index.htm'
  declare -A etimes=() eset=()
  for i in "${!programs[@]}"; do  # a first run fills the home with copies of set a
    changed_run a "$i" >/dev/null; eset[$i]=a
    same_as_server "$i" || { echo "  ${names[$i]}: the first run did not save the gallery" >&2; exit 1; }
  done
  for _ in $(seq "$runs"); do
    for i in "${!programs[@]}"; do
      next=$([ "${eset[$i]}" = a ] && echo b || echo a)
      read -r s r st < <(changed_run "$next" "$i"); etimes[$i]+="$s "; eset[$i]=$next
      [ "$st" = 0 ] || echo "  ${names[$i]} exit status $st" >&2
      same_as_server "$i" || { echo "  ${names[$i]} did not replace every picture" >&2; exit 1; }
    done
  done
  for i in "${!programs[@]}"; do
    # shellcheck disable=SC2086
    echo "  ${names[$i]} --once $(median ${etimes[$i]}) s for the gallery, every copy replaced"
  done
  if command -v strace >/dev/null; then
    # Which saves went to a new name and which replaced a copy, and whether
    # the bytes of each replacing one were synced before its rename: fdatasync
    # of a descriptor, linkat of that descriptor to the part's name, rename of
    # the part over the target.
    for i in "${!programs[@]}"; do
      for kind in new changed; do
        if [ $kind = new ]; then rm -f "$work/e$i/home/bench/"*; set_now=${eset[$i]}
        else set_now=$([ "${eset[$i]}" = a ] && echo b || echo a); fi
        ln -sfn "pics-$set_now" "$gal/pics"; eset[$i]=$set_now
        (cd "$work/e$i/work" && HOME=$work/e$i/home XDG_CONFIG_HOME=$work/e$i/config \
           QT_QPA_PLATFORM=offscreen strace -ff -qq -T -s 4096 -o "$work/strace-$i-$kind" \
           -e trace=fdatasync,fsync,linkat,rename,renameat,renameat2,close \
           "${programs[$i]}" --once >/dev/null 2>&1) || true
        python3 - "${names[$i]}" "$kind" "$work/strace-$i-$kind" <<'PY'
import glob, re, sys
name, kind, prefix = sys.argv[1:]
syncs = links_new = renames = renames_synced = 0
sync_seconds = 0.0
for path in glob.glob(prefix + ".*"):  # one file per thread: no call is split
    synced = set()  # descriptors synced since they were opened
    parts = {}      # part name -> its bytes were synced before it got that name
    for line in open(path):
        m = re.match(r"(\w+)\((.*)\)\s+=\s+(-?\d+)", line)
        if not m or m.group(3).startswith("-"):
            continue
        call, args = m.group(1), m.group(2)
        if call in ("fdatasync", "fsync"):
            syncs += 1
            took = re.search(r"<([\d.]+)>\s*$", line)
            sync_seconds += float(took.group(1)) if took else 0.0
            synced.add(args.split(",")[0])
        elif call == "close":
            synced.discard(args)
        elif call == "linkat":
            fd = re.search(r'"/proc/self/fd/(\d+)"', args)
            to = re.findall(r'"([^"]*)"', args)[-1]
            if fd and ".kavopart-" in to:
                parts[to] = fd.group(1) in synced
            elif fd:
                links_new += 1
        elif call.startswith("rename"):
            names = re.findall(r'"([^"]*)"', args)
            if names and ".kavopart-" in names[0]:
                renames += 1
                renames_synced += parts.get(names[0], False)
print(f"  {name:7} {kind:7} gallery: {syncs} fdatasync ({sync_seconds:.3f} s), "
      f"{links_new} new files linked in place, {renames} renames over a copy, "
      f"{renames_synced} of them synced first")
PY
      done
    done
  fi
fi
