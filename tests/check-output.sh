#!/usr/bin/env bash
# Black-box tests of class-banner: run the built program the way people and scripts
# do, and compare what it writes, byte for byte, with the expected files.
#
# usage: check-output.sh GROUP EXPECTED_OUTPUT COMMAND...
#
# GROUP picks a table of cases below.  EXPECTED_OUTPUT holds the banner's
# exact bytes on the target.  COMMAND runs the program, with an emulator in
# front of it when it was cross-built.

set -u

group=$1 expected=$2
shift 2
program=("$@")

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
: >"$work/nothing"

failed=0

banner() { "${program[@]}" "$@"; }

# check captures standard output, so a case that needs another one says so
# inside its command.
stdout_closed() { "$@" >&-; }
stdout_full() { "$@" >/dev/full; }

# check DESCRIPTION STATUS STDOUT_FILE STDERR_FILE COMMAND...
# Runs COMMAND and compares its exit status, standard output and standard
# error with what is expected.  Standard input is left to the caller.
check() {
    local description=$1 want_status=$2 want_out=$3 want_err=$4
    shift 4
    "$@" >"$work/out" 2>"$work/err"
    local status=$? problems=()
    ((status == want_status)) || problems+=("exit status $status, expected $want_status")
    cmp -s "$want_out" "$work/out" || problems+=("standard output differs from $want_out")
    cmp -s "$want_err" "$work/err" || problems+=("standard error differs")
    if ((${#problems[@]} == 0)); then
        echo "PASS: $group: $description"
        return
    fi
    failed=1
    echo "FAIL: $group: $description"
    printf '  %s\n' "${problems[@]}"
    echo "  standard output was:"; od -c "$work/out" | sed 's/^/    /'
    echo "  standard error was:"; sed 's/^/    /' "$work/err"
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
    printf 'class-banner: write error: %s\n' "$reason" >"$work/diagnostic"
    check "$description" 1 "$work/nothing" "$work/diagnostic" "$@"
}

case $group in
output)
    expect_banner 'plain run'                      banner
    ;;
arguments)
    # Far beyond any real use, yet within the 32767 characters that a
    # Windows command line may hold.
    many=()
    for ((i = 0; i < 16000; i++)); do many+=(x); done

    expect_banner 'option-like words'              banner --help --version -h -n -- -
    expect_banner 'wildcards'                      banner '*' '?' '[a-z]*' '~'
    expect_banner 'quotes and shell syntax'        banner "'" '"' '\' '`id`' '$(id)' '$HOME' '%PATH%' ';' '|'
    expect_banner 'empty strings'                  banner '' '' ''
    expect_banner 'blanks, tabs and newlines'      banner ' ' 'two words' $'\t' $'line\nbreak'
    expect_banner 'bytes that are not UTF-8'       banner $'\xff\xfe' $'\x80abc' $'\xc3'
    expect_banner '16000 arguments'                banner "${many[@]}"
    ;;
stdin)
    expect_banner 'closed'                         banner <&-
    expect_banner 'empty'                          banner </dev/null
    expect_banner 'a file with text'               banner <"$expected"
    # A program that read its input would wait here until the test timed out.
    expect_banner 'a pipe that never delivers'     banner < <(exec sleep 600 2>/dev/null)
    kill "$!" 2>/dev/null
    ;;
environment)
    expect_banner 'empty environment'              env -i "${program[@]}"
    expect_banner 'C locale'                       env LC_ALL=C "${program[@]}"
    expect_banner 'UTF-8 locale'                   env LC_ALL=C.UTF-8 LANG=C.UTF-8 "${program[@]}"
    expect_banner 'unknown locale'                 env LC_ALL=tr_TR.UTF-8 LANG=xx_YY "${program[@]}"
    expect_banner 'POSIXLY_CORRECT and a TERM'     env POSIXLY_CORRECT=1 TERM=dumb COLUMNS=10 "${program[@]}"
    ;;
write-errors)
    # Output to a file is buffered, so both failures show only when the
    # program closes its standard output.
    expect_write_error 'standard output closed'    'Bad file descriptor'       stdout_closed banner
    expect_write_error 'standard output full'      'No space left on device'   stdout_full banner
    ;;
*)
    echo "check-output.sh: unknown group '$group'" >&2
    exit 2
    ;;
esac

exit "$failed"
