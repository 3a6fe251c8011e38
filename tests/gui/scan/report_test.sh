#!/bin/bash
# The report of a survey of 50 copies on three pages, from end to end: the
# survey's files are made, `formidex --report` writes the report in each
# interface language, and report_check.py compares every figure in it with
# its own counts of the table. A table that is not the form's is refused
# with the file named. The program runs portable in a folder of its own
# with a copy of the shipped translate.dat, as the interface language test
# runs it.
# report_test.sh SURVEY_FILES PROGRAM_DIR TRANSLATE_DAT TRANSLATIONS_TSV CHECK_PY
set -u
survey_files=$1
program_dir=$2
shipped=$3
translations=$4
check=$5
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cp "$program_dir/formidex" "$shipped" "$tmp/" || exit 1
cp "$program_dir"/libdibkit3.so* "$tmp/" 2>/dev/null
chmod u+w "$tmp/translate.dat"
cd "$tmp" || exit 1
"$survey_files" "$tmp" 50 26 20 || exit 1

for language in 0 1 2 3; do
  printf "$(printf '\\x%02x\\x00\\x00\\x00' "$language")" > options.dat
  out=$(./formidex --report "report-$language.pdf" survey.fdx answers.csv 2>err.txt)
  rc=$?
  [ $rc -eq 0 ] || fail "language $language: exit $rc: $(cat err.txt)"
  [[ $out == "report-$language.pdf: "*" pages, 50 copies" ]] || fail "language $language: printed: $out"
  python3 "$check" "report-$language.pdf" answers.csv answers.pruefen.csv survey.json "$translations" "$language" \
    >"check-$language.txt" || { fail "language $language:"; cat "check-$language.txt"; }
done

# Without a review list beside the table no answer was checked by hand.
printf '\x00\x00\x00\x00' > options.dat
mkdir alone && cp answers.csv alone/ && cp -r answers-bilder alone/
./formidex --report alone.pdf survey.fdx alone/answers.csv >/dev/null || fail "a table without its review list"
python3 "$check" alone.pdf alone/answers.csv - survey.json "$translations" 0 >check-alone.txt ||
  { fail "without a review list:"; cat check-alone.txt; }

# A table of another form: a column of this one is missing.
sed '1s/,Zufriedenheit\.Auswahl,/,Zufrieden,/' answers.csv > other.csv
err=$(./formidex --report other.pdf survey.fdx other.csv 2>&1 >/dev/null)
rc=$?
[ $rc -eq 1 ] || fail "another form's table: exit $rc"
[[ $err == *"other.csv: die Spalte „Zufriedenheit.Auswahl“ des Formulars fehlt in der Tabelle"* ]] ||
  fail "another form's table: $err"
[ ! -e other.pdf ] || fail "another form's table left a report"

# A quote left open at the end of the table.
{ cat answers.csv; printf '51,"unter 30\n'; } > open.csv
err=$(./formidex --report open.pdf survey.fdx open.csv 2>&1 >/dev/null)
[[ $err == *"open.csv: Zeile 52: ein Anführungszeichen wird nicht geschlossen"* ]] || fail "an open quote: $err"

[ $failures -eq 0 ] || exit 1
echo "PASS"
