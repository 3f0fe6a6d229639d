#!/usr/bin/env bash
# check-instruction-floor.sh OBJDUMP AS WORK_DIR BELOW OLDEST PROGRAM: the
# oldest processor level that a release claims is where its instructions
# begin, C library and all: GNU as takes every instruction of PROGRAM, as
# OBJDUMP disassembles it, with -march=OLDEST, and refuses some with
# -march=BELOW, the level before it.  For a processor whose emulator runs
# newer instructions than the model it is given, this is the proof.
set -euo pipefail
objdump=$1 as=$2 work=$3 below=$4 oldest=$5 program=$6
mkdir -p "$work"
# One line per distinct instruction; a branch's target, which objdump
# gives as an address and a symbol, becomes the current location.
"$objdump" -d --no-show-raw-insn "$program" |
    grep -P '^\s+[0-9a-f]+:\t' | cut -f2- |
    sed -E 's/^([a-z0-9.]+)\t?/\1 /' |
    awk '/ <[^>]*>$/ { sub(/ <[^>]*>$/, ""); sub(/[0-9a-f]+$/, ".") } { print }' |
    LC_ALL=C sort -u >"$work/instructions.s"
count=$(wc -l <"$work/instructions.s")
if ((count < 100)); then
    echo "only $count instructions were read from $program: is $objdump its objdump?" >&2
    exit 1
fi
if ! "$as" -march="$oldest" -o "$work/oldest.o" "$work/instructions.s" 2>"$work/oldest.err"; then
    echo "FAIL: $program holds instructions newer than $oldest:" >&2
    sed -n 's/.*Error: //p' "$work/oldest.err" | sort | uniq -c | sort -rn | head -20 >&2
    exit 1
fi
if "$as" -march="$below" -o "$work/below.o" "$work/instructions.s" 2>"$work/below.err"; then
    echo "FAIL: every instruction of $program is in $below already: claim that, not $oldest" >&2
    exit 1
fi
echo "PASS: $count distinct instructions, all in $oldest; some not in $below:"
grep -o "Unrecognized opcode: \`[^']*'" "$work/below.err" | sort -u | head -10
