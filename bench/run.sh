#!/usr/bin/env bash
# Measures what one run of class-banner costs, for the x86-64 release build
# (a static PIE linked against musl) next to the everyday dynamic build
# (glibc), /bin/true and "the floor": a program built here that only writes
# the banner bytes and exits, through raw system calls, with no C library
# and no start-up code at all.
#
#   - user-space instructions, counted by callgrind (the same on every run,
#     unlike wall time), as a multiple of /bin/true's;
#   - median peak resident memory (GNU time %M), as a multiple of /bin/true's;
#   - write calls (write or writev), and all system calls, made when
#     standard output is a file;
#   - median wall time per run, as a multiple of the floor's;
#   - the stripped size of every Linux release binary that is built: the
#     release workflows named in CMakePresets.json, each stripped with the
#     strip its build found.
#
# usage: bench/run.sh [DYNAMIC [X86_64]]
#   or set CLASS_BANNER_DYNAMIC, CLASS_BANNER_X86_64 (an argument wins over
#   the environment).  Defaults, under the top of the repository:
#   build/default/class-banner and build/linux-x86_64/class-banner.  The
#   other releases are only stripped and measured, and skipped with a note
#   when not built.  BENCH_WALL_RUNS sets the timed runs per program
#   (default 1000).
# x86-64 Linux only: the floor is written in x86-64 system calls.
# Needs, on Debian: valgrind strace time gcc binutils cmake.
# Exits 1 if a figure misses its target, 2 if something is missing.

set -euo pipefail
export LC_ALL=C.UTF-8
unset LANGUAGE

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dynamic=${1:-${CLASS_BANNER_DYNAMIC:-$root/build/default/class-banner}}
x86_64=${2:-${CLASS_BANNER_X86_64:-$root/build/linux-x86_64/class-banner}}
wall_runs=${BENCH_WALL_RUNS:-1000}
memory_runs=21
baseline=/bin/true

die() { echo "bench/run.sh: $1" >&2; exit 2; }

[[ $(uname -sm) == 'Linux x86_64' ]] || die "runs on x86-64 Linux only, not on $(uname -sm)"
for program in "$dynamic" "$x86_64"; do
    [[ -x $program ]] || die "no program at $program; build both first:
  cmake --workflow --preset default && cmake --workflow --preset release-linux-x86_64"
done
for tool in valgrind strace /usr/bin/time cc strip od; do
    command -v "$tool" >/dev/null || die "$tool is missing (Debian: apt-get install valgrind strace time gcc binutils)"
done
# Absolute paths, so that no tool looks a program up in PATH.
dynamic=$(realpath -- "$dynamic")
x86_64=$(realpath -- "$x86_64")
"$dynamic" >/dev/null || die "$dynamic failed"
"$x86_64" >/dev/null || die "$x86_64 failed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'echo "bench/run.sh: a measurement failed near line $LINENO" >&2; exit 2' ERR

# The floor: the banner, taken from the file the tests compare against, one
# write(2) and exit(2).
{
    echo '#include <sys/syscall.h>'
    echo "static const char banner[] = { $(od -An -v -tx1 "$root/tests/banner.out" | awk '{ for (i = 1; i <= NF; i++) printf "0x%s,", $i }') };"
    cat <<'EOF'
void _start(void)
{
    long ret;
    __asm__ volatile("syscall" : "=a"(ret) : "0"((long)SYS_write), "D"(1L), "S"(banner), "d"(sizeof banner)
                     : "rcx", "r11", "memory");
    __asm__ volatile("syscall" : : "a"((long)SYS_exit), "D"(0L) : "rcx", "r11", "memory");
    __builtin_unreachable();
}
EOF
} >"$work/floor.c"
cc -O2 -static -nostdlib -fno-stack-protector -o "$work/floor" "$work/floor.c"

# Wall time.  A run of the floor costs well under a millisecond, so the clock
# must cost next to nothing: this helper starts each program with posix_spawn
# (a vfork, so the helper's own pages are never copied), standard output on
# /dev/null, and reads CLOCK_MONOTONIC before the spawn and after the exit is
# reaped.  hyperfine would time the same thing but runs one command's runs
# back to back; here floor and program alternate, run after run, so that
# frequency changes and neighbours' load hit both alike, and the figure is
# the median of the ratios of each run to the floor run just before it.
cat >"$work/spawn.c" <<'EOF'
// spawn RUNS FLOOR PROGRAM: prints the median microseconds per run of
// PROGRAM and of FLOOR, and the median ratio of each PROGRAM run to the
// FLOOR run before it.
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

extern char **environ;
static posix_spawn_file_actions_t to_null;

