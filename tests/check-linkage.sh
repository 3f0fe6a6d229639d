#!/usr/bin/env bash
# How class-banner is linked, read from its headers with objdump.
#
# On Linux it is a position-independent executable (so it keeps address
# space layout randomisation) with full RELRO (BIND_NOW) and a stack that is
# never executable.  A dynamic build needs nothing but the C library: no C++
# runtime, libm or libgcc_s to load.  A static build needs nothing at all:
# no library and no program interpreter.  Either way it is linked with the
# C library its headers came from: glibc's start files leave a GNU ABI note
# in the program, musl's leave none.
#
# On Windows it is a console program that imports only DLLs that every
# Windows has, with address space layout randomisation and a data
# execution guard, and the time stamp it should have: none (0) as linked, so
# that a rebuild is identical, and the commit's once stripping has written
# one.
#
# usage: check-linkage.sh OBJDUMP static|dynamic glibc|musl|msvcrt PROGRAM [PE_TIME_STAMP]
#
# objdump's messages are translated: ctest runs every test in C.UTF-8 (see
# tests/CMakeLists.txt).  Its numbers are read as numbers, and the PE time
# stamp from the header's bytes.

set -u

objdump=$1 link=$2 c_library=$3 program=$4 pe_time_stamp=${5:-0}

headers=$("$objdump" -f -p -h "$program") || exit 1

problems=()
fail() { problems+=("$*"); }

# The entries of the dynamic section, such as FLAGS, a line each, indented
# under the section's own heading, their values in hexadecimal.  Only
# there: other parts of objdump's output have lines that begin with the
# same word (on MIPS, "FLAGS 1:" of the ABI flags).
dynamic_entry() {
    awk -v tag="$1" '
        /^Dynamic Section:$/ { inside = 1; next }
        inside && !/^[ \t]/ { inside = 0 }
        inside && $1 == tag { print $2 }' <<<"$headers"
}
# The flags of a program header are on the line after its name.
segment_flags() { awk -v type="$1" '$1 == type { getline; print $NF }' <<<"$headers"; }

case $headers in
*'file format elf'*)
    libraries=$(dynamic_entry NEEDED)
    # e_type, at byte 16 of the ELF header: 3 is DYN, as for a PIE; 2 is EXEC.
    # It is in the program's byte order, which byte 5 gives: 1 little-endian,
    # 2 big-endian.
    byte_order=$(od -An -tu1 -j5 -N1 "$program" | tr -d ' ')
    if ((byte_order == 2)); then endian=big; else endian=little; fi
    elf_type=$(od -An --endian=$endian -tu2 -j16 -N2 "$program" | tr -d ' ')
    ((elf_type == 3)) || fail "not position-independent: ELF type $elf_type, not 3 (DYN)"
    [[ -n $(segment_flags RELRO) ]] || fail "no RELRO segment"
    flags=$(dynamic_entry FLAGS) flags_1=$(dynamic_entry FLAGS_1)
    (((${flags:-0} & 0x8) || (${flags_1:-0} & 0x1))) || fail "no BIND_NOW: RELRO is only partial"
    stack=$(segment_flags STACK)
    [[ $stack == rw- ]] || fail "the stack is not plain read-write: ${stack:-no STACK header}"
    interpreter=$(awk '$1 == "INTERP"' <<<"$headers")
    abi_note=$(awk '$2 == ".note.ABI-tag"' <<<"$headers")
    case $c_library in
    glibc) [[ -n $abi_note ]] || fail "expected glibc, but there is no GNU ABI note" ;;
    musl) [[ -z $abi_note ]] || fail "expected musl, but glibc's GNU ABI note is there" ;;
    *) fail "an ELF program cannot be linked with $c_library" ;;
    esac
    case $link in
    static)
        [[ -z $libraries ]] || fail "a static build needs shared libraries: ${libraries//$'\n'/ }"
        [[ -z $interpreter ]] || fail "a static build has a program interpreter"
        ;;
    dynamic)
        [[ -n $interpreter ]] || fail "a dynamic build has no program interpreter"
        grep -q '^libc\.so' <<<"$libraries" || fail "libc is missing: objdump could not list the libraries"
        for library in $libraries; do
            [[ $library =~ ^(libc\.so(\.[0-9]+)?|ld-linux[-a-z0-9_.]*\.so\.[0-9]+)$ ]] ||
                fail "$library is not the C library"
        done
        ;;
    *)
        echo "check-linkage.sh: expected 'static' or 'dynamic', not '$link'" >&2
        exit 2
        ;;
    esac
    ;;
*'file format pe'*)
    libraries=$(awk '/DLL Name:/ { print $3 }' <<<"$headers")
    grep -q 'Subsystem.*(Windows CUI)' <<<"$headers" || fail "not a console (Windows CUI) program"
    grep -qiF 'kernel32.dll' <<<"$libraries" || fail "KERNEL32.dll is missing: objdump could not list the DLLs"
    for library in $libraries; do
        [[ ${library,,} =~ ^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$ ]] ||
            fail "$library is not part of Windows"
    done
    for characteristic in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
        grep -qw "$characteristic" <<<"$headers" || fail "no $characteristic in the PE header"
    done
    # TimeDateStamp: 8 bytes into the COFF header, which follows the "PE\0\0"
    # signature at the offset stored at 0x3c.
    pe_offset=$(od -An --endian=little -tu4 -j60 -N4 "$program" | tr -d ' ')
    time_stamp=$(od -An --endian=little -tu4 -j$((pe_offset + 8)) -N4 "$program" | tr -d ' ')
    ((time_stamp == pe_time_stamp)) || fail "the PE header carries the time $time_stamp, not $pe_time_stamp"
    ;;
*)
    echo "check-linkage.sh: $objdump does not know the format of $program" >&2
    exit 1
    ;;
esac

libraries=${libraries//$'\n'/ }
echo "$program ($c_library) needs: ${libraries:-nothing}"
if ((${#problems[@]})); then
    printf 'FAIL: %s\n' "${problems[@]}"
    exit 1
fi
echo "PASS: linkage ($link)"
