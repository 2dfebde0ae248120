#!/usr/bin/env bash
# Prints the example label through a private CUPS server, with no printer
# stream on descriptor 4, and checks what the queue delivered byte for byte;
# that a queue with a driver gets the label as a PDF page; then that a label
# the print service cannot take is reported and the program goes on.
#
# Usage: bash cups_print_test.sh <directory holding tagsmt32> <example_label_bytes> <read_label_language>
set -u

usage='usage: cups_print_test.sh <directory holding tagsmt32> <example_label_bytes> <read_label_language>'
bindir=${1:?$usage}
example_tool=${2:?$usage}
prog=$(cd "$bindir" && pwd)/tagsmt32
export LC_ALL=C

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { echo "FAIL: $*"; exit 1; }

[ -x "$prog" ] || die "no tagsmt32 in $bindir"
command -v python3 >/dev/null || die "python3 is needed to drive the program on a terminal"

# --- The print service's programs -------------------------------------------
# They come with the test dependencies (scripts/deps.sh --test); a test never
# installs anything.
for tool in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/bin/lpstat /usr/sbin/cupsaccept /usr/sbin/cupsreject \
  /usr/sbin/cupsenable /usr/sbin/cupsdisable /usr/bin/cancel /usr/bin/pdftotext /usr/bin/pdfinfo; do
  [ -x "$tool" ] || die "$tool is missing: run scripts/deps.sh --test"
done

