#!/usr/bin/env bash
# The tables call the helpers below by name, which shellcheck cannot follow.
# shellcheck disable=SC2317
# Black-box tests of class-banner: run the built program the way people and
# scripts do, and compare what it writes, byte for byte, with the expected
# files, and its exit status with the expected one.
#
# usage: check-output.sh GROUP EXPECTED_OUTPUT COMMAND...
#
# GROUP picks a table of cases below.  EXPECTED_OUTPUT holds the banner's
# exact bytes on the target, and its line end is the target's.  COMMAND runs
# the program, with an emulator in front of it when it was cross-built.
#
# A failed case prints what was expected, what came, and the bytes that
# came, in hexadecimal.

set -u

group=$1 expected=$2
shift 2
program=("$@")

# No run may take longer: a program that waits for input it should never
# read fails here within seconds instead of hanging the suite.
time_limit=10

# Scratch files go in the test's own directory in the build tree.
work=$(mktemp -d "$PWD/check-output.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
: >"$work/nothing"

eol=$'\n'
if grep -q $'\r' "$expected"; then
    eol=$'\r\n'
fi

failed=0

# Every case runs the program through bounded.
if command -v timeout >/dev/null; then
    bounded() { timeout -k 1 "$time_limit" "$@"; }
else
    bounded() { "$@"; }
fi
banner() { bounded "${program[@]}" "$@"; }
# env takes every word with a '=' before the program for a variable, and
# so a program in a folder named 'E=mc2' for one more variable: env runs
# bash, from the system's path, which runs the program.  bash adds PWD and
# SHLVL to an empty environment, but `exec -c` leaves none.
# bash also warns, on its standard error, of a locale that the system lacks
# (a fresh Debian has none but C), before it runs the program: its own
# standard error goes to /dev/null, and the program gets the real one back.
by_bash=("$BASH" -c 'exec "$@"' class-banner "${program[@]}")
banner_in_env() {
    bounded env "$@" "$BASH" -c 'exec 2>&3 3>&-; exec "$@"' class-banner "${program[@]}" 3>&2 2>/dev/null
}
banner_in_empty_env() { bounded "$BASH" -c 'exec -c "$@"' class-banner "${program[@]}"; }
# stdbuf asks, through a preloaded library, for unbuffered output, which
# the program's own buffer overrides: the failure must still show.
banner_stdbuf() { bounded stdbuf -o0 "${program[@]}"; }
# SIGPIPE at its default, or ignored, as some process managers and language
# runtimes leave it for the programs they start.  bash passes both on:
# it changes neither before it runs the program.
banner_sigpipe_default() { bounded env --default-signal=PIPE "${by_bash[@]}"; }
banner_sigpipe_ignored() { bounded env --ignore-signal=PIPE "${by_bash[@]}"; }

# Standard error through a pipe that is read to its end, as ctest reads a
# test's output: nothing that the emulator leaves running after the program
# (wine's services) may keep it open, or the reader never ends.
stderr_to_pipe() { bounded "$BASH" -c 'set -o pipefail; "$@" 2>&1 >&3 3>&- | cat >&2' - "${program[@]}" 3>&1; }

# check captures standard output, so a case that needs another one says so
# inside its command.
# With standard output closed, the next file opened gets its descriptor: a
# library preloaded into the emulator (faketime's does this) would open one
# at start-up and take the program's output.  The program gets none.
stdout_closed() { (unset LD_PRELOAD && "$@" >&-); }
stdout_full() { "$@" >/dev/full; }
# A pipe whose reader has gone before the program writes, every time: a
# named pipe opened for reading and writing lets its write end be opened
# without waiting, and then its only reader is closed.
stdout_broken_pipe() {
    rm -f "$work/pipe"
    mkfifo "$work/pipe" || return 99
    # shellcheck disable=SC2094 # one pipe, opened at both ends on purpose
    exec 3<>"$work/pipe" 4>"$work/pipe" 3<&-
    "$@" >&4
    local status=$?
    exec 4>&-
    return "$status"
}

# report DESCRIPTION [PROBLEM...]: a case passes if it found no problem;
# otherwise it fails, the whole run will, and the problems are listed.
report() {
    local description=$1
    shift
    if (($# == 0)); then
        echo "PASS: $group: $description"
        return 0
    fi
    failed=1
    echo "FAIL: $group: $description"
    printf '  %s\n' "$@"
    return 1
}

# hex FILE: the file's bytes in hexadecimal, on one line.
hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }

# The banner in one write, traced with strace through whatever runs the
# program: qemu passes each write straight on to the kernel, and wine
# writes what the program hands it in one piece as well.  On a terminal,
# script(1) gives the program one.
# shellcheck disable=SC2054 # the commas are strace's own list
trace=(strace -f --seccomp-bpf -qq -xx -s 4096 -e trace=write,writev,pwrite64,pwritev -o "$work/trace" --)
to_file() { bounded "${trace[@]}" "$@" >"$work/written"; }
to_pipe() { bounded "${trace[@]}" "$@" | cat >"$work/written"; }
to_terminal() {
    local command
    printf -v command '%q ' "${trace[@]}" "$@"
    SHELL=$BASH bounded script --quiet --return --command "$command" /dev/null </dev/null >"$work/written"
}
# as_strace TEXT: TEXT as strace -xx shows it in a call.
as_strace() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n' | sed 's/../\\x&/g'; }

# expect_one_write DESCRIPTION REDIRECT: one write call carries the whole
# banner, and no other call carries any of its longer lines.
expect_one_write() {
    local description=$1 redirect=$2 line whole calls problems=()
    whole=$(as_strace "$(cat "$expected")")
    while IFS= read -r line; do
        line=${line%$'\r'}
        ((${#line} >= 10)) && as_strace "$line" && echo
    done <"$expected" >"$work/lines"
    "$redirect" "${program[@]}" || problems+=("the traced run failed")
    calls=$(grep -E '(write|writev|pwrite64|pwritev)\(' "$work/trace" | grep -F -f "$work/lines")
    grep -qF -e "$whole" <<<"$calls" || problems+=("no write call carried the whole banner")
    local carrying
    carrying=$(grep -c . <<<"$calls")
    ((carrying == 1)) || problems+=("$carrying write calls carried lines of the banner, not 1")
    report "$description" "${problems[@]}" || {
        echo "  the write calls that carried the banner's lines:"
        cut -c1-300 <<<"$calls" | sed 's/^/    /'
    }
}

# check DESCRIPTION STATUS STDOUT_FILE STDERR_FILE COMMAND...
# Runs COMMAND and compares its exit status, standard output and standard
# error with what is expected.  Standard input is left to the caller.
check() {
    local description=$1 want_status=$2 want_out=$3 want_err=$4
    shift 4
    "$@" >"$work/out" 2>"$work/err"
    local status=$? problems=()
    if ((status == 124 || status == 137)) && ((want_status != status)); then
        problems+=("did not finish within $time_limit seconds: it waits for input, or something keeps its output open")
    fi
    ((status == want_status)) || problems+=("exit status: expected $want_status, got $status")
    cmp -s "$want_out" "$work/out" ||
        problems+=("standard output: expected $(hex "$want_out"), got $(hex "$work/out")")
    cmp -s "$want_err" "$work/err" ||
        problems+=("standard error: expected $(hex "$want_err"), got $(hex "$work/err")")
    report "$description" "${problems[@]}" || if [[ -s $work/err ]]; then
        echo "  standard error, as text: $(cat "$work/err")"
    fi
}

# expect_banner DESCRIPTION COMMAND...: the whole banner, silence on
# standard error, status 0.
expect_banner() {
    local description=$1
    shift
    check "$description" 0 "$expected" "$work/nothing" "$@"
}

# expect_write_error DESCRIPTION REASON COMMAND...: one diagnostic line and
# status 1.
expect_write_error() {
    local description=$1 reason=$2
    shift 2
    printf 'class-banner: write error: %s%s' "$reason" "$eol" >"$work/diagnostic"
    check "$description" 1 "$work/nothing" "$work/diagnostic" "$@"
}

case $group in
output)
    expect_banner 'plain run'                      banner <"$work/nothing"
    expect_banner 'option-like words'              banner --help --version -h -n -- - <"$work/nothing"
    expect_banner 'wildcards'                      banner '*' '?' '[a-z]*' '~' <"$work/nothing"
    expect_banner 'words with blanks'              banner 'two words' ' ' 'a  b' <"$work/nothing"
    expect_banner 'standard input holds text'      banner <"$expected"
    ;;
arguments)
    # Far beyond any real use, yet within the 32767 characters that a
    # Windows command line may hold.
    many=()
    for ((i = 0; i < 16000; i++)); do many+=(x); done

    # shellcheck disable=SC1003 # a lone backslash, as an argument
    expect_banner 'quotes and shell syntax'        banner "'" '"' '\' '`id`' '$(id)' '$HOME' '%PATH%' ';' '|'
    expect_banner 'empty strings'                  banner '' '' ''
    expect_banner 'tabs and newlines'              banner $'\t' $'line\nbreak'
    expect_banner 'bytes that are not UTF-8'       banner $'\xff\xfe' $'\x80abc' $'\xc3'
    expect_banner '16000 arguments'                banner "${many[@]}"
    ;;
stdin)
    expect_banner 'closed'                         banner <&-
    # A program that read its input would wait here until its time ran out.
    expect_banner 'a pipe that never delivers'     banner < <(exec sleep 600 2>/dev/null)
    kill "$!" 2>/dev/null
    ;;
environment)
    expect_banner 'empty environment'              banner_in_empty_env
    expect_banner 'C locale'                       banner_in_env LC_ALL=C
    expect_banner 'UTF-8 locale'                   banner_in_env LC_ALL=C.UTF-8 LANG=C.UTF-8
    expect_banner 'unknown locale'                 banner_in_env LC_ALL=tr_TR.UTF-8 LANG=xx_YY
    expect_banner 'a locale no system has'         banner_in_env LC_ALL=xx_YY.UTF-8 LANG=xx_YY
    expect_banner 'POSIXLY_CORRECT and a TERM'     banner_in_env POSIXLY_CORRECT=1 TERM=dumb COLUMNS=10
    ;;
# The banner waits in the program's buffer, so these fail only when it is
# written out at the end.
write-errors:closed)
    expect_write_error 'standard output closed'    'Bad file descriptor'       stdout_closed banner
    ;;
