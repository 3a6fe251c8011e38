#!/usr/bin/env bash
# The Debian package: cpack -G DEB from the build, its declared dependencies,
# its contents, the program run from the unpacked package with nothing but
# its RUNPATH to find dibkit3 and its own folder to find share/formidex, and
# the package as Debian's own tools judge it: lintian (also its hardening
# checks), the AppStream validator on the unpacked tree, the manual page,
# and, as root, an install and purge with dpkg in a scratch root.
# Usage: deb_package_test.sh BUILD_DIR PROGRAM_VERSION PACKAGE_VERSION SHIPPED_DATA_DIR HARDENED
# HARDENED is the build's FORMIDEX_HARDEN: a sanitizer build is not hardened,
# so its package is not checked for it.
set -uo pipefail
build=$1
version=$2
package_version=$3
data=$4
case $5 in ON | on | 1 | TRUE | true) hardened=1 ;; *) hardened=0 ;; esac

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps dpkg-architecture readelf lintian appstreamcli man; do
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
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
private=/usr/lib/$multiarch/formidex

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = formidex ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$package_version" ] || fail "Version is '$(field Version)', expected $package_version"
depends=$(field Depends)
# The designer links these; dpkg-shlibdeps names their packages. The fonts
# stand in for those a form names.
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libc6 libstdc++6 fonts-liberation \
           fonts-dejavu-core; do
  [[ ", $depends," =~ ", $dep"[\ ,] ]] || fail "Depends lacks $dep: $depends"
done
[[ $depends != *dibkit3* ]] || fail "Depends names dibkit3, which the package carries: $depends"
# dibkit3 is private, so nothing calls ldconfig and the package has no
# maintainer script at all.
dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort >"$tmp/control-files"
[ "$(tr '\n' ' ' <"$tmp/control-files")" = "control md5sums " ] ||
  fail "control members beyond control and md5sums: $(tr '\n' ' ' <"$tmp/control-files")"