# --- A private scheduler ------------------------------------------------------
# The "secure" queue asks for a password (Basic), checked by the PAM
# configuration below; PeerCred is off, or a local root client would get in
# without one.
cupsd_conf_more='JobRetryInterval 300
<Location /printers/secure>
AuthType Basic
Require valid-user
</Location>'
source "$(dirname "${BASH_SOURCE[0]}")/private_cups.sh"
hung_pid=
cleanup() {
  [ -n "$hung_pid" ] && kill "$hung_pid" 2>/dev/null
  remove_private_cups
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
private_cups_folder cups

# Raw jobs run no filter, so the queue's own backend copies each job to the
# file its device URI names (mode 0700: the scheduler runs it as root).
cat >"$tmp/bin/backend/tsfile" <<'EOF'
#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'file tsfile "Unknown" "Tagsmith test file"'
  exit 0
fi
out=${DEVICE_URI#tsfile:}
printf '%s\n%s\n' "$3" "$CONTENT_TYPE" >"$out.job"
printf '%s\n' "$5" >"$out.options"
if [ $# -ge 6 ]; then cat "$6" >"$out.part" || exit 1; else cat >"$out.part" || exit 1; fi
mv "$out.part" "$out"
EOF
chmod 0700 "$tmp/bin/backend/tsfile"

# A printer that always fails: what happens next is the queue's error policy.
cat >"$tmp/bin/backend/tsfail" <<'EOF'
#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'direct tsfail "Unknown" "Tagsmith failing printer"'
  exit 0
fi
cat >/dev/null
echo 'ERROR: the label printer is jammed' >&2
exit 1
EOF
chmod 0700 "$tmp/bin/backend/tsfail"
# The same printer failing without a word: only the job's reasons tell.
cat >"$tmp/bin/backend/tsquiet" <<'EOF'
#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'direct tsquiet "Unknown" "Tagsmith failing printer without a word"'
  exit 0
fi
cat >/dev/null
exit 1
EOF
chmod 0700 "$tmp/bin/backend/tsquiet"

# The print service checks passwords through PAM service "cups"; the private
# scheduler gets its own, in a mount namespace of its own, that takes one
# password only.
password=tagsmith-pw
cat >"$tmp/pam-check" <<EOF
#!/bin/bash
IFS= read -r -d '' answer
[ "\$answer" = "$password" ]
EOF
chmod 0700 "$tmp/pam-check"
cat >"$tmp/pam.cups" <<EOF
auth required pam_exec.so expose_authtok quiet $tmp/pam-check
account required pam_permit.so
session required pam_permit.so
EOF
own_pam=0
if [ -e /etc/pam.d/cups ] && unshare -m true 2>/dev/null; then own_pam=1; fi

if [ "$own_pam" = 1 ]; then start_cupsd "$tmp/pam.cups"; else start_cupsd; fi
pass "private scheduler running on $sock"

lpadmin -p tagsmith -E -v "tsfile:$tmp/out/label.prn" 2>"$tmp/lpadmin.err" \
  || { cat "$tmp/lpadmin.err"; die "lpadmin cannot make the queue"; }
lpadmin -d tagsmith || die "lpadmin cannot make the queue the default"
[ "$(lpstat -d)" = "system default destination: tagsmith" ] || die "default is not tagsmith: $(lpstat -d)"

# --- The program on a terminal --------------------------------------------------
# drive.py PROGRAM DIR STEP...: runs PROGRAM in DIR on an 80x25 pseudo-terminal
# with descriptor 4 closed. Steps: "wait TEXT SECONDS" (TEXT appears in what
# the program writes after the last key sent; escape sequences and blanks are
# left out of the comparison), "never TEXT" (TEXT has not appeared since the
# last key), "show" (print that output), "send KEYS" (\r for Enter),
# "exit STATUS SECONDS" (the program ends with STATUS), "nowhere TEXT" (TEXT
# is nowhere in all the program wrote, blanks and escapes kept).
cat >"$tmp/drive.py" <<'EOF'
import fcntl, os, re, select, struct, sys, termios, time

prog, workdir, steps = sys.argv[1], sys.argv[2], sys.argv[3:]
# The sanitizer settings too: a sanitizer build's program ends with a leak
# report otherwise, for what fontconfig keeps for the life of the process.
env = {k: os.environ[k] for k in ("PATH", "HOME", "CUPS_SERVER", "CUPS_SERVERROOT",
                                  "TAGSMITH_PRINTER_TIMEOUT", "TAGSMITH_PRINT_FORMAT",
                                  "LPDEST", "PRINTER", "XDG_CONFIG_HOME",
                                  "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")
       if k in os.environ}
env.update(TERM="xterm-256color", LANG="C.UTF-8")

pid, fd = os.forkpty()
if pid == 0:
    try:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.closerange(3, 1024)
        os.chdir(workdir)
        os.execve(prog, [prog], env)
    finally:
        os._exit(127)

raw = b""
mark = 0
eof = False
escapes = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|\x1b[@-Z\\-_=>]|[\x00-\x20\x7f]")

def pump(deadline):
    global raw, eof
    if eof:
        return False
    r, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
    if not r:
        return True
    try:
        data = os.read(fd, 65536)
    except OSError:
        data = b""
    if not data:
        eof = True
        return False
    raw += data
    return True

def seen(text):
    return text in escapes.sub(b"", raw[mark:])

def shown():
    return escapes.sub(b" ", raw[mark:]).decode("utf-8", "replace")

status = 0
i = 0
while i < len(steps):
    op = steps[i]
    if op == "wait":
        text, limit = steps[i + 1], float(steps[i + 2])
        i += 3
        want = re.sub(r"\s", "", text).encode()
        start = time.monotonic()
        deadline = start + limit
        while not seen(want) and time.monotonic() < deadline and pump(deadline):
            pass
        if not seen(want):
            print("drive: %r did not appear within %gs; the screen showed: %s" % (text, limit, shown()))
            status = 1
            break
        print("drive: %r after %.2fs" % (text, time.monotonic() - start))
    elif op == "never":
        text = steps[i + 1]
        i += 2
        if seen(re.sub(r"\s", "", text).encode()):
            print("drive: %r appeared; the screen showed: %s" % (text, shown()))
            status = 1
            break
    elif op == "nowhere":
        text = steps[i + 1].encode()
        i += 2
        if text in raw:
            print("drive: %r was written to the terminal" % steps[i - 1])
            status = 1
            break
    elif op == "show":
        i += 1
        print("drive: the screen showed: %s" % " ".join(shown().split()))
    elif op == "send":
        keys = steps[i + 1].replace("\\r", "\r").encode()
        i += 2
        mark = len(raw)
        os.write(fd, keys)
    elif op == "exit":
        want, limit = int(steps[i + 1]), float(steps[i + 2])
        i += 3
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline and pump(deadline):
            pass
        # The terminal closes before the process is gone (a sanitizer build
        # still checks for leaks then), so wait for the end itself.
        done, code = os.waitpid(pid, os.WNOHANG)
        while done == 0 and time.monotonic() < deadline:
            time.sleep(0.01)
            done, code = os.waitpid(pid, os.WNOHANG)
        if done == 0:
            print("drive: the program did not end within %gs" % limit)
            status = 1
            break
        pid = 0
        got = os.waitstatus_to_exitcode(code)
        if got != want:
            print("drive: the program ended with status %d, not %d" % (got, want))
            status = 1
        break
    else:
        print("drive: unknown step %r" % op)
        status = 2
        break

if pid:
    os.kill(pid, 9)
    os.waitpid(pid, 0)
sys.exit(status)
EOF

# Fresh data: the example header and one address, as the program keeps them.
setup_workdir() {
  local dir=$1
  rm -rf "$dir"; mkdir -p "$dir"
  printf 'M\n' >"$dir/tagsmt.cfg"
  printf 'ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\n\n\n' >"$dir/header.dta"
  printf 'JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n' >"$dir/add.dta"
}

menu='Enter your choice:'
list='Type P for previous page, M for More, Q to quit, or Number of Address.'

# Prints label 1, then quits; the label goes wherever the service sends it.
print_label() {
  setup_workdir "$tmp/work/$1"
  python3 "$tmp/drive.py" "$prog" "$tmp/work/$1" \
    wait "$menu" 10 send 2 wait "$list" 10 send '1\r' \
    wait "$menu" 10 never 'The label was not printed.' \
    send 5 wait 'Are you sure Y/N:' 10 send y exit 0 10
}

# Prints label 1 where it cannot be delivered: the message must come within a
# few seconds, a key must lead back to the menu, and Quit must still work.
refused_label() {
  setup_workdir "$tmp/work/$1"
  python3 "$tmp/drive.py" "$prog" "$tmp/work/$1" \
    wait "$menu" 10 send 2 wait "$list" 10 send '1\r' \
    wait 'The label was not printed.' 5 wait 'Press any key to continue.' 1 show \
    send x wait "$menu" 5 send 5 wait 'Are you sure Y/N:' 5 send y exit 0 10
}

# --- The expected label: the tests' one hand-written copy ---------------------
"$example_tool" >"$tmp/expected.prn" || die "$example_tool cannot write the example label"
[ "$(stat -c %s "$tmp/expected.prn")" = 842 ] || die "the expected label is not 842 bytes"

# --- 1. A label through the default queue ---------------------------------------
out=$tmp/out/label.prn
if print_label ok; then
  pass "label printed through the menu with no descriptor 4"
else
  fail "printing through the menu"
fi
job_done=0
for _ in $(seq 100); do
  if [ -f "$out" ] && [ -n "$(lpstat -W completed -o tagsmith 2>/dev/null)" ]; then job_done=1; break; fi
  sleep 0.1
done
echo "completed jobs: $(lpstat -W completed -o tagsmith 2>&1 | tr -s ' ' | tr '\n' ';')"
if [ "$job_done" = 1 ] && cmp "$tmp/expected.prn" "$out"; then
  pass "the queue delivered the 842-byte example label byte for byte"
else
  fail "the queue did not deliver the expected label"
  [ -f "$out" ] && { echo "--- delivered ($(stat -c %s "$out") bytes)"; od -c "$out" | head -20; }
  echo "--- error_log"; tail -30 "$tmp/log/error_log"
fi
jobs_done=$(lpstat -W completed -o tagsmith 2>/dev/null | wc -l)
[ "$jobs_done" = 1 ] && pass "one job for one label" || fail "$jobs_done completed jobs for one label"
# What the backend was handed: the job's title and its document format.
if [ "$(cat "$out.job" 2>/dev/null)" = $'Tagsmith label\napplication/vnd.cups-raw' ]; then
  pass "one raw job named \"Tagsmith label\""
else
  fail "the job was not a raw job named \"Tagsmith label\": $(tr '\n' ' ' <"$out.job" 2>/dev/null)"
fi
rm -f "$out" "$out.job"

# --- 1z. A clerk's printer that is a label printer: its table says ZPL -----------
reader=${3:-}
if [ -x "$reader" ]; then
  lpadmin -p zebra -E -v "tsfile:$tmp/out/zebra.zpl" || die "lpadmin cannot make the zebra queue"
  mkdir -p "$tmp/config/tagsmith"
  printf '[printer.zebra]\nlanguage = "zpl"\ndpi = 203\n' >"$tmp/config/tagsmith/stock.toml"
  if XDG_CONFIG_HOME="$tmp/config" LPDEST=zebra print_label zebra; then
    pass "the menu printed to the queue LPDEST names"
  else
    fail "printing through the menu to the zebra queue"
  fi
  for _ in $(seq 100); do [ -f "$tmp/out/zebra.zpl" ] && break; sleep 0.1; done
  if "$reader" zpl 203 "$tmp/out/zebra.zpl" "$tmp/zebra" >"$tmp/zebra.read" 2>&1 &&
    grep -q '^label 1: [0-9]*x[0-9]* dots, 1 copies' "$tmp/zebra.read" &&
    [ "$(head -c 3 "$tmp/out/zebra.zpl")" = '^XA' ]; then
    pass "the framed label went as a ZPL picture: $(head -1 "$tmp/zebra.read")"
  else
    fail "the zebra queue got: $(head -c 40 "$tmp/out/zebra.zpl" 2>/dev/null | od -An -c | head -2) $(cat "$tmp/zebra.read")"
  fi
  rm -f "$tmp/out/zebra.zpl"
else
  fail "no reader of label printer languages was given (the third argument)"
fi

# Prints label 1 and expects the message HEADLINE with REASON; a key leads
# back to the menu. Nothing libcups writes may reach the terminal.
told_label() {
  setup_workdir "$tmp/work/$1"
  python3 "$tmp/drive.py" "$prog" "$tmp/work/$1" \
    wait "$menu" 10 send 2 wait "$list" 10 send '1\r' \
    wait "$2" 8 wait "$3" 1 wait 'Press any key to continue.' 1 show \
    send x wait "$menu" 5 send 5 wait 'Are you sure Y/N:' 5 send y exit 0 10 \
    nowhere 'Password for'
}
waiting='The label is waiting to be printed.'
not_printed='The label was not printed.'

# --- 1a. A paused queue: the label waits, and prints once it is enabled again
cupsdisable -r "out of labels" tagsmith || die "cupsdisable failed"
if told_label paused "$waiting" 'out of labels'; then
  pass "paused queue: the label is told as waiting, with the queue's reason"
else
  fail "paused queue"
fi
[ -e "$out" ] && fail "a paused queue printed" || pass "nothing printed while the queue is paused"
cupsenable tagsmith || die "cupsenable failed"
for _ in $(seq 100); do [ -f "$out" ] && break; sleep 0.1; done
cmp -s "$tmp/expected.prn" "$out" && pass "the waiting label printed once the queue was enabled" \
  || fail "the waiting label did not print after cupsenable"
rm -f "$out" "$out.job"

# --- 1b. A failing printer under each error policy -------------------------------
for policy in stop-printer retry-job abort-job; do
  lpadmin -p "fail-$policy" -E -v "tsfail:/dev/null" -o "printer-error-policy=$policy" \
    || die "lpadmin cannot make the $policy queue"
  lpadmin -d "fail-$policy" || die "lpadmin cannot make the $policy queue the default"
  headline=$waiting
  [ "$policy" = abort-job ] && headline=$not_printed
  if told_label "fail-$policy" "$headline" 'jammed'; then
    pass "failing printer, policy $policy: \"$headline\" with the printer's reason"
  else
    fail "failing printer, policy $policy"
    echo "--- jobs"; lpstat -W all -l -o "fail-$policy" 2>&1 | head -20
  fi
  cancel -a "fail-$policy" 2>/dev/null
done
# A job left for a retry without the printer's words: its reasons in words,
# never an IPP keyword.
lpadmin -p quiet-retry -E -v "tsquiet:/dev/null" -o "printer-error-policy=retry-job" \
  || die "lpadmin cannot make the quiet queue"
lpadmin -d quiet-retry || die "lpadmin cannot make the quiet queue the default"
setup_workdir "$tmp/work/quiet-retry"
if python3 "$tmp/drive.py" "$prog" "$tmp/work/quiet-retry" \
    wait "$menu" 10 send 2 wait "$list" 10 send '1\r' \
    wait "$waiting" 8 wait 'the printer is not ready for it yet' 1 \
    wait 'Press any key to continue.' 1 show never 'resources-are' \
    send x wait "$menu" 5 send 5 wait 'Are you sure Y/N:' 5 send y exit 0 10; then
  pass "a job left for a retry is told in words"
else
  fail "a job left for a retry"
  echo "--- jobs"; lpstat -W all -l -o quiet-retry 2>&1 | head -20
fi
cancel -a quiet-retry 2>/dev/null

# --- 1c. A queue that asks for a password ----------------------------------------
secure_out=$tmp/out/secure.prn
password_screen() {
  local dir=$tmp/work/$1
  shift
  setup_workdir "$dir"
  python3 "$tmp/drive.py" "$prog" "$dir" \
    wait "$menu" 10 send 2 wait "$list" 10 send '1\r' \
    wait 'The print service asks for a password.' 8 wait 'User: root' 1 "$@" \
    nowhere 'Password for'
}
if [ "$own_pam" = 1 ]; then
  lpadmin -p secure -E -v "tsfile:$secure_out" || die "lpadmin cannot make the secure queue"
  lpadmin -d secure || die "lpadmin cannot make the secure queue the default"
  if password_screen secure-right send "$password\r" never "$password" \
      wait "$menu" 8 never "$not_printed" send 5 wait 'Are you sure Y/N:' 5 send y exit 0 10; then
    pass "password asked on the program's screen, masked; the right one prints"
  else
    fail "the right password"
  fi
  for _ in $(seq 100); do [ -f "$secure_out" ] && break; sleep 0.1; done
  cmp -s "$tmp/expected.prn" "$secure_out" && pass "the label reached the secure queue" \
    || fail "nothing reached the secure queue after the right password"
  rm -f "$secure_out" "$secure_out.job"
  if password_screen secure-wrong send 'not-it\r' \
      wait "$not_printed" 8 wait 'the print service refused the password' 1 \
      send x wait "$menu" 5 send 5 wait 'Are you sure Y/N:' 5 send y exit 0 10; then
    pass "a wrong password: given up after one answer, told as refused"
  else
    fail "a wrong password"
  fi
  if password_screen secure-esc send $'\033' \
      wait "$not_printed" 8 wait 'no password was given' 1 \
      send x wait "$menu" 5 send 5 wait 'Are you sure Y/N:' 5 send y exit 0 10; then
    pass "Esc at the password question gives up"
  else
    fail "Esc at the password question"
  fi
  sleep 0.3
  [ -e "$secure_out" ] && fail "a label printed without the right password" \
    || pass "nothing printed without the right password"
  lpadmin -x secure
else
  echo "SKIP: password queue: no mount namespace for the scheduler's own PAM configuration"
fi
lpadmin -d tagsmith || die "lpadmin cannot make tagsmith the default again"

# --- 1d. A queue with a driver gets the label as a PDF page ----------------------
# The driver is a PPD of our own whose filter passes PDF on unchanged (the
# scheduler runs no program for "-"), so the backend receives what the
# program sent.
cat >"$tmp/label.ppd" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TSLABEL.PPD"
*Manufacturer: "Tagsmith"
*Product: "(Tagsmith test printer)"
*ModelName: "Tagsmith PDF test printer"
*ShortNickName: "Tagsmith PDF test printer"
*NickName: "Tagsmith PDF test printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
EOF
pdf_out=$tmp/out/label.pdf
lpadmin -p labelpdf -E -v "tsfile:$pdf_out" -P "$tmp/label.ppd" 2>"$tmp/lpadmin.err" \
  || { cat "$tmp/lpadmin.err"; die "lpadmin cannot make the queue with a driver"; }
lpoptions -p labelpdf | grep -q "printer-make-and-model='Tagsmith PDF test printer'" \
  || die "the queue with a driver is not: $(lpoptions -p labelpdf)"

# The label's text lines as pdftotext lays them out, and its page's size:
# 52 columns of 0.1 in by 16 lines of 1/6 in.
label_text=$'FROM:\nACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\nTO:\nJOHN SMITH\n45 OAK AVE\nRIVERTON'
is_label_pdf() {
  local got
  [ "$(sed -n 2p "$1.job")" = application/pdf ] || { echo "format: $(tr '\n' ' ' <"$1.job")"; return 1; }
  [ "$(sed -n 1p "$1.job")" = 'Tagsmith label' ] || { echo "title: $(sed -n 1p "$1.job")"; return 1; }
  grep -qw 'print-scaling=none' "$1.options" || { echo "options: $(cat "$1.options")"; return 1; }
  pdfinfo "$1" >"$tmp/pdfinfo" 2>&1 || { echo "not a PDF: $(head -c 64 "$1" | od -c | head -3)"; return 1; }
  grep -q '^Pages: *1$' "$tmp/pdfinfo" && grep -q '^Page size: *374.4 x 192 pts' "$tmp/pdfinfo" \
    || { echo "pdfinfo: $(cat "$tmp/pdfinfo")"; return 1; }
  # Runs of blanks are one: a double-width word is laid out spaced.
  got=$(pdftotext -layout "$1" - | tr '\f' ' ' | tr -s ' ' | sed 's/^ //; s/ $//' | grep -v '^$')
  [ "$got" = "$label_text" ] || { echo "text: $got"; return 1; }
}
is_label_bytes() {
  [ "$(cat "$1.job")" = $'Tagsmith label\napplication/vnd.cups-raw' ] \
    || { echo "job: $(tr '\n' ' ' <"$1.job")"; return 1; }
  cmp "$tmp/expected.prn" "$1"
}

# queue, TAGSMITH_PRINT_FORMAT (- for unset), what arrives
while read -r queue setting want; do
  file=$pdf_out
  [ "$queue" = tagsmith ] && file=$out
  rm -f "$file" "$file.job" "$file.options"
  lpadmin -d "$queue" || die "lpadmin cannot make $queue the default"
  if [ "$setting" = - ]; then unset TAGSMITH_PRINT_FORMAT; else export TAGSMITH_PRINT_FORMAT=$setting; fi
  what="queue $queue, TAGSMITH_PRINT_FORMAT=$setting"
  if ! print_label "format-$queue-$setting"; then fail "$what: printing"; continue; fi
  for _ in $(seq 100); do [ -f "$file" ] && break; sleep 0.1; done
  if [ ! -f "$file" ]; then
    fail "$what: nothing arrived"; tail -20 "$tmp/log/error_log"; continue
  fi
  if [ "$want" = pdf ] && is_label_pdf "$file"; then
    pass "$what: a one-page PDF of the label at its own size, printed unscaled"
  elif [ "$want" = raw ] && is_label_bytes "$file"; then
    pass "$what: the 842 bytes of the label, raw"
  else
    fail "$what: not the $want label"
  fi
done <<'EOF'
labelpdf - pdf
labelpdf raw raw
labelpdf Pdf pdf
tagsmith pdf pdf
tagsmith no-such-format raw
EOF
unset TAGSMITH_PRINT_FORMAT
rm -f "$out" "$out.job" "$out.options"
lpadmin -x labelpdf
lpadmin -d tagsmith || die "lpadmin cannot make tagsmith the default again"

# --- 2. The queue does not accept jobs -------------------------------------------
cupsreject tagsmith || die "cupsreject failed"
if refused_label rejecting; then
  pass "queue not accepting jobs: message shown, the program goes on"
else
  fail "queue not accepting jobs"
fi
sleep 0.3
[ -e "$out" ] && fail "a refused label still reached the queue's device" || pass "nothing delivered while the queue refuses jobs"
cupsaccept tagsmith || die "cupsaccept failed"

# --- 3. No default destination ---------------------------------------------------
# A second queue stays; removing the default queue leaves the server without one.
lpadmin -p spare -E -v "tsfile:$tmp/out/spare.prn" 2>/dev/null || die "lpadmin cannot make the second queue"
lpadmin -x tagsmith || die "lpadmin cannot remove the default queue"
if lpstat -d | grep -q 'no system default destination'; then
  if refused_label nodefault; then
    pass "no default destination: message shown, the program goes on"
  else
    fail "no default destination"
  fi
  sleep 0.3
  [ -e "$tmp/out/spare.prn" ] && fail "a label went to a queue that is not the default" \
    || pass "nothing sent to a queue that is not the default"
else
  fail "the server still has a default: $(lpstat -d)"
fi

# --- 4. The print service is not running -----------------------------------------
stop_cupsd
scheduler_running && die "the private scheduler is still running"
if refused_label stopped; then
  pass "print service not running: message shown, the program goes on"
else
  fail "print service not running"
fi
CUPS_SERVER=$tmp/nobody-listens.sock
if refused_label nosocket; then
  pass "no server at the service's address: message shown, the program goes on"
else
  fail "no server at the service's address"
fi

# A service that takes the connection and never answers must not freeze the
# screen: the program gives up after its own timeout.
hung=$tmp/hung.sock
python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1]); s.listen(8)
held = []
while True:
    held.append(s.accept()[0])
' "$hung" &
hung_pid=$!
for _ in $(seq 50); do [ -S "$hung" ] && break; sleep 0.1; done
CUPS_SERVER=$hung
export TAGSMITH_PRINTER_TIMEOUT=2
setup_workdir "$tmp/work/hung"
if python3 "$tmp/drive.py" "$prog" "$tmp/work/hung" \
    wait "$menu" 10 send 2 wait "$list" 10 send '1\r' \
    wait 'The label was not printed.' 5 wait 'within 2 s' 1 show send x wait "$menu" 5 send 5 \
    wait 'Are you sure Y/N:' 5 send y exit 0 10; then
  pass "a print service that never answers: message after the timeout, the program goes on"
else
  fail "a print service that never answers"
fi
kill "$hung_pid" 2>/dev/null; wait "$hung_pid" 2>/dev/null; hung_pid=

if [ "$failures" -eq 0 ]; then
  echo "PASS: all print-service checks"
  exit 0
fi
echo "FAIL: $failures print-service check(s) failed"
exit 1