static double run(char *path)
{
    char *argv[] = {path, NULL};
    struct timespec start, end;
    pid_t pid;
    int status;
    clock_gettime(CLOCK_MONOTONIC, &start);
    if (posix_spawn(&pid, path, &to_null, NULL, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "spawn: %s failed\n", path);
        exit(1);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    return (end.tv_sec - start.tv_sec) * 1e6 + (end.tv_nsec - start.tv_nsec) / 1e3;
}

static int ascending(const void *a, const void *b)
{
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

static double median(double *v, int n)
{
    qsort(v, n, sizeof *v, ascending);
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char **argv)
{
    int runs = argc == 4 ? atoi(argv[1]) : 0;
    if (runs < 1)
        return fprintf(stderr, "usage: spawn RUNS FLOOR PROGRAM\n"), 2;
    double *program = malloc(3 * sizeof(double) * runs), *floor = program + runs, *ratio = floor + runs;
    posix_spawn_file_actions_init(&to_null);
    posix_spawn_file_actions_addopen(&to_null, 1, "/dev/null", O_WRONLY, 0);
    for (int i = -runs / 10; i < runs; i++) {  // the first tenth warms up
        double f = run(argv[2]), p = run(argv[3]);
        if (i >= 0)
            floor[i] = f, program[i] = p, ratio[i] = p / f;
    }
    printf("%.0f %.0f %.3f\n", median(program, runs), median(floor, runs), median(ratio, runs));
    return 0;
}
EOF
cc -O2 -o "$work/spawn" "$work/spawn.c"

instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
        awk '/Collected :/ { print $NF }'
}

median_peak_kib() {
    for ((i = 0; i < memory_runs; i++)); do
        /usr/bin/time -f %M "$1" 2>&1 >/dev/null
    done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# One writev counts as one call: musl's stdio flushes with writev.  The
# execve that starts the program is the caller's, not the program's.
trace_to_file() {
    strace -f -qq -o "$work/trace" "$1" >"$work/out"
}
writes() { grep -cE '^([0-9]+ +)?writev?\(' "$work/trace" || true; }
system_calls() { grep -cvE '^([0-9]+ +)?(execve\(|\+\+\+ )' "$work/trace" || true; }

stripped_size() {
    cp -- "$2" "$work/stripped"
    "$1" "$work/stripped" || die "$1 cannot strip $2"
    stat -c %s "$work/stripped"
}

missed=0
# row BUILD MEASURE VALUE [REFERENCE RATIO [TARGET LIMIT]]: one line of the
# table.  With a target ("<=" or "=="), checks RATIO, or VALUE when there is
# no ratio, against LIMIT.
row() {
    local verdict=
    if (($# > 5)); then
        if awk -v x="${5:-$3}" -v op="$6" -v limit="$7" 'BEGIN { exit !(op == "<=" ? x <= limit : x == limit) }'; then
            verdict=ok
        else
            verdict=MISSED missed=1
        fi
    fi
    printf '%-10s %-36s %12s %10s %7s %9s %s\n' "$1" "$2" "$3" "${4:-}" "${5:-}" "${6:+$6 $7}" "$verdict"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

baseline_instructions=$(instructions "$baseline")
baseline_kib=$(median_peak_kib "$baseline")

# runtime BUILD PROGRAM [LIMIT]: the wall-time row.
runtime() {
    local medians program_us floor_us wall_ratio
    medians=$("$work/spawn" "$wall_runs" "$work/floor" "$2")
    read -r program_us floor_us wall_ratio <<<"$medians"
    row "$1" "median wall time per run, us ($wall_runs runs)" "$program_us" "$floor_us" "$wall_ratio" ${3:+"<=" "$3"}
}

# report BUILD PROGRAM MAX_INSTRUCTIONS MAX_MEMORY MAX_SYSTEM_CALLS
# [MAX_WALL_TIME]: the rows that need a run of the program, each limit but
# the counts a multiple of the reference.  Every build writes the banner in
# one call.
report() {
    local i m
    i=$(instructions "$2")
    m=$(median_peak_kib "$2")
    trace_to_file "$2"
    row "$1" "instructions (callgrind)" "$i" "$baseline_instructions" "$(ratio "$i" "$baseline_instructions")" "<=" "$3"
    row "$1" "median peak RSS, KiB ($memory_runs runs)" "$m" "$baseline_kib" "$(ratio "$m" "$baseline_kib")" "<=" "$4"
    row "$1" "write calls, output to a file" "$(writes)" "" "" "==" 1
    row "$1" "system calls, output to a file" "$(system_calls)" "" "" ${5:+"<=" "$5"}
    runtime "$1" "$2" "${6:-}"
}

# size_row PRESET MAX_KIB: the stripped size of the release built by the
# configure preset PRESET, stripped by the strip that its build found.
size_row() {
    local program=$root/build/$1/class-banner strip
    strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$root/build/$1/CMakeCache.txt" 2>/dev/null || true)
    if [[ ! -e $program || -z $strip ]]; then
        echo "note: $1 not built, size skipped (cmake --workflow --preset release-$1)"
    else
        row "${1#linux-}" "stripped size, bytes" "$(stripped_size "$strip" "$program")" "" "" "<=" $(($2 * 1024))
    fi
}

printf '%-10s %-36s %12s %10s %7s %9s %s\n' build measure class-banner reference ratio target ''
report dynamic "$dynamic" 1.05 1.3
# musl's start-up sets the thread pointer and the thread id; then one
# writev, the close that checks it, and the exit.
report x86_64 "$x86_64" 0.05 0.5 5 1.6
# The x86-64 release is the one to keep small; the others carry bigger
# instructions or a bigger libc, and may take more.
workflows=$("$root"/release/workflows --binary)
mapfile -t releases < <(sed -n 's/^release-\(linux-.*\)/\1/p' <<<"$workflows")
for release in "${releases[@]}"; do
    if [[ $release == linux-x86_64 ]]; then size_row "$release" 40; else size_row "$release" 100; fi
done
# For scale: what no C library at all costs in memory as measured here, and
# the spread between two runs of the same program.
floor_kib=$(median_peak_kib "$work/floor")
row floor "median peak RSS, KiB ($memory_runs runs)" "$floor_kib" "$baseline_kib" "$(ratio "$floor_kib" "$baseline_kib")"
runtime floor "$work/floor"
runtime /bin/true "$baseline"
exit "$missed"
