#!/usr/bin/env bash
# Label printers: the bytes of one 4 x 6 in shipping label with a Code 128
# barcode in ZPL beside what CUPS's own Zebra driver sends for the same
# label (through a private scheduler, in the same run), and 10,000 such
# labels to a ZPL file on one core: labels a second and peak memory, each
# beside its target. Takes the build directory (default build/test).
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
tagsmith="$(cd "${1:-$top/build/test}" && pwd)/src/tagsmith"
[ -x "$tagsmith" ] || { echo "label_printer_figures: no $tagsmith (build it first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "label_printer_figures: needs /usr/bin/time (scripts/deps.sh --test)" >&2; exit 1; }
work="$(mktemp -d)"
missed=0
die() { echo "label_printer_figures: $*" >&2; exit 1; }
source "$top/tests/e2e/private_cups.sh"
trap 'remove_private_cups; rm -rf "$work"' EXIT

printf 'ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\n\n\n' >"$work/header.dta"
shipping=(--stock roll-4x6in --layout shipping --barcode order --quiet)
awk -v n=10000 'BEGIN {
  print "line1,line2,line3,line4,line5,order"
  for (i = 1; i <= n; i++) printf "Anna Berg %d,%d Lake Rd,Toronto ON M5V 1A1,Canada,,ORD-%06d\n", i, i, i
}' >"$work/orders.csv"
head -2 "$work/orders.csv" >"$work/one.csv"

# --- One label: ours beside the Zebra driver's ------------------------------------
(cd "$work" && "$tagsmith" preview --csv one.csv "${shipping[@]}" -o one.zpl) || die "no ZPL label"
ours=$(stat -c %s "$work/one.zpl")
theirs=
if command -v ppdc >/dev/null && [ -x /usr/lib/cups/filter/rastertolabel ]; then
  private_cups_folder figures
  cat >"$tmp/bin/backend/tsfile" <<'EOF2'
#!/bin/sh
[ $# -eq 0 ] && { echo 'file tsfile "Unknown" "Tagsmith test file"'; exit 0; }
out=${DEVICE_URI#tsfile:}
if [ $# -ge 6 ]; then cat "$6" >"$out.part" || exit 1; else cat >"$out.part" || exit 1; fi
mv "$out.part" "$out"
EOF2
  chmod 0700 "$tmp/bin/backend/tsfile"
  for f in /usr/lib/cups/filter/*; do ln -s "$f" "$tmp/bin/filter/"; done
  ppdc -d "$tmp/ppd" /usr/share/cups/drv/sample.drv 2>/dev/null
  if start_cupsd >/dev/null 2>&1 &&
    lpadmin -p zdriver -E -v "tsfile:$tmp/out/driver.bin" -P "$tmp/ppd/zebra.ppd" -o PageSize=w288h432 2>/dev/null &&
    (cd "$work" && TAGSMITH_PRINT_FORMAT=pdf "$tagsmith" print --csv one.csv "${shipping[@]}" -d zdriver >/dev/null); then
    for _ in $(seq 300); do [ -f "$tmp/out/driver.bin" ] && break; sleep 0.1; done
    [ -f "$tmp/out/driver.bin" ] && theirs=$(stat -c %s "$tmp/out/driver.bin")
  fi
fi
printf '%-44s %9s %9s   %s\n' "one 4 x 6 in shipping label, Code 128" ZPL driver "target: ZPL at most half the driver's"
if [ -n "$theirs" ]; then
  awk -v o="$ours" -v t="$theirs" 'BEGIN {
    verdict = (2 * o <= t ? "met" : "NOT MET")
    printf "%-44s %9d %9d   %s (%.2f of it)\n", "bytes", o, t, verdict, o / t
    exit (verdict ~ /NOT/)
  }' || missed=1
else
  printf '%-44s %9d %9s   did not run: no private scheduler with the Zebra driver\n' bytes "$ours" "-"
  missed=1
fi

# --- 10,000 labels to a ZPL file on one core ---------------------------------------
one_core=()
command -v taskset >/dev/null && one_core=(taskset -c 0)
printf '\n%-8s %9s %9s %9s   %s\n' labels seconds labels/s "peak MB" "targets: at least 500 labels/s on one core; at most 64 MB"
if (cd "$work" && /usr/bin/time -f '%e %M' -o "$work/time" "${one_core[@]}" "$tagsmith" preview \
  --csv orders.csv "${shipping[@]}" -o labels.zpl 2>"$work/err"); then
  read -r seconds kb <"$work/time"
  awk -v s="$seconds" -v kb="$kb" 'BEGIN {
    rate = (s > 0 ? 10000 / s : 1000000); mb = kb / 1024
    verdict = (rate >= 500 ? "met" : "rate NOT MET") (mb <= 64 ? ", memory met" : ", memory NOT MET")
    printf "%-8d %9.2f %9.0f %9.1f   %s\n", 10000, s, rate, mb, verdict
    exit (verdict ~ /NOT/)
  }' || missed=1
else
  echo "did not run: $(tail -1 "$work/err")"
  missed=1
fi
exit "$missed"
