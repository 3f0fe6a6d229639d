#!/usr/bin/env bash
# class-banner must start with nothing but the C library: no C++ runtime, libm or
# libgcc_s to load on Linux, and on Windows a console program that imports
# only DLLs that every Windows has.
#
# usage: check-linkage.sh OBJDUMP PROGRAM

set -u

objdump=$1 program=$2

headers=$("$objdump" -p "$program") || exit 1

case $headers in
*'file format elf'*)
    libraries=$(awk '$1 == "NEEDED" { print $2 }' <<<"$headers")
    allowed='^libc\.so(\.[0-9]+)?$'
    required='libc.so'
    ;;
*'file format pe'*)
    libraries=$(awk '/DLL Name:/ { print $3 }' <<<"$headers")
    allowed='^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$'
    required='kernel32.dll'
    if ! grep -q 'Subsystem.*(Windows CUI)' <<<"$headers"; then
        echo "FAIL: $program is not a console (Windows CUI) program"
        exit 1
    fi
    ;;
*)
    echo "FAIL: $objdump does not know the format of $program"
    exit 1
    ;;
esac

echo "$program needs:" $libraries
status=0
if ! grep -qiF "$required" <<<"$libraries"; then
    echo "FAIL: $required is missing: $objdump could not list the libraries"
    status=1
fi
for library in $libraries; do
    if ! grep -qiE "$allowed" <<<"$library"; then
        echo "FAIL: $library is not the C library or part of the system"
        status=1
    fi
done
exit "$status"
