#!/bin/bash
# The command line speaks the interface language of options.dat, as the
# window does: its own messages, the engine's errors and the help. A copy of
# the built program runs portable in a folder of its own with a copy of the
# shipped translate.dat, which no run may change.
# interface_language_test.sh PROGRAM_DIR DATA_DIR TRANSLATE_DAT
# (DATA_DIR: the 2-page sample test.fdx and its logo; TRANSLATE_DAT: the
# table as generated, not the build tree's copy that a start may have grown)
set -u
program_dir=$1
data=$2
shipped=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cp "$program_dir/formidex" "$shipped" "$tmp/" || exit 1
cp "$program_dir"/libdibkit3.so* "$tmp/" 2>/dev/null
cp "$data"/* "$tmp/" || exit 1
chmod u+w "$tmp/translate.dat"
cp "$tmp/translate.dat" "$tmp/shipped.dat"

# One case a line: exit code | arguments | what standard error (or, after
# "out:", standard output) holds in German | English | French | Dutch.
cases=(
  '2|--export-png p test.fdx --paper A3|Unbekanntes Papierformat „A3“ (A4, A5 oder Letter)|Unknown paper size “A3” (A4, A5 or Letter)|Format de papier inconnu « A3 » (A4, A5 ou Letter)|Onbekend papierformaat ‘A3’ (A4, A5 of Letter)'
  '2|--export-png p test.fdx --page 9|--page 9: das Formular hat nur 2 Seiten|--page 9: the form has only 2 pages|--page 9 : le formulaire n'"'"'a que 2 pages|--page 9: het formulier heeft maar 2 pagina'"'"'s'
  '1|--export-png bigpng/p test.fdx --page 1|bigpng/p-1.png: Die Datei kann nicht geschrieben werden: No such file or directory|bigpng/p-1.png: The file cannot be written: No such file or directory|bigpng/p-1.png: Impossible d'"'"'écrire le fichier : No such file or directory|bigpng/p-1.png: Het bestand kan niet worden geschreven: No such file or directory'
  '2|--no-such-option|unbekannte Option --no-such-option|unknown option --no-such-option|option inconnue --no-such-option|onbekende optie --no-such-option'
  '2|--export-pdf only.pdf|Aufruf: formidex --export-pdf OUT.pdf FILE.fdx|usage: formidex --export-pdf OUT.pdf FILE.fdx|utilisation : formidex --export-pdf OUT.pdf FILE.fdx|gebruik: formidex --export-pdf OUT.pdf FILE.fdx'
  '2|--zoom 50 test.fdx|--zoom gehört zu einem Modus|--zoom belongs to a mode|--zoom appartient à un mode|--zoom hoort bij een modus'
  '0|--help|out:Optionen der Modi:|out:Options of the modes:|out:Options des modes :|out:Opties van de modi:'
)

cd "$tmp" || exit 1
for language in 0 1 2 3; do
  printf "$(printf '\\x%02x\\x00\\x00\\x00' "$language")" > options.dat
  for c in "${cases[@]}"; do
    IFS='|' read -r code args de en fr nl <<< "$c"
    texts=("$de" "$en" "$fr" "$nl")
    want=${texts[$language]}
    read -r -a argv <<< "$args"
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ./formidex "${argv[@]}" > out.txt 2> err.txt
    got=$?
    [ "$got" -eq "$code" ] || fail "language $language, $args: exit code $got, expected $code ($(cat err.txt))"
    stream=err.txt
    if [ "${want#out:}" != "$want" ]; then stream=out.txt; want=${want#out:}; fi
    grep -qF -- "$want" "$stream" || fail "language $language, $args: no \"$want\" in $(cat "$stream")"
  done
  # A page the form does not have is not drawn as an empty picture.
  [ ! -e p-9.png ] || fail "language $language: p-9.png was written"
  cmp -s translate.dat shipped.dat || fail "language $language: translate.dat changed ($(stat -c %s translate.dat) bytes, shipped $(stat -c %s shipped.dat))"
done
[ "$failures" -eq 0 ] && echo "all cases passed"
[ "$failures" -eq 0 ]
