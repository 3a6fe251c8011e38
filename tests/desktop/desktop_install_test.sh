#!/usr/bin/env bash
# The designer as a desktop citizen: installed with cmake --install into a
# scratch prefix that serves as XDG_DATA_HOME, its entry is valid, its icons
# have the sizes of their folders, its AppStream metadata and manual page
# are there, a .fdx file has the Formidex type and the Formidex entry opens
# it.
# Usage: desktop_install_test.sh BUILD_DIR SAMPLE.fdx ICON_SIZE...
set -uo pipefail
build=$1
sample=$2
shift 2
sizes=("$@")

for tool in desktop-file-validate update-mime-database update-desktop-database xdg-mime gio file appstreamcli; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
quiet() { # runs a command that must succeed without a word
  local out
  out=$("$@" 2>&1) || { fail "$* failed: $out"; return; }
  [ -z "$out" ] || fail "$* said: $out"
}

prefix=$tmp/prefix
share=$prefix/share
cmake --install "$build" --prefix "$prefix" --component designer >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

entry=$share/applications/formidex.desktop
[ -f "$entry" ] || { echo "FAIL: no entry at $entry"; exit 1; }
quiet desktop-file-validate "$entry"
[ -f "$share/icons/hicolor/scalable/apps/formidex.svg" ] || fail "no scalable icon"
[ ${#sizes[@]} -gt 0 ] || fail "no icon sizes given"
for size in "${sizes[@]}"; do
  png=$share/icons/hicolor/${size}x${size}/apps/formidex.png
  kind=$(file --brief "$png" 2>&1)
  case $kind in
    "PNG image data, $size x $size,"*) ;;
    *) fail "$png: $kind" ;;
  esac
done
# dibkit3 lies in the program's own folder below lib/, where the loader's
# cache never looks; the program finds it through its RUNPATH.
libs=$(cd "$prefix" && find lib* -name 'libdibkit3.so*')
[[ $libs =~ ^lib/([^/]+/)?formidex/libdibkit3\.so$ ]] || fail "dibkit3 is installed as: $libs"
[ -f "$share/man/man1/formidex.1.gz" ] || fail "no manual page formidex.1.gz"
# The AppStream metadata with the entry and icon it names, as a software
# centre finds them below the prefix.
out=$(appstreamcli validate-tree --pedantic --no-net "$prefix" 2>&1) || fail "appstreamcli validate-tree: $out"

# Only the scratch prefix counts: the data folders are the prefix alone and
# the configuration folders are empty, so neither a Formidex installed on
# this machine nor someone's mimeapps.list can answer for it. xdg-mime asks
# the desktop's own tool: without a known desktop it falls back to
# `file --mime-type`, which reads libmagic's database and never the shared
# MIME database, so XDG_CURRENT_DESKTOP=GNOME makes it use `gio info`, which
# does. GIO_USE_VFS=local keeps gio from looking for a gvfs daemon on D-Bus.
# `query default` reads mimeinfo.cache the same way on every desktop but KDE.
export HOME=$tmp/home XDG_DATA_HOME=$share XDG_DATA_DIRS=$share
export XDG_CONFIG_HOME=$tmp/config XDG_CONFIG_DIRS=$tmp/config-dirs
export XDG_CURRENT_DESKTOP=GNOME GIO_USE_VFS=local
unset KDE_FULL_SESSION KDE_SESSION_VERSION XDG_MENU_PREFIX
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS" "$tmp/files"
quiet update-mime-database "$share/mime"
quiet update-desktop-database "$share/applications"

type=application/x-formidex-project
# name | expected type: the glob is case-insensitive and covers the suffix only
cases=(
  "Kundenfragebogen.fdx|$type"
  "FRAGEBOGEN.FDX|$type"
  "mit Leerzeichen.Fdx|$type"
  "Kundenfragebogen.fdx.bak|other"
  "fdx|other"
)
for c in "${cases[@]}"; do
  name=${c%%|*}
  want=${c#*|}
  cp "$sample" "$tmp/files/$name"
  got=$(xdg-mime query filetype "$tmp/files/$name" 2>&1)
  if [ "$want" = other ]; then
    [ -n "$got" ] && [ "$got" != "$type" ] || fail "$name has type '$got', expected another than $type"
  else
    [ "$got" = "$want" ] || fail "$name has type '$got', expected $want"
  fi
done

got=$(xdg-mime query default "$type" 2>&1)
[ "$got" = formidex.desktop ] || fail "default for $type is '$got', expected formidex.desktop"

# A double click: gio opens the file with the default entry, whose Exec line
# runs `formidex %f` from PATH; a stand-in notes the arguments it was given.
mkdir -p "$tmp/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s"\n' "$tmp/opened" > "$tmp/bin/formidex"
chmod 755 "$tmp/bin/formidex"
PATH=$tmp/bin:$PATH gio open "$tmp/files/Kundenfragebogen.fdx" 2>&1 || fail "gio open failed"
for _ in $(seq 50); do
  [ -s "$tmp/opened" ] && break
  sleep 0.1
done
opened=$(cat "$tmp/opened" 2>/dev/null)
[ "$opened" = "$tmp/files/Kundenfragebogen.fdx" ] || fail "the entry ran formidex with '$opened'"

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
