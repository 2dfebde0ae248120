#!/usr/bin/env bash
# Prints labels on sheet stock through a private CUPS server: on a queue
# that is not raw, the sheets arrive as one PDF job of the stock's page
# size; a raw queue is refused and gets nothing; so is a queue that asks for
# a password; a paused queue is told as waiting. A CSV batch without stock
# goes label by label: as a PDF that keeps every letter to a printer that
# prints PDF, as code page 437 bytes to a raw queue.
#
# Usage: bash sheet_print_test.sh <directory holding tagsmith>
set -u

bindir=${1:?usage: sheet_print_test.sh <directory holding tagsmith>}
prog=$(cd "$bindir" && pwd)/tagsmith
export LC_ALL=C

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { echo "FAIL: $*"; exit 1; }

[ -x "$prog" ] || die "no tagsmith in $bindir"
for tool in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/sbin/cupsdisable /usr/sbin/cupsenable /usr/bin/lpstat \
  /usr/bin/cancel /usr/bin/pdfinfo /usr/bin/pdftotext; do
  [ -x "$tool" ] || die "$tool is missing (scripts/deps.sh --test installs it)"
done

# --- A private scheduler ------------------------------------------------------
cupsd_conf_more='<Location /printers/secure>
AuthType Basic
Require valid-user
</Location>'
source "$(dirname "${BASH_SOURCE[0]}")/private_cups.sh"
trap remove_private_cups EXIT
trap 'exit 1' INT TERM HUP
private_cups_folder sheets

# The queue's backend keeps each job's document, its title, its type and
# its options (the media among them).
cat >"$tmp/bin/backend/tsfile" <<'EOF'
#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'file tsfile "Unknown" "Tagsmith test file"'
  exit 0
fi
out=${DEVICE_URI#tsfile:}
printf '%s\n%s\n%s\n' "$3" "$CONTENT_TYPE" "$5" >"$out.job"
if [ $# -ge 6 ]; then cat "$6" >"$out.part" || exit 1; else cat >"$out.part" || exit 1; fi
mv "$out.part" "$out"
EOF
chmod 0700 "$tmp/bin/backend/tsfile"
# A printer with a driver that takes PDF as it is, as driverless printers do.
cat >"$tmp/ppd/pdf.ppd" <<'EOF'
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
*DefaultPageSize: Letter
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: Letter
*PageRegion Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/Letter: "0 0 612 792"
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: Letter
*PaperDimension Letter/Letter: "612 792"
*PaperDimension A4/A4: "595 842"
EOF

# PeerCred is off and tagsmith is not told where the scheduler's
# certificate is, so the secure queue asks it for a password.
unset XDG_CONFIG_HOME
start_cupsd

lpadmin -p sheets -E -v "tsfile:$tmp/out/sheets.pdf" -P "$tmp/ppd/pdf.ppd" 2>"$tmp/lpadmin.err" \
  || { cat "$tmp/lpadmin.err"; die "lpadmin cannot make the PDF queue"; }
lpadmin -p raw -E -v "tsfile:$tmp/out/raw.prn" 2>>"$tmp/lpadmin.err" \
  || { cat "$tmp/lpadmin.err"; die "lpadmin cannot make the raw queue"; }
lpadmin -p secure -E -v "tsfile:$tmp/out/secure.pdf" -P "$tmp/ppd/pdf.ppd" 2>>"$tmp/lpadmin.err" \
  || { cat "$tmp/lpadmin.err"; die "lpadmin cannot make the secure queue"; }

work=$tmp/work
printf 'ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\n\n\n' >"$work/header.dta"
printf 'JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\nMARY JONES\r\n1 ELM ST\r\nPORTLAND\r\n\r\n\r\n' >"$work/add.dta"

tagsmith() { (cd "$work" && exec 4>&- </dev/null && exec env -u CUPS_STATEDIR timeout 20 "$prog" "$@"); }
wait_for() { for _ in $(seq 100); do [ -f "$1" ] && return 0; sleep 0.1; done; return 1; }

# --- 1. On the queue that is not raw: one PDF of A4 pages ---------------------------
lpadmin -d sheets || die "lpadmin -d sheets"
out=$tmp/out/sheets.pdf
tagsmith print 1 2 --copies 8 --stock a4-2x7 >"$tmp/print.out" 2>&1
status=$?
if [ "$status" = 0 ] && grep -q 'Sent 16 labels on 2 sheets of a4-2x7' "$tmp/print.out"; then
  pass "print --stock sent the job: $(cat "$tmp/print.out")"
else
  fail "print --stock: status $status: $(cat "$tmp/print.out")"
fi
if wait_for "$out"; then
  sizes=$(pdfinfo -f 1 -l 99 "$out" | sed -n 's/^Page *[0-9]* size: *\([0-9.]*\) x \([0-9.]*\) pts.*/\1x\2/p' | tr '\n' ' ')
  # A4 is 210 x 297 mm: 595.276 x 841.89 pt.
  if [ "$sizes" = "595.276x841.89 595.276x841.89 " ]; then
    pass "one PDF of two A4 pages arrived"
  else
    fail "the pages that arrived: $sizes"
  fi
  names=$(pdftotext -raw "$out" - | grep -c 'JOHN SMITH')
  [ "$names" = 8 ] && pass "eight labels of JOHN SMITH in it" || fail "$names labels of JOHN SMITH in it"
  job=$(cat "$out.job")
  case "$job" in
    $'Tagsmith labels\napplication/pdf\n'*media=iso_a4_210x297mm*) pass "one job of application/pdf with the stock's media" ;;
    *) fail "the job as the backend saw it: $(echo "$job" | tr '\n' '|')" ;;
  esac
  jobs=$(lpstat -W completed -o sheets 2>/dev/null | wc -l)
  [ "$jobs" = 1 ] && pass "one job for the sheets" || fail "$jobs jobs for the sheets"
