# A private CUPS scheduler for the print-service tests, sourced by them
# after they define die(). It listens on a socket in a folder of its own,
# runs the backends the test writes to $tmp/bin/backend, and is stopped and
# its folder removed when the test ends.
#
#   private_cups_folder NAME    makes $tmp (/tmp/tagsmith-NAME.XXXXXX) with the
#                               scheduler, its configuration and its folders;
#                               $cupsd_conf_more is added to cupsd.conf
#   start_cupsd [PAM_FILE]      starts it (with PAM_FILE as PAM service "cups",
#                               in a mount namespace of its own) and waits
#                               until it answers
#   stop_cupsd                  stops it
#   remove_private_cups         stops it and removes $tmp (kept when
#                               TAGSMITH_KEEP_TMP is set)
#
# Its policy lets every local client administer it, so that the tests run
# as a user without root as well (a scheduler of a user's own makes no
# local certificate for its admin tools).

tmp=
cupsd_pid=
cupsd_conf_more=${cupsd_conf_more:-}

private_cups_folder() {
  tmp=$(mktemp -d "/tmp/tagsmith-$1.XXXXXX") || die "mktemp failed"
  sock=$tmp/cups.sock
  mkdir -p "$tmp"/{bin/backend,bin/daemon,bin/filter,spool,spool/tmp,cache,state,log,out,work,ppd}
  cp /usr/sbin/cupsd "$tmp/cupsd"
  # The scheduler starts every backend through its cups-exec helper.
  cp /usr/lib/cups/daemon/cups-exec "$tmp/bin/daemon/" || die "no /usr/lib/cups/daemon/cups-exec"
  cat >"$tmp/cupsd.conf" <<EOF
Listen $sock
LogLevel info
Browsing Off
WebInterface No
<Location />
</Location>
<Policy default>
<Limit All>
Order deny,allow
</Limit>
</Policy>
$cupsd_conf_more
EOF
  cat >"$tmp/cups-files.conf" <<EOF
ServerRoot $tmp
ServerBin $tmp/bin
DataDir /usr/share/cups
RequestRoot $tmp/spool
TempDir $tmp/spool/tmp
CacheDir $tmp/cache
StateDir $tmp/state
AccessLog $tmp/log/access_log
ErrorLog $tmp/log/error_log
PageLog $tmp/log/page_log
Printcap $tmp/printcap
PeerCred Off
EOF
  export CUPS_SERVER=$sock CUPS_SERVERROOT=$tmp CUPS_STATEDIR=$tmp/state HOME=$tmp
  unset LPDEST PRINTER
}

scheduler_running() { [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ]; }

start_cupsd() {
  if [ -n "${1:-}" ]; then
    unshare -m sh -c 'mount --bind "$1" /etc/pam.d/cups && exec "$2" -f -c "$3" -s "$4"' sh \
      "$1" "$tmp/cupsd" "$tmp/cupsd.conf" "$tmp/cups-files.conf" &
  else
    "$tmp/cupsd" -f -c "$tmp/cupsd.conf" -s "$tmp/cups-files.conf" &
  fi
  cupsd_pid=$!
  for _ in $(seq 100); do
    scheduler_running && return 0
    kill -0 "$cupsd_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "--- error_log"; cat "$tmp/log/error_log" 2>/dev/null
  die "the private scheduler did not start"
}

stop_cupsd() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$cupsd_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
    cupsd_pid=
  fi
}

remove_private_cups() {
  stop_cupsd
  [ -z "$tmp" ] && return 0
  if [ -n "${TAGSMITH_KEEP_TMP:-}" ]; then echo "kept $tmp"; else rm -rf "$tmp"; fi
}
