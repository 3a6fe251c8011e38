#!/usr/bin/env bash
# Starts a CUPS server of its own (private port, spool and state folders)
# with a PDF printer queue (cups-pdf) as the default printer, runs the
# window's printing test against it and stops the server.
#   cupsprint.sh TEST-PROGRAM
# Exits 77 (skipped) where no such server can run: cups-pdf's backend runs
# only for a server started as root.
set -euo pipefail
test_program=$1

if [ "$(id -u)" -ne 0 ] || ! command -v cupsd >/dev/null || [ ! -x /usr/lib/cups/backend/cups-pdf ]; then
  echo "skipped: needs root, cupsd and printer-driver-cups-pdf (scripts/install-deps installs them)"
  exit 77
fi

root=$(mktemp -d /tmp/formidex-cups.XXXXXX)
queue=FormidexPDF
tag=formidex-test-$$
# cups-pdf reads its settings for a queue from the system's CUPS folder;
# this one exists only while the test runs.
conf=/etc/cups/cups-pdf-$tag.conf
cupsd_pid=
cleanup() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  rm -f "$conf"
  [ -n "${KEEP_CUPS_ROOT:-}" ] || rm -rf "$root"
}
trap cleanup EXIT

mkdir -p "$root"/{spool,cache,state,logs,out,tmp}
# Filters run as the server's unprivileged user.
chmod 1777 "$root/tmp"
chmod 0777 "$root/out"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

cat >"$root/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Browsing No
WebInterface No
DefaultAuthType None
LogLevel info
<Location />
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$root/cups-files.conf" <<CONF
ServerRoot $root
RequestRoot $root/spool
CacheDir $root/cache
StateDir $root/state
TempDir $root/tmp
ServerBin /usr/lib/cups
DataDir /usr/share/cups
ErrorLog $root/logs/error_log
AccessLog $root/logs/access_log
PageLog $root/logs/page_log
Printcap $root/printcap
CONF
cat >"$conf" <<CONF
Out $root/out
Spool $root/tmp
Log $root/logs
Grp root
CONF

cupsd -f -c "$root/cupsd.conf" -s "$root/cups-files.conf" &
cupsd_pid=$!
export CUPS_SERVER=127.0.0.1:$port
for _ in $(seq 50); do
  lpstat -r 2>/dev/null | grep -q "is running" && break
  sleep 0.2
done
lpadmin -p "$queue" -E -v "cups-pdf:/$tag" -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd \
  -o pdftops-renderer-default=gs 2>/dev/null
lpadmin -d "$queue"
lpstat -p -d

export FORMIDEX_CUPS_QUEUE=$queue FORMIDEX_CUPS_OUT=$root/out
status=0
"$test_program" -platform offscreen || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- CUPS error log"
  grep -v '^[dD] ' "$root/logs/error_log" | tail -40 || true
fi
exit "$status"