else
  fail "no job arrived"; tail -20 "$tmp/log/error_log"
fi

# --- 1b. The shop's own design goes the same way -----------------------------------
cat >"$work/designs.toml" <<'TOML'
[design.tag]
units = "mm"
[[design.tag.object]]
type = "text"
text = "FOR {line1}"
x = 5
y = 5
width = 80
height = 10
size = 14
[[design.tag.object]]
type = "box"
x = 1
y = 1
width = 97
height = 36
TOML
rm -f "$out" "$out.job"
tagsmith print 1 2 --stock a4-2x7 --stock-file designs.toml --layout tag >"$tmp/design.out" 2>&1
status=$?
if [ "$status" = 0 ] && grep -q 'Sent 2 labels on 1 sheet of a4-2x7' "$tmp/design.out"; then
  pass "print --layout DESIGN sent the job: $(cat "$tmp/design.out")"
else
  fail "print --layout DESIGN: status $status: $(cat "$tmp/design.out")"
fi
if wait_for "$out"; then
  drawn=$(pdftotext -raw "$out" - | grep -o 'FOR JOHN SMITH\|FOR MARY JONES' | wc -l)
  [ "$drawn" = 2 ] && pass "both labels of the design in it" || fail "$drawn labels of the design in it"
else
  fail "no job of the design arrived"; tail -20 "$tmp/log/error_log"
fi

# --- 2. On a raw queue: refused, nothing sent ---------------------------------------
lpadmin -d raw || die "lpadmin -d raw"
tagsmith print 1 --stock letter-2x5 >"$tmp/raw.out" 2>&1
status=$?
if [ "$status" = 1 ] && grep -q 'raw queue' "$tmp/raw.out"; then
  pass "a raw queue is refused: $(cat "$tmp/raw.out")"
else
  fail "raw queue: status $status: $(cat "$tmp/raw.out")"
fi
sleep 0.3
[ -e "$tmp/out/raw.prn" ] && fail "a sheet reached the raw queue" || pass "nothing sent to the raw queue"

# --- 3. A queue that asks for a password: refused, nothing asked, nothing sent ------
lpadmin -d secure || die "lpadmin -d secure"
tagsmith print 1 --stock a4-2x7 >"$tmp/secure.out" 2>&1
status=$?
if [ "$status" = 1 ] && grep -q 'the labels were not printed: the print service asks for a password' "$tmp/secure.out"; then
  pass "a queue that asks for a password is refused: $(cat "$tmp/secure.out")"