write-errors:full)
    expect_write_error 'standard output full'      'No space left on device'   stdout_full banner
    ;;
write-errors:stdbuf)
    expect_write_error 'stdbuf -o0, output full'   'No space left on device'   stdout_full banner_stdbuf
    ;;
# With SIGPIPE at its default, the program ends by the signal, quietly, as
# the standard tools do in a pipeline; with it ignored, the write fails
# and the program says so.
broken-pipe:signal)
    check 'reader gone, SIGPIPE at its default' $((128 + 13)) "$work/nothing" "$work/nothing" \
        stdout_broken_pipe banner_sigpipe_default
    ;;
broken-pipe:ignored)
    expect_write_error 'reader gone, SIGPIPE ignored' 'Broken pipe' \
        stdout_broken_pipe banner_sigpipe_ignored
    ;;
# The first program run after the emulator is set up, which starts what
# the emulator keeps running for the programs after it.
released)
    expect_banner 'standard error, a pipe'         stderr_to_pipe <"$work/nothing"
    ;;
# However standard output is connected, the banner leaves in one write,
# so that another writer to the same pipe or file cannot split it.
one-write)
    # Traced, wine on a terminal takes its console host some seconds more.
    time_limit=60
    expect_one_write 'to a file'                   to_file
    expect_one_write 'to a pipe'                   to_pipe
    expect_one_write 'to a terminal'               to_terminal
    ;;
*)
    echo "check-output.sh: unknown group '$group'" >&2
    exit 2
    ;;
esac

exit "$failed"
