#!/usr/bin/env bash
# Measures what one run of class-banner costs next to /bin/true, the cheapest
# program a script can start: user-space instructions (callgrind counts them
# the same on every run, unlike wall time), median peak resident memory, and
# the write calls made when standard output is a file.
#
# usage: bench/run.sh [PROGRAM]     (default: build/default/banner)
# Needs valgrind, strace and GNU time (Debian: valgrind strace time).
# Exits 1 if a figure misses its target.

set -euo pipefail

program=${1:-build/default/class-banner}
baseline=/bin/true
runs=21
max_instruction_ratio=1.05
max_memory_ratio=1.3

if [[ ! -x $program ]]; then
    echo "bench/run.sh: no program at $program; build it first:" >&2
    echo "  cmake --preset default && cmake --build --preset default" >&2
    exit 2
fi
for tool in valgrind strace /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "bench/run.sh: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'echo "bench/run.sh: a measurement failed near line $LINENO" >&2' ERR

instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
        awk '/Collected :/ { print $NF }'
}

median_peak_kib() {
    for ((i = 0; i < runs; i++)); do
        /usr/bin/time -f %M "$1" 2>&1 >/dev/null
    done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

writes_to_file() {
    strace -f -e trace=write -o "$work/trace" "$1" >"$work/out"
    grep -cE '^([0-9]+ +)?write\(' "$work/trace" || true
}

program_instructions=$(instructions "$program")
baseline_instructions=$(instructions "$baseline")
program_kib=$(median_peak_kib "$program")
baseline_kib=$(median_peak_kib "$baseline")
writes=$(writes_to_file "$program")

awk -v pi="$program_instructions" -v bi="$baseline_instructions" \
    -v pm="$program_kib" -v bm="$baseline_kib" -v w="$writes" \
    -v mi="$max_instruction_ratio" -v mm="$max_memory_ratio" \
    -v name="$program" -v base="$baseline" -v runs="$runs" '
function verdict(ok) { if (!ok) missed = 1; return ok ? "ok" : "MISSED" }
BEGIN {
    printf "%-28s %12s %12s %8s %8s %s\n", "", name, base, "ratio", "target", ""
    printf "%-28s %12d %12d %8.3f %8s %s\n", "instructions (callgrind)", pi, bi, pi / bi, "<= " mi, verdict(pi / bi <= mi)
    printf "%-28s %12d %12d %8.3f %8s %s\n", "median peak RSS, KiB (" runs " runs)", pm, bm, pm / bm, "<= " mm, verdict(pm / bm <= mm)
    printf "%-28s %12d %12s %8s %8s %s\n", "write calls, output to a file", w, "", "", "== 1", verdict(w == 1)
    exit missed
}'
