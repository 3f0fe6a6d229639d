#!/usr/bin/env bash
# Measures what one run of class-banner costs next to /bin/true, the
# cheapest program a script can start: user-space instructions (callgrind
# counts them the same on every run, unlike wall time), median peak resident
# memory, and the write calls made when standard output is a file.  Both
# builds are measured: the everyday dynamic one and the static release one.
#
# usage: bench/run.sh [DYNAMIC_PROGRAM [STATIC_PROGRAM]]
#   defaults: build/default/class-banner build/release-linux-x86_64/class-banner
# Needs valgrind, strace and GNU time (Debian: valgrind strace time).
# Exits 1 if a figure misses its target.

set -euo pipefail

dynamic=${1:-build/default/class-banner}
static=${2:-build/release-linux-x86_64/class-banner}
baseline=/bin/true
runs=21

# What each build may cost, as a multiple of /bin/true: instructions, memory.
# A static binary skips the dynamic loader, so it costs less than true(1).
dynamic_targets=(1.05 1.3)
static_targets=(0.5 0.7)

for program in "$dynamic" "$static"; do
    if [[ ! -x $program ]]; then
        echo "bench/run.sh: no program at $program; build both first:" >&2
        echo "  cmake --workflow --preset default && cmake --workflow --preset release-linux-x86_64" >&2
        exit 2
    fi
done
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

baseline_instructions=$(instructions "$baseline")
baseline_kib=$(median_peak_kib "$baseline")

printf '%-10s %-34s %10s %10s %7s %7s\n' build measure class-banner /bin/true ratio target
missed=0
# report BUILD PROGRAM MAX_INSTRUCTION_RATIO MAX_MEMORY_RATIO
report() {
    awk -v build="$1" -v pi="$(instructions "$2")" -v bi="$baseline_instructions" \
        -v pm="$(median_peak_kib "$2")" -v bm="$baseline_kib" -v w="$(writes_to_file "$2")" \
        -v mi="$3" -v mm="$4" -v runs="$runs" '
    function row(what, p, b, ratio, target, ok) {
        printf "%-10s %-34s %10s %10s %7s %7s %s\n", build, what, p, b, ratio, target, ok ? "ok" : "MISSED"
        if (!ok) missed = 1
    }
    BEGIN {
        row("instructions (callgrind)", pi, bi, sprintf("%.3f", pi / bi), "<= " mi, pi / bi <= mi)
        row("median peak RSS, KiB (" runs " runs)", pm, bm, sprintf("%.3f", pm / bm), "<= " mm, pm / bm <= mm)
        row("write calls, output to a file", w, "", "", "== 1", w == 1)
        exit missed
    }' || missed=1
}
report dynamic "$dynamic" "${dynamic_targets[@]}"
report static "$static" "${static_targets[@]}"
exit "$missed"
