#!/usr/bin/env bash
# Label printers through a private CUPS server: a raw queue whose device is
# a socket listener of the test (a Zebra on port 9100, as shops set one
# up), a queue with CUPS's own Zebra driver, and a PDF queue of Letter
# only. What each received is read back (ZPL, EPL), its barcode scanned at
# the printer's dots; pages a queue cannot take are refused with nothing
# sent; the printer is chosen by --printer, -d, LPDEST, PRINTER and the
# default, and an unknown name is refused.
#
# Usage: bash label_printers_test.sh <directory holding tagsmith> <example_label_bytes> <read_label_language>
set -u

usage='usage: label_printers_test.sh <directory holding tagsmith> <example_label_bytes> <read_label_language>'
bindir=${1:?$usage}
reader=${3:?$usage}
prog=$(cd "$bindir" && pwd)/tagsmith
export LC_ALL=C

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { echo "FAIL: $*"; exit 1; }

[ -x "$prog" ] || die "no tagsmith in $bindir"
for tool in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/bin/lpstat /usr/bin/ppdc /usr/bin/zbarimg /usr/bin/pdfinfo \
  /usr/lib/cups/backend/socket /usr/lib/cups/filter/rastertolabel /usr/lib/cups/filter/pdftopdf; do
  [ -x "$tool" ] || die "$tool is missing (scripts/deps.sh --test installs it)"
done
command -v python3 >/dev/null || die "python3 is needed for the printer's socket"

source "$(dirname "${BASH_SOURCE[0]}")/private_cups.sh"
listener_pid=
cleanup() {
  [ -n "$listener_pid" ] && kill "$listener_pid" 2>/dev/null
  remove_private_cups
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
private_cups_folder labelprinters

# The printer on the network: every connection's bytes kept in a file.
cat >"$tmp/listen.py" <<'EOF2'
import os, socket, sys
out = sys.argv[1]
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 0))
s.listen(4)
with open(out + "/port.part", "w") as f:
    f.write(str(s.getsockname()[1]))
os.rename(out + "/port.part", out + "/port")
n = 0
while True:
    c, _ = s.accept()
    n += 1
    data = b""
    while True:
        piece = c.recv(65536)
        if not piece:
            break
        data += piece
    c.close()
    with open("%s/job-%d.part" % (out, n), "wb") as f:
        f.write(data)
    os.rename("%s/job-%d.part" % (out, n), "%s/job-%d" % (out, n))
EOF2
mkdir -p "$tmp/net"
python3 "$tmp/listen.py" "$tmp/net" &
listener_pid=$!
for _ in $(seq 50); do [ -f "$tmp/net/port" ] && break; sleep 0.1; done
port=$(cat "$tmp/net/port") || die "the printer's socket did not open"

cp /usr/lib/cups/backend/socket "$tmp/bin/backend/"
cat >"$tmp/bin/backend/tsfile" <<'EOF2'
#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'file tsfile "Unknown" "Tagsmith test file"'
  exit 0
