#!/usr/bin/env bash
# The Debian package: cpack -G DEB from the build, its declared dependencies,
# its contents, and the program run from the unpacked package with nothing
# but its RUNPATH to find dibkit3 and its own folder to find share/formidex.
# Usage: deb_package_test.sh BUILD_DIR VERSION SHIPPED_DATA_DIR
set -uo pipefail
build=$1
version=$2
data=$3

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps readelf; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; echo "FAIL: cpack"; exit 1; }
debs=("$tmp"/pkg/formidex_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single formidex_*.deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = formidex ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', expected $version"
depends=$(field Depends)
# The designer links these four; dpkg-shlibdeps names their packages.
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libc6 libstdc++6; do
  [[ ", $depends," == *", $lib "* ]] || fail "Depends lacks $lib: $depends"
done
[[ $depends != *dibkit3* ]] || fail "Depends names dibkit3, which the package carries: $depends"

# The path is all after the fifth column; shipped names hold spaces.
dpkg-deb --contents "$deb" | sed -E 's/^([^ ]+ +){5}\.//' | sort >"$tmp/contents"
shipped=()
for f in "$data"/*; do shipped+=("/usr/share/formidex/${f##*/}"); done
[ ${#shipped[@]} -gt 1 ] || fail "no shipped files in $data"
for path in /usr/bin/formidex /usr/lib/libdibkit3.so "${shipped[@]}" \
            /usr/share/applications/formidex.desktop /usr/share/mime/packages/formidex.xml \
            /usr/share/icons/hicolor/scalable/apps/formidex.svg \
            /usr/share/icons/hicolor/16x16/apps/formidex.png \
            /usr/share/icons/hicolor/256x256/apps/formidex.png; do
  grep -qxF "$path" "$tmp/contents" || fail "the package lacks $path"
done
if grep -q -e setuply -e '^/usr/local' "$tmp/contents"; then
  fail "the package carries: $(grep -e setuply -e '^/usr/local' "$tmp/contents" | tr '\n' ' ')"
fi

root=$tmp/root
dpkg-deb --extract "$deb" "$root" || { echo "FAIL: dpkg-deb --extract"; exit 1; }
program=$root/usr/bin/formidex
mkdir -m 700 "$tmp/runtime"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$tmp/runtime HOME=$tmp/home
unset LD_LIBRARY_PATH
out=$("$program" --version 2>&1)
[ "$out" = "formidex $version" ] || fail "formidex --version printed '$out'"

# The shipped files are found in ../share/formidex beside usr/bin, and the
# program keeps its own files in the user's folder, seeded from there, never
# in the package's folder: a damaged table shipped there arrives in the
# user's copy and is reported from it.
printf 'damaged' >"$root/usr/share/formidex/translate.dat"
# A user who has not run the program yet: the run of --version above
# already seeded $tmp/home with the shipped table.
home="$tmp/fresh-home"
mkdir -p "$home"
before=$(ls "$root/usr/share/formidex")
out=$(cd "$tmp" && env -u XDG_DATA_HOME HOME="$home" "$program" --to-json missing.fdx 2>&1)
user_table="$home/.local/share/formidex/translate.dat"
[[ $out == *"$user_table"* ]] || fail "the user's copy of the table was not read: $out"
# The damaged copy is set aside before the table is written again.
[ "$(cat "$user_table.damaged")" = "damaged" ] || fail "the user's table was not seeded from usr/share/formidex"
[ "$(ls "$root/usr/share/formidex")" = "$before" ] || fail "formidex wrote into usr/share/formidex"

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
