#!/usr/bin/env bash
# The print deadline against a real private print service, through a proxy
# that stalls the job's connection before its document reaches the service
# or after it has: once a job exists, what the user is told is what the
# service says of it, never what the timer assumes; the deadline is one
# figure, measured. A job still printing when the program stops looking is
# told as on its way, not printed; a held job is told in words; a sheet job
# is never sent twice.
#
# Usage: bash print_deadline_test.sh <directory holding tagsmith and tagsmt32> [example tool]
set -u

bindir=$(cd "${1:?usage: print_deadline_test.sh <directory holding tagsmith>}" && pwd)
prog=$bindir/tagsmith
export LC_ALL=C

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { echo "FAIL: $*"; exit 1; }

[ -x "$prog" ] || die "no tagsmith in $bindir"
for tool in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/bin/lpstat /usr/bin/cancel /usr/sbin/cupsenable; do
  [ -x "$tool" ] || die "$tool is missing (scripts/deps.sh --test installs it)"
done
command -v python3 >/dev/null || die "python3 is needed for the proxy"

# --- A private scheduler ------------------------------------------------------
source "$(dirname "${BASH_SOURCE[0]}")/private_cups.sh"
proxy_pid=
stop_proxy() {
  if [ -n "$proxy_pid" ]; then kill "$proxy_pid" 2>/dev/null; wait "$proxy_pid" 2>/dev/null; fi
  proxy_pid=
  rm -f "$tmp/proxy.sock"
}
cleanup() {
  stop_proxy
  remove_private_cups
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
private_cups_folder deadline

# Each job's document is added to the file its device URI names, after the
# wait the URI gives: tswait:SECONDS:FILE.
cat >"$tmp/bin/backend/tswait" <<'SH'
#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'file tswait "Unknown" "Tagsmith slow test printer"'
  exit 0
fi
rest=${DEVICE_URI#tswait:}
wait=${rest%%:*}
out=${rest#*:}
sleep "$wait"
if [ $# -ge 6 ]; then cat "$6" >>"$out" || exit 1; else cat >>"$out" || exit 1; fi
echo "$3" >>"$out.jobs"
SH
chmod 0700 "$tmp/bin/backend/tswait"
# A printer that prints PDF as it is, for the sheets.
cat >"$tmp/ppd/pdf.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TSPDF.PPD"
*Manufacturer: "Tagsmith"
*Product: "(Tagsmith test PDF printer)"
*ModelName: "Tagsmith test PDF printer"
*ShortNickName: "Tagsmith test PDF printer"
*NickName: "Tagsmith test PDF printer"
*PSVersion: "(3010.000) 0"
*ColorDevice: False
*DefaultColorSpace: Gray
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
PPD

unset XDG_CONFIG_HOME TAGSMITH_PRINT_FORMAT
start_cupsd

# queue, wait in the backend (s), driver
while read -r queue wait ppd; do
  if [ "$ppd" = - ]; then
    lpadmin -p "$queue" -E -v "tswait:$wait:$tmp/out/$queue.prn" 2>"$tmp/lpadmin.err"
  else
    lpadmin -p "$queue" -E -v "tswait:$wait:$tmp/out/$queue.pdf" -P "$tmp/ppd/$ppd" 2>"$tmp/lpadmin.err"
  fi || { cat "$tmp/lpadmin.err"; die "lpadmin cannot make the $queue queue"; }
done <<'QUEUES'
fast 0 -
slow 4 -
held 0 -
sheets 4 pdf.ppd
QUEUES
lpadmin -p held -o job-hold-until-default=indefinite || die "lpadmin cannot hold the held queue's jobs"

# The proxy: see its own words.
cat >"$tmp/proxy.py" <<'PY'
# proxy.py LISTEN UPSTREAM MODE: a print service in front of the real one,
# on a local socket, that stalls a job's connection. MODE:
#   before     the connection that begins sending a document is held from
#              that point on: the service has the job but not its document
#   after      the whole document reaches the service, then the service's
#              answers on that connection are held back
#   after-all  as after, and every connection made later is held too
# Held connections stay open, unanswered, until the proxy is killed. The
# time of each connection (seconds since the epoch) is added to ACCEPTS:
# the program's deadline starts as it connects.
import os, select, socket, sys, threading, time

listen, upstream, mode, accepts = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
stalled_all = threading.Event()

def serve(client):
    if stalled_all.is_set():
        held.append(client)
        return
    server = socket.socket(socket.AF_UNIX)
    server.connect(upstream)
    seen = b""
    hold_client = hold_answers = False
    while True:
        r, _, _ = select.select([client, server], [], [])
        if client in r:
            data = client.recv(65536)
            if not data:
                break
            if hold_client:
                continue
            seen += data
            if mode == "before" and b"last-document" in seen:
                hold_client = hold_answers = True
                continue
            if mode in ("after", "after-all") and b"last-document" in seen and \
                    b"\r\n0\r\n\r\n" in seen[seen.index(b"last-document"):]:
                hold_answers = True
                if mode == "after-all":
                    stalled_all.set()
            server.sendall(data)
        if server in r:
            data = server.recv(65536)
            if not data:
                break
            if not hold_answers:
                client.sendall(data)
    held.append(client)
    held.append(server)

held = []
listener = socket.socket(socket.AF_UNIX)
listener.bind(listen)
listener.listen(16)
while True:
    conn, _ = listener.accept()
    with open(accepts, "a") as f:
        f.write("%d\n" % int(time.time() * 1000))
    threading.Thread(target=serve, args=(conn,), daemon=True).start()
PY
start_proxy() {
  stop_proxy
  python3 "$tmp/proxy.py" "$tmp/proxy.sock" "$sock" "$1" "$tmp/accepts" &
  proxy_pid=$!
  for _ in $(seq 50); do [ -S "$tmp/proxy.sock" ] && return 0; sleep 0.1; done
  die "the proxy did not start"
}

work=$tmp/work
printf 'ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\n\n\n' >"$work/header.dta"
printf 'JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n' >"$work/add.dta"
printf 'M\n' >"$work/tagsmt.cfg"

# run SERVER ARGS...: tagsmith in the work folder, with the deadline of
# $deadline s (2 unless set), through SERVER; standard output and error
# kept, the time it took in $elapsed (ms), and the time from its first
# connection to the proxy to its end in $waited (ms).
run() {
  local server=$1 start end first
  shift
  : >"$tmp/accepts"
  start=$(date +%s%N)
  (cd "$work" && exec 4>&- </dev/null && exec env -u CUPS_STATEDIR CUPS_SERVER="$server" \
    TAGSMITH_PRINTER_TIMEOUT="${deadline:-2}" timeout 20 "$prog" "$@") >"$tmp/out.txt" 2>"$tmp/err.txt"
  status=$?
  end=$(date +%s%N)
  elapsed=$(( (end - start) / 1000000 ))
  first=$(head -1 "$tmp/accepts")
  waited=$(( end / 1000000 - ${first:-0} ))
}
said() { echo "status $status after ${elapsed} ms (${waited} ms from its connection); out: $(cat "$tmp/out.txt"); err: $(cat "$tmp/err.txt")"; }
# printed_once FILE: the queue's device got one document, once the job ran.
documents() { wc -l <"$1.jobs" 2>/dev/null || echo 0; }
# Waits for the queue's jobs to end (at most 15 s); true when none is left.
settled() { for _ in $(seq 150); do [ -z "$(lpstat -o "$1" 2>/dev/null)" ] && return 0; sleep 0.1; done; return 1; }
# The deadline is one figure: 2 s from the program's connection to its end,
# and at most half a second more (a sanitizer's check at the end is given
# half a second of its own).
slack=2500
ldd "$prog" 2>/dev/null | grep -q libasan && slack=3000
on_time() { [ "$waited" -ge 1950 ] && [ "$waited" -le "$slack" ]; }

# --- 1. The whole label reached the service, then its answers stalled --------------
# A printer that takes 4 s: when the deadline passes the job is printing, and
# the service says so when asked again.
lpadmin -d slow
start_proxy after
run "$tmp/proxy.sock" print 1
if [ "$status" = 1 ] && on_time \
    && grep -q '^tagsmith: the label of entry 1 (copy 1 of 1): The label was sent; the printer had not confirmed it within 2 s\. It is job slow-[0-9]*, and the printer is printing it; sending it again could print it twice$' "$tmp/err.txt" \
    && ! grep -q 'not printed' "$tmp/err.txt"; then
  pass "stalled after the label: told as sent, not confirmed, with the job ($waited ms)"
else
  fail "stalled after the label: $(said)"
fi
settled slow || fail "the slow queue's job did not end"
[ "$(documents "$tmp/out/slow.prn")" = 1 ] && pass "the label printed once" \
  || fail "$(documents "$tmp/out/slow.prn") labels printed"

# ... and on a printer that takes no time the job has printed when asked.
lpadmin -d fast
run "$tmp/proxy.sock" print 1
if [ "$status" = 0 ] && on_time && [ "$(cat "$tmp/out.txt")" = 'Printed entry 1 (1 label).' ]; then
  pass "stalled after the label, the job done when asked: printed ($waited ms)"
else
  fail "stalled after the label, fast printer: $(said)"
fi
settled fast; [ "$(documents "$tmp/out/fast.prn")" = 1 ] && pass "one label on the fast printer" \
  || fail "$(documents "$tmp/out/fast.prn") labels on the fast printer"

# ... and the label program says the same on its message screen, on time.
# menu.py PROGRAM DIR: runs the program on a terminal, prints entry 1 from
# the address list, and prints the seconds until the message screen and what
# it showed; quits after a key.
cat >"$tmp/menu.py" <<'PY'
import os, re, select, struct, sys, termios, fcntl, time
prog, workdir = sys.argv[1], sys.argv[2]
env = {k: os.environ[k] for k in os.environ if k in ("PATH", "HOME", "CUPS_SERVER", "CUPS_SERVERROOT",
       "TAGSMITH_PRINTER_TIMEOUT", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")}
env.update(TERM="xterm-256color", LANG="C.UTF-8")
pid, fd = os.forkpty()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.closerange(3, 1024)
    os.chdir(workdir)
    os.execve(prog, [prog], env)
raw = b""
def wait(text, limit):
    global raw
    want = re.sub(rb"\s", b"", text.encode())
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if want in re.sub(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|\x1b[@-Z\\-_=>]|[\x00-\x20\x7f]", b"", raw):
            return True
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            try:
                raw += os.read(fd, 65536)
            except OSError:
                return False
    return False
ok = wait("Enter your choice:", 10)
os.write(fd, b"2"); ok = ok and wait("Number of Address.", 10)
raw = b""
os.write(fd, b"1\r")
start = time.monotonic()
ok = ok and wait("Press any key to continue.", 10)
print("%.3f" % (time.monotonic() - start))
print(re.sub(rb"\x1b\[[0-?]*[ -/]*[@-~]", b" ", raw).decode("utf-8", "replace"))
os.write(fd, b"x"); wait("Enter your choice:", 5)
os.write(fd, b"5"); wait("Are you sure", 5); os.write(fd, b"y")
os.waitpid(pid, 0)
sys.exit(0 if ok else 1)
PY
lpadmin -d slow
(cd "$work" && exec 4>&- && CUPS_SERVER="$tmp/proxy.sock" TAGSMITH_PRINTER_TIMEOUT=2 \
  timeout 30 python3 "$tmp/menu.py" "$bindir/tagsmt32" "$work") >"$tmp/menu.txt" 2>&1
menu_status=$?
took=$(head -1 "$tmp/menu.txt")
shown=$(tail -n +2 "$tmp/menu.txt" | tr -s ' \r\n' ' ')
if [ "$menu_status" = 0 ] && python3 -c "import sys; sys.exit(not 1.95 <= float(sys.argv[1]) <= 2.5)" "$took" \
    && [[ "$shown" == *"The label was sent; the printer had not confirmed it within 2 s."* ]] \
    && [[ "$shown" == *"It is job slow-"* ]] && [[ "$shown" != *"not printed"* ]]; then
  pass "tagsmt32, stalled after the label: the message screen says sent, not confirmed (${took} s)"
else
  fail "tagsmt32, stalled after the label: status $menu_status after $took s: $shown"
fi
settled slow; [ "$(documents "$tmp/out/slow.prn")" = 2 ] && pass "tagsmt32's label printed once" \
  || fail "$(documents "$tmp/out/slow.prn") labels in all on the slow printer (2 wanted)"

# --- 2. Every connection stalls once the label is in: nobody to ask ----------------
lpadmin -d slow
start_proxy after-all
run "$tmp/proxy.sock" print 1
if [ "$status" = 1 ] && on_time \
    && grep -q 'The label was sent; the printer had not confirmed it within 2 s\. It is job slow-[0-9]*, and the print service did not answer;' "$tmp/err.txt"; then
  pass "no answer after the label: told as sent, not confirmed ($waited ms)"
else
  fail "no answer after the label: $(said)"
fi
settled slow; [ "$(documents "$tmp/out/slow.prn")" = 3 ] && pass "that label printed once too" \
  || fail "$(documents "$tmp/out/slow.prn") labels in all on the slow printer (3 wanted)"

# --- 3. The connection stalls before the document reaches the service --------------
# The job exists without its label: it is cancelled, and truly not printed.
start_proxy before
run "$tmp/proxy.sock" print 1
if [ "$status" = 1 ] && on_time \
    && [ "$(head -1 "$tmp/err.txt")" = 'tagsmith: the label of entry 1 (copy 1 of 1) was not printed: the print service did not take the label within 2 s' ]; then
  pass "stalled before the label: not printed ($waited ms)"
else
  fail "stalled before the label: $(said)"
fi
stop_proxy
if settled slow; then pass "no job left waiting for its label"; else fail "jobs left: $(lpstat -o slow)"; fi
[ "$(documents "$tmp/out/slow.prn")" = 3 ] && pass "nothing more printed" \
  || fail "$(documents "$tmp/out/slow.prn") labels on the slow printer (3 wanted)"

# --- 4. No proxy: a job still printing when the program stops looking ----------------
# (a deadline longer than the look at the job)
deadline=10 run "$sock" print 1
if [ "$status" = 0 ] && ! grep -q '^Printed' "$tmp/out.txt" \
    && grep -q '^Sent entry 1 (1 label) to the print service; not yet printed when tagsmith stopped looking: job slow-[0-9]*: the printer is printing it\.$' "$tmp/out.txt"; then
  pass "a job still printing is told as on its way, not printed"
else
  fail "a job still printing: $(said)"
fi
settled slow

# --- 5. A held job is told in words --------------------------------------------
lpadmin -d held
deadline=10 run "$sock" print 1
if [ "$status" = 1 ] && grep -q 'The label is waiting to be printed\. the job is held until someone releases it$' "$tmp/err.txt" \
    && ! grep -q 'job-hold-until' "$tmp/err.txt"; then
  pass "a held job: waiting, in words"
else
  fail "a held job: $(said)"
fi
cancel -a held 2>/dev/null

# --- 6. Sheets: the same, and never sent twice ---------------------------------
lpadmin -d sheets
start_proxy after
run "$tmp/proxy.sock" print 1 --stock a4-2x7
if [ "$status" = 1 ] && on_time \
    && grep -q '^tagsmith: The labels were sent; the printer had not confirmed them within 2 s\. It is job sheets-[0-9]*, and the printer is printing it; sending them again could print them twice$' "$tmp/err.txt"; then
  pass "sheets stalled after the job: sent, not confirmed ($waited ms)"
else
  fail "sheets stalled after the job: $(said)"
fi
start_proxy before
run "$tmp/proxy.sock" print 1 --stock a4-2x7
if [ "$status" = 1 ] && on_time \
    && [ "$(cat "$tmp/err.txt")" = 'tagsmith: the labels were not printed: the print service did not take the labels within 2 s' ]; then
  pass "sheets stalled before the document: not printed ($waited ms)"
else
  fail "sheets stalled before the document: $(said)"
fi
stop_proxy
settled sheets || fail "jobs left on the sheets queue: $(lpstat -o sheets)"
[ "$(documents "$tmp/out/sheets.pdf")" = 1 ] && pass "one sheet printed" \
  || fail "$(documents "$tmp/out/sheets.pdf") sheets printed"

[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
