#!/usr/bin/env bash
# Grows the kept corpus of one harness in a long run and folds what it found
# back into fuzz/corpus/<harness> with -merge=1, so only inputs that reach
# new coverage are added and the seeds stay as they are. Runs one fuzzing
# job at the lowest priority, as the machine is shared; starved of the CPU an
# input may take minutes, so the timeout is generous.
#   bash fuzz/grow-corpus.sh HARNESS SECONDS   (after bash scripts/fuzz built build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
h=$1
seconds=$2
work=build-fuzz/grow/$h
rm -rf "$work"
mkdir -p "$work/corpus"
cp fuzz/corpus/"$h"/* "$work/corpus/"
dict=()
[ -f "fuzz/$h.dict" ] && dict=(-dict="fuzz/$h.dict")
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0
nice -n 19 build-fuzz/fuzz/fuzz_"$h" "${dict[@]}" -max_total_time="$seconds" -timeout=120 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" 2>"$work/log"
nice -n 19 build-fuzz/fuzz/fuzz_"$h" -merge=1 -rss_limit_mb=2048 -timeout=120 fuzz/corpus/"$h" "$work/corpus" \
  2>"$work/merge.log"
grep -E '^#[0-9]+.*(INITED|DONE)|^stat::number_of_executed_units' "$work/log" | sed 's/^/  /'
echo "  kept corpus: $(ls fuzz/corpus/"$h" | wc -l) files, $(cat fuzz/corpus/"$h"/* | wc -c) bytes"