# The path is all after the fifth column; shipped names hold spaces.
dpkg-deb --contents "$deb" | sed -E 's/^([^ ]+ +){5}\.//' | sort >"$tmp/contents"
shipped=()
for f in "$data"/*; do shipped+=("/usr/share/formidex/${f##*/}"); done
[ ${#shipped[@]} -gt 1 ] || fail "no shipped files in $data"
for path in /usr/bin/formidex "$private/libdibkit3.so" "${shipped[@]}" \
            /usr/share/applications/formidex.desktop /usr/share/mime/packages/formidex.xml \
            /usr/share/icons/hicolor/scalable/apps/formidex.svg \
            /usr/share/icons/hicolor/16x16/apps/formidex.png \
            /usr/share/icons/hicolor/256x256/apps/formidex.png \
            /usr/share/metainfo/de.velmora.formidex.metainfo.xml \
            /usr/share/man/man1/formidex.1.gz \
            /usr/share/doc/formidex/copyright /usr/share/doc/formidex/changelog.Debian.gz; do
  grep -qxF "$path" "$tmp/contents" || fail "the package lacks $path"
done
# Neither setuply nor anything in /usr/local, nor a library where the
# loader's cache would list it.
unwanted=(-e setuply -e '^/usr/local' -e '^/usr/lib/[^/]*\.so' -e "^/usr/lib/$multiarch/[^/]*\.so")
if grep -q "${unwanted[@]}" "$tmp/contents"; then
  fail "the package carries: $(grep "${unwanted[@]}" "$tmp/contents" | tr '\n' ' ')"
fi

root=$tmp/root
dpkg-deb --extract "$deb" "$root" || { echo "FAIL: dpkg-deb --extract"; exit 1; }
program=$root/usr/bin/formidex
runpath=$(readelf --dynamic "$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
[ "$runpath" = "\$ORIGIN/../lib/$multiarch/formidex" ] || fail "formidex has RUNPATH '$runpath'"

# What hardening-check looks for, beyond lintian's own tags: a PIE, RELRO
# and immediate binding everywhere; the stack protector and fortified
# functions in the program, which calls memcpy and the like.
if [ "$hardened" -eq 1 ]; then
  for elf in "$program" "$root$private/libdibkit3.so"; do
    name=${elf##*/}
    headers=$(readelf --file-header --program-headers --dynamic --wide "$elf")
    grep -q 'GNU_RELRO' <<<"$headers" || fail "$name: no RELRO segment"
    grep -Eq '\(BIND_NOW\)|\(FLAGS_1\).*NOW' <<<"$headers" || fail "$name: not linked with -z now"
  done
  readelf --file-header --dynamic "$program" | grep -Eq '\(FLAGS_1\).*PIE' || fail "formidex is not a PIE"
  imports=$(readelf --dyn-syms --wide "$program")
  grep -q '__stack_chk_fail' <<<"$imports" || fail "formidex was built without the stack protector"
  grep -Eq '__[a-z0-9_]+_chk@' <<<"$imports" || fail "formidex calls no fortified function"
fi

mkdir -m 700 "$tmp/runtime"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$tmp/runtime HOME=$tmp/home
unset LD_LIBRARY_PATH
out=$("$program" --version 2>&1)
[ "$out" = "formidex $version" ] || fail "formidex --version printed '$out'"

# The manual page renders without a complaint from groff and names every
# mode and option that --help lists.
manpage=$root/usr/share/man/man1/formidex.1.gz
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manpage" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man formidex: $warnings"
# Wide enough that no option is broken across two lines.
page=$(LC_ALL=C.UTF-8 MANWIDTH=250 man -l "$manpage" 2>/dev/null | col -b)
options=$("$program" --help 2>&1 | grep -oE '(^|[ [])--?[a-z][a-z-]*' | sed 's/^[ [\]*//' | sort -u)
[ "$(wc -l <<<"$options")" -gt 8 ] || fail "formidex --help lists too few options: $options"
for option in $options; do
  grep -qF -- "$option" <<<"$page" || fail "the manual page does not name $option"
done

# AppStream: the metadata, together with the desktop entry and icons it
# points to, as a software centre reads them from the installed tree.
metainfo=$(appstreamcli validate-tree --pedantic --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $metainfo"
echo "$metainfo"

# lintian at its strictest: no error and no warning; information tags are
# shown, and those of hardening count as faults too. Overrides are shown
# with the reason the package gives for them.
lintian --pedantic --display-info --display-experimental --show-overrides --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1
cat "$tmp/lintian.log"
faults='^[EW]: '
[ "$hardened" -eq 0 ] || faults+='|^[IPX]: formidex: hardening-'
if grep -Eq "$faults" "$tmp/lintian.log"; then
  fail "lintian: $(grep -E "$faults" "$tmp/lintian.log" | tr '\n' ' ')"
fi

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

# Installed and purged by dpkg in a scratch root (only root may: dpkg sets
# the owners the package names), nothing of the package is left.
if [ "$(id -u)" -eq 0 ]; then
  scratch=$tmp/scratch
  admin=$scratch/var/lib/dpkg
  mkdir -p "$admin/info" "$admin/updates" "$admin/triggers" "$scratch/etc"
  : >"$admin/status"
  # The scratch root has none of the libraries, so the dependencies are
  # waived; the package has no maintainer script to run in it.
  dpkg=(dpkg --root="$scratch" --log=/dev/null --force-depends --force-script-chrootless)
  if ! "${dpkg[@]}" --install "$deb" >"$tmp/dpkg.log" 2>&1; then
    fail "dpkg --install: $(cat "$tmp/dpkg.log")"
  fi
  state=$(dpkg-query --admindir="$admin" --show --showformat='${Status}' formidex 2>&1)
  [ "$state" = "install ok installed" ] || fail "after dpkg --install formidex is '$state'"
  # None that a path-exclude of a slim system (documents, manual pages)
  # would leave out.
  for path in /usr/bin/formidex "$private/libdibkit3.so" /usr/share/formidex/test.fdx; do
    [ -f "$scratch$path" ] || fail "dpkg --install left out $path"
  done
  "${dpkg[@]}" --purge formidex >"$tmp/dpkg.log" 2>&1 || fail "dpkg --purge: $(cat "$tmp/dpkg.log")"
  # dpkg keeps its own "format" file in info/.
  left=$(find "$scratch/usr" "$scratch/etc" "$admin/info" -mindepth 1 ! -path "$admin/info/format" 2>/dev/null)
  [ -z "$left" ] || fail "after dpkg --purge these remain: $left"
  state=$(dpkg-query --admindir="$admin" --show --showformat='${Status}' formidex 2>/dev/null)
  [ -z "$state" ] || [ "$state" = "unknown ok not-installed" ] || fail "after dpkg --purge formidex is '$state'"
else
  echo "not root: the install and purge in a scratch root are left out"
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
