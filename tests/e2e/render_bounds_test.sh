#!/usr/bin/env bash
# Printer streams that would make tagsmith render grow without end: the
# carriage moved 2^32 - 1 lines or 268,435,466 tab stops (made by a
# generator, never a file on disk), one character in each far corner of the
# largest page drawn as a PNG, a megabyte of form feeds. Each ends at its
# bound, with the bound named, in bounded memory: the address space is
# limited (ulimit -v; not under AddressSanitizer, which reserves terabytes
# of it) and the largest resident size is measured.
#
# Usage: bash render_bounds_test.sh <directory holding tagsmith> [example tool]
set -u

bindir=$(cd "${1:?usage: render_bounds_test.sh <directory holding tagsmith>}" && pwd)
prog=$bindir/tagsmith
export LC_ALL=C.UTF-8

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { echo "FAIL: $*"; exit 1; }

[ -x "$prog" ] || die "no tagsmith in $bindir"
command -v python3 >/dev/null || die "python3 is needed for the stream generator"
tmp=$(mktemp -d /tmp/tagsmith-bounds.XXXXXX) || die "mktemp failed"
trap 'rm -rf "$tmp"' EXIT

# The memory the program may use; its largest resident size must stay well
# under it.
limit_mb=512
rss_mb=256
address_limit=1
if ldd "$prog" 2>/dev/null | grep -q libasan; then address_limit=0; rss_mb=768; fi

# gen.py BYTE COUNT [TAIL]: COUNT copies of byte BYTE, then TAIL, to stdout.
cat >"$tmp/gen.py" <<'PY'
import sys
byte, count = bytes([int(sys.argv[1])]), int(sys.argv[2])
block = byte * (1 << 20)
out = sys.stdout.buffer
while count > 0:
    n = min(count, len(block))
    out.write(block[:n])
    count -= n
out.write(sys.argv[3].encode() if len(sys.argv) > 3 else b"")
out.flush()
PY
# bounded.py LIMIT_MB STATUS_FILE PROGRAM ARGS...: runs the program with its
# address space limited (LIMIT_MB 0: not limited); writes its exit status
# and its largest resident size in MB.
cat >"$tmp/bounded.py" <<'PY'
import os, resource, sys
limit, status_file, argv = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
pid = os.fork()
if pid == 0:
    if limit:
        resource.setrlimit(resource.RLIMIT_AS, (limit << 20, limit << 20))
    os.execv(argv[0], argv)
_, status, usage = os.wait4(pid, 0)
with open(status_file, "w") as f:
    f.write("%d %d\n" % (os.waitstatus_to_exitcode(status), usage.ru_maxrss // 1024))
PY

as_limit=0
[ "$address_limit" = 1 ] && as_limit=$limit_mb

# check WHAT STATUS WANTED_ERR: the last run ended with STATUS, said
# WANTED_ERR on standard error (exactly), and stayed in memory.
check() {
  local what=$1 want_status=$2 want_err=$3 status rss
  read -r status rss <"$tmp/status"
  if [ "$status" = "$want_status" ] && [ "$(cat "$tmp/err")" = "$want_err" ] && [ "$rss" -le "$rss_mb" ]; then
    pass "$what: status $status, at most $rss MB resident"
  else
    fail "$what: status $status (not $want_status), $rss MB resident (limit $rss_mb): $(head -c 600 "$tmp/err")"
  fi
}

run() { python3 "$tmp/bounded.py" "$as_limit" "$tmp/status" "$prog" "$@"; }

clipped='tagsmith: warning: 1 character(s) beyond the largest page drawn (1360 columns by 1320 lines) were left out'

# --- 1. 2^32 - 1 line feeds, then a letter: the carriage stops at the last line -
python3 "$tmp/gen.py" 10 4294967295 A | run render -f text >"$tmp/out" 2>"$tmp/err"
check "2^32 - 1 line feeds then A" 1 "$clipped"$'\n''tagsmith: the printer stream prints nothing'

# ... and a form feed after them starts a page that prints as any other.
python3 "$tmp/gen.py" 10 4294967295 $'A\fHELLO' | run render -f text >"$tmp/out" 2>"$tmp/err"
check "2^32 - 1 line feeds, A, a form feed, HELLO" 0 "$clipped"
[ "$(cat "$tmp/out")" = $'\nHELLO' ] && pass "the page after them holds HELLO at its top left" \
  || fail "the page after them: $(head -c 200 "$tmp/out" | od -c | head -5)"

# --- 2. 268,435,466 tabs: the carriage stops at the right edge -----------------
python3 "$tmp/gen.py" 9 268435466 $'A\rB' | run render -f text >"$tmp/out" 2>"$tmp/err"
check "268,435,466 tabs then A, CR, B" 0 "$clipped"
[ "$(cat "$tmp/out")" = B ] && pass "B stands at the left margin after them" \
  || fail "after the tabs: $(head -c 200 "$tmp/out" | od -c | head -5)"

# --- 3. One character in each far corner of the largest page -------------------
python3 -c '
import sys
far = "\t" * 169 + " " * 7 + "A"
sys.stdout.write("A" + far + "\n" * 1319 + "A" + far)' >"$tmp/corners.prn"
run render "$tmp/corners.prn" -o "$tmp/corners.png" --dpi 145 >"$tmp/out" 2>"$tmp/err"
check "corners at 145 dpi" 1 'tagsmith: the picture would be 19720 x 31900 pixels at 145 dpi, more than a PNG may have (50000000 pixels, 32000 a side); give a lower --dpi'
[ -e "$tmp/corners.png" ] && fail "a PNG was written" || pass "no PNG written"
# The same page as a PDF is one small page of 136 x 220 in.
run render "$tmp/corners.prn" -o "$tmp/corners.pdf" >"$tmp/out" 2>"$tmp/err"
check "corners as a PDF" 0 ""
size=$(stat -c %s "$tmp/corners.pdf" 2>/dev/null || echo 0)
[ "$size" -gt 0 ] && [ "$size" -lt 100000 ] && pass "the PDF is $size bytes" || fail "the PDF is $size bytes"

# --- 4. A megabyte of form feeds --------------------------------------------
python3 "$tmp/gen.py" 12 1000000 >"$tmp/feeds.prn"
run render "$tmp/feeds.prn" -o "$tmp/feeds.pdf" >"$tmp/out" 2>"$tmp/err"
check "1 MB of form feeds" 1 'tagsmith: the printer stream prints more than 1000 pages; tagsmith draws at most 1000 from one stream'
[ -e "$tmp/feeds.pdf" ] && fail "a PDF was written" || pass "no PDF written"

# --- 5. A page full to its edges: more cells than one stream may hold ----------
python3 -c '
import sys
sys.stdout.write(("x" * 1360 + "\r\n") * 1320)' | run render -f svg >"$tmp/out" 2>"$tmp/err"
check "a page full to its edges" 1 'tagsmith: the printer stream'"'"'s pages hold more than 1048576 character cells; tagsmith draws at most that many from one stream'
# The most a stream may hold, as an SVG: 770 lines of 1360 letters.
python3 -c '
import sys
sys.stdout.write(("x" * 1360 + "\r\n") * 770)' | run render -f svg >"$tmp/out" 2>"$tmp/err"
check "770 full lines as an SVG" 0 ""

[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
