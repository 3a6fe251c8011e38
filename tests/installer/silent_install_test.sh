#!/usr/bin/env bash
# setuply -silent from end to end in a scratch home and SETUPLY_ROOT prefix:
# machine-wide as root, per-user as a throwaway user made here, the exit
# codes of a corrupt script and of a failed copy, and the built Formidex
# installed from the Install.log the build writes beside it.
# Usage: silent_install_test.sh SETUPLY BUILT_DESIGNER_FOLDER
set -uo pipefail
setuply=$1
built=$2

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: machine-wide installation and the throwaway user need root"
  exit 77
fi
for tool in desktop-file-validate useradd runuser; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done

umask 022
tmp=$(mktemp -d)
chmod 755 "$tmp"
user="setuply-e2e-$$"
cleanup() {
  id "$user" >/dev/null 2>&1 && userdel "$user"
  rm -rf "$tmp"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
same() { cmp -s "$1" "$2" || fail "$2 is not a copy of $1"; }
present() { [ -e "$1" ] || fail "missing: $1"; }
absent() { [ ! -e "$1" ] || fail "should not exist: $1"; }
executable() { [ -x "$1" ] || fail "not executable: $1"; }
not_executable() { [ ! -x "$1" ] || fail "executable: $1"; }
listing() { (cd "$1" 2>/dev/null && ls -A | tr '\n' '|'); }
expect_listing() { [ "$(listing "$1")" = "$2" ] || fail "$1 holds '$(listing "$1")', expected '$2'"; }
valid_entry() {
  local out
  out=$(desktop-file-validate "$1" 2>&1) || fail "desktop-file-validate rejects $1: $out"
  [ -z "$out" ] || fail "desktop-file-validate on $1: $out"
}
contains() { grep -qF -- "$2" "$1" || fail "$1 lacks '$2'"; }

# A folder as shipped: setuply, its Install.log and the files it lists. The
# fake xdg-open notes what it was asked to open and which shortcuts existed.
make_source() {
  local src=$1
  mkdir -p "$src/docs"
  cp "$setuply" "$src/setuply"
  printf '#!/bin/sh\necho tool\n' > "$src/tool"
  printf '#!/bin/sh\necho uninstall\n' > "$src/unins"
  chmod 755 "$src/tool" "$src/unins"
  printf 'read me\n' > "$src/readme.txt"
  printf 'manual\n' > "$src/docs/manual.txt"
  printf 'notes\n' > "$src/notes.txt"
  printf '%s\r\n' "Velmora Setuply 2.0 - Install.log" $'Nicht ver\xe4ndern, nicht l\xf6schen!' "Demo Tool" \
    'C:\PROGRAMME\Demo Tool' "Demo" "anything" "5" \
    "tool" "Demo Tool" "readme.txt" "Read me" 'docs\manual.txt' "NEIN!" "unins" "DEINST!" \
    "notes.txt" "EXEC!" "" > "$src/Install.log"
}
mkdir -p "$tmp/bin"
cat > "$tmp/bin/xdg-open" <<'SCRIPT'
#!/bin/sh
{ echo "$1"; ls -A "$SETUPLY_TEST_GROUP"; } > "$SETUPLY_TEST_OPENED.part"
mv "$SETUPLY_TEST_OPENED.part" "$SETUPLY_TEST_OPENED"
SCRIPT
chmod 755 "$tmp/bin/xdg-open"

# Runs setuply -silent with nothing of the caller's environment but the
# sanitizers' settings: no display, the scratch home and prefix.
# run_setuply [runuser -u USER --] SETUPLY HOME ROOT DATA_HOME GROUP OPENED
run_setuply() {
  local prefix=()
  if [ "$1" = runuser ]; then prefix=("${@:1:4}"); shift 4; fi
  local program=$1 home=$2 root=$3 data=$4 group=$5 opened=$6
  local env=(PATH="$tmp/bin:/usr/bin:/bin" HOME="$home" XDG_DESKTOP_DIR="$home/Desktop" SETUPLY_ROOT="$root"
    SETUPLY_TEST_GROUP="$group" SETUPLY_TEST_OPENED="$opened")
  [ -n "$data" ] && env+=(XDG_DATA_HOME="$data")
  for v in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do [ -n "${!v:-}" ] && env+=("$v=${!v}"); done
  "${prefix[@]}" env -i "${env[@]}" "$program" -silent
}

wait_for() { for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done; fail "never appeared: $1"; }

echo "== machine-wide, as root"
src="$tmp/machine-src"
make_source "$src"
home="$tmp/root-home"
root="$tmp/machine-root"
mkdir -p "$home/Desktop"
dest="$root/opt/Demo Tool"
group="$root/usr/local/share/applications/Demo"
run_setuply "$src/setuply" "$home" "$root" "" "$group" "$tmp/machine-opened" 2> "$tmp/machine.err"
code=$?
[ "$code" -eq 0 ] || fail "machine-wide exit code $code: $(cat "$tmp/machine.err")"
for f in tool readme.txt docs/manual.txt notes.txt; do same "$src/$f" "$dest/$f"; done
executable "$dest/tool"
not_executable "$dest/readme.txt"
same "$src/unins" "$root/usr/local/bin/unins"
executable "$root/usr/local/bin/unins"
absent "$dest/unins"
[ "$(cat "$root/var/lib/setuply/uninstall/Demo Tool.ini")" = "$(printf '[Uninstall]\nDisplayName=Demo Tool\nUninstallString=%s/usr/local/bin/unins "%s/"' "$root" "$dest")" ] ||
  fail "uninstall entry: $(cat "$root/var/lib/setuply/uninstall/Demo Tool.ini")"
expect_listing "$group" "Demo Tool.desktop|Read me.desktop|"
expect_listing "$home/Desktop" "Demo Tool.desktop|"
for e in "$group"/*.desktop "$home/Desktop"/*.desktop; do valid_entry "$e"; done
contains "$group/Demo Tool.desktop" "Exec=\"$dest/tool\""
absent "$home/.local"
wait_for "$tmp/machine-opened"
[ "$(cat "$tmp/machine-opened" 2>/dev/null)" = "$(printf '%s\n' "$dest/notes.txt" "Demo Tool.desktop" "Read me.desktop")" ] ||
  fail "EXEC! entry not opened after the shortcuts: $(cat "$tmp/machine-opened" 2>/dev/null)"

echo "== per-user, as the throwaway user $user"
src="$tmp/user-src"
make_source "$src"
home="$tmp/user-home"
useradd -M -d "$home" -s /usr/sbin/nologin "$user" || { echo "FAIL: useradd"; exit 1; }
mkdir -p "$home/Desktop"
chown -R "$user:" "$home"
root="$tmp/user-root"
# The data home's parents do not exist yet: the destination is made with them.
data="$home/deep/data/share"
dest="$data/Demo Tool"
group="$data/applications/Demo"
run_setuply runuser -u "$user" -- "$src/setuply" "$home" "$root" "$data" "$group" "$home/opened" 2> "$tmp/user.err"
code=$?
[ "$code" -eq 0 ] || fail "per-user exit code $code: $(cat "$tmp/user.err")"
for f in tool readme.txt docs/manual.txt notes.txt unins; do same "$src/$f" "$dest/$f"; done
executable "$dest/tool"
[ "$(stat -c %U "$dest/tool")" = "$user" ] || fail "$dest/tool is not the user's"
expect_listing "$group" "Demo Tool.desktop|Read me.desktop|Uninstall.desktop|"
expect_listing "$home/Desktop" "Demo Tool.desktop|"
for e in "$group"/*.desktop "$home/Desktop"/*.desktop; do valid_entry "$e"; done
contains "$group/Uninstall.desktop" "Exec=\"$dest/unins\""
absent "$root"
wait_for "$home/opened"
[ "$(head -1 "$home/opened" 2>/dev/null)" = "$dest/notes.txt" ] || fail "per-user EXEC! entry not opened"

echo "== a corrupt script, an entry climbing out, a failed copy"
failing_run() {
  local name=$1 code=$2 message=$3
  local home="$tmp/$name-home" root="$tmp/$name-root"
  mkdir -p "$home/Desktop"
  run_setuply "$tmp/$name/setuply" "$home" "$root" "" "$root/usr/local/share/applications/Demo" "$tmp/$name-opened" \
    2> "$tmp/$name.err"
  local got=$?
  [ "$got" -eq "$code" ] || fail "$name: exit code $got, expected $code"
  contains "$tmp/$name.err" "$message"
}
make_source "$tmp/corrupt"
sed -i '1s/Install.log/Install.log /' "$tmp/corrupt/Install.log"
failing_run corrupt 1 "The file Install.log is corrupted! The installation can not be done!"
absent "$tmp/corrupt-root"

make_source "$tmp/climbing"
sed -i 's/^readme.txt/..\\..\\escape.txt/' "$tmp/climbing/Install.log"
printf 'escape\n' > "$tmp/escape.txt"
failing_run climbing 1 "The file Install.log is corrupted! The installation can not be done!"
absent "$tmp/climbing-root"

make_source "$tmp/copyfail"
rm "$tmp/copyfail/readme.txt"
failing_run copyfail 1 "Error while copying the file "
contains "$tmp/copyfail.err" "$tmp/copyfail/readme.txt"
same "$tmp/copyfail/tool" "$tmp/copyfail-root/opt/Demo Tool/tool"
# The shortcut of the file that failed is made all the same.
present "$tmp/copyfail-root/usr/local/share/applications/Demo/Read me.desktop"

echo "== the built Formidex from its own Install.log"
home="$tmp/formidex-home"
root="$tmp/formidex-root"
mkdir -p "$home/Desktop"
dest="$root/opt/Formidex"
group="$root/usr/local/share/applications/Formidex"
run_setuply "$built/setuply" "$home" "$root" "" "$group" "$tmp/formidex-opened" 2> "$tmp/formidex.err"
code=$?
[ "$code" -eq 0 ] || fail "Formidex exit code $code: $(cat "$tmp/formidex.err")"
for f in formidex libdibkit3.so test.fdx "logo velmora200x200.gif" translate.dat; do same "$built/$f" "$dest/$f"; done
executable "$dest/formidex"
expect_listing "$group" "Formidex.desktop|"
expect_listing "$home/Desktop" "Formidex.desktop|"
for e in "$group/Formidex.desktop" "$home/Desktop/Formidex.desktop"; do valid_entry "$e"; done
contains "$group/Formidex.desktop" "Name=Formidex"
# The installed designer loads the image library installed beside it.
libraries=$(ldd "$dest/formidex")
grep -qF "libdibkit3.so => $dest/libdibkit3.so" <<< "$libraries" || fail "installed formidex does not load $dest/libdibkit3.so"
"$dest/formidex" --to-json "$dest/test.fdx" > "$tmp/test.json" 2>&1 || fail "installed formidex: $(cat "$tmp/test.json")"
contains "$tmp/test.json" '"categories"'

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