else
  fail "secure queue: status $status: $(cat "$tmp/secure.out")"
fi
sleep 0.3
[ -e "$tmp/out/secure.pdf" ] && fail "a sheet reached the secure queue" || pass "nothing sent to the secure queue"

# --- 4. A paused queue: the job is accepted and told as waiting ---------------------
lpadmin -d sheets || die "lpadmin -d sheets"
rm -f "$out" "$out.job"
cupsdisable sheets || die "cupsdisable sheets"
tagsmith print 2 --stock a4-2x7 >"$tmp/paused.out" 2>&1
status=$?
if [ "$status" = 1 ] && grep -q 'the labels are waiting to be printed: .*; the job stays with the print service' "$tmp/paused.out"; then
  pass "a paused queue is told as waiting: $(cat "$tmp/paused.out")"
else
  fail "paused queue: status $status: $(cat "$tmp/paused.out")"
fi
waiting=$(lpstat -o sheets 2>/dev/null | wc -l)
[ "$waiting" = 1 ] && pass "the job waits in the paused queue" || fail "$waiting jobs wait in the paused queue"
cancel -a sheets 2>/dev/null
cupsenable sheets

# --- 5. A CSV batch without stock: a printer that prints PDF keeps every letter -----
lpadmin -p labels -E -v "tsfile:$tmp/out/labels.pdf" -P "$tmp/ppd/pdf.ppd" 2>>"$tmp/lpadmin.err" \
  || { cat "$tmp/lpadmin.err"; die "lpadmin cannot make the labels queue"; }
lpadmin -d labels || die "lpadmin -d labels"
cat >"$work/names.csv" <<'EOF'
line1,line2,line3,line4,line5
Łukasz Żółć,Пётр Чайковский,Αθηνά Παππά,,
EOF
out=$tmp/out/labels.pdf
tagsmith print --csv names.csv >"$tmp/names.out" 2>&1
status=$?
if [ "$status" = 0 ] && grep -q 'Printed 1 label' "$tmp/names.out"; then
  pass "print --csv printed on the PDF printer: $(cat "$tmp/names.out")"
else
  fail "print --csv on the PDF printer: status $status: $(cat "$tmp/names.out")"
fi
if wait_for "$out"; then
  text=$(pdftotext "$out" -)
  for name in 'Łukasz Żółć' 'Пётр Чайковский' 'Αθηνά Παππά'; do
    case "$text" in
      *"$name"*) pass "the PDF the printer got reads $name" ;;
      *) fail "no $name in the PDF the printer got: $text" ;;
    esac
  done
  case "$text" in
    *'?'*) fail "a stand-in ? in the PDF the printer got: $text" ;;
    *) pass "no stand-in ? in it" ;;
  esac
  case "$(cat "$out.job")" in
    $'Tagsmith label\napplication/pdf\n'*) pass "one job of application/pdf" ;;
    *) fail "the job as the backend saw it: $(tr '\n' '|' <"$out.job")" ;;
  esac
else
  fail "no label arrived"; tail -20 "$tmp/log/error_log"
fi
# The same batch on the raw queue is printer bytes: code page 437, so Ł is refused.
lpadmin -d raw || die "lpadmin -d raw"
rm -f "$tmp/out/raw.prn"
tagsmith print --csv names.csv >"$tmp/names-raw.out" 2>&1
status=$?
if [ "$status" = 1 ] && grep -q 'row 2, column 1 (line1): the field holds the character LATIN CAPITAL LETTER L WITH STROKE (Ł), U+0141, which code page 437 has not got' "$tmp/names-raw.out"; then
  pass "the raw queue's batch is refused by name and row"
else
  fail "print --csv on the raw queue: status $status: $(cat "$tmp/names-raw.out")"
fi
sleep 0.3
[ -e "$tmp/out/raw.prn" ] && fail "a label reached the raw queue" || pass "nothing sent to the raw queue"

[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