fi
out=${DEVICE_URI#tsfile:}
printf '%s\n%s\n%s\n' "$3" "$CONTENT_TYPE" "$5" >"$out.job"
if [ $# -ge 6 ]; then cat "$6" >"$out.part" || exit 1; else cat >"$out.part" || exit 1; fi
mv "$out.part" "$out"
EOF2
chmod 0700 "$tmp/bin/backend/tsfile"
# The driver's filters: PDF to raster to the Zebra's ZPL.
for f in /usr/lib/cups/filter/*; do ln -s "$f" "$tmp/bin/filter/"; done
ppdc -d "$tmp/ppd/gen" /usr/share/cups/drv/sample.drv 2>/dev/null
[ -f "$tmp/ppd/gen/zebra.ppd" ] || die "ppdc made no zebra.ppd from CUPS's sample drivers"
cat >"$tmp/ppd/letter.ppd" <<'EOF2'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TSLETTER.PPD"
*Manufacturer: "Tagsmith"
*Product: "(Tagsmith test Letter printer)"
*ModelName: "Tagsmith test Letter printer"
*ShortNickName: "Tagsmith test Letter printer"
*NickName: "Tagsmith test Letter printer"
*PSVersion: "(3010.000) 0"
*ColorDevice: False
*DefaultColorSpace: Gray
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*DefaultPageSize: Letter
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: Letter
*PageRegion Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter/Letter: "612 792"
EOF2

unset XDG_CONFIG_HOME TAGSMITH_PRINT_FORMAT
start_cupsd
lpadmin -p zebra -E -v "socket://127.0.0.1:$port" 2>"$tmp/lpadmin.err" \
  || { cat "$tmp/lpadmin.err"; die "lpadmin cannot make the raw queue"; }
lpadmin -p zdriver -E -v "tsfile:$tmp/out/zdriver.bin" -P "$tmp/ppd/gen/zebra.ppd" \
  -o PageSize=w288h432 2>>"$tmp/lpadmin.err" \
  || { cat "$tmp/lpadmin.err"; die "lpadmin cannot make the Zebra driver's queue"; }
lpadmin -p letter -E -v "tsfile:$tmp/out/letter.pdf" -P "$tmp/ppd/letter.ppd" 2>>"$tmp/lpadmin.err" \
  || { cat "$tmp/lpadmin.err"; die "lpadmin cannot make the Letter queue"; }
lpadmin -d letter

work=$tmp/work
mkdir -p "$tmp/config/tagsmith"
printf 'ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\n\n\n' >"$work/header.dta"
printf 'JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\nMARY JONES\r\n1 ELM ST\r\nPORTLAND\r\n\r\n\r\n' >"$work/add.dta"
cat >"$work/orders.csv" <<'EOF2'
line1,line2,line3,line4,line5,order
John Smith,45 Oak Ave,Riverton WY 82501,,,ORD-10042
EOF2
# The raw queue is a ZPL printer only by its table: a raw queue tells nothing.
cat >"$tmp/config/tagsmith/stock.toml" <<'EOF2'
[printer.zebra]
language = "zpl"
dpi = 203
label = "4x6in"
EOF2

tagsmith() {
  (cd "$work" && exec 4>&- </dev/null &&
    exec env -u CUPS_STATEDIR XDG_CONFIG_HOME="$tmp/config" timeout 60 "$prog" "$@")
}
wait_for() { for _ in $(seq 150); do [ -f "$1" ] && return 0; sleep 0.1; done; return 1; }
jobs_on_net() { ls "$tmp/net" | grep -c '^job-[0-9]*$'; }
shipping=(--csv orders.csv --stock roll-4x6in --layout shipping --barcode order)

# What a label printer got: its labels read back, the barcode scanned at
# its dots, and held against the PNG of the same label at the same dots.
check_labels() {  # language dpi file what
  local lang=$1 dpi=$2 file=$3 what=$4
  if ! "$reader" "$lang" "$dpi" "$file" "$tmp/read" "$tmp/want-$dpi.png" >"$tmp/read.out" 2>&1; then
    fail "$what: cannot be read back: $(cat "$tmp/read.out")"
    return
  fi
  grep -q "^label 1: $((4 * dpi))x$((6 * dpi)) dots, 1 copies" "$tmp/read.out" \
    && pass "$what: one 4 x 6 in label at $dpi dpi" || fail "$what: $(cat "$tmp/read.out")"
  local differ
  differ=$(sed -n 's/.*differ: \([0-9.]*\)/\1/p' "$tmp/read.out")
  if awk -v d="$differ" 'BEGIN { exit !(d < 0.05) }'; then
    pass "$what: the dots are the PNG's (differing $differ of the inked)"
  else
    fail "$what: $differ of the inked dots differ from the PNG"
  fi
  local code
  code=$(zbarimg -q --raw "$tmp/read-1.pbm" 2>/dev/null)
  [ "$code" = ORD-10042 ] && pass "$what: the barcode scans at $dpi dpi" \
    || fail "$what: the barcode read \"$code\""
}
for dpi in 203 300; do
  tagsmith preview "${shipping[@]}" --dpi "$dpi" -o "$tmp/want-$dpi.png" \
    || die "no PNG of the shipping label at $dpi dpi"
done

# --- 1. A raw queue set to ZPL in the stock file, named with --printer ------------
tagsmith print "${shipping[@]}" --printer zebra >"$tmp/1.out" 2>&1
status=$?
if [ "$status" = 0 ] && grep -q 'Sent 1 label on 1 sheet of roll-4x6in to the print service as one job in ZPL at 203 dpi' "$tmp/1.out"; then
  pass "--printer zebra: $(cat "$tmp/1.out")"
else
  fail "--printer zebra: status $status: $(cat "$tmp/1.out")"
fi
if wait_for "$tmp/net/job-1"; then
  size=$(stat -c %s "$tmp/net/job-1")
  [ "$size" -lt 16384 ] && pass "the ZPL label is $size bytes" || fail "the ZPL label is $size bytes"
  check_labels zpl 203 "$tmp/net/job-1" "ZPL on the raw queue"
else
  fail "nothing reached the printer's socket"; tail -20 "$tmp/log/error_log"
fi

# The table's label is the raw queue's paper: a Letter sheet is refused.
before=$(jobs_on_net)
tagsmith print 1 2 --stock letter-2x5 --printer zebra >"$tmp/1b.out" 2>&1
status=$?
if [ "$status" = 1 ] && grep -q 'the printer zebra takes paper of 4 x 6 in, not the 8.5 x 11 in page of letter-2x5; nothing was sent' "$tmp/1b.out"; then
  pass "a sheet to the 4 x 6 in label of the table is refused: $(cat "$tmp/1b.out")"
else
  fail "a sheet to the raw ZPL queue: status $status: $(cat "$tmp/1b.out")"
fi
sleep 0.3
[ "$(jobs_on_net)" = "$before" ] && pass "nothing sent for the refused sheet" || fail "the refused sheet was sent"

# --- 2. EPL by the setting, -d; 300 dpi by the table --------------------------------
cat >"$tmp/config/tagsmith/stock.toml" <<'EOF2'
[printer.zebra]
language = "epl"
dpi = 300
EOF2
tagsmith print "${shipping[@]}" -d zebra >"$tmp/2.out" 2>&1
status=$?
grep -q 'in EPL at 300 dpi' "$tmp/2.out" && [ "$status" = 0 ] \
  && pass "-d zebra: $(cat "$tmp/2.out")" || fail "-d zebra: status $status: $(cat "$tmp/2.out")"
if wait_for "$tmp/net/job-2"; then
  check_labels epl 300 "$tmp/net/job-2" "EPL on the raw queue"
else
  fail "no second job reached the printer's socket"
fi

# --- 3. The framed label, by LPDEST, in TSPL by TAGSMITH_PRINT_FORMAT ---------------
(cd "$work" && exec 4>&- </dev/null && exec env -u CUPS_STATEDIR XDG_CONFIG_HOME="$tmp/config" \
  LPDEST=zebra PRINTER=letter TAGSMITH_PRINT_FORMAT=tspl timeout 60 "$prog" print 2) >"$tmp/3.out" 2>&1
status=$?
[ "$status" = 0 ] && grep -q 'Printed entry 2 (1 label) in TSPL at 300 dpi.' "$tmp/3.out" \
  && pass "LPDEST before PRINTER: $(cat "$tmp/3.out")" || fail "LPDEST: status $status: $(cat "$tmp/3.out")"
if wait_for "$tmp/net/job-3"; then
  "$reader" tspl 300 "$tmp/net/job-3" "$tmp/framed" >"$tmp/framed.out" 2>&1 \
    && grep -q '^label 1: ' "$tmp/framed.out" && pass "the framed label in TSPL: $(head -1 "$tmp/framed.out")" \
    || fail "the framed label in TSPL: $(cat "$tmp/framed.out")"
else
  fail "no third job reached the printer's socket"
fi

# --- 4. PRINTER alone; a raw queue nothing is known of keeps getting ESC/P -----------
rm -f "$tmp/config/tagsmith/stock.toml"
(cd "$work" && exec 4>&- </dev/null && exec env -u CUPS_STATEDIR XDG_CONFIG_HOME="$tmp/config" \
  PRINTER=zebra timeout 60 "$prog" print 1) >"$tmp/4.out" 2>&1
status=$?
[ "$status" = 0 ] && grep -qx 'Printed entry 1 (1 label).' "$tmp/4.out" \
  && pass "PRINTER=zebra, told nothing: $(cat "$tmp/4.out")" || fail "PRINTER: status $status: $(cat "$tmp/4.out")"
if wait_for "$tmp/net/job-4"; then
  head -c 2 "$tmp/net/job-4" | od -An -tx1 | grep -q '1b 47' \
    && pass "the raw queue got ESC/P (ESC G first)" || fail "the raw queue got: $(head -c 20 "$tmp/net/job-4" | od -An -c)"
else
  fail "no fourth job reached the printer's socket"
fi

# --- 5. CUPS's own Zebra driver: told ZPL by its model, so ZPL goes raw -------------
tagsmith print "${shipping[@]}" --printer zdriver >"$tmp/5.out" 2>&1
status=$?
grep -q 'in ZPL at 203 dpi' "$tmp/5.out" && [ "$status" = 0 ] \
  && pass "the Zebra driver's queue: $(cat "$tmp/5.out")" || fail "zdriver: status $status: $(cat "$tmp/5.out")"
if wait_for "$tmp/out/zdriver.bin"; then
  ours=$(stat -c %s "$tmp/out/zdriver.bin")
  check_labels zpl 203 "$tmp/out/zdriver.bin" "ZPL through the driver's queue"
  # The same label as the driver makes it from the PDF.
  rm -f "$tmp/out/zdriver.bin"
  (cd "$work" && exec 4>&- </dev/null && exec env -u CUPS_STATEDIR XDG_CONFIG_HOME="$tmp/config" \
    TAGSMITH_PRINT_FORMAT=pdf timeout 60 "$prog" print "${shipping[@]}" -d zdriver) >"$tmp/5b.out" 2>&1
  if wait_for "$tmp/out/zdriver.bin"; then
    theirs=$(stat -c %s "$tmp/out/zdriver.bin")
    head -c 3 "$tmp/out/zdriver.bin" | grep -q '~DG\|^^X' || true
    [ "$((ours * 2))" -le "$theirs" ] && pass "ours is $ours bytes, the driver's $theirs" \
      || fail "ours is $ours bytes, the driver's $theirs"
  else
    fail "the driver made nothing of the PDF: $(cat "$tmp/5b.out")"; tail -20 "$tmp/log/error_log"
  fi
else
  fail "nothing reached the driver's queue"; tail -20 "$tmp/log/error_log"
fi

# --- 6. Pages a queue cannot take: refused, nothing sent ----------------------------
rm -f "$tmp/out/zdriver.bin" "$tmp/out/letter.pdf"
tagsmith print 1 2 --stock letter-2x5 -d zdriver >"$tmp/6.out" 2>&1
status=$?
if [ "$status" = 1 ] && grep -q 'the printer zdriver takes paper of .*, not the 8.5 x 11 in page of letter-2x5; nothing was sent' "$tmp/6.out"; then
  pass "a sheet to the Zebra is refused: $(cat "$tmp/6.out")"
else
  fail "a sheet to the Zebra: status $status: $(cat "$tmp/6.out")"
fi
tagsmith print "${shipping[@]}" >"$tmp/7.out" 2>&1
status=$?
if [ "$status" = 1 ] && grep -q 'the printer letter takes paper of 8.5 x 11 in, not the 4 x 6 in label of roll-4x6in; nothing was sent (--paper letter places each label on a Letter page)' "$tmp/7.out"; then
  pass "a 4 x 6 label to the Letter queue (the default) is refused: $(cat "$tmp/7.out")"
else
  fail "a 4 x 6 label to Letter: status $status: $(cat "$tmp/7.out")"
fi
sleep 0.5
[ -e "$tmp/out/zdriver.bin" ] || [ -e "$tmp/out/letter.pdf" ] && fail "a refused page was sent" \
  || pass "nothing was sent for the refused pages"
# As the refusal says: --paper letter places the label on Letter.
tagsmith print "${shipping[@]}" --paper letter >"$tmp/7b.out" 2>&1
status=$?
[ "$status" = 0 ] && grep -q 'Sent 1 label on 1 sheet of roll-4x6in' "$tmp/7b.out" \
  && pass "--paper letter: $(cat "$tmp/7b.out")" || fail "--paper letter: status $status: $(cat "$tmp/7b.out")"
if wait_for "$tmp/out/letter.pdf"; then
  pdfinfo "$tmp/out/letter.pdf" | grep -q 'Page size: *612 x 792 pts' \
    && pass "the label arrived on a Letter page" || fail "the page: $(pdfinfo "$tmp/out/letter.pdf" | grep 'Page size')"
  grep -q 'media=na_letter_8.5x11in' "$tmp/out/letter.pdf.job" && pass "as a job of Letter media" \
    || fail "the job: $(tr '\n' '|' <"$tmp/out/letter.pdf.job")"
else
  fail "nothing reached the Letter queue"
fi

# --- 7. A name with no queue --------------------------------------------------------
before=$(jobs_on_net)
tagsmith print 1 --printer nosuch >"$tmp/8.out" 2>&1
status=$?
if [ "$status" = 1 ] && grep -q 'the print service has no printer nosuch (it has .*letter.*zdriver.*zebra\|the print service has no printer nosuch (it has .*zebra' "$tmp/8.out"; then
  pass "an unknown name is refused: $(cat "$tmp/8.out")"
else
  fail "an unknown name: status $status: $(cat "$tmp/8.out")"
fi
sleep 0.3
[ "$(jobs_on_net)" = "$before" ] && pass "nothing sent for the unknown name" || fail "a job went out for the unknown name"

[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
